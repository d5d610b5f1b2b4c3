// The engine inside the editor: every engine line enters a corefile here, and the
// engine commands that only set up state (attributes, file kinds, the seed).
#include "nembo.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "corutils.h"
#include "linutils.h"
#include "kelutils.h"
#include "display.h"
#include "scrout.h"
#include "misc.h"
#include "attr_data.h"
#include "uninstall.h"
#include "getparam.h"
#include "input_base.h"
#include "terminals.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "syn_read.h"
#include "syn_misc.h"
#include "syn_builtIn.h"
#include "trees.h"
#include "scrin.h"
#include "ops.h"
#include "pending.h"

int synstat = 0, userstat = 0;
int v_full = 0;
void (*v_tap)(int corefile, const char *text, int len) = nullptr;

constexpr unsigned char VSUBST = '?'; // stands for a byte that may not enter the text

// Length of the text prepared at the free end: up to its NUL, the arena end or VLINEMAX.
static int preparedlen() {
    if (avail < 0 || avail >= ARENASIZE) return 0;
    int64_t room = ARENASIZE - avail;
    size_t max = size_t(room < VLINEMAX ? room : VLINEMAX);
    const void *nul = memchr(textbase + avail, 0, max);
    return nul ? int((const unsigned char *)nul - (textbase + avail)) : int(max);
}

// Make room for a line of len bytes whose text sits at avail: collect when the line
// would pass the threshold or no spare header is left, moving the text along.
// Returns 0 when the store is still full.
static int makeroom(int len) {
    if (avail + len <= hiaddr && reserve != nullptr) return 1;
    // Once a collection has left the store full, another finds nothing new: as in the
    // main loop, none runs again until something (CLEAR, a file read) frees room.
    if (full) return 0;
    static unsigned char save[VLINEMAX];
    memcpy(save, textbase + avail, size_t(len));
    garbage();
    if (avail + len > hiaddr || reserve == nullptr) {
        full = 1; // no room for this line: the store counts as full
        return 0;
    }
    memcpy(textbase + avail, save, size_t(len));
    return 1;
}

// Append the adopted text as the last line of corefile cr, make it the corefile's
// current line (its number too) and show it when it falls below the window.
static void appendline(int cr, int linetype, int len) {
    int old = corenum;
    corenum = cr;
    COREFILE &c = core[cr];
    c.lnptr = c.header->up;
    allocln(linetype, len);
    linkphys();
    c.curline = c.lncount;
    if (c.disln && windowtop + distance(c.disln, c.lnptr) > windowend) c.disln = c.lnptr;
    c.curcol = 1;
    corenum = old;
    if (cr == corenum) redisplay = RD_ALL;
}

// Adopt the text prepared at the arena's free end as a new last line of `corefile`.
// The text is cut to VLINEMAX bytes and never read past the arena; 0xFF becomes '?'.
// Returns 1 when the line was added, 0 when it was dropped (v_full is then set).
int v_line(int corefile, int linetype) {
    if (corefile < 0 || corefile >= NCORE) return 0;
    int len = preparedlen();
    int placed = core[corefile].header != nullptr; // the store is set up
    if (placed && !makeroom(len)) {
        v_full = 1;
        return 0;
    }
    unsigned char *text = textbase + avail;
    for (int i = 0; i < len; i++)
        if (text[i] == FREEBYTE) text[i] = VSUBST;
    if (v_tap) v_tap(corefile, (const char *)text, len);
    if (placed) appendline(corefile, linetype, len);
    return 1;
}

// Format a line at the free end with the space left, then adopt it with v_line.
int v_vprintf(int corefile, const char *fmt, va_list ap) {
    if (avail > hiaddr) garbage();
    if (avail < 0 || avail >= ARENASIZE - 1) {
        v_full = 1;
        return 0;
    }
    int64_t room = ARENASIZE - avail;
    size_t n = size_t(room < VLINEMAX + 1 ? room : VLINEMAX + 1);
    vsnprintf((char *)textbase + avail, n, fmt, ap);
    return v_line(corefile, 0);
}

int v_printf(int corefile, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = v_vprintf(corefile, fmt, ap);
    va_end(ap);
    return r;
}

// ATTRIBUTE: remove the attributes and what depends on them, read the file, record it.
void vreadattr() {
    uninstall_n(1);
    readattr(curfile);
    putnembofile(curfile, vfile_table[1].putvlett);
    installed |= 1 << 0;
}

// RM_VFILES: remove the kinds named in `picstring`.
void rm_vfiles() {
    int bits = text_to_bits(picstring);
    if (bits == 0) return;
    uninstall(bits);
    if (bits & 0x4) synstat = 0;
    if (bits & 0x2) userstat = 0;
}

