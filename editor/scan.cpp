// Find and change: the pattern language, search by unit, CHANGE, the record checks of
// corefile 18 and the word and sentence statistics.
#include "scan.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "cursors.h"
#include "display.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "float.h"
#include "merger.h"
#include "pending.h"
#include "scrout.h"
#include "utilptr.h"
#include "proc.h"

int scanunit = 0;
LINE *findlptr[RINGSIZE];
int findcptr[RINGSIZE];
int findbufptr = 1;
int findbotptr = 0;
int64_t boolcheck = 0;
int64_t boolerror = 0;
int numchecks = 0;
char boolstring[BOOLLEN + 1];
int wordlen[NWORDLEN];
int sentlen[NSENTLEN];

constexpr int WORDBIT = 1, SEPBIT = 2, SENTBIT = 4; // charkind bits read here
constexpr int GAPMOVES = 19;                        // moves a gap may make
constexpr int LINEEND = 10, FILEEND = 4;            // what the cursor reads at the ends

static int64_t steps; // cursor steps left to the pattern test under way

static bool atend() { return lp == cc().header; }

// The byte under the character cursor as 0 to 255; 10 at a line end, 4 at the end.
static int peekch() {
    if (atend()) return FILEEND;
    if (cp > lp->length) return LINEEND;
    return textbase[lp->index + cp - 1];
}

static int kindhere() { return charkind[peekch()]; }

// The character cursor, saved and put back.
struct cursor {
    LINE *l;
    int c, d;
};
static cursor savecur() { return {lp, cp, dist}; }
static void restorecur(const cursor &k) {
    lp = k.l;
    cp = k.c;
    dist = k.d;
}

static int matchlevel(const unsigned char *p);

// A gap (code 1 or 23) at p: look for the pattern byte after it and match the rest of
// the pattern there as a level of its own; on failure look for the next target.
static int gap(const unsigned char *p, int invert) {
    int code = p[0], target = p[1];
    if (target == 0) return 1 ^ invert;
    int moves = 0;
    for (;;) {
        while (peekch() != target) {
            if (atend() || --steps < 0) return invert;
            if (code == P_GAP) {
                if (moves >= GAPMOVES) return invert;
                moves++;
            } else if (kindhere() & SEPBIT) {
                return invert;
            }
            nextc();
        }
        cursor at = savecur();
        if (matchlevel(p + 1) == 1) return 1 ^ invert;
        restorecur(at);
        if (atend() || --steps < 0) return invert;
        nextc();
    }
}

// One level of the pattern language from p on; the result with the level's inversion.
static int matchlevel(const unsigned char *p) {
    int invert = 0;
    for (;; p++) {
        int pc = *p;
        if (pc == 0) return 1 ^ invert;
        if (pc >= ' ') {
            if (peekch() != pc) return invert;
            nextc();
            continue;
        }
        switch (pc) {
        case P_ANY:
            nextc();
            break;
        case P_SEPS:
            if (!(kindhere() & SEPBIT)) return invert;
            do
                nextc();
            while (!atend() && (kindhere() & SEPBIT));
            break;
        case P_NOT:
            invert ^= 1;
            break;
        case P_GAP:
        case P_WORDGAP:
            return gap(p, invert);
        default:
            break;
        }
    }
}

int match(const char *pattern) {
    cursor k = savecur();
    steps = MATCHSTEPS;
    int r = matchlevel(reinterpret_cast<const unsigned char *>(pattern));
    restorecur(k);
    return r;
}

// When the pattern starts with a plain byte, jump along the line to the next such byte.
static void skiptolead(int lead) {
    if (cp <= lp->length) {
        const unsigned char *base = textbase + lp->index;
        const void *hit = memchr(base + cp - 1, lead, size_t(lp->length - cp + 1));
        cp = hit ? int(static_cast<const unsigned char *>(hit) - base) + 1 : lp->length + 1;
    }
}

// A pattern of plain bytes only, no codes below 32: a match lies within one line, since
// no such byte matches a line end.
static bool plainpattern(const char *p) {
    if (!*p) return false;
    for (; *p; p++)
        if (static_cast<unsigned char>(*p) < ' ') return false;
    return true;
}

