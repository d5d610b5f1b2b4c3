// Tab stops, the tab key and the tab ruler.
#include "tabs.h"
#include <string>
#include "build.h"
#include "corutils.h"
#include "cursors.h"
#include "display.h"
#include "scrout.h"

// The start stops: columns 1, 9, 17 and so on to 137.
static constexpr std::array<char, NTABS> defaultstops() {
    std::array<char, NTABS> t{};
    for (int col = 1; col < NTABS; col += 8)
        t[size_t(col)] = 1;
    return t;
}

std::array<char, NTABS> tabs = defaultstops();

int tabcol(int column) {
    if (column < lmargin) return 0;
    if (column == lmargin || column >= rmargin) return 1;
    if (column < NTABS) return tabs[size_t(column)];
    return column % 8 == 0;
}

// The next stop right of the cursor; never beyond the last column a line may have.
void tabcur() {
    COREFILE &c = cc();
    if (c.curcol >= MAXCOL) return;
    if (c.curcol < lmargin - 1) c.curcol = lmargin - 1; // no stop lies left of the margin
    do
        c.curcol++;
    while (c.curcol < MAXCOL && tabcol(c.curcol) != 1);
    dtstate = 1;
}

void tabset() {
    int col = cc().curcol;
    if (col > lmargin && col < rmargin && col < NTABS) {
        tabs[size_t(col)] ^= 1;
        prtabs();
    }
}

// The ruler character of one column, rectangle marks aside.
static char rulerchar(int col) {
    if (col == lmargin && col == rmargin) return '+';
    if (col == rmargin) return '>';
    if (col == lmargin) return '<';
    if (col < rmargin && tabcol(col) == 1) return '!';
    return '.';
}

int rulertext(char *buf, int size) {
    const COREFILE &c = cc();
    int n = 0;
    // 64-bit, so a window shifted to the largest column cannot overflow the count
    for (int64_t col = int64_t(pshift) + 1; col <= rightcol && n < size - 1; col++) {
        bool marked = (c.cstarA != 0 && col == c.cstarA) || (c.cstarB != 0 && col == c.cstarB);
        buf[n++] = marked ? '*' : rulerchar(int(col));
    }
    if (size > 0) buf[n] = 0;
    return n;
}

void prtabs() {
    char ruler[DUMSGLEN - 8]; // room for the command's prefix in the shared buffer
    rulertext(ruler, int(sizeof ruler));
    putstring(ruler, 't');
}
