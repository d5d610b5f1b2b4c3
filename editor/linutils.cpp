// Line primitives: headers, the corefile lists, the physical chain and line bytes.
#include "linutils.h"
#include "display.h"
#include "pending.h"
#include "templates.h"
#include "build.h"
#include "cursors.h"
#include "stars.h"
#include <cstring>
#include <new>
#include <sys/mman.h>

int hdrfails = 0;
LINEMARK linemark[NCORE];

// Headers are carved from blocks of the general heap, HDRBLOCK at a time, kept in the
// order they were taken; `fillblock` is the block new headers come from, `fillpos` the
// next unused one in it. A rewound pool (tests) carves from the first block again.
constexpr int HDRBLOCK = 4096;
struct hdrblock {
    hdrblock *next;
    LINE hdr[HDRBLOCK];
};
static hdrblock *firstblock = nullptr, *fillblock = nullptr;
static int fillpos = HDRBLOCK;

// Freed headers wait here (linked through nextphys) for reuse before the pool is asked.
static LINE *freehdrs = nullptr;

void freehdr(LINE *h) {
    h->nextphys = freehdrs;
    freehdrs = h;
}

// A run of freed headers joins the list in one step, ahead of those already there.
void freehdrrun(LINE *first, LINE *last) {
    last->nextphys = freehdrs;
    freehdrs = first;
}

// Whether h was carved from the pool (a test may free a header it made itself).
static bool inpool(const LINE *h) {
    for (const hdrblock *b = firstblock; b; b = b->next)
        if (h >= b->hdr && h < b->hdr + HDRBLOCK) return true;
    return false;
}

// Forget the freed headers; those the pool did not carve go back to the heap.
void dropfreehdrs() {
    while (LINE *h = freehdrs) {
        freehdrs = h->nextphys;
        if (!inpool(h)) delete h;
    }
}

void rewindhdrs() {
    dropfreehdrs();
    fillblock = firstblock;
    fillpos = 0;
}

void populate(void *p, size_t n) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = 4096;
    uintptr_t from = (uintptr_t(p) + page - 1) & ~(page - 1);
    uintptr_t to = (uintptr_t(p) + n) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)n;
#endif
}

// The next unused header of the pool; a new block when the last is used up.
static LINE *carvehdr() {
    if (fillblock && fillpos == HDRBLOCK && fillblock->next) {
        fillblock = fillblock->next;
        fillpos = 0;
    }
    if (!fillblock || fillpos == HDRBLOCK) {
        auto *b = new (std::nothrow) hdrblock;
        if (!b) return nullptr;
        populate(b, sizeof *b);
        b->next = nullptr;
        if (fillblock)
            fillblock->next = b;
        else
            firstblock = b;
        fillblock = b;
        fillpos = 0;
    }
    return &fillblock->hdr[fillpos++];
}

// One zeroed header, from the freed ones or the pool; null when the heap refuses.
static LINE *heaphdr() {
    if (hdrfails > 0) {
        hdrfails--;
        return nullptr;
    }
    LINE *h = freehdrs;
    if (h)
        freehdrs = h->nextphys;
    else
        h = carvehdr();
    if (h) *h = LINE{};
    return h;
}

// Hand out the reserve and allocate the next one. With no reserve the heap is asked
// directly; when that fails too the result is null and the store is marked full.
LINE *allochdr() {
    LINE *h = reserve;
    if (h) {
        *h = LINE{};
        reserve = heaphdr();
        return h;
    }
    h = heaphdr();
    if (!h) full = 1;
    return h;
}

bool alloclnok(int32_t object, int32_t length) {
    COREFILE &f = cc();
    if (length < 0 || avail + length > ARENASIZE) {
        full = 1;
        return false;
    }
    LINE *h = allochdr();
    if (!h) return false;
    marksplice(f.lnptr, f.lnptr->down, 1);
    h->up = f.lnptr;
    h->down = f.lnptr->down;
    f.lnptr->down->up = h;
    f.lnptr->down = h;
    h->nextphys = nullptr;
    h->object = object;
    h->length = length;
    h->index = avail;
    f.lncount++;
    f.charcount += length;
    avail += length;
    f.lnptr = h;
    return true;
}

// New line after lnptr adopting `length` bytes written at the top; on failure
// `full` is set and nothing changes.
void allocln(int32_t object, int32_t length) { (void)alloclnok(object, length); }

void linkphys() {
    LINE *l = cc().lnptr;
    l->nextphys = nullptr;
    lastphys->nextphys = l;
    lastphys = l;
}

void insline() {
    if (!alloclnok(K_EMPTY, 0)) return;
    makeobject();
    cc().edited = 1;
    redisplay = RD_TOEND;
    mwd();
}

