// Services the whole engine shares: the random generator, error lines, string copies.
#pragma once
#include <cstdint>

extern uint64_t seed; // generator state; odd after reseed, below 2^32 after a draw

int getrandom(int range); // 0..range-1 (0 when range < 1); one generator step
void reseed(long sd);     // set the seed (0: from the clock), make it odd, log it
void printseed(int cr);   // "Current random seed" into corefile cr
void v_err(const char *msga, const char *msgb, const char *msgc); // one ERROR line
char *v_strdup(const char *s); // a new copy of s, or null when s is null
int satatoi(const char *s);    // leading decimal digits of s, saturating at INT_MAX
// Copy src into dst of size n (n > 0), cut to fit and always terminated.
void bcopy_str(char *dst, const char *src, int n);
