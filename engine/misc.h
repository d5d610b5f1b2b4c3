// Services the whole engine shares: its line output into corefiles, the random
// generator, error lines, string copies.
#pragma once
#include <cstdarg>
#include <cstdint>

constexpr int VLINEMAX = 2000; // longest engine line; longer lines are cut
constexpr int LOGCORE = 7;     // the engine log

extern int v_full; // 1 after a line was dropped because the store is full
// Optional observer of every engine line (text, length, corefile); null in normal use.
extern void (*v_tap)(int corefile, const char *text, int len);

int v_line(int corefile, int linetype); // adopt the text at the arena's free end as a line
int v_printf(int corefile, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int v_vprintf(int corefile, const char *fmt, va_list ap);

extern uint64_t seed; // generator state; odd after reseed, below 2^32 after a draw

int getrandom(int range); // 0..range-1 (0 when range < 1); one generator step
void reseed(long sd);     // set the seed (0: from the clock), make it odd, log it
void printseed(int cr);   // "Current random seed" into corefile cr
void v_err(const char *msga, const char *msgb, const char *msgc); // one ERROR line
// After a message written while a rule file is read: the line "  at <file> line <n>",
// and the message for the editor's error output. error is 1 for an ERROR line.
void v_place(const char *text, int error);
extern int v_errors, v_warnings; // ERROR and warning lines of the current read
char *v_strdup(const char *s);   // a new copy of s, or null when s is null
int satatoi(const char *s);      // leading decimal digits of s, saturating at INT_MAX
// Copy src into dst of size n (n > 0), cut to fit and always terminated.
void bcopy_str(char *dst, const char *src, int n);
