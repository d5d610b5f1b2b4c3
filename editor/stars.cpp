// Starred blocks: marks, the block descriptor, moving and copying blocks of lines.
#include "stars.h"
#include <chrono>
#include <cstring>
#include <thread>
#include "display.h"
#include "terminal.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "scrout.h"

LINE *first = nullptr, *last = nullptr;
int lines = 0;
int64_t charcount = 0;
int b_curline = 0, b_disln = 0, b_star = 0, b_elision = 0;
LINE dummyheader;

// The copies' own physical chain while a copy is made (head, last header), the next
// free arena offset, and the first and last copy.
static LINE fphys;
static LINE *lphys = &fphys;
static int64_t ravail = 0;
static LINE *rfirst = nullptr, *rlast = nullptr;

static constexpr const char NOSTARS[] = "no stars set in source corefile!";
static constexpr const char NOROOM[] = "inadequate free space for block copy";

// Keep starcount equal to the number of marks that are set.
static void countstars(COREFILE &c) { c.starcount = (c.starA != nullptr) + (c.starB != nullptr); }

void clrstars() {
    COREFILE &c = cc();
    c.starA = c.starB = nullptr;
    c.starcount = 0;
    c.nextstar = 'A';
}

// A line that leaves the corefile must not stay marked.
void delstar() {
    COREFILE &c = cc();
    if (c.starA == c.lnptr) {
        c.starA = nullptr;
        c.nextstar = 'A';
        if (c.starB == c.lnptr) c.starB = nullptr;
    } else if (c.starB == c.lnptr) {
        c.starB = nullptr;
        c.nextstar = 'B';
    }
    countstars(c);
}

void makestars() {
    COREFILE &c = cc();
    if (c.lnptr == c.header) return;
    if (c.lnptr == c.starA || c.lnptr == c.starB) {
        delstar();
        redisplay = RD_FLAG;
        return;
    }
    if (c.nextstar == 'B') {
        c.starB = c.lnptr;
        c.nextstar = 'A';
    } else {
        c.starA = c.lnptr;
        c.nextstar = 'B';
    }
    countstars(c);
    redisplay = RD_FLAGS;
}

// Two marks: walk up and down from mark A together until one pointer meets mark B or
// the list head; which one tells on which side of A the mark B lies.
void locatestars() {
    COREFILE &c = cc();
    if (!c.starA || !c.starB || c.starA == c.starB) {
        first = last = c.starA ? c.starA : c.starB;
        return;
    }
    LINE *u = c.starA, *d = c.starA;
    for (;;) {
        u = u->up;
        d = d->down;
        if (u == c.starB || d == c.header) {
            first = c.starB;
            last = c.starA;
            return;
        }
        if (d == c.starB || u == c.header) {
            first = c.starA;
            last = c.starB;
            return;
        }
    }
}

void findinfo() {
    COREFILE &c = cc();
    lines = 0;
    charcount = 0;
    b_curline = b_disln = b_star = b_elision = 0;
    for (LINE *l = first; l && l != c.header; l = l->down) {
        lines++;
        charcount += l->length;
        if (l == c.lnptr) b_curline = 1;
        if (l == c.disln) b_disln = 1;
        if (l == c.starA || l == c.starB) b_star = 1;
        if (l == last) break;
    }
}

void detach() {
    COREFILE &c = cc();
    marksplice(first->up, last->down, -lines);
    first->up->down = last->down;
    last->down->up = first->up;
    c.lncount -= lines;
    c.charcount -= charcount;
}

void attach() {
    COREFILE &c = cc();
    LINE *at = c.lnptr;
    marksplice(at, at->down, lines);
    last->down = at->down;
    at->down->up = last;
    at->down = first;
    first->up = at;
    c.lncount += lines;
    c.charcount += charcount;
}

// A block that holds every line leaves one new empty line behind; its header is taken
// before anything moves, so a refusal leaves the corefile as it was. The new line
// follows the block and becomes the current and top line. False when no header.
static bool keepaline() {
    COREFILE &c = cc();
    if (lines < c.lncount) return true;
    LINE *keep = c.lnptr;
    c.lnptr = last;
    if (!alloclnok(K_EMPTY, 0)) {
        c.lnptr = keep;
        return false;
    }
    makeobject();
    c.disln = c.lnptr;
    return true;
}

