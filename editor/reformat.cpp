// Reformat: the paragraph at the cursor refilled between the margins, with right
// justification by a moving bit pattern and hyphenation by English prefix, suffix and
// letter-pattern rules.
#include "reformat.h"
#include <algorithm>
#include <climits>
#include <numeric>
#include <cstring>
#include <vector>
#include "build.h"
#include "display.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "scrout.h"
#include "stars.h"
#include "utilptr.h"

int hyphlevel = 0;
int jmode = 0;
int bit_p = 1;
char hbuff[HBUFFLEN + 1];
int hlength = 0, max = 0, hyphpoint = -1, nohyphen = 0;
LINE *newln = nullptr;
int numinline = 0;

// clang-format off
const char *const prefixtab[NPREFIX] = {
    "COUNTER", "ELECTRO", "PSEUDO", "EXTRA", "HECTO", "HYDRO", "HYPER", "INTER", "INTRO", "MICRO",
    "MILLI", "MULTI", "ORTHO", "PHONO", "PHOTO", "PROTO", "RADIO", "SUPER", "TRANS", "ULTRA",
    "UNDER", "ANTE", "ANTI", "ARCH", "AUTO", "DEMI", "ENDO", "EQUI", "FORE", "HOMO",
    "HYPO", "HYPH", "KILO", "META", "MONO", "MULT", "OCTA", "OCTO", "OMNI", "OVER",
    "PARA", "PERI", "PHIL", "POLY", "POST", "PROT", "SEMI", "TELE", "VICE", "EVEN",
    "BIO", "COM", "CON", "DIA", "DIS", "EPH", "EPI", "FOR", "HYP", "MAL",
    "MIS", "NEO", "NON", "OCT", "OUT", "PAN", "PAR", "PEL", "PER", "PIL",
    "PRE", "PRO", "REN", "RED", "SUB", "SYM", "SYN", "TRI", "UNI", "PSY",
    "AB", "AD", "BE", "BY", "DE", "DY", "EM", "EN", "EP", "EU",
    "EV", "EX", "EF", "IL", "IM", "IN", "IR", "NE", "PA", "RE",
    "UN", "UP",
};

const char *const suffixtab[NSUFFIX] = {
    "TIVELY", "ENTIAL", "ANCIES", "ANCING", "ENCIES", "ENCING", "ENTING", "ENTIST", "EOUSLY", "ICALLY",
    "IOUSLY", "LESSLY", "SCIOUS", "TIONAL", "TIONLY", "ATELY", "ENTLY", "IALLY", "ICANT", "ITELY",
    "IVELY", "METER", "TRACT", "ARIAL", "ENTAL", "GEOUS", "CIOUS", "CEOUS", "TIOUS", "TUOUS",
    "ULOUS", "UROUS", "PRISE", "CIAL", "ICAL", "SIAL", "TIAL", "ANCY", "ISED", "IZED",
    "TIES", "EALY", "CION", "SION", "TION", "EOUS", "IOUS", "TOUS", "INCE", "TIVE",
    "TIAN", "TEEN", "ENCE", "CIES", "MENT", "MINE", "LARY", "RATE", "ABLE", "ABLY",
    "ALLY", "ANCE", "ARIC", "ATIC", "ATOR", "ELLY", "ENCE", "ENLY", "FULL", "GION",
    "HOOD", "IATE", "IBLE", "IBLY", "IENT", "ISER", "ITHM", "ITIC", "IZER", "LESS",
    "LENT", "NESS", "ORIC", "SENT", "SIVE", "TENT", "TIVE", "TURE", "WARD", "WISE",
    "NENT", "STER", "EAL", "IAL", "UAL", "IAN", "EAR", "IED", "IER", "IES",
    "ALY", "ELY", "ILY", "ION", "ARY", "ERY", "OUS", "ICE", "TRY", "TOR",
    "MAN", "IVE", "ACY", "AGE", "ANT", "ARD", "ATE", "ENT", "FUL", "IDE",
    "IFY", "ILT", "INE", "ING", "ISE", "ISH", "ISM", "IST", "ITE", "ITY",
    "IVE", "IZE", "OGY", "OID", "ONE", "ORY", "URE", "USE", "UTE", "FLE",
    "AN", "AR", "AS", "CY", "ED", "EN", "ER", "IA", "IC", "IS",
    "LY", "ON", "OR", "RY", "UM", "US",
};
// clang-format on

