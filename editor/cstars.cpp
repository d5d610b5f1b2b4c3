// Rectangles: column marks, the stored rectangle and the operations that store,
// delete, blank, insert and lay over it, and blank columns inserted into a block.
#include "cstars.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include "corutils.h"
#include "display.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "scrin.h"
#include "scrout.h"
#include "stars.h"
#include "tabs.h"

unsigned char *rptr = nullptr;
int rrows = 0, rcols = 0;
int cfirst = 0, clast = 0;

static constexpr const char NORECT[] = "No rectangle defined";
static constexpr const char NOSTORE[] = "No rectangle stored";
static constexpr const char NOLINES[] = "No starred lines defined";
static constexpr const char NOMEMORY[] = "Inadequate memory for stored rectangle";
static constexpr const char NOSPACE[] = "Inadequate space for this operation";

// a + b for non-negative counts, saturating instead of overflowing.
static int64_t satadd(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

// a × b for non-negative counts, saturating instead of overflowing.
static int64_t satmul(int64_t a, int64_t b) {
    return (a != 0 && b > INT64_MAX / a) ? INT64_MAX : a * b;
}

// Keep cstarcount equal to the number of column marks set.
static void countcstars(COREFILE &c) { c.cstarcount = (c.cstarA != 0) + (c.cstarB != 0); }

void clrcstars() {
    COREFILE &c = cc();
    c.cstarA = c.cstarB = 0;
    c.cstarcount = 0;
    c.cnextstar = 'A';
}

// A removed mark is the one the next star sets again.
int delcstar() {
    COREFILE &c = cc();
    int col = c.curcol, removed = 0;
    if (c.cstarB == col) {
        c.cstarB = 0;
        c.cnextstar = 'B';
        removed = 1;
    }
    if (c.cstarA == col) {
        c.cstarA = 0;
        c.cnextstar = 'A';
        removed = 1;
    }
    countcstars(c);
    return removed;
}

void makecstars() {
    COREFILE &c = cc();
    if (!delcstar()) {
        if (c.cnextstar == 'B') {
            c.cstarB = c.curcol;
            c.cnextstar = 'A';
        } else {
            c.cstarA = c.curcol;
            c.cnextstar = 'B';
        }
        countcstars(c);
    }
    prtabs();
}

void clearallstars() {
    clrstars();
    clrcstars();
    prtabs();
    mode = 1;
    prmptpar(mode);
    redisplay = RD_FLAGS;
}

void freerect() {
    delete[] rptr;
    rptr = nullptr;
    rrows = rcols = 0;
}

int inadequate(int64_t ln, int64_t ch) {
    if (ln < 0 || ch < 0 || ch > hiaddr - avail) return 1;
    if (ln > INT64_MAX / TESTALLOC) return 1;
    size_t bytes = size_t(ln) * TESTALLOC;
    if (bytes == 0) return 0;
    void *test = malloc(bytes);
    if (!test) return 1;
    free(test);
    return 0;
}

// Room for ch bytes and ln lines, after one collection if need be; false, with the
// message, when there is none.
static bool room(int64_t ln, int64_t ch) {
    if (!inadequate(ln, ch)) return true;
    garbage();
    if (!inadequate(ln, ch)) return true;
    diserr(NOSPACE);
    return false;
}

// The columns: the two marks in ascending order, or the one that is set.
static void rectcols() {
    const COREFILE &c = cc();
    if (c.cstarA && c.cstarB) {
        cfirst = std::min(c.cstarA, c.cstarB);
        clast = std::max(c.cstarA, c.cstarB);
    } else {
        cfirst = clast = c.cstarA ? c.cstarA : c.cstarB;
    }
}

int xcopyrect() {
    freerect();
    rectcols();
    int64_t cols = int64_t(clast) - cfirst + 1;
    int64_t size = satmul(cols, lines);
    if (size > RECTMAX || !(rptr = new (std::nothrow) unsigned char[size_t(size)])) {
        diserr(NOMEMORY);
        return 0;
    }
    rcols = int(cols);
    rrows = lines;
    unsigned char *row = rptr;
    for (const LINE *l = first;; l = l->down, row += rcols) {
        int64_t have = std::clamp<int64_t>(int64_t(l->length) - cfirst + 1, 0, cols);
        if (have > 0) memcpy(row, textbase + l->index + cfirst - 1, size_t(have));
        memset(row + have, ' ', size_t(cols - have));
        if (l == last) break;
    }
    return 1;
}

void xcloserect() {
    COREFILE &c = cc();
    LINE *home = c.lnptr;
    int col = c.curcol;
    for (LINE *l = first;; l = l->down) {
        if (l->length >= cfirst) {
            c.lnptr = l;
            c.curcol = cfirst;
            cremove(std::min(clast, l->length) - cfirst + 1);
        }
        if (l == last) break;
    }
    c.lnptr = home;
    c.curcol = col;
}

void clearsrect() {
    for (LINE *l = first;; l = l->down) {
        if (l->length >= cfirst) {
            int upto = std::min(clast, l->length);
            memset(textbase + l->index + cfirst - 1, ' ', size_t(upto - cfirst + 1));
        }
        if (l == last) break;
    }
}

// Bytes that the rows of the store need from the cursor down: each line that grows may
// first move to the top (its length), then grows by what it lacks; missing lines are
// new. Laying over (over 1) needs the rectangle's columns to exist; inserting adds them.
static int64_t rowsneed(bool over) {
    const COREFILE &c = cc();
    int64_t col = c.curcol, need = 0;
    const LINE *l = c.lnptr;
    for (int r = 0; r < rrows; r++) {
        int64_t len = l ? l->length : 0;
        int64_t grow = over ? std::max<int64_t>(0, col - 1 + rcols - len)
                            : std::max<int64_t>(0, col - 1 - len) + rcols;
        need = satadd(need, grow > 0 ? satadd(len, grow) : 0);
        if (l) l = l->down == c.header ? nullptr : l->down;
    }
    return need;
}

// Walk the store's rows from the current line down, appending empty lines when the
// corefile runs out, with the cursor column on each; the current line stays current.
static void eachrow(void (*row)(int r)) {
    COREFILE &c = cc();
    int col = c.curcol;
    LINE *home = nullptr;
    for (int r = 0; r < rrows; r++) {
        if (r > 0) {
            if (c.lnptr->down != c.header) {
                c.lnptr = c.lnptr->down;
            } else {
                if (!alloclnok(K_EMPTY, 0)) break;
                makeobject();
            }
        }
        c.curcol = col;
        row(r);
        if (r == 0) home = c.lnptr;
    }
    if (home) c.lnptr = home;
    c.curcol = col;
}

// Pad the current line with blanks until it has at least n bytes.
static void padto(int64_t n) {
    COREFILE &c = cc();
    while (c.lnptr->length < n)
        if (!caddok(' ')) return;
}

// Room for the rectangle's row at the cursor: the line reaches the column before it,
// then rcols blanks open at the cursor.
static void openrow(int) {
    COREFILE &c = cc();
    int col = c.curcol;
    padto(int64_t(col) - 1);
    int k = 0;
    while (k < rcols && caddok(' '))
        k++;
    cinsert(k);
}

int xinsertrect() {
    int64_t part = satmul(rrows, satadd(cc().curcol, rcols));
    if (!room(rrows, std::max(part, rowsneed(false)))) return 0;
    eachrow(openrow);
    return 1;
}

// Row r of the store into the columns from the cursor on.
static void writerow(int r) {
    COREFILE &c = cc();
    if (c.lnptr->length < int64_t(c.curcol) - 1 + rcols) return;
    memcpy(textbase + curptr(), rptr + int64_t(r) * rcols, size_t(rcols));
}

void xrestorerect() { eachrow(writerow); }

// The line reaches the rectangle's last column at the cursor.
static void overrow(int) { padto(int64_t(cc().curcol) - 1 + rcols); }

// Room to lay the store over the text at the cursor; false, with the message, if none.
static bool overroom() {
    int64_t part = satmul(rrows, int64_t(rcols) + cc().curcol - 1);
    return room(rrows, std::max(part, rowsneed(true)));
}

// Lay the store over the text at the cursor (room checked).
static void overlay() {
    eachrow(overrow);
    xrestorerect();
}

// The length of a line without its trailing blanks.
static int64_t trimmed(const LINE *l) {
    int64_t n = l->length;
    while (n > 0 && textbase[l->index + n - 1] == ' ')
        n--;
    return n;
}

int clearnrect(int n) {
    COREFILE &c = cc();
    int col = c.curcol;
    int64_t need = 0;
    for (const LINE *l = first;; l = l->down) {
        int64_t len = trimmed(l);
        if (col <= len) need = satadd(need, len + n);
        if (l == last) break;
    }
    if (!room(lines, std::max(satmul(lines, n), need))) return 0;
    LINE *home = c.lnptr;
    for (LINE *l = first;;) {
        bool end = l == last, here = l == home;
        c.lnptr = l;
        detrline();
        if (col <= l->length) {
            int k = 0;
            while (k < n && caddok(' '))
                k++;
            c.curcol = col;
            cinsert(k);
            memset(textbase + curptr(), ' ', size_t(k));
        }
        if (here) home = c.lnptr; // the line may have moved to the top
        if (end) break;
        l = c.lnptr->down;
    }
    c.lnptr = home;
    c.curcol = col;
    return 1;
}

// The block's line marks and a column mark are set.
static bool haverect() {
    const COREFILE &c = cc();
    return (c.starA || c.starB) && (c.cstarA || c.cstarB);
}

// Store the rectangle of the block; false (after the message) when it cannot be.
static bool takerect() {
    if (!haverect()) {
        diserr(NORECT);
        return false;
    }
    locatestars();
    findinfo();
    return xcopyrect() == 1;
}

// A rectangle is stored; else the message.
static bool stored() {
    if (rptr) return true;
    diserr(NOSTORE);
    return false;
}

void deleterect() {
    if (!takerect()) return;
    xcloserect();
    redisplay = RD_ALL;
}

void copyrect() {
    if (!takerect() || !xinsertrect()) return;
    xrestorerect();
    redisplay = RD_ALL;
}

void cpclrrect() {
    if (!takerect()) return;
    clearsrect();
    redisplay = RD_ALL;
}

void cpclrovrect() {
    if (!takerect() || !overroom()) return;
    clearsrect();
    overlay();
    redisplay = RD_ALL;
}

void insertrect() {
    if (!stored() || !xinsertrect()) return;
    xrestorerect();
    redisplay = RD_ALL;
}

void overwrect() {
    if (!stored() || !overroom()) return;
    overlay();
    redisplay = RD_ALL;
}

void insertcols() {
    const COREFILE &c = cc();
    if (!c.starA && !c.starB) {
        diserr(NOLINES);
        return;
    }
    locatestars();
    findinfo();
    int n = gnum();
    if (clearnrect(n == 0 ? 1 : n)) redisplay = RD_ALL;
}
