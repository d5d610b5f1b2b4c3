// Text entry: typing in overwrite and insert mode, automatic wrapping, decimal
// tabs, the deletion ring, copying from the line above, splitting and joining
// lines and opening new lines.
#include "build.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include "corutils.h"
#include "display.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "scrin.h"
#include "scrout.h"
#include "cursors.h"
#include "getparam.h"
#include "stars.h"
#include "reformat.h"

constexpr int MAXNEWLINES = 1000000; // most lines one many-new-lines key adds

// The ring starts as 80 blanks.
static constexpr std::array<char, DELBUFLEN> blankring() {
    std::array<char, DELBUFLEN> ring{};
    for (char &c : ring)
        c = ' ';
    return ring;
}

std::array<char, DELBUFLEN> delbuf = blankring();
int delptr = 0;
int autowrapflag = 0;
int dectabflag = 0;
int dtstate = 0;
int lmargin = 1, rmargin = 72;

// Raise the display request to code, unless a request already covers it.
static void want(int code) {
    auto cover = [](int c) {
        return c == RD_ALL ? 4 : c == RD_TOEND ? 3 : c == RD_LINE ? 2 : c == RD_ECHO ? 1 : 0;
    };
    if (cover(code) >= cover(redisplay)) redisplay = code;
}

// One column right, saturating.
static void colright() {
    if (cc().curcol < INT_MAX) cc().curcol++;
}

// 1 when the current line can grow by add bytes without passing the arena's end,
// counting a move of the whole line to the top of the arena.
static bool roomfor(int64_t add) {
    LINE *l = cc().lnptr;
    int64_t need = add + (l == lastphys ? 0 : l->length);
    return add >= 0 && avail + need <= ARENASIZE;
}

// Pad the current line with blanks up to the cursor; false when the arena has no room.
static bool padtocursor() {
    COREFILE &c = cc();
    if (!roomfor(std::max<int64_t>(0, int64_t(c.curcol) - c.lnptr->length))) return false;
    extline();
    return c.lnptr->length >= c.curcol;
}

// Overwrite, pad or insert holdch at the cursor (steps 1 to 5 of typing).
static bool storech() {
    COREFILE &c = cc();
    unsigned char ch = holdch;
    if (ch == FREEBYTE) return false;
    if (mode != 2 || c.curcol > c.lnptr->length) {
        if (!padtocursor()) return false;
        want(RD_ECHO);
        if (c.curcol == rmargin && c.lnptr->length == c.curcol) ibeep();
    } else {
        int32_t before = c.lnptr->length;
        if (!roomfor(1)) return false;
        cadd(' ');
        if (c.lnptr->length != before + 1) return false;
        cinsert(1);
        want(RD_LINE);
        if (c.lnptr->length == rmargin) ibeep();
    }
    textbase[curptr()] = ch;
    if (c.curcol == rightcol) ibeep();
    if (autowrapflag == 1 && c.curcol > rmargin && c.curcol == c.lnptr->length && ch != ' ')
        autowrap();
    return true;
}

// Bytes that extend a number during decimal entry.
static bool numeric(unsigned char ch) {
    return (ch >= '0' && ch <= '9') || (ch != 0 && strchr("+-($", ch) != nullptr);
}

// Move the run of number bytes that ends at the cursor one place left and blank the cursor.
static void shiftrunleft() {
    COREFILE &c = cc();
    if (c.curcol < 2) return;                     // nowhere to go: the byte stays
    unsigned char *t = textbase + c.lnptr->index; // column k is t[k - 1]
    int start = c.curcol;
    while (start > 1 && numeric(t[start - 2]))
        start--;
    int from = start == 1 ? 2 : start; // a run at column 1 overwrites column 1
    memmove(t + from - 2, t + from - 1, size_t(c.curcol - from + 1));
    t[c.curcol - 1] = ' ';
}

// Decimal entry of holdch; false when refused.
static bool decimal() {
    unsigned char ch = holdch;
    if (ch == FREEBYTE || !padtocursor()) return false;
    textbase[curptr()] = ch;
    if (numeric(ch))
        shiftrunleft();
    else
        dtstate = 0;
    want(RD_LINE);
    return true;
}

int storeholdch() {
    if (dectabflag == 1 && dtstate == 1) return decimal();
    return storech();
}

void xbldtxt() { storeholdch(); }

void decbldtxt() { decimal(); }

// Typing: store holdch and move right unless decimal entry holds the cursor.
static bool typeone() {
    if (!storeholdch()) return false;
    if (!(dectabflag == 1 && dtstate == 1)) colright();
    return true;
}

void bldtxt() { typeone(); }

// Automatic wrapping: the current line alone is reformatted (an empty line put after it
// for the time ends the paragraph there), leaving the cursor on the last byte of its
// last piece and the window showing it.
void autowrap() {
    COREFILE &c = cc();
    LINE *line = c.lnptr;
    int col = c.curcol;
    if (!alloclnok(K_EMPTY, 0)) return; // no header: the line stays as it is
    LINE *temp = c.lnptr;
    c.lnptr = line;
    c.curcol = 1;
    int done = refill(1);
    c.lnptr = temp->up;
    c.curcol = done ? c.lnptr->length : col;
    marksplice(temp->up, temp->down, -1);
    temp->up->down = temp->down;
    temp->down->up = temp->up;
    freehdr(temp);
    c.lncount--;
    if (!done) diserr(REFORMATROOM);
    c.curline = linenum(c.lnptr); // the typing rows do not recount the line
    if (windowtop + distance(c.disln, c.lnptr) > windowend) c.disln = c.lnptr;
    redisplay = RD_ALL;
}

