// The engine's line output, random generator, error line writer and string helpers.
#include "misc.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include "editor_seam.h"
#include "input_base.h"

int v_full = 0;
void (*v_tap)(int corefile, const char *text, int len) = nullptr;

constexpr unsigned char VSUBST = '?';     // stands for a byte that may not enter the text
constexpr unsigned char FORBIDDEN = 0xFF; // the one byte the arena never holds

// Length of the text prepared at text: up to its NUL, room bytes or VLINEMAX.
static int preparedlen(const unsigned char *text, int64_t room) {
    size_t max = size_t(room < VLINEMAX ? room : VLINEMAX);
    const void *nul = memchr(text, 0, max);
    return nul ? int((const unsigned char *)nul - text) : int(max);
}

// Adopt the text prepared at the arena's free end as a new last line of `corefile`.
// The text is cut to VLINEMAX bytes and never read past the arena; 0xFF becomes '?'.
// Returns 1 when the line was added, 0 when it was dropped (v_full is then set).
int v_line(int corefile, int linetype) {
    if (corefile < 0 || corefile >= store_corefiles()) return 0;
    int64_t room;
    unsigned char *text = store_freeend(&room);
    int len = text ? preparedlen(text, room) : 0;
    if (text) text = store_makeroom(corefile, len);
    if (text == nullptr) {
        v_full = 1;
        return 0;
    }
    for (int i = 0; i < len; i++)
        if (text[i] == FORBIDDEN) text[i] = VSUBST;
    if (v_tap) v_tap(corefile, (const char *)text, len);
    store_adopt(corefile, linetype, len);
    return 1;
}

// Format a line at the free end with the space left, then adopt it with v_line.
int v_vprintf(int corefile, const char *fmt, va_list ap) {
    store_tidy();
    int64_t room;
    unsigned char *text = store_freeend(&room);
    if (text == nullptr || room < 2) {
        v_full = 1;
        return 0;
    }
    vsnprintf((char *)text, size_t(room < VLINEMAX + 1 ? room : VLINEMAX + 1), fmt, ap);
    return v_line(corefile, 0);
}

int v_printf(int corefile, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = v_vprintf(corefile, fmt, ap);
    va_end(ap);
    return r;
}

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

int v_errors = 0, v_warnings = 0;

void v_place(const char *text, int error) {
    const char *file;
    int line;
    if (!read_place(&file, &line)) return;
    if (error)
        v_errors++;
    else
        v_warnings++;
    if (line > 0)
        v_printf(LOGCORE, "  at %s line %d", file, line);
    else
        v_printf(LOGCORE, "  at %s", file);
    rule_message(file, line, text, error);
}

// The engine error line, carrying the current read operation and position, and where
// the read has got to.
void v_err(const char *msga, const char *msgb, const char *msgc) {
    char text[VLINEMAX + 1];
    snprintf(text, sizeof text, "ERROR %s %s %s %s %s", file_operation, file_position,
             msga ? msga : "", msgb ? msgb : "", msgc ? msgc : "");
    v_printf(LOGCORE, "%s", text);
    v_place(text, 1);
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
