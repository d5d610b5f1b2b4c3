// The collection and the direct append at the top of the arena.
#include "kelutils.h"
#include "linutils.h"
#include <cstring>
#include <new>

// Trailing blanks of a live line are freed before its text moves; the count taken.
static int64_t trimblanks(LINE *h) {
    unsigned char *t = textbase + h->index;
    int32_t n = h->length;
    while (n > 0 && t[n - 1] == ' ')
        t[--n] = FREEBYTE;
    int32_t cut = h->length - n;
    h->length = n;
    return cut;
}

// Each corefile's charcount, summed again from its lines.
static void recount() {
    for (COREFILE &f : core) {
        if (!f.header) continue;
        int64_t sum = 0;
        for (const LINE *l = f.header->down; l != f.header; l = l->down)
            sum += l->length;
        f.charcount = sum;
    }
}

// Thirty-two bytes held in registers.
typedef unsigned char chunk __attribute__((vector_size(32)));

// Move len bytes of text from `from` down to `to`. With WIDE (32-byte registers) a run
// of 64 to 128 bytes, a single line mostly, is copied inline as two heads and two tails
// that may overlap; all four are loaded before any is stored, so the source and the
// target may overlap too.
template <bool WIDE> static inline void moverun(int64_t to, int64_t from, int64_t len) {
    if (to == from) return;
    unsigned char *d = textbase + to;
    const unsigned char *s = textbase + from;
    size_t n = size_t(len);
    if (WIDE && n >= 64 && n <= 128) {
        chunk a, b, y, z;
        memcpy(&a, s, 32), memcpy(&b, s + 32, 32);
        memcpy(&y, s + n - 64, 32), memcpy(&z, s + n - 32, 32);
        memcpy(d, &a, 32), memcpy(d + 32, &b, 32);
        memcpy(d + n - 64, &y, 32), memcpy(d + n - 32, &z, 32);
    } else {
        memmove(d, s, n);
    }
}

// The header after h on the chain, next being h->nextphys. Headers are carved in the
// order lines are made, so the next header is mostly h + 1: stepping there by
// arithmetic when the chain agrees lets the walk run ahead of the load of nextphys.
static inline LINE *stepto(LINE *h, LINE *next) {
    LINE *guess = h + 1;
    if (__builtin_expect(next == guess, 1)) {
#if defined(__GNUC__)
        asm("" : "+r"(guess)); // the compiler must not take next for guess: they are equal
#endif
        return guess;
    }
    return next;
}

// One walk of the chain: dead headers are freed, live lines lose their trailing blanks
// and move down in chain order, so every copy goes downwards over bytes already passed.
// Lines that lie next to each other move by one copy: `run` bytes from runfrom on are
// the text not yet moved, bound for top - run. Dead headers are gathered and freed at
// once, in the order freeing them one by one would give. Sets avail; returns the
// number of blanks cut.
template <bool WIDE> static inline __attribute__((always_inline)) int64_t compact() {
    int64_t top = 0, cut = 0, runfrom = 0, run = 0;
    LINE *kept = &firstphys;
    LINE *dead = nullptr, *lastdead = nullptr;
    for (LINE *h = firstphys.nextphys, *next; h; h = stepto(h, next)) {
        next = h->nextphys;
        if (h->object == K_DEAD) {
            kept->nextphys = next;
            h->nextphys = dead;
            if (!dead) lastdead = h;
            dead = h;
            continue;
        }
        if (h->length > 0 && textbase[h->index + h->length - 1] == ' ') cut += trimblanks(h);
        if (h->index != runfrom + run) {
            moverun<WIDE>(top - run, runfrom, run);
            runfrom = h->index;
            run = 0;
        }
        run += h->length;
        if (h->index != top) h->index = top;
        top += h->length;
        kept = h;
    }
    moverun<WIDE>(top - run, runfrom, run);
    lastphys = kept;
    if (dead) freehdrrun(dead, lastdead);
    avail = top;
    return cut;
}

// The walk built for processors with 32-byte vector registers, and the test for them.
#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) static int64_t compactwide() { return compact<true>(); }
static bool haswide() { return __builtin_cpu_supports("avx2"); }
#else
static int64_t compactwide() { return compact<false>(); }
static bool haswide() { return false; }
#endif

// Every live line on the chain is in one corefile's list, so the counts of the lists
// are summed again only when blanks were cut.
void garbage() {
    static const bool wide = haswide();
    int64_t cut = wide ? compactwide() : compact<false>();
    if (cut > 0) recount();
    if (!reserve) reserve = allochdr();
    full = (avail > hiaddr || !reserve) ? 1 : 0;
}

bool topput(int64_t pos, unsigned char chr) {
    if (pos < 0 || avail + pos >= ARENASIZE) {
        full = 1;
        return false;
    }
    textbase[avail + pos] = chr == FREEBYTE ? SUBBYTE : chr;
    return true;
}

bool topwrite(int64_t pos, const unsigned char *src, int64_t n) {
    if (pos < 0 || n < 0 || avail + pos + n > ARENASIZE) {
        full = 1;
        return false;
    }
    unsigned char *dst = textbase + avail + pos;
    memcpy(dst, src, size_t(n));
    for (unsigned char *p = dst;
         (p = static_cast<unsigned char *>(memchr(p, FREEBYTE, size_t(dst + n - p)))) != nullptr;)
        *p++ = SUBBYTE;
    return true;
}

// Adopt the `length` bytes written at the top as a new line after lnptr.
bool adoptline(int32_t object, int32_t length) {
    if (!alloclnok(object, length)) return false;
    linkphys();
    return true;
}

// Give every header of the store back, then start afresh as at start-up.
void resetstore() {
    for (const COREFILE &f : core) {
        if (!f.header) continue;
        for (LINE *l = f.header->down, *next; l && l != f.header; l = next) {
            next = l->down;
            if (l->object == K_EMPTY) freehdr(l);
        }
    }
    for (LINE *h = firstphys.nextphys, *next; h; h = next) {
        next = h->nextphys;
        freehdr(h);
    }
    if (reserve) freehdr(reserve);
    rewindhdrs();
    memset(textbase, 0, sizeof textbase);
    avail = 0;
    full = 0;
    reserve = nullptr;
    firstphys = LINE{};
    lastphys = &firstphys;
    hdrfails = 0;
    initcore();
}