// Views 1 and 2 make an empty record, view 4 a picture; a picture keeps a place of
// length 0 at the top so that every non-empty kind stays on the physical chain.
void makeobject() {
    COREFILE &f = cc();
    LINE *l = f.lnptr;
    if (l->object != K_EMPTY) return;
    if (f.viewtype == 1 || f.viewtype == 2) {
        makerec();
    } else if (f.viewtype == 4) {
        l->object = K_PICTURE;
        l->index = avail;
        linkphys();
    }
}

void removeline() {
    COREFILE &f = cc();
    LINE *l = f.lnptr;
    delstar();
    marksplice(l->up, l->down, -1);
    l->up->down = l->down;
    l->down->up = l->up;
    f.charcount -= l->length;
    f.lncount--;
    if (l->object == K_EMPTY) {
        freehdr(l);
        return;
    }
    memset(textbase + l->index, FREEBYTE, size_t(l->length));
    l->object = K_DEAD;
}

// The walk is bounded by the corefile's size: a line pointer that no longer lies in
// the list (a stale window top or mark) gives DISTFAR instead of looping for ever.
int distance(LINE *l1, LINE *l2) {
    LINE *l = l1;
    int limit = cc().lncount + 1;
    for (int n = 0; n <= limit && l; n++) {
        if (l == l2) return n;
        l = l->down;
    }
    return DISTFAR;
}

// Remember that line l of the current corefile has number n; returns n.
static int marked(LINE *l, int n) {
    linemark[corenum] = {cc().header, l, n};
    return n;
}

// Four walks at once: up and down from the mark, down from the header (numbers 1, 2,
// ...) and up from it (lncount, lncount - 1, ...); the first to meet l gives its number.
int linenum(LINE *l) {
    COREFILE &f = cc();
    LINE *h = f.header;
    LINEMARK &m = linemark[corenum];
    if (l == h) return 0;
    if (m.head != h || !m.ln) m = {h, h, 0};
    if (l == m.ln) return m.no;
    LINE *mu = m.ln == h ? nullptr : m.ln, *md = mu, *hd = h, *hu = h;
    int limit = f.lncount + 1;
    for (int k = 1; k <= limit && hd && hu; k++) {
        hd = hd->down;
        hu = hu->up;
        if (hd == l) return marked(l, k);
        if (hu == l) return marked(l, f.lncount + 1 - k);
        if (mu && (mu = mu->up) == l) return marked(l, m.no - k);
        if (md && (md = md->down) == l) return marked(l, m.no + k);
        if (mu == h) mu = nullptr;
        if (md == h) md = nullptr;
    }
    return DISTFAR;
}

// Called before the lines strictly between a and b (a run, maybe empty; a or b may be
// the header) are replaced by a run delta lines longer. A mark above the run keeps its
// number, one below it moves by delta, one inside it goes to a line beside the run.
// A short walk from the mark tells which; beyond MARKREACH lines the mark goes home.
void marksplice(LINE *a, LINE *b, int delta) {
    LINEMARK &m = linemark[corenum];
    LINE *h = cc().header;
    if (m.head != h || !m.ln) m = {h, h, 0};
    if (m.ln == h || m.ln == a) return;
    if (m.ln == b) {
        m.no += delta;
        return;
    }
    LINE *u = m.ln, *d = m.ln;
    for (int k = 1; k <= MARKREACH; k++) {
        u = u->up;
        if (u == a) { // inside, k lines below a
            m = {h, a, m.no - k};
            return;
        }
        if (u == b || u == h) { // below b, or above a when the header comes first
            if (u == b && b != h) m.no += delta;
            return;
        }
        d = d->down;
        if (d == a && a != h) return; // above a
        if (d == b) {                 // inside, k lines above b
            m = b == h ? LINEMARK{h, h, 0} : LINEMARK{h, b, m.no + k + delta};
            return;
        }
        if (d == h) { // a and b lie above: below the run
            m.no += delta;
            return;
        }
    }
    m = {h, h, 0};
}

void markreset() { linemark[corenum] = {cc().header, cc().header, 0}; }

int64_t curptr() { return cc().lnptr->index + cc().curcol - 1; }
int64_t endptr() { return cc().lnptr->index + cc().lnptr->length; }

// A line may grow in place into the byte at its end only when that byte is free and
// no live line's text begins there (an emptied line keeps its place at such a byte).
static bool cangrow(const LINE *l) {
    int64_t e = l->index + l->length;
    if (e >= ARENASIZE || textbase[e] != FREEBYTE) return false;
    for (const LINE *n = l->nextphys; n; n = n->nextphys)
        if (n->object != K_DEAD) return n->index > e;
    return true;
}

