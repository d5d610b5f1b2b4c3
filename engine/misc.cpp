// The engine's random generator, error line writer and string helpers.
#include "misc.h"
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include "nembo.h"
#include "input_base.h"

uint64_t seed = 1;

// One step of the multiplicative generator (multiplier 5^5, modulus 2^32), scaled
// to 0..range-1. An empty range gives 0, so no caller can index with -1.
int getrandom(int range) {
    seed = (seed * 3125u) & 0xFFFFFFFFu;
    if (range < 1) return 0;
    int r = int(double(range) * double(seed) / 4294967296.0);
    return r >= range ? range - 1 : r;
}

// Set the seed from sd, or from the clock's microseconds when sd is 0; always odd.
void reseed(long sd) {
    if (sd != 0) {
        seed = uint64_t(int64_t(sd));
    } else {
        struct timeval tv;
        gettimeofday(&tv, nullptr);
        seed = uint64_t(tv.tv_usec);
    }
    seed |= 1;
    v_printf(LOGCORE, "Setting random seed: %lu", (unsigned long)seed);
}

void printseed(int cr) { v_printf(cr, "Current random seed: %lu", (unsigned long)seed); }

// The engine error line, carrying the current read operation and position.
void v_err(const char *msga, const char *msgb, const char *msgc) {
    v_printf(LOGCORE, "ERROR %s %s %s %s %s", file_operation, file_position, msga ? msga : "",
             msgb ? msgb : "", msgc ? msgc : "");
}

char *v_strdup(const char *s) {
    if (s == nullptr) return nullptr;
    size_t n = strlen(s) + 1;
    char *d = (char *)malloc(n);
    if (d) memcpy(d, s, n);
    return d;
}

int satatoi(const char *s) {
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        v = v * 10 + (*s - '0');
        if (v > INT_MAX) return INT_MAX;
    }
    return int(v);
}

void bcopy_str(char *dst, const char *src, int n) {
    int i = 0;
    for (; src && i < n - 1 && src[i]; i++)
        dst[i] = src[i];
    dst[i] = 0;
}
