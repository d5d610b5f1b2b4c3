// The text window: carries out the redisplay request left by an operation,
// shifts the window sideways when the cursor leaves the visible columns, and
// places the cursor. Every row it draws lies between windowtop and windowend.
#include "display.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "cursors.h"
#include "editor.h"
#include "globals.h"
#include "float.h"
#include "pending.h"
#include "templates.h"
#include "scrout.h"
#include "termutils.h"
#include "tabs.h"

int swidth = 78, depth = 20, windowtop = 2, windowend = 21, helpline = 22, cmdline = 23;
int pshift = 0, rightcol = 78, overlap = 19, shiftc = 59;
int redisplay = 0;
int hardscrl = 0;

dispout displayout = {dutransmit, putstg, postcur, putch, putstring};

// Formats one display command into a bounded buffer and sends it.
static void sendf(const char *fmt, int a, int b = 0, int c = 0) {
    char buf[64];
    snprintf(buf, sizeof buf, fmt, a, b, c);
    displayout.command(buf);
}

// Screen row of `line` when it lies in the window or on the row just below it:
// windowtop plus its distance from disln, counted at most depth steps and never
// through the corefile's header. -1 when the line is not that close.
int winrow(LINE *line) {
    COREFILE &c = cc();
    LINE *l = c.disln;
    for (int k = 0; k <= depth && l != nullptr; k++) {
        if (l == line) return windowtop + k;
        if (l == c.header) break;
        l = l->down;
    }
    return -1;
}

// The cursor column never passes the record's last byte in the record views,
// and is at least 1.
void fixcursor() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    int v = c.viewtype;
    if ((v == 1 || v == 2 || v == 7) && l->object == K_RECORD && l->length < c.curcol)
        c.curcol = l->length;
    if (c.curcol < 1) c.curcol = 1;
    if (c.curcol > MAXCOL) c.curcol = MAXCOL;
    if (l->object == K_MATH && c.curcol == 1 && c.curflag == 2) c.curflag = 1;
}

// The math display keeps no vectors: there is no math item structure.
void freevectors() {}

// Carries out `redisplay` in the current corefile's view.
void display() {
    COREFILE &c = cc();
    if (redisplay == RD_FLOAT) {
        putfloat();
        fperror = 0;
        redisplay = RD_NONE;
    } else if (redisplay == RD_BOOL) {
        putbool();
        redisplay = RD_NONE;
    }
    int kind = c.lnptr->object;
    curviewmask = (kind >= 0 && kind < 7) ? viewmask[kind] : 0;
    // A cursor line outside the window brings the window to it.
    int row = winrow(c.lnptr);
    if (c.lnptr != c.header && (row < 0 || row > windowend)) {
        c.disln = c.lnptr;
        redisplay = RD_ALL;
    }
    switch (c.viewtype) {
    case 2:
    case 7:
        disrec();
        break;
    case 4:
        disgraph();
        break;
    case 6:
        dismath();
        break;
    default:
        distxt();
        break;
    }
}

// Chooses the smallest sideways shift, a multiple of the step, that shows the
// cursor column; computed by division so huge columns cost nothing.
static void sideways() {
    int curcol = cc().curcol;
    if (curcol > pshift && curcol <= rightcol) return;
    int64_t width = std::max(1, swidth);
    int64_t step = std::max(1, shiftc);
    int64_t right = width;
    if (curcol > width) right += (curcol - width + step - 1) / step * step;
    right = std::min<int64_t>(right, INT32_MAX);
    rightcol = int(right);
    pshift = int(right - width);
    redisplay = RD_SHIFT;
}

// The line the window's first row showed at the last whole-window drawing, and the
// corefile it belongs to; compared by address only, never followed (it may be gone).
static const LINE *shownln;
static int showncore = -1;

// How many lines the window moved since it was last drawn whole (positive: down the
// text), looked for up to depth - 1 lines each way; 0 when not found.
static int windowmove() {
    COREFILE &c = cc();
    if (corenum != showncore || shownln == nullptr) return 0;
    const LINE *down = c.disln, *up = c.disln;
    for (int k = 1; k < depth; k++) {
        if (down != c.header) down = down->down;
        if (up != c.header) up = up->up;
        if (down == shownln) return -k;
        if (up == shownln) return k;
    }
    return 0;
}