void swautowrap() { autowrapflag = param[1] != 0; }

void decimaltab() { dectabflag = param[1] != 0; }

void inmode() {
    mode = mode == 2 ? 1 : 2;
    prmptpar(mode);
}

void savechar(int ch) {
    if (ch == '|' && cc().lnptr->object == K_RECORD) return;
    if ((ch & 0xFF) == FREEBYTE) return;
    delbuf[size_t(delptr)] = char(ch);
    delptr = (delptr + 1) % DELBUFLEN;
}

void copytxt() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    savechar(c.curcol <= l->length ? textbase[l->index + c.curcol - 1] : ' ');
    colright();
}

// Type the given bytes one by one as typing does; stops at the first refusal.
static void typeall(const std::string &text) {
    for (char ch : text) {
        holdch = ch;
        if (!typeone()) return;
    }
}

// The bytes of the line above from column col on (up to count of them), blanks past its end.
static std::string above(int col, int count) {
    COREFILE &c = cc();
    LINE *up = c.lnptr->up;
    std::string s;
    for (int k = 0; k < count; k++) {
        int64_t at = int64_t(col) + k;
        s += at <= up->length ? char(textbase[up->index + at - 1]) : ' ';
    }
    return s;
}

void repchar() {
    COREFILE &c = cc();
    if (c.lnptr->up == c.header) return;
    holdch = above(c.curcol, 1)[0];
    bldtxt();
}

void repline() {
    COREFILE &c = cc();
    if (c.lnptr->up == c.header) return;
    int count = c.lnptr->up->length - c.curcol + 1;
    if (count <= 0) return;
    typeall(above(c.curcol, count));
    want(RD_LINE);
}

void nuline() {
    insline();
    COREFILE &c = cc();
    int kind = c.lnptr->object;
    c.curcol = kind == K_TEXT || kind == K_EMPTY ? std::max(lmargin, 1) : 1;
    c.curflag = 1;
}

void addnulines(int num) {
    COREFILE &c = cc();
    LINE *here = c.lnptr;
    int n = std::clamp(num, 1, MAXNEWLINES);
    n = std::min(n, INT_MAX - c.lncount);
    for (int k = 0; k < n; k++) {
        if (avail > hiaddr || reserve == nullptr) garbage();
        if (full) break;
        c.lnptr = here;
        if (!alloclnok(K_EMPTY, 0)) break;
        makeobject();
    }
    c.lnptr = here;
    want(RD_TOEND);
}

void manynulines() { addnulines(gnum()); }

// Retype count bytes that start at from in the arena into the current line.
// The bytes are taken out first: typing may wrap, and a wrap may run a collection.
static void retype(int64_t from, int count) {
    COREFILE &c = cc();
    dtstate = 0; // moved bytes are text, not a number being entered
    std::string moved(reinterpret_cast<const char *>(textbase + from), size_t(count));
    memset(textbase + from, FREEBYTE, size_t(count));
    c.charcount -= count;
    for (char ch : moved) {
        holdch = ch;
        typeone();
    }
}

void splitline() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    int64_t from = 0;
    int count = 0;
    if (c.curcol <= l->length) {
        count = l->length - c.curcol + 1;
        if (avail + count > ARENASIZE) return; // the tail would not fit at the top
        from = l->index + c.curcol - 1;
    }
    if (!alloclnok(K_EMPTY, 0)) return;
    l->length -= count; // the tail now waits to be retyped into the new line
    c.curcol = 1;
    retype(from, count);
    c.curcol = 1;
    c.edited = 1;
    mwd();
    redisplay = RD_ALL;
}

// Take the line below out of the list and leave its header dead; its bytes stay.
static void unlinkbelow(LINE *next) {
    COREFILE &c = cc();
    marksplice(next->up, next->down, -1);
    next->up->down = next->down;
    next->down->up = next->up;
    c.lncount--;
    next->object = K_DEAD;
    if (c.disln == next) c.disln = c.lnptr;
}

void joinline() {
    COREFILE &c = cc();
    LINE *cur = c.lnptr;
    LINE *next = cur->down;
    if (next == c.header) return;
    c.lnptr = next;
    delstar();
    if (next->object == K_EMPTY) {
        if (c.disln == next) c.disln = cur;
        removeline();
        c.lnptr = cur;
        want(RD_TOEND);
        return;
    }
    c.lnptr = cur;
    detrline();
    if (!roomfor(next->length)) return;
    // Move the line to the top first, so that retyping needs no further header.
    if (c.lnptr != lastphys && !shiftlineok(next->length)) return;
    unlinkbelow(next);
    c.curcol = c.lnptr->length + 1;
    retype(next->index, next->length);
    c.edited = 1;
    mwd();
    redisplay = RD_ALL;
}