static constexpr int BITCYCLE = 31; // positions of bit_p: 1, 2, 4, ... max_p

// The reading and writing state of one refill.
static LINE *below;          // the line after the block
static int lastc = ' ';      // the character read last
static LINE rdummy;          // head of the new lines: its `down` is the first
static LINE *above;          // the last new line
static LINE fphys;           // head of the new lines' physical chain
static LINE *lphys = &fphys; // its last header
static int64_t ravail;       // next free arena byte for the new text
static int rline;            // new lines made
static int64_t rcount;       // bytes written
static bool rfail;           // the arena's usable end or the headers ran out
static bool lineempty;       // no word written yet on newln

// ---- reading the old text ----

// The byte at the read position: 4 past the block, a blank past the end of a line.
static int rraw() {
    if (lp == below) return 4;
    if (cp > lp->length) return ' ';
    return textbase[lp->index + cp - 1];
}

// The read position to the start of the next line's text.
static void rnewline() {
    lp = lp->down;
    cp = lmargin;
}

// The character at the read position after the joining rules: runs of blanks and line
// ends read as one blank, a soft hyphen that ends a line after a word is dropped with
// the line end.
static int rpeep() {
    for (;;) {
        int ch = rraw();
        if (ch == 4) return 4;
        if (ch == SOFTHYPHEN && cp == lp->length && lastc != ' ') {
            rnewline();
        } else if (ch == ' ' && lastc == ' ') {
            if (cp > lp->length)
                rnewline();
            else
                cp++;
        } else {
            return ch;
        }
    }
}

// One character forward; a "-" that ends a line after a word joins the next line.
static void rnext() {
    int ch = rpeep();
    if (ch == 4) return;
    bool joins = ch == '-' && cp == lp->length && lastc != ' ';
    lastc = ch;
    if (cp > lp->length || joins)
        rnewline();
    else
        cp++;
}

struct readpos {
    LINE *l;
    int col, last;
};
static readpos rsave() { return {lp, cp, lastc}; }
static void rrestore(const readpos &r) {
    lp = r.l;
    cp = r.col;
    lastc = r.last;
}

// Length of the next word, without moving.
static int64_t countword() {
    readpos at = rsave();
    int64_t n = 0;
    for (int ch; (ch = rpeep()) != ' ' && ch != 4; rnext())
        n++;
    rrestore(at);
    return n;
}

// ---- writing the new lines ----

// One byte at the end of newln; the arena's usable end is checked before each byte.
static void rput(unsigned char ch) {
    if (rfail) return;
    if (ravail >= hiaddr) {
        rfail = true;
        return;
    }
    textbase[ravail++] = ch;
    newln->length++;
    rcount++;
}

// n blanks at the end of newln, all or none.
static void rblanks(int64_t n) {
    if (rfail || n <= 0) return;
    if (n > hiaddr - ravail) {
        rfail = true;
        return;
    }
    memset(textbase + ravail, ' ', size_t(n));
    ravail += n;
    newln->length += int32_t(n);
    rcount += n;
}

// Copy up to n characters of the word at the read position.
static void copychars(int64_t n) {
    for (int ch; n > 0 && !rfail && (ch = rpeep()) != ' ' && ch != 4; n--) {
        rput(static_cast<unsigned char>(ch));
        rnext();
    }
}

static void copyword() { copychars(INT64_MAX); }

// A new empty text line below the last one; false when no header is left.
static bool newhdr() {
    LINE *h = (!rfail && reserve) ? allochdr() : nullptr;
    if (!h) {
        rfail = true;
        return false;
    }
    h->up = above;
    h->down = nullptr;
    h->nextphys = nullptr;
    h->object = K_TEXT;
    h->length = 0;
    h->index = ravail;
    above->down = h;
    lphys->nextphys = h;
    lphys = h;
    above = newln = h;
    rline++;
    numinline = 0;
    lineempty = true;
    return true;
}

