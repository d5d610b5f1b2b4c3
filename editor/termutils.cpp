// The renderer: the one place that knows the screen layout. Row 0 is the status
// line, row 1 the tab ruler, rows 2 to `helpline`-1 the text, then the help line
// and the command line. Everything is drawn through the primitives in `termio`.
#include "termutils.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "charset.h"
#include "display.h"
#include "input_base.h"
#include "misc.h"
#include "scrout.h"
#include "terminal.h"

int textline = 0, textcol = 0;
int cmdlen = 0;
int errorsshown = 0;
int ruleerrors = 0;

constexpr int CMDCOL = 19;    // where typed command text starts
constexpr int HELPCOL = 6;    // where help-line messages start
constexpr int NAMEWIDTH = 20; // file-name field
constexpr int CMDROW = -1;    // field row meaning `cmdline`
constexpr int SCREENMAX = MAXCOLS + 2;

static int atrow = -1, atcol = -1; // where the terminal cursor is; -1 when not known

// What the terminal shows, one byte per cell; 0 where it is not known. Writes and clears
// send only the cells that differ, so rewriting a row sends only what changed on it.
static char screen[MAXLINES][SCREENMAX];
constexpr int GAPMAX = 8; // equal cells worth rewriting rather than moving over

// Lines the text zone is to scroll (up when positive) before the next command is drawn:
// consecutive "$Tsu" and "$Tsd" make one scroll.
static int pendscroll;

// The cell the terminal holds saved, -1 when there is none to trust, and the geometry it
// was saved in. Anything but writes and moves off its row (a scroll, a clear, a write on
// its row, the terminal handed back) makes it forgotten.
static int savedrow = -1, savedcol = -1, savedcols, savedlines;

static void forgetsaved() { savedrow = savedcol = -1; }

static void cursorlost() { atrow = atcol = -1; }

void termlost() {
    cursorlost();
    forgetsaved();
    pendscroll = 0;
    memset(screen, 0, sizeof screen);
}

static int scrcols() { return swidth + 2; }
static int istextrow(int row) { return row >= windowtop && row <= helpline - 1; }

// The cell "$+" shows the text cursor in: the text cursor kept on the screen.
static void textcell(int &row, int &col) {
    row = textline < windowtop ? windowtop : textline > helpline - 1 ? helpline - 1 : textline;
    col = textcol < 0 ? 0 : textcol >= scrcols() ? scrcols() - 1 : textcol;
}

static int issaved(int row, int col) {
    return row == savedrow && col == savedcol && savedcols == scrcols() && savedlines == cmdline;
}

// The cursor leaves the text cursor's cell for a row outside the text zone (the status,
// help or command line): the terminal saves it when the way back is then shorter.
static void leavetext(int row, int col) {
    if (atrow < 0 || istextrow(row) || termio.save == nullptr) return;
    int trow, tcol;
    textcell(trow, tcol);
    if (atrow != trow || atcol != tcol || issaved(atrow, atcol)) return;
    if (!termio.save(atrow, atcol, row, col)) return;
    savedrow = atrow;
    savedcol = atcol;
    savedcols = scrcols();
    savedlines = cmdline;
}

// Moves the terminal cursor unless it is already there: back to a saved cell by
// restoring it, else relatively when that is shorter.
static void moveto(int row, int col) {
    if (row == atrow && col == atcol) return;
    int restored = atrow >= 0 && issaved(row, col) && termio.restore != nullptr &&
                   termio.restore(atrow, atcol, row, col);
    if (!restored) {
        leavetext(row, col);
        if (atrow < 0 || termio.near == nullptr ||
            !termio.near(atrow, atcol, row, col, screen[row]))
            termio.move(row, col);
    }
    atrow = row;
    atcol = col;
}

// Sends n cells to the terminal: the bytes themselves, or on a UTF-8 terminal the UTF-8
// form of each byte's character (one cell each).
static void putcells(const char *s, int n) {
    if (localeenc != ENC_UTF8) return termio.put(s, n);
    unsigned char buf[SCREENMAX * 3];
    int len = 0;
    for (int i = 0; i < n; i++)
        len += utf8put(static_cast<unsigned char>(s[i]), buf + len);
    termio.put(reinterpret_cast<const char *>(buf), len);
}

// Sends n bytes at (row, col), which the caller has cut to the screen.
static void putrun(int row, int col, const char *s, int n) {
    moveto(row, col);
    if (row == savedrow) forgetsaved();
    putcells(s, n);
    memcpy(screen[row] + col, s, size_t(n));
    atcol = col + n;
    if (atcol >= scrcols()) cursorlost(); // the terminal may be holding a wrap
}

