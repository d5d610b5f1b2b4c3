// Cursor motion: by character, line and page, to line ends, by word and by
// number, to given positions, by record field and by math item. Motions change
// the cursor, the window's top line and the redisplay request, and add an empty
// line when the cursor moves down from the last line or up from the first.
#include "cursors.h"

#include <algorithm>
#include <cstdint>

#include "display.h"
#include "globals.h"
#include "linutils.h"
#include "ops.h"
#include "utilptr.h"
#include "build.h"
#include "getparam.h"

int crinsert = 1;
int greenx = 0, greeny = 0;

// Character classes, indexed by byte value (4 and 10 are the character cursor's
// end-of-corefile and end-of-line values). Bits: 1 word character, 2 word end,
// 4 sentence end, 8/0x10/0x20 special Latin-1 marks, 0x40 number character.
// clang-format off
int charkind[256] = {
/*        0     1     2     3     4     5     6     7     8     9     A     B     C     D     E     F */
/* 0 */   0,    0,    0,    0,    7,    0,    0,    0,    0,    0,    2,    0,    0,    0,    0,    0,
/* 1 */   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
/* 2 */   2, 0x46,    0, 0x40,    0,    0, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,    2, 0x40, 0x46, 0x40, /*  !"#$%&'()*+,-./ */
/* 3 */0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,    2,    2, 0x40, 0x40, 0x40,    6, /* 0123456789:;<=>? */
/* 4 */   0,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1, /* @A-O */
/* 5 */   1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    0,    0,    0,    0,    1, /* P-Z [\]^_ */
/* 6 */   0,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1, /* `a-o */
/* 7 */   1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    0,    0,    0,    0,    0, /* p-z {|}~ */
/* 8 */   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    1,    0,    1,    0,    1,    0, /* Š Œ Ž */
/* 9 */   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    1,    0,    1,    0,    1,    1, /* š œ ž Ÿ */
/* A */   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
/* B */   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
/* C */   1,    0,    1,    0,    0,    0,    0,    1,    1,    1,    1,    0,    0,    0,    1,    0, /* 192 194 199-202 206 */
/* D */   0,    0,    0,    0,    1,    0,    0,    0,    0,    1,    0,    1,    0,    0,    0,    0, /* 212 217 219 */
/* E */   1,    0,    1,    0,    0,    0,    0,    1,    1,    1,    1,    0,    0,    0,    1,    0, /* 224 226 231-234 238 */
/* F */   0,    0,    0, 0x20,    1,    8, 0x10,    8,    8,    1,    8,    1,    8,    8,    8,    0, /* 243-254 */
};
// clang-format on

// Keeps a computed column between 1 and MAXCOL.
static int clampcol(int64_t col) { return int(std::clamp<int64_t>(col, 1, MAXCOL)); }

// After moving onto a line: column 1 on lines that are not text, text cursor
// state, and the picture cursor reset on a picture line.
static void arrived() {
    COREFILE &c = cc();
    int kind = c.lnptr->object;
    if (kind != K_TEXT && kind != K_EMPTY) c.curcol = 1;
    c.curflag = kind == K_PICTURE ? 2 : 1;
}

// The line n lines down (n > 0) or up (n < 0) from `from`, stopping at the last
// or the first line; never the header unless n is 0 and `from` is the header.
static LINE *walk(LINE *from, int64_t n) {
    LINE *header = cc().header;
    for (; n > 0 && from->down != header; n--)
        from = from->down;
    for (; n < 0 && from->up != header; n++)
        from = from->up;
    return from;
}

void curleft() {
    if (cc().curcol > 1) cc().curcol--;
}

void curright() { cc().curcol = clampcol(int64_t(cc().curcol) + 1); }

// Scrolls the window one line when the current line is just below it.
void mwd() {
    COREFILE &c = cc();
    if (winrow(c.lnptr) > windowend) {
        c.disln = c.disln->down;
        redisplay = RD_DOWN;
    }
}

