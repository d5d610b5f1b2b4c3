// The view pages. See view.h.
#include "view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "corutils.h"
#include "display.h"
#include "editor.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "pending.h"
#include "reformat.h"
#include "scan.h"
#include "scrin.h"
#include "scrout.h"
#include "templates.h"
#include "uninstall.h"

// Labels at column 1, fields at column 22: ten function keys, five strings, four digits.
const char view0templ[] = "{r1,c1}Function 0:{c22#1/56}"
                          "{r2,c1}Function 1:{c22#2/56}"
                          "{r3,c1}Function 2:{c22#3/56}"
                          "{r4,c1}Function 3:{c22#4/56}"
                          "{r5,c1}Function 4:{c22#5/56}"
                          "{r6,c1}Function 5:{c22#6/56}"
                          "{r7,c1}Function 6:{c22#7/56}"
                          "{r8,c1}Function 7:{c22#8/56}"
                          "{r9,c1}Function 8:{c22#9/56}"
                          "{r10,c1}Function 9:{c22#10/56}"
                          "{r11,c1}Merge Template:{c22#11/56}"
                          "{r12,c1}Expression Template:{c22#12/56}"
                          "{r13,c1}System String:{c22#13/56}"
                          "{r14,c1}Terminal String:{c22#14/56}"
                          "{r15,c1}Search Pattern:{c22#15/56}"
                          "{r16,c1}Search Type:{c22#16/1/j}"
                          "{r17,c1}Justification:{c22#17/1/j}"
                          "{r18,c1}Hyphenation Level:{c22#18/1/j}"
                          "{r19,c1}Layout:{c22#19/1/j}"
                          "\x04";

// Labels at column 1, file names at column 26.
const char view2templ[] = "{r1,c1}Attributes file:{c26#1/48}"
                          "{r2,c1}Terminals file:{c26#2/48}"
                          "{r3,c1}Syntax (SY) file:{c26#3/48}"
                          "{r4,c1}Syntax (US) file:{c26#4/48}"
                          "{r5,c1}Morphology rules file:{c26#5/48}"
                          "{r6,c1}Morphology tables file:{c26#6/48}"
                          "{r7,c1}Lexicon file:{c26#7/48}"
                          "{r8,c1}IP file:{c26#8/48}"
                          "{r9,c1}MR file:{c26#9/48}"
                          "{r10,c1}TG file:{c26#10/48}"
                          "{r11,c1}Semantic transfs file:{c26#11/48}"
                          "{r12,c1}Lexical transfs file:{c26#12/48}"
                          "\x04";

const char view0string[] = "c6c7c8c9c:c;c<c=c>c?c3c4c5c@c2d1d1d1d1";

// Rows of the engine's file-kind table, in page 2's order: AT, TM, SY, US, MO, TB,
// LE, IP, MR, TG, SM, LX.
const int vfileindex[NENGINEFILES] = {1, 6, 3, 2, 4, 5, 7, 8, 9, 10, 11, 12};

int savecore = 1;
int layoutswitch = 0;