// The first place from `from` on where the n bytes of pat lie within the len bytes of
// text: memchr for the first byte, then the rest compared in place; -1 when there is none.
static int64_t findbytes(const unsigned char *text, int64_t len, const char *pat, size_t n,
                         int64_t from) {
    const unsigned char *end = text + len, *p = text + from;
    while (end - p >= int64_t(n)) {
        p = static_cast<const unsigned char *>(memchr(p, pat[0], size_t(end - p) - n + 1));
        if (!p) return -1;
        size_t k = 1;
        while (k < n && p[k] == static_cast<unsigned char>(pat[k]))
            k++;
        if (k == n) return p - text;
        p++;
    }
    return -1;
}

// The search for a plain pattern: the first occurrence in the rest of each line.
static int plainsearch(const char *pattern) {
    size_t n = strlen(pattern);
    while (!atend()) {
        if (cp <= lp->length) {
            int64_t at = findbytes(textbase + lp->index, lp->length, pattern, n, cp - 1);
            if (at >= 0) {
                cp = int(at) + 1;
                return 1;
            }
        }
        lp = lp->down;
        cp = 1;
        dist++;
    }
    return 0;
}

int fastsearch() {
    if (plainpattern(scanpattern)) return plainsearch(scanpattern);
    int lead = static_cast<unsigned char>(scanpattern[0]);
    while (!atend()) {
        if (lead >= ' ') {
            skiptolead(lead);
            if (cp > lp->length) {
                nextc();
                continue;
            }
        }
        if (match(scanpattern)) return 1;
        nextc();
    }
    return 0;
}

void nextwdend() {
    while (!(kindhere() & SEPBIT))
        nextc();
}

void nextlett() {
    while (!(kindhere() & WORDBIT))
        nextc();
}

void nextword() {
    nextwdend();
    nextlett();
}

void nextsent() {
    while (!(kindhere() & SENTBIT))
        nextc();
    nextlett();
}

void nextline() {
    if (atend()) return;
    lp = lp->down;
    cp = 1;
    dist++;
}

void altnextline() { nextline(); }

void nextfldend() {
    for (int c = peekch(); c != '|' && c != LINEEND && c != FILEEND; c = peekch())
        nextc();
}

void moveoneunit() {
    switch (scanunit) {
    case U_CHAR:
        nextc();
        break;
    case U_WORD:
        nextword();
        break;
    case U_SENT:
        nextsent();
        break;
    case U_UP:
        prevc();
        break;
    case U_CHECK:
        if (cc().viewtype != 0)
            nextline();
        else
            nextword();
        break;
    default: // line, record and pattern units
        nextline();
        break;
    }
}

// Number of entries stored in the field ring (it never holds more than 49).
static int ringcount() { return ((findbotptr - findbufptr + 1) % RINGSIZE + RINGSIZE) % RINGSIZE; }

static void store(int at) {
    findlptr[at] = lp;
    findcptr[at] = cp;
}

void checksetup() {
    findbufptr = 1;
    findbotptr = 0;
    if (atend()) return;
    cursor k = savecur();
    LINE *line = lp;
    bool fields = lp->object != K_TEXT && lp->object != K_EMPTY;
    if (fields) cp = 1;
    for (int n = 0; n < RINGFILL; n++) {
        findbotptr = (findbotptr + 1) % RINGSIZE;
        store(findbotptr);
        if (fields) {
            nextfldend();
            nextc();
            if (lp != line || peekch() == LINEEND) break;
        } else {
            nextword();
        }
        if (atend()) break;
    }
    restorecur(k);
}

void checkupdate() {
    if (ringcount() == 0) return;
    cursor k = savecur();
    lp = findlptr[findbotptr];
    cp = findcptr[findbotptr];
    nextword();
    if (!atend()) {
        findbotptr = (findbotptr + 1) % RINGSIZE;
        store(findbotptr);
    }
    findbufptr = (findbufptr + 1) % RINGSIZE;
    restorecur(k);
}