// Down one line, adding an empty line at the end of the corefile.
void downline() {
    COREFILE &c = cc();
    if (c.lnptr->down == c.header) {
        LINE *last = c.lnptr;
        allocln(K_EMPTY, 0);
        if (c.lnptr == last) return; // the store could not add a line
        makeobject();
        c.edited = 1;
        redisplay = RD_LINE;
    } else {
        c.lnptr = c.lnptr->down;
    }
    arrived();
    mwd();
}

// Up one line, inserting an empty line 1 when on the first line.
void upline() {
    COREFILE &c = cc();
    if (c.lnptr->up == c.header) {
        LINE *first = c.lnptr;
        c.lnptr = c.header;
        allocln(K_EMPTY, 0);
        if (c.lnptr == c.header) { // the store could not add a line
            c.lnptr = first;
            return;
        }
        makeobject();
        c.edited = 1;
        c.disln = c.lnptr;
        redisplay = RD_UP;
    } else {
        if (c.lnptr == c.disln) {
            c.disln = c.disln->up;
            redisplay = RD_UP;
        }
        c.lnptr = c.lnptr->up;
    }
    arrived();
}

void up_page() {
    COREFILE &c = cc();
    c.disln = c.lnptr = walk(c.disln, -int64_t(depth));
    redisplay = RD_ALL;
}

void downpage() {
    COREFILE &c = cc();
    c.disln = c.lnptr = walk(c.disln, depth);
    redisplay = RD_ALL;
}

// Carriage return: a new line in insert mode (option 0), a page down from the
// window's last row (option 2), else down one line; then to the left margin.
void retrn() {
    COREFILE &c = cc();
    if (crinsert == 0 && mode == 2)
        insline();
    else if (crinsert == 2 && winrow(c.lnptr) == windowend)
        downpage();
    else
        downline();
    int kind = c.lnptr->object;
    c.curcol = (kind == K_TEXT || kind == K_EMPTY) ? clampcol(lmargin) : 1;
}

void begline() { cc().curcol = 1; }

void endline() {
    detrline();
    cc().curcol = clampcol(int64_t(cc().lnptr->length) + 1);
}

// The character cursor's byte class.
static int kindhere() { return charkind[peepc() & 0xFF]; }

// Step budget for a walk of the character cursor: every byte and line end of
// the corefile once, so a walk always ends.
static int64_t budget() { return cc().charcount + cc().lncount + 2; }

// Forward until the byte has one of `bits`.
static void fwdto(int bits) {
    for (int64_t n = budget(); n > 0 && !(kindhere() & bits); n--)
        nextc();
}

// Back until the byte has one of `bits`.
static void backto(int bits) {
    for (int64_t n = budget(); n > 0 && !(kindhere() & bits); n--)
        prevc();
}

// Next word: forward to a word end, then to the next word character.
void xnextword() {
    setptr();
    fwdto(2);
    fwdto(1);
    setcur();
}

// Previous word: back to a word end, a word character and a word end again,
// then one step forward; before line 1 it restarts at line 1, column 1.
void xprevword() {
    COREFILE &c = cc();
    setptr();
    backto(2);
    backto(1);
    backto(2);
    nextc();
    if (lp == c.header) {
        lp = c.header->down;
        cp = 1;
        dist++;
        fwdto(1);
    }
    setcur();
}

// Past a number: over blanks, over number characters, then one more step.
void xnextnumx() {
    setptr();
    for (int64_t n = budget(); n > 0 && peepc() == ' '; n--)
        nextc();
    for (int64_t n = budget(); n > 0 && (kindhere() & 0x40); n--)
        nextc();
    nextc();
    setcur();
}