// A byte the terminal would take as a control (C0, DEL, C1) would move its cursor or
// change its modes behind the renderer's back: such a byte is shown as "~". On a UTF-8
// terminal bytes 0x80-0x9F are characters, except the set's undefined ones.
static char cellbyte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    bool high = u >= 127 && u < 160 && (localeenc != ENC_UTF8 || u == 127 || undefinedbyte(u));
    return (u < 32 || high) ? '~' : c;
}

// Writes n bytes at (row, col), cut at the right edge of the screen; cells that already
// show the right byte are skipped unless they lie in a short gap between changed ones.
static void writeat(int row, int col, const char *text, int n) {
    if (row < 0 || row > cmdline || row >= MAXLINES || col < 0 || col >= scrcols() || n <= 0)
        return;
    if (n > scrcols() - col) n = scrcols() - col;
    char s[SCREENMAX];
    for (int i = 0; i < n; i++)
        s[i] = cellbyte(text[i]);
    const char *have = screen[row] + col;
    for (int i = 0; i < n;) {
        if (have[i] == s[i]) {
            i++;
            continue;
        }
        int last = i; // the last differing cell of this run
        for (int j = i + 1; j < n && j - last <= GAPMAX; j++)
            if (have[j] != s[j]) last = j;
        putrun(row, col + i, s + i, last - i + 1);
        i = last + 1;
    }
}

// Clears from (row, col) to the end of the row, unless it is blank already.
static void clearfrom(int row, int col) {
    if (row < 0 || row > cmdline || row >= MAXLINES || col < 0 || col >= scrcols()) return;
    char *have = screen[row];
    int c = col;
    while (c < scrcols() && have[c] == ' ')
        c++;
    if (c == scrcols()) return;
    moveto(row, col);
    if (row == savedrow) forgetsaved();
    termio.clreol();
    memset(have + col, ' ', size_t(scrcols() - col));
}

// Writes n copies of ch at (row, col).
static void fillat(int row, int col, char ch, int n) {
    char buf[SCREENMAX];
    if (n > SCREENMAX) n = SCREENMAX;
    if (n <= 0) return;
    memset(buf, ch, n);
    writeat(row, col, buf, n);
}

// 1 when the screen row is known and shows something besides blanks.
static int rowshows(int row) {
    const char *have = screen[row];
    int shows = 0;
    for (int c = 0; c < scrcols(); c++) {
        if (have[c] == 0) return 0;
        shows |= have[c] != ' ';
    }
    return shows;
}

// Scrolls the text zone by `pendscroll` lines when at least two rows that show
// something stay on the screen; the rows are then rewritten only where they differ.
static void applyscroll() {
    int n = pendscroll, top = windowtop, bottom = helpline - 1;
    pendscroll = 0;
    int rows = bottom - top + 1;
    if (n == 0 || n >= rows || -n >= rows || termio.scroll == nullptr) return;
    int kept = 0;
    for (int r = top; r <= bottom; r++)
        if (r + n >= top && r + n <= bottom && rowshows(r + n)) kept++;
    int row = atrow, col = atcol;
    if (kept < 2 || !termio.scroll(top, bottom, n, row, col)) return;
    atrow = row;
    atcol = col;
    forgetsaved();
    int k = n > 0 ? n : -n;
    size_t moved = size_t(rows - k) * SCREENMAX;
    if (n > 0) {
        memmove(screen[top], screen[top + k], moved);
        memset(screen[bottom - k + 1], ' ', size_t(k) * SCREENMAX);
    } else {
        memmove(screen[top + k], screen[top], moved);
        memset(screen[top], ' ', size_t(k) * SCREENMAX);
    }
}

// Reads a decimal number (optional sign; no digits read as 0; saturating), then
// moves past the next ",".
static int getnum(const char *&p) {
    while (*p == ' ')
        p++;
    int neg = *p == '-';
    if (*p == '-' || *p == '+') p++;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if ((v = v * 10 + (*p - '0')) > INT_MAX) v = INT_MAX;
    while (*p && *p != ',')
        p++;
    if (*p == ',') p++;
    return neg ? -int(v) : int(v);
}

static int satinc(int v, int n) { return v > INT_MAX - n ? INT_MAX : v + n; }

// "$p": sets the text cursor and folds a column beyond the right edge onto the next rows.
static void setpos(const char *a) {
    int row = getnum(a), col = getnum(a);
    int w = swidth >= 1 ? swidth : 1;
    if (col > w + 1) {
        int k = (col - 2) / w; // folds needed: col - k*w lands in 2 .. w+1
        col -= k * w;
        int last = helpline - 1;
        if (row < last) row = k > last - row ? last : row + k;
    }
    textline = row;
    textcol = col;
}