// A blank between two words: one gap more on the line.
static void gap() {
    rput(' ');
    numinline++;
}

// Give back the headers of the new lines.
static void dropnew() {
    for (LINE *h = rdummy.down, *next; h; h = next) {
        next = h->down;
        freehdr(h);
    }
    rdummy.down = nullptr;
    newln = nullptr;
}

// ---- justification ----

// The extra blanks of each of g gaps for n blanks in all: n / g each, and the remainder
// one at a time to the gaps, walked from the left cyclically, where bit_p meets the
// mask. A walk that has gone round every (gap, bit) pairing without progress hands the
// rest to the leftmost gaps that still have room.
static std::vector<int64_t> gapshares(int64_t n, int g) {
    int64_t q = n / g, r = n % g;
    std::vector<int64_t> extra(size_t(g), q);
    int64_t period = int64_t(BITCYCLE) * g / std::gcd(int64_t(BITCYCLE), int64_t(g));
    int64_t stall = 0;
    for (int i = 0; r > 0; i = (i + 1) % g) {
        if ((bit_p & JMASK) && extra[size_t(i)] < q + 1) {
            extra[size_t(i)]++;
            r--;
            stall = 0;
        } else if (++stall >= period) {
            for (int k = 0; k < g && r > 0; k++)
                if (extra[size_t(k)] < q + 1) extra[size_t(k)]++, r--;
        }
        bit_p = bit_p == max_p ? 1 : bit_p * 2;
    }
    return extra;
}

void justify() {
    if (jmode != 1 || !newln || rfail) return;
    int64_t len = newln->length;
    int g = numinline;
    if (g < 1 || len >= rmargin) return;
    int64_t n = int64_t(rmargin) - len;
    if (n > hiaddr - ravail) {
        rfail = true;
        return;
    }
    std::vector<int64_t> extra = gapshares(n, g);
    // Widen from the end: the last g blanks met are the gaps, last gap first.
    unsigned char *t = textbase + newln->index;
    int64_t shift = n;
    int gi = g - 1;
    for (int64_t s = len - 1; s >= 0 && shift > 0; s--) {
        t[s + shift] = t[s];
        if (t[s] == ' ' && gi >= 0) {
            shift -= extra[size_t(gi)];
            memset(t + s + shift, ' ', size_t(extra[size_t(gi)]));
            gi--;
        }
    }
    ravail += n;
    newln->length += int32_t(n);
    rcount += n;
}

// ---- hyphenation ----

static bool vowel(char ch) {
    switch (ch) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
    case 'Y':
        return true;
    default:
        return false;
    }
}

// Take a point p when it beats the best so far, fits the room and leaves some of the
// word for the next line.
static bool offer(int p) {
    if (p <= hyphpoint || p > max || p >= hlength) return false;
    hyphpoint = p;
    return true;
}

// Drop trailing digits, punctuation and bytes 128 and over, then a final "'S".
static void wordmask() {
    while (hlength > 2 && static_cast<signed char>(hbuff[hlength - 1]) <= 64)
        hlength--;
    if (hlength >= 2 && hbuff[hlength - 2] == '\'') hlength -= 2;
    hbuff[hlength] = 0;
}

// After the word's own last "-" that fits.
static void rule1() {
    for (int j = hlength - 1; j >= 0; j--)
        if (hbuff[j] == '-' && j < max) {
            if (offer(j + 1)) nohyphen = 1;
            return;
        }
}

static void prefixrule() {
    for (const char *e : prefixtab) {
        int n = int(strlen(e));
        if (n <= hlength && memcmp(hbuff, e, size_t(n)) == 0) {
            offer(n);
            return;
        }
    }
}

static void suffixrule() {
    for (const char *e : suffixtab) {
        int n = int(strlen(e));
        if (n <= hlength && memcmp(hbuff + hlength - n, e, size_t(n)) == 0) {
            offer(hlength - n);
            return;
        }
    }
}