namespace {

constexpr int CORES = 19;      // corefiles 0 to 18 are listed on page 1
constexpr int TOTALFIELD = 58; // page 1: 19 names, 19 line and character counts, the total
constexpr char COMMANDKEY[] = "\003";

// Page 1: one row per corefile (name, lines, characters), the total at the top right.
const char *makeview1() {
    // One static buffer is filled once, when view1templ is built at startup, so the returned
    // pointer stays valid. Field numbers run as follows: core k's name is field k+1, its line
    // count is field 20+2k and its character count is field 21+2k. For k=0 these are 1, 20 and 21;
    // for k=18 they are 19, 56 and 57. The total takes field 58.
    static char t[2048];
    int n = 0;
    // Core numbers below 10 get one extra space, so "Filename:" starts in the same column on every
    // row.
    for (int k = 0; k < CORES; k++)
        n += snprintf(t + n, sizeof t - size_t(n),
                      "{r%d,c1}Core %d:%sFilename:{c21#%d/12}{c34}Lines ={c42#%d/5}"
                      "{c48}Chars ={c56#%d/8}",
                      k + 1, k, k < 10 ? "   " : "  ", k + 1, CORES + 1 + 2 * k, CORES + 2 + 2 * k);
    snprintf(t + n, sizeof t - size_t(n), "{r1,c66}Total Chars ={r2,c66#%d/10}\x04", TOTALFIELD);
    return t;
}

// The bytes of the page's record, written at the top of the arena.
struct recwriter {
    // The number of record bytes written so far, which is also the next arena offset. It stops
    // growing once ok turns false.
    int64_t len = 0;
    bool ok = true;
    // A '|' inside text is stored as SUBBYTE because '|' ends each field. After the first failed
    // topput, every later byte is dropped.
    void put(unsigned char ch) {
        if (ok) ok = topput(len++, ch == '|' ? SUBBYTE : ch);
    }
    // Copies up to max bytes and stops at a NUL; a null s writes an empty field.
    void text(const char *s, size_t max) {
        for (size_t i = 0; s && i < max && s[i]; i++)
            put(static_cast<unsigned char>(s[i]));
    }
    void end() {
        if (ok) ok = topput(len++, '|');
    }
};

// A buffer shown for editing: in the reverse brace notation when it uses braces.
void bracetext(recwriter &w, const char *s, bool braces) {
    if (!braces) return w.text(s, STRLEN);
    char two[4];
    // ctrlmode is cleared before and after, so the notation state of one buffer never carries into
    // the next.
    ctrlmode = 0;
    // The terminating 0 is also passed through untranschar, or a 0 at STRLEN when the buffer has
    // no terminator. Whatever bytes it returns for that 0 are written before the loop stops.
    for (int i = 0; i <= STRLEN; i++) {
        int ch = i < STRLEN ? static_cast<unsigned char>(s[i]) : 0;
        int n = untranschar(ch, two);
        for (int k = 0; k < n; k++)
            w.put(static_cast<unsigned char>(two[k]));
        if (ch == 0) break;
    }
    ctrlmode = 0;
}

int qualifier(char q) { return q - '0'; }

// The order matches the four 'd' pairs of view0string, and viewterm writes back in this same
// order.
int *digitsetting(int k) {
    static int *const settings[] = {&scanunit, &jmode, &hyphlevel, &layoutswitch};
    return settings[k];
}

void page0(recwriter &w) {
    int digit = 0;
    // The string holds one pair per template field, 19 in all. For 'c' the second character picks
    // the buffer: "c:" gives ':' - '0' = 10. For 'd' it is ignored and the next setting is taken.
    for (const char *p = view0string; p[0] && p[1]; p += 2) {
        if (p[0] == 'c') {
            int q = qualifier(p[1]);
            bracetext(w, destination[q], ctrltype[q] == 1);
        } else {
            // A setting is clamped to 0..9 so that it fits its one-character field.
            w.put(static_cast<unsigned char>('0' + std::clamp(*digitsetting(digit++), 0, 9)));
        }
        w.end();
    }
}

void number(recwriter &w, int64_t v) {
    char s[24];
    snprintf(s, sizeof s, "%lld", static_cast<long long>(v));
    w.text(s, sizeof s);
    w.end();
}

// Fields are written in template numbering order: the 19 names, then a line and character pair per
// core, then the total.
void page1(recwriter &w) {
    int64_t total = 0;
    for (int k = 0; k < CORES; k++) {
        w.text(core[k].filname, NAMELEN);
        w.end();
    }
    for (int k = 0; k < CORES; k++) {
        number(w, core[k].lncount);
        number(w, core[k].charcount);
        total += core[k].charcount;
    }
    number(w, total);
}

void page2(recwriter &w) {
    for (int row : vfileindex) {
        // The letter minus '@' gives a filename slot, so 'A' is slot 1. A slot out of range leaves
        // the field empty but still ends it.
        int slot = vfile_table[row].putvlett - '@';
        w.text(slot >= 0 && slot < NFILENAMES ? nembofilename[slot] : nullptr, NAMELEN);
        w.end();
    }
}

// Corefile 19 empty, with no line left in it.
void emptypages() {
    // This leaves corenum at 19, which view and resetcore both rely on.
    corenum = VIEWCORE;
    removefile();
    initfile();
}

// Field k (from 1) of the current line: its offset and length.
bool fieldat(int k, int &off, int &len) {
    LINE *l = cc().lnptr;
    off = locatefield(l, k);
    // Field 1 always exists, even on an empty line. A later field fails when it starts at or past
    // the line end.
    if (off >= l->length && k > 1) return false;
    len = 0;
    while (off + len < l->length && textbase[l->index + off + len] != '|')
        len++;
    return true;
}

// A page-0 field typed back into its buffer, at most 48 bytes.
void readback(const unsigned char *t, int len, char *dest, bool braces) {
    int n = 0;
    // With braces, xlate makes transchar decode the brace notation; without them, bytes are copied
    // as typed.
    xlate = braces ? 1 : 0;
    ctrlmode = 0;
    for (int i = 0; i < len && n < STRLEN; i++)
        n += transchar(t[i], dest + n);
    dest[n] = 0;
    xlate = 0;
    ctrlmode = 0;
}

int digitsof(const unsigned char *t, int len) {
    int v = 0;
    // Only leading digits count, and the value is capped at 1000 at each step: "12x" gives 12,
    // "99999" gives 1000, "x" gives 0.
    for (int i = 0; i < len && t[i] >= '0' && t[i] <= '9'; i++)
        v = std::min(v * 10 + (t[i] - '0'), 1000);
    return v;
}

} // namespace

