// Procedures: control codes, result levels, loops, the wild-card matcher and
// its captures, ASK, the silent switch and the keystroke-file reader.
#include "proc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "cursors.h"
#include "display.h"
#include "dxio.h"
#include "getparam.h"
#include "globals.h"
#include "linutils.h"
#include "ops.h"
#include "float.h"
#include "pending.h"
#include "templates.h"
#include "scrin.h"
#include "scrout.h"
#include "tabs.h"
#include "file.h"

int vl_result[NLEVELS];
int loopdepth = 0;
loopentry loopstack[NLOOPS];
int loopptr = 0;
char unified[NCAPTURES][CAPTURELEN];
char patt[PATTLEN];
int64_t matcharray[PATTLEN];
void (*askout)(const char *text) = askreply;

int loadtype = 2;
char *tempbufptr = nullptr;
char *loadbufptr = nullptr;
char *mrgbufptr = nullptr;

namespace {

char lastpattern[PATTLEN]; // the pattern of the last unify(), for copywild()
int lastplen = 0;          // its length, -1 when it was refused

// The top keystroke string, or null when the keyboard is on top.
fnentry *topstring() {
    if (fnptr == 0 || fnstack[fnptr].keyboard) return nullptr;
    return &fnstack[fnptr];
}

// The next byte of the top string without taking it, -1 at its end.
int peekbyte() {
    fnentry *e = topstring();
    if (!e || e->pos >= e->text.size()) return -1;
    return static_cast<unsigned char>(e->text[e->pos]);
}

// Take one blank after a number, when there is one.
void skipblank() {
    if (peekbyte() == ' ') fnbyte();
}

// Read bytes of the top string until stop() accepts one at nesting count 0.
// The end of the string drops it: the procedure ends there.
template <typename Stop> void skipuntil(int raise1, int raise2, int lower, Stop stop) {
    int count = 0;
    for (;;) {
        int b = fnbyte();
        if (b < 0) {
            if (topstring()) fndrop();
            return;
        }
        if (count == 0 && stop(b)) return;
        if (b == raise1 || b == raise2)
            count++;
        else if (b == lower && count > 0)
            count--;
    }
}

// The current result level, kept inside the table.
int &level() {
    if (loopdepth < 0 || loopdepth >= NLEVELS) loopdepth = 0;
    return vl_result[loopdepth];
}

// Code 107: skip to the else unless the pattern equals capture n.
void patterntest() {
    int n = fetchint();
    skipblank();
    fetchpatt();
    bool same = n >= 0 && n < NCAPTURES && strcmp(patt, unified[n]) == 0;
    if (!same) skiptoelse();
}

// Code 108: skip to the else unless n is the current result.
void equaltest() {
    int n = fetchint();
    skipblank();
    if (n != level()) skiptoelse();
}

// Code 110: remember the position after the byte in its own string.
void loopstart() {
    fnentry *e = topstring();
    if (!e || loopptr >= NLOOPS - 1) return; // the stack is full: the loop is not opened
    loopptr++;
    loopstack[loopptr] = {e->serial, e->pos};
}

// Code 111: jump back, only within the string that opened the loop.
void loopend() {
    fnentry *e = topstring();
    if (!e || loopptr <= 0 || loopstack[loopptr].serial != e->serial) return;
    if (loopstack[loopptr].pos <= e->text.size()) e->pos = loopstack[loopptr].pos;
}

// Code 112: leave the loop when the result is below 1, else count it down.
void looptest() {
    if (level() < 1) {
        skiptoend();
        if (loopptr > 0) loopptr--;
    } else {
        level()--;
    }
}

// Code 113: open a level holding n; beyond the last level nothing happens.
void pushlevel() {
    int n = fetchint();
    if (loopdepth >= NLEVELS - 1) return;
    loopdepth++;
    vl_result[loopdepth] = n;
}

} // namespace

void setresult(int value) { level() = value; }

int curresult() { return level(); }

int fetchint() {
    int n = 0;
    for (int b = peekbyte(); b >= '0' && b <= '9'; b = peekbyte()) {
        fnbyte();
        int d = b - '0';
        n = n > (FETCHMAX - d) / 10 ? FETCHMAX : n * 10 + d;
    }
    return n;
}

void fetchpatt() {
    int n = 0;
    for (int b = fnbyte(); b >= 0 && b != 13; b = fnbyte())
        if (n < PATTLEN - 1) patt[n++] = static_cast<char>(b); // the rest of a long line is skipped
    patt[n] = 0;
}

void skiptoelse() {
    skipuntil(PB_POSITIVE, PB_IFNEST, PB_END, [](int b) { return b == PB_ELSE || b == PB_END; });
}

void skipendif() {
    skipuntil(PB_POSITIVE, PB_IFNEST, PB_END, [](int b) { return b == PB_END; });
}

void skiptoend() {
    skipuntil(PB_LOOP, PB_LOOP, PB_LOOPEND, [](int b) { return b == PB_LOOPEND; });
}