// The source half of a move: find, count and detach the block; the window's top and the
// current line leave the block for the line before it (the line after it when the block
// began the corefile). False when the block could not be taken.
static bool sourceops() {
    COREFILE &c = cc();
    locatestars();
    findinfo();
    bool emptied = lines >= c.lncount;
    if (!keepaline()) return false;
    LINE *before = first->up, *after = last->down;
    detach();
    if (!emptied) {
        LINE *stay = before != c.header ? before : after;
        if (b_disln) c.disln = stay;
        if (b_curline) c.lnptr = stay;
    }
    clrstars();
    return true;
}

// Mark the block just attached: mark A on its last line, mark B on its first.
static void markblock() {
    COREFILE &c = cc();
    c.starA = last;
    c.starB = lines > 1 ? first : nullptr;
    c.nextstar = 'B';
    countstars(c);
}

// The destination half of a move: attach the block after the current line and mark it.
static void destops() {
    attach();
    markblock();
}

void moveblock(int source, int dest) {
    int keep = corenum;
    corenum = source;
    if (!cc().starA && !cc().starB) {
        corenum = keep;
        diserr(NOSTARS);
        return;
    }
    bool moved = sourceops();
    if (moved) {
        corenum = dest;
        destops();
    }
    corenum = keep;
    redisplay = RD_ALL;
}

void deleteblock() { moveblock(corenum, HOLDCORE); }

void recover() { moveblock(HOLDCORE, corenum); }

// Give back the headers of a copy that could not be finished.
static void dropcopies(LINE *upto) {
    for (LINE *h = dummyheader.down, *next; h; h = next) {
        next = h == upto ? nullptr : h->down;
        freehdr(h);
    }
    dummyheader.down = nullptr;
}

// Copy one line below prev; null when its bytes or a header cannot be had.
static LINE *copyline(const LINE *l, LINE *prev) {
    if (ravail + l->length > hiaddr) return nullptr;
    LINE *h = allochdr();
    if (!h) return nullptr;
    prev->down = h;
    h->up = prev;
    h->down = nullptr;
    h->object = l->object;
    h->length = l->length;
    h->linekey = l->linekey;
    h->index = ravail;
    if (l->length > 0) memcpy(textbase + ravail, textbase + l->index, size_t(l->length));
    ravail += l->length;
    if (l->object != K_EMPTY) {
        h->nextphys = nullptr;
        lphys->nextphys = h;
        lphys = h;
    }
    return h;
}

int copyblock() {
    ravail = avail;
    fphys.nextphys = nullptr;
    lphys = &fphys;
    dummyheader.down = nullptr;
    LINE *prev = &dummyheader;
    for (const LINE *l = first;; l = l->down) {
        LINE *h = copyline(l, prev);
        if (!h) {
            dropcopies(prev);
            return 0;
        }
        prev = h;
        if (l == last) break;
        if (!reserve || l->down == cc().header) {
            dropcopies(prev);
            return 0;
        }
    }
    rfirst = dummyheader.down;
    rlast = prev;
    if (fphys.nextphys) {
        lastphys->nextphys = fphys.nextphys;
        lastphys = lphys;
    }
    return 1;
}

void copyop() {
    COREFILE &c = cc();
    if (!c.starA && !c.starB) {
        diserr(NOSTARS);
        return;
    }
    detrfile();
    locatestars();
    findinfo();
    int ok = copyblock();
    if (!ok) {
        garbage();
        if (!full) ok = copyblock();
    }
    if (!ok) {
        diserr(NOROOM);
        return;
    }
    clrstars();
    avail = ravail;
    int keep = corenum;
    corenum = HOLDCORE;
    first = rfirst;
    last = rlast;
    destops();
    corenum = keep;
    redisplay = keep == HOLDCORE ? RD_ALL : RD_FLAGS;
}

// The engine's key: every line of the current corefile moves to the end of corefile 8,
// whose window, current line and marks stay as they were.
void nembo_moveblock() {
    COREFILE &c = cc();
    first = c.header->down;
    last = c.header->up;
    if (first == c.header) return;
    findinfo();
    if (!keepaline()) return;
    detach();
    clrstars();
    int keep = corenum;
    corenum = ENGINECORE;
    LINE *cur = cc().lnptr;
    cc().lnptr = cc().header->up;
    attach();
    cc().lnptr = cur;
    corenum = keep;
    redisplay = RD_ALL;
}

void nembo_sleep() {
    termio.flush(); // the screen is complete before the pause
    std::this_thread::sleep_for(std::chrono::seconds(3));
}