// Rewrites the whole window, scrolling the terminal first when the window moved by
// fewer lines than it holds (one line for the requests that say so), so that only the
// rows that changed are sent again.
static void wholewindow() {
    COREFILE &c = cc();
    int moved = redisplay == RD_DOWN ? 1 : redisplay == RD_UP ? -1 : 0;
    if (hardscrl != 1)
        moved = 0;
    else if (moved == 0 && c.disln != shownln)
        moved = windowmove();
    for (int k = 0; k < moved; k++)
        displayout.command("$Tsu");
    for (int k = 0; k > moved; k--)
        displayout.command("$Tsd");
    wrtext(c.disln, windowtop);
    shownln = c.disln;
    showncore = corenum;
}

// Draws the rows that the request in `redisplay` asks for in the text views.
static void drawrequest() {
    COREFILE &c = cc();
    int row = winrow(c.lnptr);
    switch (redisplay) {
    case RD_ALL:
    case RD_FLAGS:
    case RD_DOWN:
    case RD_UP:
        wholewindow();
        break;
    case RD_ECHO:
        displayout.echo((unsigned char)holdch);
        break;
    case RD_LINE:
    case RD_FIELD:
    case RD_FLAG:
        wrline(c.lnptr, row);
        break;
    case RD_TOEND:
        if (row >= windowtop) wrtext(c.lnptr, row);
        break;
    case RD_SHIFT:
        prtabs();
        wholewindow();
        break;
    case RD_LINEUP:
        wrline(c.lnptr, row);
        if (c.lnptr != c.disln) wrline(c.lnptr->up, row - 1);
        break;
    case RD_LINEDOWN:
        wrline(c.lnptr, row);
        wrline(c.lnptr->down, row + 1);
        break;
    default:
        break;
    }
}

// The text views: shift if needed, then draw what `redisplay` asks for.
void distxt() {
    sideways();
    if (visible == 1) drawrequest();
    redisplay = RD_NONE;
}

// Writes one line at a screen row: its two flag columns, then (unless only
// flags are asked for) the part of its text that the window shows.
void wrline(LINE *line, int row) {
    if (row < windowtop || row > windowend || line == nullptr) return;
    COREFILE &c = cc();
    char l = pshift > 0 ? '-' : ' ';
    char r = l;
    if (line == c.header) l = r = ' ';
    if (line->object != K_TEXT && line->object != K_EMPTY) {
        if (line->object == K_RECORD) r = 'r';
        if (line->object == K_PICTURE) r = 'p';
        if (line->object == K_MATH) r = 'm';
        l = '\\';
    }
    int64_t n = std::max<int64_t>(0, int64_t(line->length) - pshift);
    if (n > swidth) {
        n = std::max(0, swidth);
        if (line->object == K_TEXT) r = '+';
    }
    if (line != c.header && (line == c.starA || line == c.starB)) l = '*';
    displayout.command(dcmd("$TF").num(row).ch(',').ch(l).ch(r).text());
    if (redisplay >= 9 && redisplay <= 19) return;
    if (n == 0)
        displayout.command(dcmd("$TL").num(row).text());
    else
        displayout.text(long(line->index + pshift), int(n), row);
}

// Writes the rows from `row` to windowend, following the lines from `line`;
// rows past the last line are written from the header, which blanks them.
void wrtext(LINE *line, int row) {
    LINE *header = cc().header;
    for (int r = std::max(row, windowtop); r <= windowend; r++) {
        wrline(line, r);
        if (line != header) line = line->down;
    }
}

// Cursor on the current line's row in the text views; on the flags when the
// line cannot be edited in this view.
static void textcursor(bool editable, int row) {
    COREFILE &c = cc();
    int col = editable ? c.curcol - pshift + 1 : 1;
    displayout.cursor(col, row);
}

// Places the cursor for the current view.
void discur() {
    COREFILE &c = cc();
    bool editable = (cureditmask & curviewmask) != 0;
    int row = winrow(c.lnptr);
    if (row < windowtop || row > windowend) row = windowtop;
    switch (c.viewtype) {
    case 5:
        if (c.curflag == 1) displayout.string("RED", 'M');
        if (c.curflag == 2) displayout.string("BLUE", 'M');
        if (c.curflag == 3) sendf("GREEN %d %d", greeny, greenx);
        textcursor(editable, row);
        break;
    case 2:
    case 7:
        if (!editable)
            displayout.cursor(1, windowtop);
        else
            recordcursor();
        break;
    case 4:
    case 6:
        if (!editable) displayout.cursor(1, windowtop);
        break;
    default:
        textcursor(editable, row);
        break;
    }
}