// Before the first "S" between two non-vowels (after it, when a first "S" precedes it).
static void rule6() {
    for (int i = 2; i <= hlength - 2; i++)
        if (hbuff[i] == 'S' && !vowel(hbuff[i + 1]) && !vowel(hbuff[i - 1])) {
            int p = hbuff[i - 1] == 'S' ? i + 1 : i;
            offer(p);
            return;
        }
}

// After the last "X" that fits, the last two characters aside.
static void rule8() {
    for (int j = hlength - 3; j >= 0; j--)
        if (hbuff[j] == 'X' && j + 1 <= max) {
            offer(j + 1);
            return;
        }
}

// Between a pair of equal non-vowels; after the pair for "LL" and "SS" before a non-vowel.
static void rule7() {
    int best = -1;
    for (int i = 2; i <= hlength - 2; i++) {
        if (hbuff[i] != hbuff[i - 1] || vowel(hbuff[i])) continue;
        int p = i;
        if ((hbuff[i] == 'L' || hbuff[i] == 'S') && !vowel(hbuff[i + 1])) p = i + 1;
        if (p <= max) best = p;
    }
    if (best > 0) offer(best);
}

// Before the last vowel that stands between two non-vowels.
static void rule5() {
    for (int i = std::min(hlength - 3, max); i >= 2; i--)
        if (vowel(hbuff[i]) && !vowel(hbuff[i - 1]) && !vowel(hbuff[i + 1])) {
            offer(i);
            return;
        }
}

// The rules on the word in hbuff (hlength characters), by hyphenation level.
static int hyphrules() {
    for (int k = 0; k < hlength; k++)
        if (hbuff[k] >= 'a' && hbuff[k] <= 'z') hbuff[k] = char(hbuff[k] - 'a' + 'A');
    wordmask();
    rule1();
    if (hyphpoint <= 0 && hyphlevel >= 1) {
        prefixrule();
        rule6();
        rule8();
        suffixrule();
    }
    if (hyphpoint <= 0 && hyphlevel >= 2) rule7();
    if (hyphpoint <= 0 && hyphlevel >= 3) rule5();
    return std::max(hyphpoint, 0);
}

static void hypstart(int hmax) {
    nohyphen = 0;
    max = hmax;
    hyphpoint = -1;
}

int hyphenate(int hlen, int hmax) {
    hypstart(hmax);
    if (hlen > HBUFFLEN) return 0;
    if (hlen <= 5) return -1;
    readpos at = rsave();
    int n = 0;
    for (int ch; n < HBUFFLEN && (ch = rpeep()) != ' ' && ch != 4; rnext())
        hbuff[n++] = char(ch);
    rrestore(at);
    hlength = n;
    return hyphrules();
}

int hyphword(const char *word, int hmax) {
    hypstart(hmax);
    size_t len = strnlen(word, HBUFFLEN + 1);
    if (len > size_t(HBUFFLEN)) return 0;
    if (len <= 5) return -1;
    memcpy(hbuff, word, len);
    hlength = int(len);
    return hyphrules();
}

// ---- the refill ----

// The block: the current line and the text lines after it whose text starts at the left
// margin, each trimmed of trailing blanks; `below` is the line after it.
static void findblock() {
    COREFILE &c = cc();
    LINE *home = c.lnptr;
    detrline();
    LINE *l = home->down;
    for (; l != c.header && l->object == K_TEXT; l = l->down) {
        c.lnptr = l;
        if (findnb() != lmargin) break;
        detrline();
    }
    c.lnptr = home;
    below = l;
}

// Place the word at the read position: whole when it fits, else its first part up to a
// hyphenation point, else whole on a line that holds no word yet; a line that takes no
// more is justified and closed.
static void placeword() {
    int64_t sz = countword();
    int64_t room = int64_t(rmargin) - newln->length - (lineempty ? 0 : 1);
    if (sz <= room) {
        if (!lineempty) gap();
        copyword();
        lineempty = false;
        return;
    }
    int point = hyphenate(int(std::min<int64_t>(sz, INT_MAX)),
                          int(std::clamp<int64_t>(room - 1, INT_MIN, INT_MAX)));
    if (point > 0) {
        if (!lineempty) gap();
        copychars(point);
        if (!nohyphen) rput(SOFTHYPHEN);
    } else if (lineempty) {
        copyword();
    }
    justify();
    newln = nullptr;
}

