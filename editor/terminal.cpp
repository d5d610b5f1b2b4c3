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
static const char *cap_csr, *cap_ind, *cap_ri; // scrolling inside a region
static const char *cap_il1, *cap_dl1;          // or inserting and deleting lines
static int termready;                          // 1 once terminfo is set up
static int attrsaved;                          // 1 while `oldintrps` holds attributes to restore
static int camode;                             // 1 between physterm and reseterm
static int exithooked;                         // 1 once the exit hook is registered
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

// Moves that take a count (a number of cells, or a row or column for the absolute
// ones), each expanded once per count: a slot holds the length (0: not yet expanded,
// MOVESLOT: unusable) and the bytes.
enum { MV_CUF, MV_CUB, MV_CUU, MV_CUD, MV_HPA, MV_VPA, MOVECAPS };
constexpr int MOVESLOT = 16;
constexpr int MOVECOUNT = MAXCOLS + 1; // counts 0 .. MAXCOLS, enough for rows too
static const char *cap_move[MOVECAPS];
static char movecache[MOVECAPS][MOVECOUNT][MOVESLOT];
constexpr int NOMOVE = 1000; // the cost of a move the terminal cannot make

// The slot of count n of move cap, expanded on first use; null when unusable.
static const char *moveslot(int cap, int n) {
    if (n < 0 || n >= MOVECOUNT) return nullptr;
    char *slot = movecache[cap][n];
    if (slot[0] == 0) {
        int len = cap_move[cap] ? expand(tparm(cap_move[cap], n), slot + 1, MOVESLOT - 1) : 0;
        slot[0] = char(len > 0 ? len : MOVESLOT);
    }
    return slot[0] < MOVESLOT ? slot : nullptr;
}

static inline int movecost(int cap, int n) {
    if (n < 0 || n >= MOVECOUNT) return NOMOVE;
    int len = movecache[cap][n][0];
    if (len == 0 && moveslot(cap, n)) len = movecache[cap][n][0];
    return len > 0 && len < MOVESLOT ? len : NOMOVE;
}