void makecheck(const char *pat, int64_t *chk, int64_t *mask) {
    uint64_t c = 0, m = 0;
    for (int n = 0; pat[n] && n < MAXCHECKS; n++) {
        c = c << 1 | (pat[n] != '0');
        m = m << 1 | (pat[n] != '0' && pat[n] != '1');
    }
    *chk = int64_t(c);
    *mask = int64_t(m);
}

// Byte-wise order of the field at the cursor (cut to the string's length) against the
// string: below 0, 0 or above 0. The field ends at "|", a separator or a line end.
static int fieldorder(const char *s, int n) {
    cursor k = savecur();
    int d = 0;
    for (int i = 0; i < n && d == 0; i++, nextc()) {
        int c = peekch();
        if (c == '|' || (charkind[c] & SEPBIT))
            d = -1;
        else
            d = c - static_cast<unsigned char>(s[i]);
    }
    restorecur(k);
    return d;
}

// One comparison of a record string test at the cursor.
static int compare(int op, const char *s, int n) {
    if (op == '=') return match(s);
    int d = fieldorder(s, n);
    return op == '>' ? d > 0 : d < 0;
}

// Field number after "#": the digits saturate; 0 when there are none.
static int fieldnumber(const unsigned char *&p) {
    int64_t n = 0;
    while (p[1] >= '0' && p[1] <= '9') {
        n = std::min<int64_t>(n * 10 + (p[1] - '0'), RINGSIZE + 1);
        p++;
    }
    return int(n);
}

int recstrmatch(const char *pattern) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pattern);
    if (*p != '$') return 0;
    cursor k = savecur();
    bool field = false;
    int op = 0, n = 0, result = 0;
    char s[CMPLEN + 1];
    for (p++;; p++) {
        int c = *p;
        if (op) {
            if (c != '\\' && c != 0) {
                if (n < CMPLEN) s[n++] = char(c);
                continue;
            }
            s[n] = 0;
            if (compare(op, s, n)) result = 1;
            if (result || c == 0) break;
            op = 0;
        } else if (c == '#' && !field) {
            int f = fieldnumber(p);
            if (f < 1 || f > ringcount()) break;
            int at = (findbufptr + f - 1) % RINGSIZE;
            lp = findlptr[at];
            cp = findcptr[at];
            field = true;
        } else if (c == '=' || c == '>' || c == '<') {
            op = c;
            n = 0;
        } else {
            break;
        }
    }
    restorecur(k);
    return result;
}

// Merge text with the current line's fields and evaluate it: 1 when the value is not
// zero; *err is 1 when it could not be evaluated. The calculator's stack is left as it was.
static int evalcheck(const char *text, int len, int *err) {
    int oldni = ni;
    fperror = 0;
    mrgptr = text;
    mrglen = len;
    mrgavail = avail;
    merge();
    int64_t n = std::clamp<int64_t>(mrgavail - avail, 0, ARENASIZE - avail);
    if (fperror == 0) dijkstra(reinterpret_cast<const char *>(textbase + avail), int(n));
    *err = fperror != 0 || ni != oldni + 1;
    double value = *err ? 0 : numstack[ni];
    ni = oldni;
    fperror = 0;
    return *err ? 0 : value != 0;
}

int recmathmatch(const char *pattern) {
    COREFILE &c = cc();
    LINE *keepl = c.lnptr;
    int keepc = c.curcol;
    c.lnptr = lp;
    c.curcol = cp;
    int err = 0;
    int r = evalcheck(pattern, int(strlen(pattern)), &err);
    c.lnptr = keepl;
    c.curcol = keepc;
    return r;
}

