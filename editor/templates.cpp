// Records and templates: the field table, the template language, the drawing of a
// record as a form and the typing rules of its fields. See templates.h.
#include "templates.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "build.h"
#include "corutils.h"
#include "display.h"
#include "editor.h"
#include "globals.h"
#include "linutils.h"
#include "proc.h"
#include "scrout.h"

int numfields = DEFFIELDS;
int frow[MAXFIELDS + 1];
int fcol[MAXFIELDS + 1];
int maxfieldlen[MAXFIELDS + 1];
char ftype[MAXFIELDS + 1];
int fieldnum = 1;
int64_t recptr = 0;
int fieldsiz = 0;
const char *pagetempl = nullptr;

namespace {

int row = 1, col = 1; // template position: screen row row + 2, screen column col + 1
int fields = 0;       // highest field number met
bool drawing = false; // writetemplate draws what it reads
bool groupopen = false;

constexpr int SATURATE = 1 << 20; // decimal numbers of a template saturate here

// Field n of the default layout: six fields to a row from row 3, eight columns apart.
void defaultlayout() {
    for (int n = 1; n <= MAXFIELDS; n++) {
        frow[n] = (n - 1) / 6 + 3;
        fcol[n] = (n - 1) % 6 * 8 + 2;
        maxfieldlen[n] = DEFFIELDLEN;
        ftype[n] = DEFTYPE;
    }
}

// The digits at p as a number saturating at cap; p moves past them.
int digits(const unsigned char *&p, int cap) {
    int64_t n = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        n = std::min<int64_t>(n * 10 + (*p - '0'), cap);
    return int(n);
}

int lastrow() { return std::max(1, depth - 1); }
int lastcol() { return std::max(1, swidth); }

// The text cursor to the template position, when drawing.
void place() {
    if (drawing) displayout.cursor(col + 1, row + 2);
}

// A field definition at p ("#", number, optionally "/" length, optionally "/" type).
// Numbers outside 1 to 100 define nothing.
void fielddef(const unsigned char *&p) {
    p++;
    int n = digits(p, MAXFIELDS + 1);
    int len = DEFFIELDLEN;
    char type = DEFTYPE;
    if (*p == '/') {
        p++;
        if (*p >= '0' && *p <= '9') len = digits(p, MAXFIELDLEN);
        if (*p == '/') {
            p++;
            if (*p != TEMPLEND && *p != 0) type = char(*p++);
        }
    }
    if (n < 1 || n > MAXFIELDS) return;
    frow[n] = row + 2;
    fcol[n] = col + 1;
    maxfieldlen[n] = len;
    ftype[n] = type;
    fields = std::max(fields, n);
}

// One element inside braces; false on an error.
bool groupitem(const unsigned char *&p) {
    int c = *p;
    if (c == ' ' || c == ',') {
        p++;
    } else if (c == '#') {
        fielddef(p);
    } else if (c == 'r' || c == 'c') {
        p++;
        int n = digits(p, SATURATE);
        if (c == 'r')
            row = std::clamp(n, 1, lastrow());
        else
            col = std::clamp(n, 1, lastcol());
        place();
    } else if (c == '}') {
        groupopen = false;
        p++;
    } else {
        return false;
    }
    return true;
}

// One element outside braces; false on an error.
bool textitem(const unsigned char *&p) {
    int c = *p;
    if (c == 13) {
        col = 1;
        row = std::min(row + 1, lastrow());
        place();
        p++;
    } else if (c == '#') {
        fielddef(p);
    } else if (c == '{') {
        groupopen = true;
        p++;
    } else if (c == '}') {
        return false;
    } else {
        if (drawing) displayout.echo(c);
        col = std::min(col + 1, lastcol());
        p++;
    }
    return true;
}

// 1 when the current line may be edited in the current view.
bool editable() {
    int k = cc().lnptr->object;
    return k >= 0 && k < 7 && (viewmask[k] & cureditmask) != 0;
}

// A byte as the screen shows it; never NUL.
char shown(unsigned char b) {
    int s = outtran[b] & 0xFF;
    return s ? char(s) : '~';
}

// Typing classes of a record field.
enum : int { C_DIGIT = 1, C_LETTER = 2, C_DASH = 4, C_NY = 8, C_PUNCT = 16, C_ALL = 31 };

int charclass(unsigned char ch) {
    if (ch >= '0' && ch <= '9') return C_DIGIT;
    if (ch == '-') return C_DASH;
    if (ch == 'n' || ch == 'y') return C_NY;
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '.' || ch == '/' ||
        ch == '_' || ch == '~')
        return C_LETTER;
    return C_PUNCT;
}

