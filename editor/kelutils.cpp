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

// One walk of the chain: dead headers are freed, live lines lose their trailing blanks
// and move down in chain order, so every copy goes downwards over bytes already passed.
// Every live line on the chain is in one corefile's list, so the counts of the lists
// are summed again only when blanks were cut.
void garbage() {
    avail = 0;
    int64_t cut = 0;
    LINE *kept = &firstphys;
    LINE *next;
    for (LINE *h = firstphys.nextphys; h; h = next) {
        next = h->nextphys;
        if (h->object == K_DEAD) {
            kept->nextphys = next;
            if (h == lastphys) lastphys = kept;
            freehdr(h);
            continue;
        }
        if (h->length > 0 && textbase[h->index + h->length - 1] == ' ') cut += trimblanks(h);
        if (h->index != avail) {
            memmove(textbase + avail, textbase + h->index, size_t(h->length));
            h->index = avail;
        }
        avail += h->length;
        kept = h;
    }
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