// "$+": the terminal cursor to the text cursor, kept on the screen.
static void showtext() {
    int row, col;
    textcell(row, col);
    moveto(row, col);
}

// "$c": one character at the text cursor. With the terminal cursor already there the
// character is written even over itself: one byte keeps the cursor beside the text cursor.
static void echo(char ch) {
    if (istextrow(textline) && textline == atrow && textcol == atcol && textcol < scrcols()) {
        char c = cellbyte(ch);
        putrun(textline, textcol, &c, 1);
    } else if (istextrow(textline)) {
        writeat(textline, textcol, &ch, 1);
    }
    textcol = satinc(textcol, 1);
}

// "$TL": a text row from column 2, cleared after a text shorter than the window.
static void textrow(const char *a) {
    int row = getnum(a);
    if (!istextrow(row)) return;
    int n = (int)strnlen(a, swidth);
    writeat(row, 2, a, n);
    if (n < swidth) clearfrom(row, 2 + n);
}

// "$TR": a record field of n characters, "^" where the text ends, wrapping at the right edge.
static void textfield(const char *a) {
    int row = getnum(a), col = getnum(a), n = getnum(a);
    if (!istextrow(row)) return;
    int cap = (helpline - windowtop) * scrcols(); // more would only rewrite the last row
    if (n > cap) n = cap;
    if (col < 0) col = 0;
    int len = (int)strlen(a);
    char buf[SCREENMAX];
    for (int i = 0; i < n;) {
        if (col > swidth + 1) {
            col = 2;
            if (row < helpline - 1) row++;
        }
        int seg = n - i < scrcols() - col ? n - i : scrcols() - col;
        for (int k = 0; k < seg; k++)
            buf[k] = i + k < len ? a[i + k] : '^';
        writeat(row, col, buf, seg);
        i += seg;
        col += seg;
    }
}

// "$T" commands: the text zone.
static void textzone(char act, const char *a) {
    switch (act) {
    case 'F': {
        int row = getnum(a);
        if (istextrow(row) && a[0] && a[1]) writeat(row, 0, a, 2);
        break;
    }
    case 'L':
        textrow(a);
        break;
    case 'R':
        textfield(a);
        break;
    case 'f':
        if (a[0] && a[1]) writeat(windowtop, 0, a, 2);
        break;
    case 'x':
        for (int row = windowtop; row <= helpline - 1; row++)
            clearfrom(row, 0);
        break;
    default:
        break;
    }
}

// "$C" commands: the command line after "Expecting " and the prompt word.
static void cmdzone(char act, const char *a) {
    int col = CMDCOL + cmdlen;
    switch (act) {
    case '+':
        moveto(cmdline, col < scrcols() ? col : scrcols() - 1);
        break;
    case 'L': {
        int n = (int)strlen(a);
        writeat(cmdline, col, a, n);
        cmdlen = satinc(cmdlen, n);
        break;
    }
    case 'c':
        if (*a) writeat(cmdline, col, a, 1);
        cmdlen = satinc(cmdlen, 1);
        break;
    case 'b':
        if (cmdlen == 0) break;
        cmdlen--;
        writeat(cmdline, col - 1, " ", 1);
        if (col - 1 < scrcols()) moveto(cmdline, col - 1);
        break;
    case 'x':
        clearfrom(cmdline, CMDCOL);
        moveto(cmdline, CMDCOL);
        cmdlen = 0;
        break;
    default:
        break; // "$C-": the cursor is simply not shown
    }
}

// Where the status and message fields of "$m" sit.
struct fieldpos {
    char letter;
    int row; // CMDROW: the command line
    int col;
    int width; // padded with spaces up to this; 0: no padding
};
static constexpr fieldpos fields[] = {
    // letter row     col width
    {'w', 0, 7, 2},          // corefile number
    {'r', 0, 11, 5},         // current line
    {'c', 0, 17, 5},         // current column
    {'n', 0, 26, NAMEWIDTH}, // file name
    {'l', 0, 56, 5},         // number of lines
    {'v', 0, 70, 9},         // view name
    {'u', 0, 80, 5},         // encoding, on a screen wide enough for it
    {'t', 1, 2, 0},          // tab ruler
    {'m', CMDROW, 10, 9},    // prompt word
};

// The help line: a rule of "-" across the screen, the message from column 6, flushed.
static void helpmsg(const char *text) {
    fillat(helpline, 0, '-', scrcols());
    writeat(helpline, HELPCOL, text, (int)strlen(text));
    termio.flush();
}