void multicheck() {
    uint64_t chk = 0, errs = 0;
    numchecks = 0;
    const COREFILE &k = core[CHECKCORE];
    for (LINE *l = k.header->down; l != k.header && numchecks < MAXCHECKS; l = l->down) {
        if (l->object != K_TEXT && l->object != K_EMPTY) continue;
        int len = l->object == K_EMPTY ? 0 : l->length;
        const char *line = reinterpret_cast<const char *>(textbase + l->index);
        int r, e = 0;
        if (len > 0 && line[0] == '$') { // a string test reads at most CHECKLEN bytes
            char text[CHECKLEN + 1];
            int n = std::min(len, CHECKLEN);
            memcpy(text, line, size_t(n));
            text[n] = 0;
            r = recstrmatch(text);
        } else { // an expression is merged whole, straight from the arena
            r = evalcheck(len > 0 ? line : "", len, &e);
        }
        chk = chk << 1 | unsigned(r);
        errs = errs << 1 | unsigned(e);
        numchecks++;
    }
    boolcheck = int64_t(chk);
    boolerror = int64_t(errs);
}

// The check of a read, compiled from recboolcheck at the first record line.
int recchk(int first) {
    static int64_t chk = 0, mask = 0;
    if (first) makecheck(recboolcheck, &chk, &mask);
    int keep = cc().curcol;
    cc().curcol = 1;
    setptr();
    checksetup();
    multicheck();
    cc().curcol = keep;
    return (boolcheck | mask) == chk;
}

const char *getboolstring(int64_t num, int len) {
    len = std::clamp(len, 0, BOOLLEN);
    for (int i = 0; i < len; i++)
        boolstring[i] = (uint64_t(num) >> (len - 1 - i)) & 1 ? '1' : '0';
    boolstring[len] = 0;
    return boolstring;
}

// The check mode test: the cursor's line is the current line while the checks run.
static int checktest(int firstloop) {
    int64_t chk, mask;
    makecheck(scanpattern, &chk, &mask);
    COREFILE &c = cc();
    LINE *keep = c.lnptr;
    c.lnptr = lp;
    if (firstloop || lp->object == K_RECORD)
        checksetup();
    else
        checkupdate();
    multicheck();
    c.lnptr = keep;
    return (boolcheck | mask) == chk;
}

int basictest(int firstloop) {
    switch (scanunit) {
    case U_REC:
        if (lp->object != K_RECORD) return 0;
        if (scanpattern[0] != '$') return recmathmatch(scanpattern);
        checksetup();
        return recstrmatch(scanpattern);
    case U_CHECK:
        return checktest(firstloop);
    case U_PATTERN:
        return unify(scanpattern, lp->object == K_EMPTY ? 0 : long(lp->index), 0, lp->length);
    default:
        return match(scanpattern);
    }
}

// Search from the character cursor (after one unit when premove): 1 when found.
static int search(bool premove) {
    setptr();
    if (premove) moveoneunit();
    if (scanunit == U_CHAR) return fastsearch();
    int64_t budget = cc().charcount + cc().lncount + 2;
    for (int firstloop = 1; !atend() && budget-- > 0; firstloop = 0) {
        if (basictest(firstloop)) return 1;
        moveoneunit();
    }
    return 0;
}

// The editor cursor goes to the place found; a pattern find keeps its captures.
static void found() {
    setcur();
    if (scanunit == U_PATTERN) copywild();
    setresult(1);
}

void find() {
    setresult(0);
    if (search(false)) found();
    if (mode != 1) {
        mode = 1;
        prmptpar(mode);
    }
    putresult();
}

void resfind() {
    setresult(0);
    if (search(true)) found();
    putresult();
}

int countmatches() {
    setptr();
    int count = 0;
    if (scanunit == U_CHAR) {
        for (; fastsearch(); nextc())
            count++;
        return count;
    }
    int64_t budget = cc().charcount + cc().lncount + 2;
    for (int firstloop = 1; !atend() && budget-- > 0; firstloop = 0) {
        count += basictest(firstloop) != 0;
        moveoneunit();
    }
    return count;
}

void resnumber() {
    setresult(countmatches());
    putresult();
}

void rescheck() {
    setptr();
    int r = !atend() && basictest(1);
    if (r && scanunit == U_PATTERN) copywild();
    setresult(r);
    putresult();
}