// The classes each field type lets through.
constexpr struct {
    char type;
    int classes;
} typetable[] = {
    {'b', C_NY},
    {'c', C_ALL},
    {'f', C_DIGIT | C_LETTER | C_NY},
    {'i', C_DIGIT | C_DASH},
    {'j', C_DIGIT},
    {'d', 0},
    {'e', 0},
    {'g', 0},
    {'h', 0},
};

bool allowed(int type, unsigned char ch) {
    for (const auto &t : typetable)
        if (t.type == type) return (t.classes & charclass(ch)) != 0;
    return true; // a letter the table does not know types like "c"
}

} // namespace

int writetemplate(int wron) {
    defaultlayout();
    fields = 0;
    row = 1;
    col = 1;
    groupopen = false;
    const char *src = pagetempl ? pagetempl : tempbufptr;
    if (!src) {
        numfields = DEFFIELDS;
        return 0;
    }
    drawing = wron == 1;
    place();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(src);
    int err = 0;
    while (*p != TEMPLEND && *p != 0) {
        if (!(groupopen ? groupitem(p) : textitem(p))) {
            err = 1;
            break;
        }
    }
    drawing = false;
    numfields = fields;
    return err;
}

void setspecs() {
    settemplate();
    if (cc().viewtype == 2) {
        clrtextzone();
        writetemplate(1);
        redisplay = RD_ALL;
    } else {
        writetemplate(0);
    }
}

void makerec() {
    COREFILE &f = cc();
    if (f.lnptr->object != K_EMPTY) return;
    for (int n = 0; n < numfields && caddok('|'); n++) {
    }
    if (f.lnptr->object == K_TEXT) f.lnptr->object = K_RECORD;
}

int fieldlen() {
    LINE *l = cc().lnptr;
    int64_t end = l->index + l->length;
    int n = 0;
    while (recptr + n < end && textbase[recptr + n] != '|')
        n++;
    return n;
}

void findfield() {
    LINE *l = cc().lnptr;
    int upto = std::clamp(cc().curcol - 1, 0, std::max(0, l->length));
    int bars = 0, start = 0;
    for (int k = 0; k < upto; k++) {
        if (textbase[l->index + k] != '|') continue;
        bars++;
        start = k + 1;
    }
    fieldnum = bars < INT_MAX - 1 ? bars + 1 : INT_MAX;
    recptr = l->index + start;
    fieldsiz = fieldlen();
}

int typeoffield(int n) { return n >= 1 && n <= MAXFIELDS ? ftype[n] : DEFTYPE; }
int lenoffield(int n) { return n >= 1 && n <= MAXFIELDS ? maxfieldlen[n] : DEFFIELDLEN; }

void disfield(int n, int64_t from, int len, bool withtext) {
    if (n < 1 || n > MAXFIELDS) return;
    char buf[DUMSGLEN];
    int k = snprintf(buf, sizeof buf, "$TR%d,%d,%d,", frow[n], fcol[n], maxfieldlen[n]);
    int m = withtext ? std::min({len, maxfieldlen[n], DUMSGLEN - 1 - k}) : 0;
    for (int i = 0; i < m; i++)
        buf[k + i] = shown(textbase[from + i]);
    buf[k + std::max(m, 0)] = 0;
    displayout.command(buf);
}

void wflag() {
    COREFILE &c = cc();
    char l = c.lnptr == c.starA || c.lnptr == c.starB ? '*' : ' ';
    char r = editable() ? ' ' : 'I';
    char buf[8];
    snprintf(buf, sizeof buf, "$Tf%c%c", l, r);
    displayout.command(buf);
}

void wfield() {
    findfield();
    disfield(fieldnum, recptr, fieldsiz, editable());
}