// "$m": a status or message field.
static void field(char f, const char *text) {
    if (strchr("Mbefhis", f)) return helpmsg(text);
    for (const fieldpos &fp : fields) {
        if (fp.letter != f) continue;
        int row = fp.row == CMDROW ? cmdline : fp.row;
        if (f == 'n') { // the part from the last "/" on, at most 20 characters
            const char *slash = strrchr(text, '/');
            if (slash) text = slash;
        }
        if (f == 'u' && fp.col + fp.width > scrcols()) return;
        int n = (int)strlen(text);
        if (f == 'n' && n > NAMEWIDTH) n = NAMEWIDTH;
        writeat(row, fp.col, text, n);
        if (n < fp.width) fillat(row, fp.col + n, ' ', fp.width - n);
        return;
    }
}

// "$W": the fixed labels of the status and command lines.
static void labels() {
    static constexpr struct {
        int row; // CMDROW: the command line
        int col;
        const char *text;
    } fixed[] = {
        {0, 2, "Core: "},  {0, 10, "(     ,     )"},  {0, 49, "Lines: "},
        {0, 63, "View: "}, {CMDROW, 0, "Expecting "},
    };
    for (const auto &l : fixed)
        writeat(l.row == CMDROW ? cmdline : l.row, l.col, l.text, (int)strlen(l.text));
}

// Writes all n bytes to standard error. A reader that has gone raises no SIGPIPE (which
// would end a driver program): the signal is blocked and, if this write raised it, taken.
static void errwrite(const char *s, size_t n) {
    sigset_t pipeset, old, before;
    sigemptyset(&pipeset);
    sigaddset(&pipeset, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeset, &old);
    sigpending(&before);
    int broken = 0;
    while (n > 0) {
        ssize_t w = write(STDERR_FILENO, s, n);
        if (w > 0) {
            s += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            broken = w < 0 && errno == EPIPE;
            break;
        }
    }
    if (broken && !sigismember(&before, SIGPIPE)) {
        struct timespec now = {0, 0};
        sigtimedwait(&pipeset, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void logline(const char *text) {
    while (*text == ' ')
        text++;
    size_t n = strnlen(text, DUMSGLEN);
    while (n > 0 && text[n - 1] == ' ')
        n--;
    if (n == 0) return;
    char line[DUMSGLEN + 8] = "kel: ";
    size_t k = 5;
    for (size_t i = 0; i < n; i++)
        line[k++] = cellbyte(text[i]);
    line[k++] = '\n';
    errwrite(line, k);
}

// Without a screen, a rule file's message goes to standard error as "file:line: text",
// the form editors and build tools read; its errors decide the exit status.
void rule_message(const char *file, int line, const char *text, int error) {
    if (!batch) return;
    if (error) ruleerrors++;
    char where[PLACENAMELEN + 16];
    if (line > 0)
        snprintf(where, sizeof where, "%s:%d: ", file, line);
    else
        snprintf(where, sizeof where, "%s: ", file);
    char out[PLACENAMELEN + 16 + VLINEMAX + 2];
    size_t k = 0;
    for (const char *p = where; *p; p++)
        out[k++] = cellbyte(*p);
    for (const char *p = text; *p && k < sizeof out - 1; p++)
        out[k++] = cellbyte(*p);
    out[k++] = '\n';
    errwrite(out, k);
}

// Without a screen only messages leave: errors ("$me", counted) and progress notes ("$mh")
// become lines on standard error; everything else is for a screen and is dropped.
static void logcommand(const char *command) {
    if (command[1] != 'm' || (command[2] != 'e' && command[2] != 'h')) return;
    if (command[2] == 'e') errorsshown++;
    logline(command + 3);
}

void dutransmit(const char *command) {
    if (command == nullptr || command[0] == 0) return;
    if (batch) return logcommand(command);
    if (!visible) return;
    const char *a = command + 2;
    if (command[1] == 'T' && a[0] == 's') { // "$Tsu", "$Tsd": kept for the next command
        pendscroll += a[1] == 'u' ? 1 : a[1] == 'd' ? -1 : 0;
        return;
    }
    if (pendscroll) applyscroll();
    switch (command[1]) {
    case 'X':
        termio.clear();
        forgetsaved();
        atrow = atcol = 0;
        memset(screen, ' ', sizeof screen);
        break;
    case 'W':
        labels();
        break;
    case 'b':
        termio.put("\a", 1);
        break;
    case 'p':
        setpos(a);
        break;
    case '+':
        showtext();
        break;
    case 'c':
        if (*a) echo(*a);
        break;
    case 'T':
        if (*a) textzone(a[0], a + 1);
        break;
    case 'C':
        if (*a) cmdzone(a[0], a + 1);
        break;
    case 'm':
        if (*a) field(a[0], a + 1);
        break;
    default:
        break; // "$-", "$e+", "$e-" and unknown commands
    }
}