const char *const view1templ = makeview1();

void view() {
    int page = std::clamp(param[1], 0, NPAGES - 1);
    // The current corefile is remembered before corefile 19 is emptied and made current.
    savecore = corenum;
    emptypages();
    COREFILE &v = cc();
    v.viewtype = 7;
    cureditmask = editmask[7];
    clrtextzone();
    pagetempl = page == 0 ? view0templ : page == 1 ? view1templ : view2templ;
    writetemplate(1);
    recwriter w;
    if (page == 0) page0(w);
    if (page == 1) page1(w);
    if (page == 2) page2(w);
    // If the arena ran out or the record could not be adopted as a line, the page is abandoned and
    // the previous corefile restored.
    if (!w.ok || !adoptline(K_RECORD, int32_t(w.len))) {
        resetcore();
        return;
    }
    v.curcol = 1;
    v.disln = v.lnptr;
    redisplay = RD_ALL;
    // Page 0 stays open for editing in mode 1, and viewterm later takes its fields back. Pages 1
    // and 2 are display-only: they wait for a return and then leave at once.
    if (page == 0) {
        mode = 1;
        return;
    }
    display();
    putstats();
    putfname();
    prmptpar(5); // "<return>"
    gcr();
    resetcore();
    prmptpar(mode);
}

void resetcore() {
    emptypages();
    allocln(K_EMPTY, 0);
    cc().disln = cc().lnptr;
    // The value falls back to corefile 1 when the remembered number is out of range or is the view
    // corefile itself.
    corenum = savecore >= 0 && savecore < NCORE && savecore != VIEWCORE ? savecore : 1;
    int vt = cc().viewtype;
    cureditmask = editmask[vt >= 0 && vt < NVIEWS ? vt : 0];
    pagetempl = nullptr;
    clrtextzone();
    // View type 2 redraws the template with 1, every other type with 0.
    writetemplate(vt == 2 ? 1 : 0);
    redisplay = RD_ALL;
}

void viewterm() {
    int digit = 0, k = 1, off = 0, len = 0;
    // Fields are read back only while the page-0 record is the current line of corefile 19.
    // Reading stops at the first missing field, and later settings keep their old values.
    if (corenum == VIEWCORE && cc().lnptr->object == K_RECORD) {
        const unsigned char *t = textbase + cc().lnptr->index;
        for (const char *p = view0string; p[0] && p[1]; p += 2, k++) {
            if (!fieldat(k, off, len)) break;
            if (p[0] == 'c') {
                int q = qualifier(p[1]);
                readback(t + off, len, destination[q], ctrltype[q] == 1);
            } else {
                *digitsetting(digit++) = digitsof(t + off, len);
            }
        }
        // The ranges are enforced here because digitsof can return values up to 1000.
        scanunit = std::clamp(scanunit, 0, 6);
        jmode = std::clamp(jmode, 0, 1);
        hyphlevel = std::clamp(hyphlevel, 0, 3);
        layoutswitch = std::clamp(layoutswitch, 0, 2);
    }
    resetcore();
    // COMMANDKEY is queued as pending input after the previous corefile is restored.
    pushfn(COMMANDKEY);
}