void extchk() {
    setptr();
    if (cc().viewtype == 1 || cc().viewtype == 2) cp = 1;
    checksetup();
    multicheck();
    getboolstring(boolcheck, numchecks);
    redisplay = RD_BOOL;
}

void findchk() { scanunit = std::clamp(param[1], 0, NUNITS - 1); }

void changechk() {
    if (scanpattern[0]) return;
    diserr("Empty scan pattern");
    del = 2;
}

// Replace the match at the editor cursor: n bytes of the pattern's length, but never
// more than the line holds from the cursor, become the len bytes of targetstring.
// Returns the bytes taken out of the line, or -1 when the arena had no room.
static int replaceat(int n, int len) {
    COREFILE &c = cc();
    int rest = std::max(c.lnptr->length - c.curcol + 1, 0);
    int old = std::min(n, rest);
    if (len < old) {
        cremove(old - len);
    } else if (len > old) {
        for (int i = old; i < len; i++)
            if (!caddok(' ')) return -1;
        cinsert(len - old);
    }
    unsigned char *at = textbase + curptr();
    for (int i = 0; i < len; i++) {
        unsigned char b = static_cast<unsigned char>(targetstring[i]);
        at[i] = b == FREEBYTE ? SUBBYTE : b;
    }
    return old;
}

// The window keeps the cursor's line in view.
static void followcursor() {
    COREFILE &c = cc();
    int d = distance(c.disln, c.lnptr);
    if (d < 0 || d >= depth) c.disln = c.lnptr;
}

void change() {
    COREFILE &c = cc();
    int n = int(strlen(scanpattern)), len = int(strlen(targetstring));
    bool cut = false;
    for (;;) {
        setptr();
        if (!fastsearch()) break;
        c.lnptr = lp;
        c.curcol = cp;
        int old = replaceat(n, len);
        if (old < 0) {
            cut = true;
            break;
        }
        c.edited = 1;
        c.curcol += len;
        if (old == 0) { // no byte of the text was taken: step over the place matched
            setptr();
            nextc();
            if (atend()) break;
            c.lnptr = lp;
            c.curcol = cp;
        }
        if (avail > hiaddr || !reserve) garbage();
        if (full) {
            cut = true;
            break;
        }
    }
    followcursor();
    if (cut) diserr("Warning: operation may not have been completed");
    redisplay = RD_ALL;
}

// Append one line of text after the current line of the current corefile.
static bool statline(const char *s) {
    int n = int(strlen(s));
    return topwrite(0, reinterpret_cast<const unsigned char *>(s), n) && adoptline(K_TEXT, n);
}

// The table rows with a non-zero count, then "***".
static bool stattable(const char *title, const int *counts, int size) {
    char row[32];
    if (!statline(title)) return false;
    for (int k = 0; k < size; k++) {
        if (counts[k] == 0) continue;
        snprintf(row, sizeof row, "%3i %5i", k, counts[k]);
        if (!statline(row)) return false;
    }
    return statline("***");
}

// Count word lengths and sentence lengths from the character cursor to the end.
static void countstats() {
    std::fill(wordlen, wordlen + NWORDLEN, 0);
    std::fill(sentlen, sentlen + NSENTLEN, 0);
    int letters = 0, words = 0;
    for (setptr(); !atend(); nextc()) {
        int k = kindhere();
        if (k & WORDBIT) letters++;
        if ((k & SEPBIT) && letters > 0) {
            wordlen[std::min(letters, NWORDLEN - 1)]++;
            words++;
            letters = 0;
        }
        if ((k & SENTBIT) && words > 0) {
            sentlen[std::min(words, NSENTLEN - 1)]++;
            words = 0;
        }
    }
}

void scantext() {
    countstats();
    int keep = corenum;
    corenum = STATCORE;
    cc().lnptr = cc().header->up;
    (void)(stattable("Word length table", wordlen, NWORDLEN) &&
           stattable("Sentence length table", sentlen, NSENTLEN));
    cc().curcol = 1;
    corenum = keep;
    if (keep == STATCORE) redisplay = RD_ALL;
    diserr("Data written to corefile 7");
}