// VDISPLAY: 0 the installed kinds on the message line; 1 and 2 the generated trees;
// 3 the rules, 4 the transformations, 7 the lexicon, 8 the preselections into the
// engine log.
void vdisplay() {
    switch (param[1]) {
    case 0:
        diserr(bits_to_text(installed));
        break;
    case 1:
    case 2:
        if (root == nullptr)
            diserr("No generated sentence");
        else if (param[1] == 1)
            store(2, 0);
        else
            store(1, 1);
        break;
    case 8:
        print_preselect_list();
        break;
    case 3:
        print_cf();
        break;
    case 4:
        print_transf();
        break;
    case 7:
        printlex();
        break;
    default:
        break;
    }
}

constexpr int B_US = 1 << 1, B_SY = 1 << 2, B_TM = 1 << 5, B_LE = 1 << 6;

// TMNLS: remove the terminals and what depends on them, read the file, record it.
void vreadterm() {
    uninstall_n(6);
    read_terminals(curfile);
    putnembofile(curfile, vfile_table[6].putvlett);
    installed |= B_TM;
}

// LEXICON: only over terminals; a fresh dictionary, then the file.
void vreadlex() {
    if (!(installed & B_TM)) {
        diserr("Terminals file not present");
        return;
    }
    uninstall_n(7);
    initdict();
    readdict(curfile);
    putnembofile(curfile, vfile_table[7].putvlett);
    installed |= B_LE;
}

// VADDLEX: the file's entries join the loaded lexicon; without one, act as LEXICON.
void addlex() {
    if (!(installed & B_LE)) {
        diserr("Lexicon not present; defaulting to LExicon");
        vreadlex();
        return;
    }
    readdict(curfile);
}

// SYNTAX: remove both syntax kinds, read the file, keep its status.
void vreadsyn() {
    uninstall_n(3);
    read_syntax(curfile);
    putnembofile(curfile, vfile_table[3].putvlett);
    synstat = v_stat;
    userstat = 0;
    installed |= B_SY;
}

// USER: remove the user rules only; the new ones go on top of the syntax rules.
void vreaduser() {
    uninstall_n(2);
    read_syntax(curfile);
    putnembofile(curfile, vfile_table[2].putvlett);
    userstat = v_stat;
    installed |= B_US;
}

// VFREQ: change the frequencies of the entries the node in `picstring` matches.
void vfreq() {
    if (!(installed & B_LE)) {
        diserr("Lexicon not present");
        return;
    }
    vary_frequency(picstring);
}

// RANDOM SEED: reseed with the parameter, 0 meaning from the clock.
void rnset() { reseed(param[1]); }

// PSEED: the current seed into corefile n, or the engine log for 0 and above 18.
void rnprint() {
    int cr = param[1];
    printseed(cr <= 0 || cr > 18 ? LOGCORE : cr);
}

constexpr int B_GP = 1 << 12;

// VERROR: the procedure run when the response matches root k (0: none matched).
void verrorinput() {
    int k = param[1];
    if (k < 0 || k >= NROOTS) {
        diserr("Integer too high");
        return;
    }
    free(error_function[k]);
    error_function[k] = v_strdup(v_error);
}

void takeresponse() {
    COREFILE &c = cc();
    int n = 0, prev = ' ';
    LINE *l = c.lnptr;
    int col = c.curcol < 1 ? 1 : c.curcol;
    while (l && l != c.header && n < RESPONSELEN - 1) {
        int ch = ' ';
        if (col <= l->length) {
            ch = textbase[l->index + col - 1];
            col++;
        } else {
            l = l->down;
            col = 1;
        }
        if (ch != ' ' || prev != ' ') response[n++] = char(ch);
        prev = ch;
    }
    if (n > 0 && response[n - 1] == ' ') n--;
    response[n] = 0;
}

// Code 97: a generation run over the loaded grammar.
void generate() {
    if (!(installed & B_LE)) {
        diserr("There is no lexicon");
        return;
    }
    if (!synstat && !userstat) {
        diserr("There is no ROOT rule");
        return;
    }
    interpret();
    redisplay = RD_ALL;
}

// Code 102: the sentence of the root whose number follows the key, into the corefile.
void disp_sent() {
    int k = gnum();
    if (k > 20) {
        diserr("Integer too high");
        return;
    }
    sentence_to_core(k, corenum);
}

// Code 39: the preselections kept from run to run, made anew.
void vglobpre() {
    uninstall_n(13);
    clear_SE_PRE(1);
    global_preselect();
    installed |= B_GP;
}

// Code 99: the procedure of the first root whose sentence matches the response.
void vcompare() {
    takeresponse();
    int k = nembo_comp();
    if (error_function[k]) pushfn(error_function[k]); // the stack plays its own copy
}
