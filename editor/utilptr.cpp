// The character cursor: a read-only walk through the text of the current corefile.
#include "utilptr.h"
#include "display.h"
#include "linutils.h"

LINE *lp = nullptr;
int cp = 1;
int dist = 0;

void setptr() {
    COREFILE &f = cc();
    lp = f.lnptr;
    dist = 0;
    cp = f.curcol > lp->length ? lp->length + 1 : f.curcol;
}

// 4 at the end of the corefile, 10 at the end of a line, else the byte (signed).
int peepc() {
    if (lp == cc().header) return 4;
    if (cp > lp->length) return 10;
    return static_cast<signed char>(textbase[lp->index + cp - 1]);
}

void nextc() {
    if (lp == cc().header) return;
    if (cp > lp->length) {
        lp = lp->down;
        cp = 1;
        dist++;
    } else {
        cp++;
    }
}

void prevc() {
    if (lp == cc().header) return;
    if (cp <= 1) {
        lp = lp->up;
        cp = lp->length + 1;
        dist--;
    } else {
        cp--;
    }
}

// Move the real cursor to the character cursor; the window follows when the line
// falls outside it (a window top no longer in the list counts as outside).
void setcur() {
    COREFILE &f = cc();
    if (lp == f.header) return;
    int d = distance(f.disln, f.lnptr);
    int64_t row = int64_t(d) + dist;
    if (row < 0 || row >= depth || (f.viewtype == 2 && dist != 0)) {
        f.disln = lp;
        redisplay = RD_ALL;
    }
    f.lnptr = lp;
    f.curcol = cp;
}