// Editable lines show their fields, then empty places for the template's fields they
// lack; other lines show the template's fields empty.
void wrecord() {
    LINE *l = cc().lnptr;
    bool ed = editable();
    int n = 1;
    if (ed) {
        char buf[16];
        snprintf(buf, sizeof buf, "$TL%d", windowtop);
        displayout.command(buf);
        wflag();
        const unsigned char *t = textbase + l->index;
        for (int off = 0; off < l->length && n <= MAXFIELDS; n++) {
            int end = off;
            while (end < l->length && t[end] != '|')
                end++;
            disfield(n, l->index + off, end - off, true);
            off = end + 1;
        }
    } else {
        wrline(l, windowtop);
    }
    for (; n <= std::min(numfields, MAXFIELDS); n++)
        disfield(n, 0, 0, false);
}

void disrec() {
    if (visible == 1) {
        switch (redisplay) {
        case RD_NONE:
        case RD_SHIFT:
            break;
        case RD_ECHO:
            displayout.echo(static_cast<unsigned char>(holdch));
            break;
        case RD_FIELD:
            wfield();
            break;
        case RD_FLAG:
        case RD_FLAGS:
            wflag();
            break;
        default:
            wrecord();
            break;
        }
    }
    redisplay = RD_NONE;
}

void recordcursor() {
    COREFILE &c = cc();
    findfield();
    if (fieldnum > MAXFIELDS) {
        displayout.cursor(1, windowtop);
        return;
    }
    int64_t off = std::max<int64_t>(0, c.lnptr->index + c.curcol - 1 - recptr);
    displayout.cursor(int(std::min<int64_t>(fcol[fieldnum] + off, INT_MAX)), frow[fieldnum]);
}

// Overwrite inside the field; insert (in insert mode, or at the field's end) while the
// field has room; in insert mode a full field loses its last byte, with the bell.
int xbldrec() {
    COREFILE &c = cc();
    unsigned char ch = static_cast<unsigned char>(holdch);
    if (c.lnptr->object != K_RECORD || ch == '|' || ch == FREEBYTE) return 0;
    if (c.curcol > c.lnptr->length + 1) c.curcol = c.lnptr->length + 1;
    if (c.curcol < 1) c.curcol = 1;
    findfield();
    if (!allowed(typeoffield(fieldnum), ch)) return 0;
    bool atend = curptr() - recptr >= fieldsiz;
    bool isfull = fieldsiz >= lenoffield(fieldnum);
    if (atend && isfull) return 0;
    if (mode != 2 && !atend) {
        textbase[curptr()] = ch;
        if (redisplay != RD_ALL && redisplay != RD_FIELD) redisplay = RD_ECHO;
    } else if (!atend && isfull) {
        rctrunc();
        ibeep();
        textbase[curptr()] = ch;
        if (redisplay != RD_ALL) redisplay = RD_FIELD;
    } else {
        if (!caddok(' ')) return 0;
        cinsert(1);
        textbase[curptr()] = ch;
        if (redisplay != RD_ALL) redisplay = RD_FIELD;
    }
    cc().edited = 1;
    return 1;
}

void bldrec() {
    if (xbldrec() && cc().curcol < INT_MAX) cc().curcol++;
}

void rubrec() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    if (l->object != K_RECORD) return;
    findfield();
    bool onbar = c.curcol > l->length || textbase[curptr()] == '|';
    if (onbar || typeoffield(fieldnum) == 'g') {
        if (c.curcol > 1) c.curcol--;
    } else {
        cremove(1);
    }
    redisplay = RD_FIELD;
}

void rubfield() {
    COREFILE &c = cc();
    if (c.lnptr->object != K_RECORD) return;
    findfield();
    if (typeoffield(fieldnum) == 'g') return;
    c.curcol = int(recptr - c.lnptr->index) + 1;
    savechar('\\');
    erasefield();
    redisplay = RD_FIELD;
}

void copyfield() {
    if (cc().lnptr->object != K_RECORD) return;
    findfield();
    savechar('\\');
    for (int i = 0; i < fieldsiz; i++)
        savechar(textbase[recptr + i]);
}
