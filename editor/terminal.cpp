// The physical terminal: terminfo through ncurses (no curses window is used),
// the working terminal attributes and the window geometry.
#include "terminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>
#include <curses.h>
#include <term.h>
#undef lines // terminfo names that would hide ordinary variables
#undef columns

#include "display.h"
#include "termutils.h"

char entname[64];
int termnum = 9;
int batch = 0;
struct termios oldintrps, newintrps;

static const char ze_nowrap[] = "\033[?7l"; // automatic wrap off
static const char ze_wrap[] = "\033[?7h";   // automatic wrap on
static const char ze_nolf[] = "\033[?8l";   // auto-repeat reset

// Capabilities of the terminal, null until stermpars found them.
static const char *cap_cup, *cap_el, *cap_clear, *cap_smcup, *cap_rmcup;
static int termready;  // 1 once terminfo is set up
static int attrsaved;  // 1 while `oldintrps` holds attributes to restore
static int camode;     // 1 between physterm and reseterm
static int exithooked; // 1 once the exit hook is registered

static int outc(int c) { return putchar(c); }

// A string capability, or null when the terminal lacks it.
static const char *strcap(const char *name) {
    char *s = tigetstr(name);
    return (s == nullptr || s == (char *)-1) ? nullptr : s;
}

static void tputstr(const char *s) {
    if (s) tputs(s, 1, outc);
}

static void ttymove(int row, int col) {
    if (cap_cup) tputs(tgoto(cap_cup, col, row), 1, outc);
}
static void ttyclreol() { tputstr(cap_el); }
static void ttyclear() { tputstr(cap_clear); }
static void ttyput(const char *s, int n) { fwrite(s, 1, n, stdout); }
static void ttyflush() { fflush(stdout); }

const termprims ttyprims = {ttymove, ttyclreol, ttyclear, ttyput, ttyflush};
termprims termio = ttyprims;

// Refuse to start on a terminal the editor cannot drive, before any screen output.
static void termfail(const char *fmt) {
    fprintf(stderr, fmt, entname);
    exit(1);
}

void stermpars() {
    const char *t = getenv("TERM");
    if (t == nullptr || *t == 0) termfail("\nTERM variable not found\n");
    snprintf(entname, sizeof entname, "%s", t);
    termnum = strcmp(entname, "vt100") == 0 ? 4 : 9;
    if (!termready) {
        int err = 0;
        if (setupterm(entname, STDOUT_FILENO, &err) != OK) termfail("\nTERM %s not found\n");
        termready = 1;
    }
    cap_cup = strcap("cup");
    cap_el = strcap("el");
    cap_clear = strcap("clear");
    cap_smcup = strcap("smcup");
    cap_rmcup = strcap("rmcup");
    if (!cap_cup || !cap_el) termfail("\nTERM %s cannot address the cursor\n");
    tputstr(strcap("is2"));
}

int setgeometry(int lines, int cols) {
    if (lines < MINLINES) lines = MINLINES;
    if (lines > MAXLINES) lines = MAXLINES;
    int mincols = MINCOLS + (overlap > 0 ? overlap : 0);
    if (cols < mincols) cols = mincols;
    if (cols > MAXCOLS) cols = MAXCOLS;
    int olddepth = depth, oldwidth = swidth;
    swidth = cols - 2;
    rightcol = cols - 2;
    shiftc = cols - overlap - 2;
    pshift = 0;
    cmdline = lines - 1;
    helpline = lines - 2;
    windowend = lines - 3;
    depth = lines - 4;
    return depth != olddepth || swidth != oldwidth;
}

// A size from the environment variable name, or fallback when it holds no positive number.
static int envsize(const char *name, int fallback) {
    const char *v = getenv(name);
    if (v == nullptr || *v < '1' || *v > '9') return fallback;
    char *end;
    long n = strtol(v, &end, 10);
    return (*end == '\0' && n > 0 && n <= 100000) ? int(n) : fallback;
}

// Without a screen the window is 24 lines by 80 columns unless LINES and COLUMNS say otherwise.
static int batchsize() { return setgeometry(envsize("LINES", 24), envsize("COLUMNS", 80)); }

static void nomove(int, int) {}
static void nothing() {}
static void noput(const char *, int) {}

void batchterm() {
    batch = 1;
    termio = termprims{nomove, nothing, nothing, noput, nothing};
    batchsize();
}

int getwindsize() {
    if (batch) return batchsize();
    struct winsize ws = {};
    int lines = 24, cols = 80;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        lines = ws.ws_row;
        cols = ws.ws_col;
    } else if (termready) {
        if (tigetnum("lines") > 0) lines = tigetnum("lines");
        if (tigetnum("cols") > 0) cols = tigetnum("cols");
    }
    return setgeometry(lines, cols);
}

void physterm() {
    if (batch) return;
    if (termnum == 4)
        fputs(ze_nowrap, stdout);
    else
        hardscrl = 0;
    tputstr(cap_smcup);
    camode = 1;
    termlost();
}

// Restores the terminal when the process ends without passing through reseterm.
static void exitrestore() {
    if (attrsaved || camode) reseterm();
}

void initerm() {
    if (batch) return;
    if (!attrsaved) { // never capture the working mode as the mode to return to
        if (tcgetattr(STDOUT_FILENO, &oldintrps) != 0) return;
        attrsaved = 1;
        if (!exithooked) exithooked = atexit(exitrestore) == 0;
    }
    newintrps = oldintrps;
    newintrps.c_lflag &= ~(ICANON | ECHO | ECHONL);
    newintrps.c_lflag |= ISIG;
    newintrps.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    newintrps.c_oflag &= ~ONLCR;
    newintrps.c_cc[VMIN] = 1;
    newintrps.c_cc[VTIME] = 0;
    newintrps.c_cc[VINTR] = 0x1F;
    newintrps.c_cc[VSUSP] = 0x01;
    static constexpr int unused[] = {VQUIT,    VSTART,   VSTOP,   VEOL,
                                     VREPRINT, VDISCARD, VWERASE, VLNEXT};
    for (int cc : unused)
        newintrps.c_cc[cc] = _POSIX_VDISABLE;
    tcsetattr(STDOUT_FILENO, TCSANOW, &newintrps);
}

void reseterm() {
    if (termnum == 4) {
        fputs(ze_nolf, stdout);
        fputs(ze_wrap, stdout);
    }
    if (camode) tputstr(cap_rmcup);
    camode = 0;
    fflush(stdout);
    if (attrsaved) tcsetattr(STDOUT_FILENO, TCSANOW, &oldintrps);
    attrsaved = 0;
    termlost();
}