static void putmove(int cap, int n) {
    const char *slot = moveslot(cap, n);
    if (slot) fwrite_unlocked(slot + 1, 1, size_t(slot[0]), stdout);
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

// n copies of a plain capability of length len: their cost, NOMOVE without it.
static int repcost(int len, int n) { return len > 0 ? n * len : NOMOVE; }

// Short relative moves, and the lengths of those that are plain (0: not usable).
static const char *cap_cr, *cap_cub1, *cap_cuf1, *cap_cud1, *cap_cuu1;
static int len_cr, len_cub1, len_cuf1, len_cud1, len_cuu1;

// One way of moving along a row or a column, after a carriage return when `cr` is set:
// a move of cap_move with a count (`how` its index), a plain move repeated, or cells the
// row already shows written again.
enum { W_CUF1 = MOVECAPS, W_CUB1, W_CUD1, W_CUU1, W_CELLS };
struct moveway {
    int cost = NOMOVE;
    int how = -1, count = 0, cr = 0;
};

static void consider(moveway &best, int cost, int how, int count, int cr = 0) {
    if (cost < best.cost) best = moveway{cost, how, count, cr};
}

// 1 when cells from .. to-1 of a row are known and plain ASCII: one byte each.
static int plaincells(const char *cells, int from, int to) {
    if (!cells) return 0;
    for (int c = from; c < to; c++)
        if (cells[c] < 0x20 || cells[c] > 0x7e) return 0;
    return 1;
}

// Along the row from column from to column to; cells: what the row shows, or null.
static moveway rowway(int from, int to, const char *cells) {
    moveway w;
    if (from == to) return moveway{0};
    int cr = len_cr, n = to > from ? to - from : from - to;
    if (to > from) {
        consider(w, movecost(MV_CUF, n), MV_CUF, n);
        consider(w, repcost(len_cuf1, n), W_CUF1, n);
        if (n < w.cost && plaincells(cells, from, to)) consider(w, n, W_CELLS, n);
    } else {
        consider(w, movecost(MV_CUB, n), MV_CUB, n);
        consider(w, repcost(len_cub1, n), W_CUB1, n);
    }
    consider(w, movecost(MV_HPA, to), MV_HPA, to);
    if (cr && to == 0) consider(w, cr, -1, 0, 1);
    if (cr && to > 0 && to < from && cr + to < w.cost) {
        consider(w, cr + movecost(MV_CUF, to), MV_CUF, to, 1);
        consider(w, cr + repcost(len_cuf1, to), W_CUF1, to, 1);
        if (cr + to < w.cost && plaincells(cells, 0, to)) consider(w, cr + to, W_CELLS, to, 1);
    }
    return w;
}

// Along the column from row from to row to. A relative move never crosses a margin of
// the scrolling region: a line feed would scroll there, the others stop.
static moveway colway(int from, int to) {
    moveway w;
    if (from == to) return moveway{0};
    int n = to > from ? to - from : from - to;
    bool crosses = regionset && ((from <= textregion.bottom && to > textregion.bottom) ||
                                 (from >= textregion.top && to < textregion.top));
    if (!crosses && to > from) {
        consider(w, movecost(MV_CUD, n), MV_CUD, n);
        consider(w, repcost(len_cud1, n), W_CUD1, n);
    } else if (!crosses) {
        consider(w, movecost(MV_CUU, n), MV_CUU, n);
        consider(w, repcost(len_cuu1, n), W_CUU1, n);
    }
    consider(w, movecost(MV_VPA, to), MV_VPA, to);
    return w;
}

// The bytes of one way; cells: from the column the way starts at.
static void putway(const moveway &w, const char *cells) {
    static const char *const *const plain[] = {&cap_cuf1, &cap_cub1, &cap_cud1, &cap_cuu1};
    if (w.how >= 0 && w.how < MOVECAPS) putmove(w.how, w.count);
    if (w.how >= W_CUF1 && w.how <= W_CUU1) putn(*plain[w.how - W_CUF1], w.count);
    if (w.how == W_CELLS) fwrite_unlocked(cells, 1, size_t(w.count), stdout);
}

// The cheapest relative move and its cost: a move along the row and one along the column.
static int relcost(int fromrow, int fromcol, int row, int col, const char *cells, moveway &down,
                   moveway &along) {
    down = colway(fromrow, row);
    if (down.cost >= NOMOVE) return NOMOVE;
    along = rowway(fromcol, col, cells);
    return along.cost >= NOMOVE ? NOMOVE : down.cost + along.cost;
}

// Short moves: along the row and the column, with or without a count, to the row's
// start, to an absolute row or column, or over cells of the row written again; taken
// only when shorter than the absolute move. A carriage return goes first, then the move
// along the column, then the rest of the move along the row, which may write cells of
// the row it arrives on.
static int ttynear(int fromrow, int fromcol, int row, int col, const char *cells) {
    moveway down, along;
    if (relcost(fromrow, fromcol, row, col, cells, down, along) >= cupcost(row, col)) return 0;
    if (along.cr) putn(cap_cr, 1);
    putway(down, nullptr);
    putway(along, cells ? cells + (along.cr ? 0 : fromcol) : nullptr);
    return 1;
}

// To (row, col) from (fromrow, fromcol), -1 when not known: relatively when shorter.
static void movefrom(int fromrow, int fromcol, int row, int col) {
    if (fromrow < 0 || fromcol < 0 || !ttynear(fromrow, fromcol, row, col, nullptr))
        ttymove(row, col);
}

// The bytes of the cheapest move from (fromrow, fromcol), -1 when not known.
static int bestcost(int fromrow, int fromcol, int row, int col) {
    int cup = cupcost(row, col);
    if (fromrow < 0 || fromcol < 0) return cup;
    moveway down, along;
    int rel = relcost(fromrow, fromcol, row, col, nullptr, down, along);
    return rel < cup ? rel : cup;
}

// Saving and restoring the cursor, when the terminal has both as plain capabilities.
static const char *cap_sc, *cap_rc;
static int len_sc, len_rc;

static int ttysave(int fromrow, int fromcol, int row, int col) {
    if (!len_sc || !len_rc || len_sc + len_rc >= bestcost(row, col, fromrow, fromcol)) return 0;
    putn(cap_sc, 1);
    return 1;
}

static int ttyrestore(int fromrow, int fromcol, int row, int col) {
    if (!len_rc || len_rc >= bestcost(fromrow, fromcol, row, col)) return 0;
    putn(cap_rc, 1);
    return 1;
}

static int canscroll() {
    return (cap_csr && cap_ind && cap_ri && cap_cup) || (cap_il1 && cap_dl1 && cap_cup);
}

// Scrolls rows top to bottom by n: inside a scrolling region with index and reverse
// index, or by deleting and inserting lines so that the rows below stay where they are.
static int ttyscroll(int top, int bottom, int n, int &row, int &col) {
    if (!canscroll() || n == 0 || top < 0 || bottom < top || bottom >= ttylines) return 0;
    int k = n > 0 ? n : -n;
    if (cap_csr && cap_ind && cap_ri) {
        if (!regionset || textregion.top != top || textregion.bottom != bottom) {
            setregion(textregion, top, bottom);
            row = col = -1; // setting a region may home the cursor
        }
        regionset = 1;
        int edge = n > 0 ? bottom : top;
        movefrom(row, col, edge, 0);
        for (int i = 0; i < k; i++)
            tputstr(n > 0 ? cap_ind : cap_ri);
        row = edge; // the cursor stays on the edge the rows leave by
        col = 0;
        return 1;
    }
    movefrom(row, col, n > 0 ? top : bottom - k + 1, 0);
    for (int i = 0; i < k; i++)
        tputstr(cap_dl1);
    ttymove(n > 0 ? bottom - k + 1 : top, 0);
    for (int i = 0; i < k; i++)
        tputstr(cap_il1);
    row = col = -1;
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

const termprims ttyprims = {ttymove, ttyclreol, ttyclear, ttyput,    ttyflush,
                            ttynear, ttyscroll, ttysave,  ttyrestore};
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
    cap_cuf1 = strcap("cuf1");
    cap_cud1 = strcap("cud1");
    cap_cuu1 = strcap("cuu1");
    static constexpr const char *movenames[MOVECAPS] = {"cuf", "cub", "cuu", "cud", "hpa", "vpa"};
    for (int i = 0; i < MOVECAPS; i++)
        cap_move[i] = strcap(movenames[i]);
    memset(movecache, 0, sizeof movecache);
    cap_sc = strcap("sc");
    cap_rc = strcap("rc");
    len_cr = plainlen(cap_cr);
    len_cub1 = plainlen(cap_cub1);
    len_cuf1 = plainlen(cap_cuf1);
    len_cud1 = plainlen(cap_cud1);
    len_cuu1 = plainlen(cap_cuu1);
    len_sc = plainlen(cap_sc);
    len_rc = plainlen(cap_rc);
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
    termio =
        termprims{nomove, nothing, nothing, noput, nothing, nullptr, nullptr, nullptr, nullptr};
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
