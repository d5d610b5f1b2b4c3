// Alignment of the current line, the margin keys and line drawing.
#include "centre.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "build.h"
#include "corutils.h"
#include "cursors.h"
#include "display.h"
#include "editor.h"
#include "globals.h"
#include "linutils.h"
#include "ops.h"
#include "scrin.h"
#include "tabs.h"

int lrcswitch = 1;
int leftnb = 0, rightnb = 0;
int p = 0;
int lddel = 0;

// clang-format off
// arms:                         0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15
const unsigned char asc[16]   = {32, 18, 17, 25, 16, 20, 26, 28, 15, 23, 21, 29, 24, 27, 30, 22};
// byte:                        15  16  17  18  19  20  21  22  23  24  25  26  27  28  29  30
const unsigned char stubs[16] = { 8,  4,  2,  1,  0,  5, 10, 15,  9, 12,  3,  6, 13,  7, 11, 14};
// clang-format on

static unsigned char alignch = 0; // the character that alignment looks for

int armsof(int byte) { return byte >= LDFIRST && byte <= LDLAST ? stubs[byte - LDFIRST] : 0; }

// Bytes line l needs to reach column col, counting a move to the top of the arena;
// a line still to be made (null) needs col bytes.
static int64_t reach(const LINE *l, int64_t col) {
    if (!l) return col;
    int64_t grow = col - l->length;
    if (grow <= 0) return 0;
    return grow + (l == lastphys || l->object == K_EMPTY ? 0 : l->length);
}

// The arena can take need more bytes.
static bool fits(int64_t need) { return need >= 0 && need <= ARENASIZE - avail; }

void rightshift() {
    COREFILE &c = cc();
    int32_t before = c.lnptr->length;
    for (int k = 0; k < p; k++)
        if (!caddok(' ')) break;
    LINE *l = c.lnptr; // the line may have moved to the top
    if (l->length != before + p) return;
    unsigned char *t = textbase + l->index;
    memmove(t + leftnb - 1 + p, t + leftnb - 1, size_t(rightnb - leftnb + 1));
    memset(t + leftnb - 1, ' ', size_t(p));
}

void leftshift() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    int q = -p;
    unsigned char *t = textbase + l->index;
    memmove(t + leftnb - 1 - q, t + leftnb - 1, size_t(rightnb - leftnb + 1));
    memset(t + l->length - q, FREEBYTE, size_t(q));
    l->length -= q;
    c.charcount -= q;
}

// The move that the alignment asks for, before the limit at column 1.
static int64_t wanted() {
    switch (lrcswitch) {
    case 0:
        return int64_t(lmargin) - leftnb;
    case 2:
        return int64_t(rmargin) - rightnb;
    case 1:
        return (int64_t(lmargin) + rmargin - leftnb - rightnb) / 2;
    default: {
        const unsigned char *t = textbase + cc().lnptr->index;
        for (int col = leftnb; col <= rightnb; col++)
            if (t[col - 1] == alignch) return int64_t(rmargin) - col;
        return 0;
    }
    }
}

void centre() {
    COREFILE &c = cc();
    detrline();
    leftnb = findnb();
    if (leftnb == 0) return;
    rightnb = c.lnptr->length;
    int64_t move = std::max<int64_t>(wanted(), 1 - int64_t(leftnb));
    if (move > 0 && !fits(reach(c.lnptr, int64_t(rightnb) + move))) return; // no room: as it was
    p = int(move);
    if (p > 0) rightshift();
    if (p < 0) leftshift();
    if (p != 0) redisplay = RD_LINE;
}

void flushleft() {
    lrcswitch = 0;
    centre();
}

void flushright() {
    lrcswitch = 2;
    centre();
}

void fcenter() {
    lrcswitch = 1;
    centre();
}

void falign() {
    glett();
    if (kbdeof) return; // the keys ended before a character came
    alignch = static_cast<unsigned char>(holdch);
    lrcswitch = 3;
    centre();
}

void marleft() {
    int col = cc().curcol;
    if (col > rmargin || col == lmargin) return;
    lmargin = col;
    prtabs();
}

void maright() {
    int col = cc().curcol;
    if (col < lmargin || col == rmargin) return;
    rmargin = col;
    prtabs();
}

// ---- line drawing ----

// The current view becomes v.
static void setview(int v) {
    cc().viewtype = v;
    cureditmask = editmask[v];
}

void ldenter() {
    setview(3);
    lddel = 0;
}

void ldexit() { setview(0); }

void lddelin() { lddel = 1; }

void lddelout() { lddel = 0; }

int ldmod(int arms) {
    COREFILE &c = cc();
    if (!fits(reach(c.lnptr, c.curcol))) return 0;
    extline();
    if (c.lnptr->length < c.curcol) return 0;
    unsigned char &cell = textbase[curptr()];
    int a = armsof(cell);
    a = lddel ? (a & ~arms) : (a | arms);
    cell = asc[a & 15];
    return 1;
}

// A move that draws along the current line: arms on the cell left and the cell right.
static void drawalong(int from, int to) {
    COREFILE &c = cc();
    ldmod(from);
    c.curcol += to == ARM_LEFT ? 1 : -1;
    ldmod(to);
    c.edited = 1;
    redisplay = RD_LINE;
}

void ldright() {
    COREFILE &c = cc();
    if (full || c.curcol >= MAXCOL || !fits(reach(c.lnptr, int64_t(c.curcol) + 1))) return;
    drawalong(ARM_RIGHT, ARM_LEFT);
}

void ldleft() {
    COREFILE &c = cc();
    if (full || c.curcol <= 1 || !fits(reach(c.lnptr, c.curcol))) return;
    drawalong(ARM_LEFT, ARM_RIGHT);
}

// Room to draw on the current cell and the same column of the line next to it (null
// when the move makes that line, which then also needs a header).
static bool verticalroom(const LINE *next) {
    COREFILE &c = cc();
    if (!next && !reserve) return false;
    return fits(reach(c.lnptr, c.curcol) + reach(next, c.curcol));
}

void ldup() {
    COREFILE &c = cc();
    LINE *next = c.lnptr->up == c.header ? nullptr : c.lnptr->up;
    if (full || !verticalroom(next)) return;
    ldmod(ARM_UP);
    redisplay = RD_NONE;
    upline();
    ldmod(ARM_DOWN);
    redisplay = redisplay == RD_NONE ? RD_LINEDOWN : RD_ALL;
    c.edited = 1;
}

void lddown() {
    COREFILE &c = cc();
    LINE *next = c.lnptr->down == c.header ? nullptr : c.lnptr->down;
    if (full || !verticalroom(next)) return;
    ldmod(ARM_DOWN);
    redisplay = RD_NONE;
    downline();
    ldmod(ARM_UP);
    redisplay = redisplay == RD_NONE || redisplay == RD_LINE ? RD_LINEUP : RD_ALL;
    c.edited = 1;
}