// The first new line: the text left of the cursor when the line's text starts left of
// it (padded to the margin's indentation), else the line's own indentation.
static void firstline(LINE *cur, int col) {
    int f = 0;
    for (int n = 0; n < cur->length && !f; n++)
        if (textbase[cur->index + n] != ' ') f = n + 1;
    if (!newhdr()) return;
    if (f < col) {
        int64_t keep = std::min<int64_t>(int64_t(col) - 1, cur->length);
        if (keep > hiaddr - ravail) {
            rfail = true;
            return;
        }
        memcpy(textbase + ravail, textbase + cur->index, size_t(keep));
        ravail += keep;
        newln->length += int32_t(keep);
        rcount += keep;
        rblanks(int64_t(lmargin) - 1 - keep);
    } else {
        rblanks(int64_t(f) - 1);
    }
}

// Build the new lines for the block from the cursor on; false when space ran out (the
// new headers are given back and nothing is adopted).
static bool refblock() {
    COREFILE &c = cc();
    ravail = avail;
    rfail = false;
    rline = 0;
    rcount = 0;
    rdummy = LINE{};
    above = &rdummy;
    fphys = LINE{};
    lphys = &fphys;
    firstline(c.lnptr, c.curcol);
    lp = c.lnptr;
    cp = c.curcol;
    lastc = ' ';
    while (!rfail) {
        int ch;
        while ((ch = rpeep()) == ' ')
            rnext();
        if (ch == 4) break;
        if (!newln) {
            if (!newhdr()) break;
            rblanks(int64_t(lmargin) - 1);
        }
        placeword();
    }
    if (!rfail) return true;
    dropnew();
    return false;
}

// Take the old lines out of the corefile: marks off; to the holding corefile after its
// current line, or dropped when reformat runs in the holding corefile itself.
static void putaside(LINE *from, LINE *to) {
    COREFILE &c = cc();
    LINE *keep = c.lnptr;
    lines = 0;
    charcount = 0;
    for (LINE *l = from;; l = l->down) {
        c.lnptr = l;
        delstar();
        lines++;
        charcount += l->length;
        if (l == to) break;
    }
    c.lnptr = keep;
    first = from;
    last = to;
    detach();
    if (corenum == HOLDCORE) {
        for (LINE *l = from, *next;; l = next) {
            next = l->down;
            memset(textbase + l->index, FREEBYTE, size_t(l->length));
            l->object = K_DEAD;
            if (l == to) break;
        }
        return;
    }
    int home = corenum;
    corenum = HOLDCORE;
    attach();
    corenum = home;
}

// Adopt the new text and put the new lines where the old ones were.
static void commit() {
    COREFILE &c = cc();
    LINE *from = c.lnptr, *to = below->up, *before = from->up;
    bool topin = false;
    for (LINE *l = from;; l = l->down) {
        topin = topin || l == c.disln;
        if (l == to) break;
    }
    avail = ravail;
    lastphys->nextphys = fphys.nextphys;
    lastphys = lphys;
    putaside(from, to);
    LINE *nf = rdummy.down;
    marksplice(before, below, rline);
    before->down = nf;
    nf->up = before;
    above->down = below;
    below->up = above;
    c.lncount += rline;
    c.charcount += rcount;
    rdummy.down = nullptr;
    newln = nullptr;
    c.lnptr = nf;
    if (topin) c.disln = nf;
    redisplay = RD_TOEND;
}

int refill(int collect) {
    if (cc().lnptr->object != K_TEXT) return 1;
    findblock();
    bool ok = refblock();
    if (!ok && collect) {
        garbage();
        if (!full) ok = refblock();
    }
    if (!ok) return 0;
    commit();
    return 1;
}

void reformat() {
    if (!refill(1)) diserr(REFORMATROOM);
}