bool shiftlineok(int64_t extra) {
    COREFILE &f = cc();
    LINE *old = f.lnptr;
    if (old->object == K_EMPTY || old->object == K_DEAD) return true;
    if (avail + old->length + extra > ARENASIZE) {
        full = 1;
        return false;
    }
    LINE *n = allochdr();
    if (!n) return false;
    n->up = old->up;
    n->down = old->down;
    old->up->down = n;
    old->down->up = n;
    n->object = old->object;
    n->length = old->length;
    n->linekey = old->linekey;
    n->index = avail;
    memcpy(textbase + avail, textbase + old->index, size_t(old->length));
    memset(textbase + old->index, FREEBYTE, size_t(old->length));
    avail += old->length;
    old->object = K_DEAD;
    f.lnptr = n;
    linkphys();
    if (f.disln == old) f.disln = n;
    if (f.starA == old) f.starA = n;
    if (f.starB == old) f.starB = n;
    if (linemark[corenum].ln == old) linemark[corenum].ln = n;
    return true;
}

// Move the current line to the top; on failure `full` is set and the line stays.
void shiftline() { (void)shiftlineok(0); }

bool caddok(unsigned char chr) {
    COREFILE &f = cc();
    LINE *l = f.lnptr;
    if (chr == FREEBYTE) chr = SUBBYTE;
    if (l->object == K_EMPTY) {
        if (avail >= ARENASIZE) {
            full = 1;
            return false;
        }
        l->index = avail;
        l->object = K_TEXT;
        linkphys();
    } else if (l != lastphys && !cangrow(l)) {
        if (!shiftlineok(1)) return false;
        l = f.lnptr;
    }
    int64_t e = l->index + l->length;
    if (e >= ARENASIZE) {
        full = 1;
        return false;
    }
    textbase[e] = chr;
    l->length++;
    f.charcount++;
    if (e == avail) avail++;
    return true;
}

// Append one byte (never 255) to the current line; on failure `full` is set.
void cadd(unsigned char chr) { (void)caddok(chr); }

// Open num bytes at the cursor: the tail moves right over the num bytes just appended.
void cinsert(int num) {
    LINE *l = cc().lnptr;
    int from = cc().curcol - 1;
    int tail = l->length - num - from;
    if (num <= 0 || from < 0 || tail <= 0) return;
    unsigned char *p = textbase + l->index + from;
    memmove(p + num, p, size_t(tail));
}

void cremove(int num) {
    COREFILE &f = cc();
    LINE *l = f.lnptr;
    int from = f.curcol - 1;
    if (from < 0 || from >= l->length || num <= 0) return;
    if (num > l->length - from) num = l->length - from;
    unsigned char *p = textbase + l->index + from;
    for (int n = 0; n < num; n++)
        savechar(p[n]);
    memmove(p, p + num, size_t(l->length - from - num));
    memset(textbase + l->index + l->length - num, FREEBYTE, size_t(num));
    l->length -= num;
    f.charcount -= num;
}

void extline() {
    COREFILE &f = cc();
    while (f.curcol > f.lnptr->length)
        if (!caddok(' ')) return;
}

void detrline() {
    COREFILE &f = cc();
    LINE *l = f.lnptr;
    while (l->length > 0 && textbase[l->index + l->length - 1] == ' ') {
        textbase[l->index + l->length - 1] = FREEBYTE;
        l->length--;
        f.charcount--;
    }
}

int findnb() {
    LINE *l = cc().lnptr;
    for (int n = 0; n < l->length; n++)
        if (textbase[l->index + n] != ' ') return n + 1;
    return 0;
}

// Bytes from the cursor up to the next "|" (or the line's end).
static int fieldrest() {
    LINE *l = cc().lnptr;
    int n = 0;
    for (int c = cc().curcol - 1; c >= 0 && c < l->length && textbase[l->index + c] != '|'; c++)
        n++;
    return n;
}

void erasefield() {
    int n = fieldrest();
    if (n > 0) cremove(n);
}

// The field's bytes from the cursor move one place right; its last byte is lost.
void rctrunc() {
    int n = fieldrest();
    if (n < 2) return;
    unsigned char *p = textbase + curptr();
    memmove(p + 1, p, size_t(n - 1));
}

int locatefield(LINE *line, int n) {
    int off = 0;
    for (int bars = 1; bars < n; bars++) {
        while (off < line->length && textbase[line->index + off] != '|')
            off++;
        if (off >= line->length) return line->length;
        off++;
    }
    return off;
}
