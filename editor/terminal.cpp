// The physical terminal: terminfo through ncurses (no curses window is used),
// the working terminal attributes and the window geometry.
#include "terminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>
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
static const char *cap_cr, *cap_cub1, *cap_cud1; // short relative moves
static const char *cap_csr, *cap_ind, *cap_ri;   // scrolling inside a region
static const char *cap_il1, *cap_dl1;            // or inserting and deleting lines
static int termready;                            // 1 once terminfo is set up
static int attrsaved;                            // 1 while `oldintrps` holds attributes to restore
static int camode;                               // 1 between physterm and reseterm
static int exithooked;                           // 1 once the exit hook is registered
static int ttylines = 24; // rows of the terminal itself, for the whole-screen region

// Standard output is written in large blocks: when the editor waits, or the block is full.
static char outblock[1 << 16];

// While `capture` is set, capability output is kept there instead of being written.
constexpr int CAPTURELEN = 64;
static char capture[CAPTURELEN];
static int capturing, capturelen;

static int outc(int c) {
    if (!capturing) return putchar_unlocked(c);
    if (capturelen < CAPTURELEN) capture[capturelen] = char(c);
    capturelen++;
    return c;
}

// A string capability, or null when the terminal lacks it.
static const char *strcap(const char *name) {
    char *s = tigetstr(name);
    return (s == nullptr || s == (char *)-1) ? nullptr : s;
}

static void tputstr(const char *s) {
    if (s) tputs(s, 1, outc);
}

// The bytes capability s (already expanded) sends, padding done, into out; their
// number, or -1 when they do not fit in size bytes.
static int expand(const char *s, char *out, int size) {
    capturing = 1;
    capturelen = 0;
    tputs(s, 1, outc);
    capturing = 0;
    if (capturelen > size || capturelen > CAPTURELEN) return -1;
    memcpy(out, capture, size_t(capturelen));
    return capturelen;
}

// Cursor addressing, expanded once per cell and kept for the geometry: a slot per cell
// holds the length (0: not yet expanded, CUPSLOT: too long to keep) and the bytes.
constexpr int CUPSLOT = 16;
static std::vector<char> cupcache; // at most MAXLINES * MAXCOLS slots
static int cuprows, cupcols;

// The slot of (row, col), the cache made anew when the geometry changed; null outside.
static char *cupslot(int row, int col) {
    int rows = cmdline + 1, cols = swidth + 2;
    if (rows != cuprows || cols != cupcols) {
        cuprows = rows;
        cupcols = cols;
        cupcache.assign(size_t(rows) * size_t(cols) * CUPSLOT, 0);
    }
    if (row < 0 || row >= cuprows || col < 0 || col >= cupcols) return nullptr;
    char *slot = &cupcache[(size_t(row) * size_t(cupcols) + size_t(col)) * CUPSLOT];
    if (slot[0] == 0) {
        int n = expand(tgoto(cap_cup, col, row), slot + 1, CUPSLOT - 1);
        slot[0] = char(n > 0 ? n : CUPSLOT);
    }
    return slot;
}

static void cupforget() { cuprows = cupcols = 0; }

// Bytes an absolute move to (row, col) costs.
static int cupcost(int row, int col) {
    const char *slot = cupslot(row, col);
    return slot ? slot[0] : CUPSLOT;
}

static void ttymove(int row, int col) {
    if (!cap_cup) return;
    const char *slot = cupslot(row, col);
    if (slot && slot[0] < CUPSLOT)
        fwrite_unlocked(slot + 1, 1, size_t(slot[0]), stdout);
    else
        tputs(tgoto(cap_cup, col, row), 1, outc);
}

// Length of a plain capability (one without padding or parameters); 0 when it has them.
static int plainlen(const char *s) {
    if (!s || strchr(s, '$') || strchr(s, '%')) return 0;
    return int(strlen(s));
}

static void putn(const char *s, int times) {
    for (int i = 0; i < times; i++)
        fputs_unlocked(s, stdout);
}

// The scrolling region, expanded once per pair of rows asked for. Once set for the
// text zone it stays set until the terminal is handed back or the geometry changes.
struct region {
    int top = -1, bottom = -1, len = 0;
    char bytes[CAPTURELEN];
};
static region textregion, wholeregion;
static int regionset; // 1 while the terminal scrolls only the rows of `textregion`

static void setregion(region &r, int top, int bottom) {
    if (r.top != top || r.bottom != bottom) {
        r.top = top;
        r.bottom = bottom;
        r.len = expand(tparm(cap_csr, top, bottom), r.bytes, CAPTURELEN);
    }
    if (r.len > 0) fwrite_unlocked(r.bytes, 1, size_t(r.len), stdout);
}