// POSITION (n 0, from the header) and ADVANCE (n 1, from the current line):
// param[1] lines, param[2] columns; the column saturates between 1 and MAXCOL.
void advfile(int n) {
    COREFILE &c = cc();
    if (param[1] != 0) {
        c.disln = c.lnptr = walk(n == 0 ? c.header : c.lnptr, param[1]);
        redisplay = RD_ALL;
    }
    int64_t col = param[2];
    if (n == 0)
        col = col >= 1 ? col : col + c.lnptr->length + 1;
    else
        col += c.curcol;
    c.curcol = clampcol(col);
}

// BEGIN: line 1, column 1, whole redraw.
void wrwholescreen() {
    COREFILE &c = cc();
    c.disln = c.lnptr = c.header->down;
    c.curcol = 1;
    c.curline = 1;
    if (c.lnptr->object == K_PICTURE) c.curflag = 2;
    redisplay = RD_ALL;
}

// END: the last page at the top of the window, cursor on its first line.
void gotobottom() {
    COREFILE &c = cc();
    c.disln = c.lnptr = walk(c.header, -int64_t(depth));
    c.curcol = 1;
    redisplay = RD_ALL;
}

// Start of the next field of a record, unless the cursor is in the last field.
void downfield() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    const unsigned char *t = textbase + l->index;
    for (int64_t j = std::max(0, c.curcol - 1); j < int64_t(l->length) - 1; j++) {
        if (t[j] == '|') {
            c.curcol = int(j + 2);
            return;
        }
    }
}

// Offset of the start of the field holding offset `pos` of the record line.
static int fieldstart(const unsigned char *t, int pos) {
    while (pos > 0 && t[pos - 1] != '|')
        pos--;
    return pos;
}

// Start of the previous field of a record, or column 1 from the first field.
void upfield() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    const unsigned char *t = textbase + l->index;
    int own = fieldstart(t, std::clamp(c.curcol - 1, 0, l->length));
    c.curcol = own == 0 ? 1 : fieldstart(t, own - 1) + 1;
}

void downrec() {
    downline();
    if (cc().viewtype == 2 || cc().viewtype == 6) redisplay = RD_ALL;
}

void uprec() {
    upline();
    if (cc().viewtype == 2 || cc().viewtype == 6) redisplay = RD_ALL;
}

// The byte under the cursor, or -1 off the text.
static int bytehere() {
    COREFILE &c = cc();
    if (c.curcol < 1 || c.curcol > c.lnptr->length) return -1;
    return textbase[c.lnptr->index + c.curcol - 1];
}

// Math operations. No math item structure exists, so a table node is never
// found: its row and column counts are 0 and the node branches never run.
void leftm() {
    COREFILE &c = cc();
    if (c.curflag == 3 && greenx > 0) greenx--;
    if (c.curflag == 1 && c.curcol > 1) {
        c.curcol--;
        if (bytehere() == 246) c.curcol = 0;
    }
    if (c.curflag == 2) c.curcol = 0;
    redisplay = RD_MATH;
}

void rightm() {
    COREFILE &c = cc();
    if (c.curflag == 1 && c.curcol != c.lnptr->length + 1)
        c.curcol = clampcol(int64_t(c.curcol) + 1);
    redisplay = RD_MATH;
}

void upm() {
    COREFILE &c = cc();
    if (c.curflag == 3) {
        if (greeny > 0) greeny--;
    } else if (c.curcol != 1) {
        c.curflag = c.curflag == 1 ? 2 : 1;
        c.curcol = 1;
    }
    redisplay = RD_MATH;
}

void downm() {
    if (cc().curflag == 2) cc().curflag = 1;
    redisplay = RD_MATH;
}

void greencur() {
    COREFILE &c = cc();
    if (c.curflag == 1 && bytehere() == 245) {
        c.curflag = 3;
        greenx = greeny = 0;
    } else if (c.curflag == 3) {
        c.curflag = 1;
    }
    redisplay = RD_MATH;
}

// Row moves inside a math table need the item structure, which does not exist.
void downrow() {}
void uprow() {}