void proccontrol(int code) {
    switch (code) {
    case 107:
        patterntest();
        break;
    case 108:
        equaltest();
        break;
    case 110:
        loopstart();
        break;
    case 111:
        loopend();
        break;
    case 112:
        looptest();
        break;
    case 113:
        pushlevel();
        break;
    case 114:
        if (loopdepth > 0) loopdepth--;
        break;
    case 115:
        if (level() < 1) skiptoelse();
        break;
    case 116:
        skipendif();
        break;
    default:
        break; // 109 and 117: nothing
    }
}

// Length of a pattern up to its terminator (or a NUL); PATTLEN or more when too long.
static int pattlength(const char *pattern, int pterm) {
    int n = 0;
    while (n < PATTLEN && pattern[n] != static_cast<char>(pterm) && pattern[n] != 0)
        n++;
    return n;
}

// "*" takes any run of bytes, none included; every other byte matches itself and
// the pattern covers the whole text. On a mismatch the last "*" takes one byte more.
int unify(const char *pattern, long sindex, int pterm, int slen) {
    int plen = pattlength(pattern, pterm);
    lastplen = -1;
    if (plen >= PATTLEN || sindex < 0 || slen < 0 || sindex + int64_t(slen) > ARENASIZE)
        return 0; // refused: too long for the match table, or outside the arena
    memcpy(lastpattern, pattern, size_t(plen));
    lastplen = plen;
    memset(matcharray, 0, sizeof matcharray);
    int64_t t = sindex, end = sindex + slen;
    int p = 0, restart = -1;
    int64_t taken = 0; // where the last "*" ends now
    for (;;) {
        matcharray[p] = t;
        if (p < plen && pattern[p] == '*') {
            restart = ++p;
            taken = t;
            continue;
        }
        if (p == plen && t == end) return 1;
        if (p < plen && t < end && static_cast<unsigned char>(pattern[p]) == textbase[t]) {
            p++;
            t++;
            continue;
        }
        if (restart < 0 || taken >= end) return 0;
        p = restart; // the last "*" takes one more byte
        t = ++taken;
    }
}

void copywild() {
    memset(unified, 0, sizeof unified);
    int k = 1;
    for (int p = 0; p < lastplen; p++) {
        if (lastpattern[p] != '*') continue;
        int64_t from = matcharray[p], to = matcharray[p + 1];
        int64_t len = to - from;
        if (len < 0 || from < 0 || to > ARENASIZE) len = 0;
        if (len > CAPTURELEN - 1) len = CAPTURELEN - 1;
        if (len > 0) memcpy(unified[k], textbase + from, size_t(len));
        unified[k][len] = 0;
        if (k < NCAPTURES - 1) k++;
    }
}

// Capture n read from the keys, or null when n names none.
static const char *keyedcapture() {
    int n = gnum();
    if (n < 1 || n > NCAPTURES - 1) return nullptr;
    return unified[n];
}

void wildtxt() {
    const char *s = keyedcapture();
    for (; s && *s; s++) {
        holdch = *s;
        bldtxt();
    }
    redisplay = RD_LINE;
}

void wildrec() {
    const char *s = keyedcapture();
    for (; s && *s; s++) {
        holdch = *s;
        bldrec();
    }
    redisplay = RD_FIELD;
}

void silent() {
    visible = visible ? 0 : 1;
    if (!visible) return;
    clrtextzone();
    putfname();
    prtabs();
    prmptpar(mode);
    if (cc().viewtype == 2) writetemplate(1);
    redisplay = RD_ALL;
}

