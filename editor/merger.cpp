// Merge and its four uses. See merger.h.
#include "merger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "build.h"
#include "corutils.h"
#include "display.h"
#include "float.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "pending.h"
#include "proc.h"
#include "templates.h"

const char *mrgptr = nullptr;
int mrglen = 0;
int mrgcnt = 0;
int64_t mrgavail = 0;
int64_t fieldptr[MRGFIELDS + 1];
int mrgflen[MRGFIELDS + 1];
int mrgnumfields = 0;
char terminate = ' ';

namespace {

constexpr int CR = 13;            // splits merged text into lines
constexpr int FIELDSAT = 1 << 30; // field numbers of a pattern saturate here
constexpr int VALUELEN = 40;      // a value formatted "%.8g"

bool textline(const LINE *l) { return l->object == K_TEXT || l->object == K_EMPTY; }

// The line continues the paragraph of the text view: its text starts at lmargin.
bool continues(const LINE *l) {
    if (cc().viewtype != 0 || l == cc().header || l->object != K_TEXT) return false;
    int c = 0;
    while (c < l->length && textbase[l->index + c] == ' ')
        c++;
    return c < l->length && c + 1 == lmargin;
}

// One byte of merged text; false at the arena's end.
bool put(unsigned char ch) {
    if (mrgavail >= ARENASIZE) return false;
    textbase[mrgavail++] = ch == FREEBYTE ? SUBBYTE : ch;
    return true;
}

// Field n's text into the merged text; false at the arena's end.
bool putfield(int n) {
    int64_t len = mrgflen[n];
    if (len > ARENASIZE - mrgavail) return false;
    memmove(textbase + mrgavail, textbase + fieldptr[n], size_t(len));
    mrgavail += len;
    return true;
}

// Merge a pattern and evaluate the merged text: 1 with the value on top of the
// calculator's stack, 0 with fperror set.
int mergeeval(const char *text, int len) {
    fperror = 0;
    mrgptr = text;
    mrglen = len;
    merge();
    if (fperror != 0) return 0;
    int64_t n = std::min<int64_t>(mrgavail - avail, INT32_MAX);
    int before = ni;
    dijkstra(reinterpret_cast<const char *>(textbase + avail), int(n));
    if (fperror == 0 && ni != before + 1) fperror = 1; // nothing computed
    return fperror == 0;
}

// The merged text, split at carriage returns, becomes lines after corefile 16's
// current line; the last one becomes current and the window starts there.
void mrgtocore(const char *text, int len) {
    fperror = 0;
    mrgptr = text;
    mrglen = len;
    merge();
    if (fperror != 0) { // nothing is committed
        fperror = 0;
        return;
    }
    int keep = corenum;
    int64_t from = avail, end = mrgavail;
    corenum = MRGCORE;
    for (;;) {
        const void *cr = memchr(textbase + from, CR, size_t(end - from));
        int64_t e = cr ? static_cast<const unsigned char *>(cr) - textbase : end;
        int32_t n = int32_t(std::min<int64_t>(e - from, INT32_MAX));
        memmove(textbase + avail, textbase + from, size_t(n));
        bool ok = n == 0 ? alloclnok(K_EMPTY, 0) : adoptline(K_TEXT, n);
        if (!ok || e >= end || !reserve) break;
        from = e + 1;
    }
    cc().disln = cc().lnptr;
    cc().curcol = 1;
    corenum = keep;
    if (keep == MRGCORE) redisplay = RD_ALL;
}

// Type text into the current record through the record typing rules.
void typerec(const char *s) {
    for (; *s; s++) {
        holdch = *s;
        bldrec();
    }
}

// One assignment line: "#n" names the target, ":" starts the expression.
void assign(const LINE *a) {
    if (a->object == K_EMPTY || a->length == 0) return;
    const unsigned char *t = textbase + a->index;
    int len = a->length, target = 0, i = 0;
    for (; i < len && t[i] != ':'; i++) {
        if (t[i] != '#' || target > 0) continue;
        int64_t n = 0;
        for (; i + 1 < len && t[i + 1] >= '0' && t[i + 1] <= '9'; i++)
            n = std::min<int64_t>(n * 10 + (t[i + 1] - '0'), FIELDSAT);
        target = int(n);
    }
    if (target < 1 || i >= len) return;
    int ok = mergeeval(reinterpret_cast<const char *>(t + i + 1), len - i - 1);
    if (target > mrgnumfields) {
        if (ok) ni--;
        return;
    }
    char value[VALUELEN];
    if (ok) {
        snprintf(value, sizeof value, "%.8g", numstack[ni]);
        ni--;
    }
    COREFILE &c = cc();
    c.curcol = locatefield(c.lnptr, target) + 1;
    if (ok) {
        erasefield();
        typerec(value);
    } else {
        typerec("****");
    }
}

} // namespace

void mrgsetup() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    bool text = terminate == ' ';
    int at = text ? std::clamp(c.curcol - 1, 0, std::max(0, l->length)) : 0;
    mrgnumfields = 0;
    while (l != c.header) {
        const unsigned char *t = textbase + l->index;
        int len = l->object == K_EMPTY ? 0 : l->length;
        if (text)
            while (at < len && t[at] == ' ')
                at++;
        if (at >= len) {
            if (!continues(l->down)) break;
            l = l->down;
            at = 0;
            continue;
        }
        if (mrgnumfields >= MRGFIELDS) break;
        int n = ++mrgnumfields;
        fieldptr[n] = l->index + at;
        int start = at;
        while (at < len && t[at] != terminate)
            at++;
        mrgflen[n] = at - start;
        if (at < len) at++;
    }
}

void merge() {
    terminate = textline(cc().lnptr) ? ' ' : '|';
    mrgavail = avail;
    mrgcnt = 0;
    mrgsetup();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(mrgptr);
    if (!p) return;
    while (mrgcnt < mrglen) {
        unsigned char ch = p[mrgcnt++];
        bool room = true;
        if (ch == '#') {
            bool any = false;
            int64_t n = 0;
            for (; mrgcnt < mrglen && p[mrgcnt] >= '0' && p[mrgcnt] <= '9'; mrgcnt++, any = true)
                n = std::min<int64_t>(n * 10 + (p[mrgcnt] - '0'), FIELDSAT);
            if (any && (n < 1 || n > mrgnumfields)) {
                fperror = MRGERROR;
                return;
            }
            if (any) room = putfield(int(n));
        } else if (ch != '`') {
            room = put(ch);
        }
        if (!room) { // the arena's end: the merge fails as a whole
            fperror = MRGERROR;
            return;
        }
    }
}

void mrgexp() {
    if (mergeeval(expression, int(strnlen(expression, STRLEN)))) {
        numstack[ni - 1] = numstack[ni];
        ni--;
    }
    redisplay = RD_FLOAT;
}

void mrgtext() { mrgtocore(mrgstring, int(strnlen(mrgstring, STRLEN))); }

void mrgrec() {
    if (mrgbufptr) mrgtocore(mrgbufptr, int(strlen(mrgbufptr)));
}

void mrgassign() {
    COREFILE &k = core[ASSIGNCORE];
    if (cc().lnptr->object != K_RECORD) return;
    LINE *keep = k.lnptr;
    for (LINE *a = k.header->down; a != k.header; a = a->down)
        assign(a);
    k.lnptr = keep;
    fperror = 0;
    redisplay = RD_ALL;
}