// The whole screen scrolls again, if a region was set.
static void wholescreen() {
    if (!regionset) return;
    setregion(wholeregion, 0, ttylines - 1);
    regionset = 0;
}

// Short moves: back along the row, to its start, and down one or two rows at the same
// column or at its start; taken only when shorter than the absolute move. A line feed
// never leaves the bottom of a scrolling region, where it would scroll.
static int ttynear(int fromrow, int fromcol, int row, int col) {
    int down = row - fromrow, back = fromcol - col;
    int cr = plainlen(cap_cr), cub1 = plainlen(cap_cub1), cud1 = plainlen(cap_cud1);
    if (regionset && fromrow <= textregion.bottom && row > textregion.bottom) cud1 = 0;
    int best = cupcost(row, col), how = 0;
    if (down == 0 && back > 0 && back <= 4 && cub1 && back * cub1 < best)
        best = back * cub1, how = 1;
    if (down >= 0 && down <= 2 && (down == 0 || cud1)) {
        if (col == 0 && fromcol != 0 && cr && cr + down * cud1 < best)
            best = cr + down * cud1, how = 2;
        if (back == 0 && down > 0 && down * cud1 < best) best = down * cud1, how = 3;
    }
    if (how == 1) putn(cap_cub1, back);
    if (how == 2) putn(cap_cr, 1);
    if (how >= 2) putn(cap_cud1, down);
    return how != 0;
}

static int canscroll() {
    return (cap_csr && cap_ind && cap_ri && cap_cup) || (cap_il1 && cap_dl1 && cap_cup);
}

// Scrolls rows top to bottom by n: inside a scrolling region with index and reverse
// index, or by deleting and inserting lines so that the rows below stay where they are.
static int ttyscroll(int top, int bottom, int n) {
    if (!canscroll() || n == 0 || top < 0 || bottom < top || bottom >= ttylines) return 0;
    int k = n > 0 ? n : -n;
    if (cap_csr && cap_ind && cap_ri) {
        if (!regionset || textregion.top != top || textregion.bottom != bottom)
            setregion(textregion, top, bottom);
        regionset = 1;
        ttymove(n > 0 ? bottom : top, 0);
        for (int i = 0; i < k; i++)
            tputstr(n > 0 ? cap_ind : cap_ri);
        return 1;
    }
    ttymove(n > 0 ? top : bottom - k + 1, 0);
    for (int i = 0; i < k; i++)
        tputstr(cap_dl1);
    ttymove(n > 0 ? bottom - k + 1 : top, 0);
    for (int i = 0; i < k; i++)
        tputstr(cap_il1);
    return 1;
}

static void ttyclreol() { tputstr(cap_el); }
static void ttyclear() { tputstr(cap_clear); }
static void ttyput(const char *s, int n) { fwrite_unlocked(s, 1, size_t(n), stdout); }
// Monotonic milliseconds, from the cheap clock.
static long long nowms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static long long lastshown; // when the screen was last sent

static void ttyflush() {
    fflush(stdout);
    lastshown = nowms();
}

void flushdue() {
    long long now = nowms();
    if (now - lastshown < SHOWEVERY) return;
    lastshown = now;
    termio.flush();
}

const termprims ttyprims = {ttymove, ttyclreol, ttyclear, ttyput, ttyflush, ttynear, ttyscroll};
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
        setvbuf(stdout, outblock, _IOFBF, sizeof outblock);
        int err = 0;
        if (setupterm(entname, STDOUT_FILENO, &err) != OK) termfail("\nTERM %s not found\n");
        termready = 1;
    }
    cap_cup = strcap("cup");
    cap_el = strcap("el");
    cap_clear = strcap("clear");
    cap_smcup = strcap("smcup");
    cap_rmcup = strcap("rmcup");
    cap_cr = strcap("cr");
    cap_cub1 = strcap("cub1");
    cap_cud1 = strcap("cud1");
    cap_csr = strcap("csr");
    cap_ind = strcap("ind");
    cap_ri = strcap("ri");
    cap_il1 = strcap("il1");
    cap_dl1 = strcap("dl1");
    cupforget();
    textregion = wholeregion = region{};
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
    if (regionset) { // the text zone may move: the terminal scrolls whole again
        wholescreen();
        termlost(); // and the cursor went to the top
    }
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
    termio = termprims{nomove, nothing, nothing, noput, nothing, nullptr, nullptr};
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
    ttylines = lines;
    return setgeometry(lines, cols);
}

void physterm() {
    if (batch) return;
    if (termnum == 4) fputs(ze_nowrap, stdout);
    hardscrl = canscroll();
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
    wholescreen();
    if (camode) tputstr(cap_rmcup);
    camode = 0;
    fflush(stdout);
    if (attrsaved) tcsetattr(STDOUT_FILENO, TCSANOW, &oldintrps);
    attrsaved = 0;
    termlost();
}