namespace {

// Send an answer to the driver when answers go there.
void answer(const char *text) {
    if (progtrans == 1 && askout) askout(text);
}

// The result becomes n and the driver hears it as "%d\n".
void answerint(int n) {
    setresult(n);
    char buf[24];
    snprintf(buf, sizeof buf, "%d\n", n);
    answer(buf);
}

// Lines of the current corefile's starred block, 0 without marks.
int blocklines() {
    COREFILE &c = cc();
    if (c.starcount < 1 || (!c.starA && !c.starB)) return 0;
    if (!c.starA || !c.starB) return 1;
    int a = linenum(c.starA), b = linenum(c.starB);
    if (a == DISTFAR || b == DISTFAR) return 1;
    return (a > b ? a - b : b - a) + 1;
}

// The byte under the cursor (signed), a blank beyond the text.
int cursorbyte() {
    COREFILE &c = cc();
    if (!c.lnptr || c.curcol < 1 || c.curcol > c.lnptr->length) return ' ';
    return static_cast<signed char>(textbase[c.lnptr->index + c.curcol - 1]);
}

// Send a line's bytes from column `col` (from 1), cut at a word end when `word`,
// followed by a line feed. Bytes go in pieces so any length is sent whole.
void answertext(const LINE *ln, int col, bool word) {
    char buf[256];
    int n = 0;
    for (int i = col - 1; ln && i >= 0 && i < ln->length; i++) {
        unsigned char ch = textbase[ln->index + i];
        if (word && (charkind[ch] & 2)) break;
        buf[n++] = static_cast<char>(ch);
        if (n == int(sizeof buf) - 2) {
            buf[n] = 0;
            answer(buf);
            n = 0;
        }
    }
    buf[n++] = '\n';
    buf[n] = 0;
    answer(buf);
}

// ASK 14: corefile 15, each line without its trailing blanks, at most ASKLINES lines.
void answerreport() {
    COREFILE &r = core[15];
    int count = r.lncount < ASKLINES ? r.lncount : ASKLINES;
    char buf[24];
    snprintf(buf, sizeof buf, "%d\n", count);
    answer(buf);
    const LINE *ln = r.header ? r.header->down : nullptr;
    for (int i = 0; i < count && ln && ln != r.header; i++, ln = ln->down) {
        LINE cut = *ln;
        while (cut.length > 0 && textbase[cut.index + cut.length - 1] == ' ')
            cut.length--;
        answertext(&cut, 1, false);
    }
}

// ASK 9: the read check with its message.
int canread() {
    int olddel = del;
    del = 1;
    fpr();
    int ok = del != 2;
    del = olddel;
    return ok;
}

// ASK 10: the file exists and opens for writing; it is neither created nor emptied.
int canwrite() {
    if (curfile[0] == 0) return 0;
    int fd = open(curfile, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

// ASK 11: a new file of that name can be made; the empty file stays. An
// existing file is never opened.
int cancreate() {
    if (curfile[0] == 0) return 0;
    int fd = open(curfile, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

} // namespace

void ask() {
    COREFILE &c = cc();
    char buf[64];
    switch (param[1]) {
    case 0:
        progtrans = 0;
        break;
    case 1:
        progtrans = 1;
        break;
    case 2:
        snprintf(buf, sizeof buf, "%d\n", curresult());
        answer(buf);
        break;
    case 3:
        answerint(c.curline);
        break;
    case 4:
        answerint(c.curcol);
        break;
    case 5:
        answerint(blocklines());
        break;
    case 6:
        answerint(findnb());
        break;
    case 7:
        setresult(cursorbyte());
        snprintf(buf, sizeof buf, "%c\n", cursorbyte());
        answer(buf);
        break;
    case 8:
        snprintf(buf, sizeof buf, "%f\n", ni >= 0 && ni < 25 ? numstack[ni] : 0.0);
        answer(buf);
        break;
    case 9:
        answerint(canread());
        break;
    case 10:
        answerint(canwrite());
        break;
    case 11:
        answerint(cancreate());
        break;
    case 12:
        answertext(c.lnptr, c.curcol, true);
        break;
    case 13:
        answertext(c.lnptr, c.curcol, false);
        break;
    case 14:
        answerreport();
        break;
    case 15:
        answerint(corenum);
        break;
    case 16:
        answerint(c.lncount);
        break;
    default:
        break;
    }
}

namespace {

// A growing text for a keystroke file: any size, released by the caller.
struct growbuf {
    char *p = nullptr;
    size_t len = 0, cap = 0;
    // Append a byte; false when no memory is left.
    bool add(char ch) {
        if (len + 1 >= cap) {
            size_t ncap = cap ? cap * 2 : 5120;
            char *np = static_cast<char *>(realloc(p, ncap));
            if (!np) return false;
            p = np;
            cap = ncap;
        }
        p[len++] = ch;
        return true;
    }
};

// The buffer slot that a keystroke file of the current loadtype fills.
char *&loadslot() {
    if (loadtype == 1) return tempbufptr;
    if (loadtype == 3) return mrgbufptr;
    return loadbufptr;
}

// Translate the bytes of f into b: carriage returns dropped, line feeds become
// returns, "~" switches the brace notation, byte 255 never stored. False when
// memory ran out.
bool readkeys(FILE *f, growbuf &b) {
    xlate = 0;
    ctrlmode = 0;
    for (int ch = getc(f); ch != EOF; ch = getc(f)) {
        char out;
        if (ch == '\r') continue;
        if (ch == '~') {
            xlate = !xlate;
            continue;
        }
        if (ch == '\n')
            out = 13;
        else if (!transchar(ch, &out))
            continue;
        if (!b.add(out)) return false;
    }
    return true;
}

} // namespace

int readfile() {
    char *&slot = loadslot();
    free(slot);
    slot = nullptr;
    if (refusedevice()) return 0;
    int fd = openread();
    int ioerror = 0;
    FILE *f = fd >= 0 ? opentext(fd, &ioerror) : nullptr;
    if (!f) {
        del = 2;
        return 0;
    }
    growbuf b;
    bool ok = readkeys(f, b);
    fclose(f);
    xlate = 0;
    ctrlmode = 0;
    if (loadtype == 1) ok = ok && b.add(4);
    ok = ok && b.add(0);
    if (!ok) {
        free(b.p);
        diserr(" Out of memory: keystroke file not read ");
        del = 2;
        return 0;
    }
    char *shrunk = static_cast<char *>(realloc(b.p, b.len));
    slot = shrunk ? shrunk : b.p;
    if (ioerror) diserr(" File Truncated ");
    return 1;
}

void loadfile() {
    loadtype = 2;
    if (readfile()) pushfn(loadbufptr);
}

void settemplate() {
    loadtype = param[1] == 2 ? 3 : 1;
    readfile();
}
