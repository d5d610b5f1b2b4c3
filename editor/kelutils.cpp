// The collection and the direct append at the top of the arena.
#include "kelutils.h"
#include "linutils.h"
#include <cstring>
#include <new>

// Trim trailing blanks in every corefile, then close the gaps of the chain: dead
// headers are freed and live text moves down in chain order, so every copy goes
// downwards over bytes already passed.
void garbage() {
    int keep = corenum;
    for (corenum = 0; corenum < NCORE; corenum++)
        if (core[corenum].header) detrfile();
    corenum = keep;
    avail = 0;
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
        if (h->index != avail) {
            memmove(textbase + avail, textbase + h->index, size_t(h->length));
            h->index = avail;
        }
        avail += h->length;
        kept = h;
    }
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
    dropfreehdrs();
    memset(textbase, 0, sizeof textbase);
    avail = 0;
    full = 0;
    reserve = nullptr;
    firstphys = LINE{};
    lastphys = &firstphys;
    hdrfails = 0;
    initcore();
}
