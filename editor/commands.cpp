// The command table and the settings commands.
#include "commands.h"
#include "display.h"
#include "editor.h"
#include "getparam.h"
#include "globals.h"
#include "ident.h"
#include "linutils.h"
#include "ops.h"
#include "compute.h"
#include "pending.h"
#include "templates.h"
#include "reformat.h"
#include "scrin.h"
#include "scrout.h"
#include "sort.h"
#include "build.h"
#include "charset.h"
#include "cursors.h"
#include "dxio.h"
#include "file.h"
#include "input_base.h"
#include "nembo.h"
#include "proc.h"
#include "scan.h"
#include "sysutils.h"
#include "tabs.h"
#include "view.h"
#include "terminal.h"
#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

// Reports the refusal like the other failing commands here: an error message, del set to 2, and a
// result of 0.
void cmdunavail() {
    diserr("command not available yet");
    del = 2;
    setresult(0);
}

// Settings commands.

void coreset() {
    // Only corefiles 0 to 18 are taken, and choosing the current one does nothing. The text zone
    // is cleared before corenum changes. The edit mask then follows the new corefile's view,
    // falling back to view 0's mask when its viewtype is outside the table. View 2 rewrites its
    // template, and the tab line is shown again.
    int n = param[1];
    if (n < 0 || n > 18 || n == corenum) return;
    clrtextzone();
    corenum = n;
    int view = cc().viewtype;
    cureditmask = view >= 0 && view < NVIEWS ? editmask[view] : editmask[0];
    if (view == 2) writetemplate(1);
    redisplay = RD_ALL;
    cc().curflag = 1;
    prtabs();
}

// A view outside 0 to NVIEWS-1, or the one already in use, is ignored. A corefile that holds just
// one empty line has that line rebuilt by makeobject, so it becomes the new view's kind of object.
void objset() {
    int view = param[1];
    COREFILE &c = cc();
    if (view < 0 || view >= NVIEWS || view == c.viewtype) return;
    clrtextzone();
    c.viewtype = view;
    cureditmask = editmask[view];
    redisplay = RD_ALL;
    if (view == 2) writetemplate(1);
    c.curflag = 1;
    if (c.lncount == 1 && c.lnptr && c.lnptr != c.header && c.lnptr->length == 0) makeobject();
}

// A key must index intran, and an operation must lie in 0 to 127. Anything else is refused with a
// message and del 2, and the table keeps its entry.
void inkeyset() {
    int key = param[1], op = param[2];
    if (key < 0 || key >= NINTRAN || op < 0 || op >= 128) {
        diserr("Invalid Key Assignment");
        del = 2;
        return;
    }
    intran[key] = op;
}

// Both the character and the byte it is shown as must lie in 0 to 255; a refusal leaves outtran
// unchanged.
void outkeyset() {
    int ch = param[1], out = param[2];
    if (ch < 0 || ch > 255 || out < 0 || out >= 256) {
        diserr("Invalid Font Assignment");
        del = 2;
        return;
    }
    outtran[ch] = out;
}

// Options 0 to 2 store their own number in crinsert. The later options come in pairs that set or
// clear one flag, or choose one of two fetch styles or file decodings. Unknown numbers change
// nothing.
void option() {
    switch (param[1]) {
    case 0:
    case 1:
    case 2:
        crinsert = param[1];
        break;
    case 3:
        repflag = 1;
        break;
    case 4:
        repflag = 0;
        break;
    case 5:
        fetchstyle = 1;
        break;
    case 6:
        fetchstyle = 2;
        break;
    case 7:
        octflag = 0;
        break;
    case 8:
        octflag = 1;
        break;
    case 9:
        lfonly = 1;
        break;
    case 10:
        lfonly = 0;
        break;
    case 11: // files are read as the bytes they hold
        filedecoding = DECODE_NEVER;
        break;
    case 12: // UTF-8 files of the editor's set are decoded, in any locale
        filedecoding = DECODE_ALWAYS;
        break;
    default:
        break;
    }
}

// Interval 0 clears every stop. Any other interval adds stops at 1, 1 + interval, 1 + 2 × interval
// and so on below NTABS, keeping the stops already set: interval 8 adds 1, 9, 17 and so on.
// Negative intervals and intervals of NTABS - 1 or more are ignored.
void settabs() {
    int interval = param[1];
    if (interval < 0 || interval >= NTABS - 1) return;
    if (interval == 0)
        for (char &t : tabs)
            t = 0;
    else
        for (int col = 1; col < NTABS; col += interval)
            tabs[col] = 1;
    prtabs();
}

// A parameter of 0 or less keeps that margin, and larger ones are capped at MAXCOL. A right margin
// left below the left one is raised to it: lmargin 10 with a request of 5 gives rmargin 10.
void marginchk() {
    if (param[1] > 0) lmargin = std::min(param[1], MAXCOL);
    if (param[2] > 0) rmargin = std::min(param[2], MAXCOL);
    if (rmargin < lmargin) rmargin = lmargin;
}

void hyphenset() { hyphlevel = param[1]; }

void justset() { jmode = param[1]; }

// A second parameter of 0 stands for the cursor's column.
void positchk() {
    if (param[2] == 0) param[2] = cc().curcol;
}

// POSITION and ADVANCE differ only in the flag given to advfile: 0 for POSITION, 1 for ADVANCE.
void positn() { advfile(0); }

void advance() { advfile(1); }

// The terminal's real size; the current geometry when it cannot be read.
static void realsize(int &lines, int &cols) {
    // A failed ioctl, or a reported size of zero rows or columns, falls back on the current
    // geometry. cmdline + 1 and swidth + 2 undo the offsets that window applies.
    struct winsize ws = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        lines = ws.ws_row;
        cols = ws.ws_col;
    } else {
        lines = cmdline + 1;
        cols = swidth + 2;
    }
}

// The line count is at least MINLINES and at most the terminal's height and MAXLINES; the default
// 200000 thus gives a 40-line terminal's 40. The width is at least overlap + MINCOLS but never
// wider than the terminal or MAXCOLS.
void window() {
    int reall, realc;
    realsize(reall, realc);
    // Never larger than the terminal, nor than the renderer can draw.
    int l = std::min({std::max(param[1], MINLINES), std::max(reall, MINLINES), MAXLINES});
    // The overlap asks for a wider window, but never one wider than the terminal.
    int w = std::min({std::max(param[2], overlap + MINCOLS), std::max(realc, MINCOLS), MAXCOLS});
    int olddepth = depth, oldwidth = swidth;
    // For 24 lines and 80 columns: cmdline is 23, helpline 22, windowend 21 and depth 20 text
    // rows; swidth and rightcol are 78, and shiftc is 78 - overlap (at least 1). Any sideways
    // shift is undone.
    swidth = w - 2;
    rightcol = w - 2;
    shiftc = w - overlap - 2 > 0 ? w - overlap - 2 : 1;
    pshift = 0;
    cmdline = l - 1;
    helpline = l - 2;
    windowend = l - 3;
    depth = l - 4;
    // With the same depth and width, nothing needs redrawing.
    if (depth == olddepth && swidth == oldwidth) return;
    COREFILE &c = cc();
    // If the cursor's line would lie at or below the new last text row, the window restarts at
    // that line.
    if (c.disln && c.lnptr && distance(c.disln, c.lnptr) >= depth) c.disln = c.lnptr;
    int oldvisible = visible;
    // visible is forced to 1 for the redraw, then restored.
    visible = 1;
    gendis();
    visible = oldvisible;
}

// An overlap above 70 is refused, and one below 1 becomes 1. shiftc is the width left after the
// overlap (swidth 78 with overlap 10 gives 68), never less than 1, and the view is brought back to
// its left edge.
void shift() {
    int ov = param[1];
    if (ov > 70) {
        diserr("Overlap must be less than 70");
        del = 2;
        return;
    }
    if (ov < 1) ov = 1;
    overlap = ov;
    shiftc = swidth - ov > 0 ? swidth - ov : 1;
    rightcol = swidth;
    pshift = 0;
    redisplay = RD_ALL;
}

// Effects, by the letters of the table below.
constexpr int W = CS_W, N = CS_N, L = CS_L, R = CS_R, F = CS_F;
// An empty prompt. In the table below, AUTOWRAP, DTAB and WSHIFT run their function from the
// checker column and have no operation, and several names share one operation (GOODBYE and BYE,
// SHELL and UNIX SHELL). The last row listed, "**", has neither checker nor operation.
constexpr const char *none = "";

// clang-format off
const CMDSPEC commands[NCMDS + 1] = {
//   name                 effects  types           defaults            checker     operation       prompt
    {"FETCH",             W|N|L,   "f1gUgLcC",     "|1|200000||",      fpr,        fetchfile,      none},
    {"GOODBYE",           0,       "e ",           "|",                nullptr,    goodbye,        none},
    {"OVERWRITE",         0,       "f1gUgL",       "|1|200000|",       fpw,        ovrwritefile,   none},
    {"JOIN",              0,       "f1gUgL",       "|1|200000|",       fpw,        join,           none},
    {"FIND",              L|R,     "d7c2",         "||",               findchk,    find,           "0:char; 1:word; 2:line; 3:sent; 4:up; 5:rec; 6:check; 7: pattern"},
    {"SCANSET",           0,       "d7c2",         "||",               findchk,    nullptr,        "0:char; 1:word; 2:line; 3:sent; 4:up; 5:rec; 6:check; 7: pattern"},
    {"DELETE",            0,       "f1",           "|",                fpw,        deletefile,     none},
    {"SORT",              L|F,     "d3j gUgL",     "|15|1|200000|",    sortchk,    sort,           "0:ascending; 1:descending | keylength | startline | endline"},
    {"HYPHENS",           0,       "d3",           "|",                nullptr,    hyphenset,      "degree of hyphenation"},
    {"JUSTIFY",           0,       "d1",           "|",                nullptr,    justset,        "0:no justification   1:right justify"},
    {"SAVE",              0,       "f1gUgL",       "|1|200000|",       faw,        savefile,       none},
    {"CLEAR",             W|N|L,   "e ",           "|",                nullptr,    clrfile,        none},
    {"POSITION",          L,       "hUj ",         "||",               positchk,   positn,         none},
    {"ADVANCE",           L,       "j j ",         "||",               nullptr,    advance,        none},
    {"APPEND",            F,       "f1gUgLcC",     "|1|200000||",      fpr,        appendfile,     none},
    {"INSERT",            F,       "f1gUgLcC",     "|1|200000||",      fpr,        insrtfile,      none},
    {"GENERATE DISPLAY",  0,       "e ",           "|",                nullptr,    gendis,         none},
    {"BEGIN",             L,       "e ",           "|",                nullptr,    wrwholescreen,  none},
    {"FUNCTION",          0,       "d9c0",         "||",               nullptr,    nullptr,        none},
    {"TEMPLATE",          W,       "d4f1",         "||",               fpr,        setspecs,       "0,1:record template; 2:merge template"},
    {"PROCEDURE",         R,       "f1",           "|",                fpr,        loadfile,       none},
    {"NAME",              N,       "f1",           "|",                nullptr,    nmeset,         none},
    {"MARGINS",           0,       "i i ",         "||",               marginchk,  prtabs,         none},
    {"EVALUATE",          0,       "cB",           "|",                nullptr,    evaluate,       none},
    {"VIEW",              F,       "d2",           "|",                nullptr,    view,           none},
    {"OBJECT",            W,       "d7",           "|",                nullptr,    objset,         "0:txt 1:rec/txt 2:rec/tmp 3:lin/txt 4:lin/gr 5:mat/txt 6:mat/gr 7:page"},
    {"CORE",              N|L,     "i ",           "|",                nullptr,    coreset,        none},
    {"RUN",               W,       "f1",           "|",                fpx,        runprog,        none},
    {"SHELL",             0,       "c5",           "|",                nullptr,    calsys,         none},
    {"UNIX SHELL",        0,       "c5",           "|",                nullptr,    calsys,         none},
    {"CDIRECTORY",        0,       "c5",           "|",                nullptr,    changedir,      "enter directory string; <return> displays current directory"},
    {"ASK",               R,       "i f1",         "||",               nullptr,    ask,            none},
    {"KEY",               0,       "i i ",         "||",               nullptr,    inkeyset,       "enter key and operation"},
    {"FONT",              0,       "i i ",         "||",               nullptr,    outkeyset,      "enter key and output Value"},
    {"EDITOR OPTION",     0,       "i ",           "|",                nullptr,    option,         "0,1,2 RETN opt; 3,4 rpt lim; 5,6 FE opt; 7,8 TAB opt; 9,10 SA opt"},
    {"TAB",               0,       "i ",           "|",                nullptr,    settabs,        "enter tab interval"},
    {"EXPRESSION",        0,       "c4",           "|",                nullptr,    nullptr,        none},
    {"MERGE",             0,       "c3",           "|",                nullptr,    nullptr,        none},
    {"IDENTIFY",          0,       "e ",           "|",                nullptr,    identify,       none},
    {"WINDOW",            0,       "i i ",         "|200000|",         nullptr,    window,         none},
    {"EMIT",              0,       "i gUgLd1",     "|1|200000||",      nullptr,    emit,           "corefile | firstline | lastline |0:kel output, 1:driver input"},
    {"SKEY",              0,       "d2",           "|",                nullptr,    skey,           "0: ASCII; 1: French unaccented; 2: accents"},
    {"SWITCH",            0,       "d2",           "|",                nullptr,    swinput,        "0: to keybd/suspend; 1: to driver; 2: to keybd/abort"},
    {"ATTRIBUTE",         0,       "f1",           "|",                fpr,        vreadattr,      "attribute file"},
    {"SYNTAX",            0,       "f1",           "|",                fpr,        vreadsyn,       "syntax file"},
    {"MORPHOLOGY",        0,       "f1",           "|",                fpr,        vreadmorph,     "morphology file"},
    {"LEXICON",           0,       "f1",           "|",                fpr,        vreadlex,       "lexicon file"},
    {"TBLS",              0,       "f1",           "|",                fpr,        vreadtables,    "tables file"},
    {"TMNLS",             0,       "f1",           "|",                fpr,        vreadterm,      "terminals file"},
    {"USER",              0,       "f1",           "|",                fpr,        vreaduser,      "user file"},
    {"IPA",               0,       "f1",           "|",                fpr,        vreadipa,       "ipa tables file"},
    {"MRPHERROR",         0,       "f1",           "|",                fpr,        vreadmerror,    "morph errors file"},
    {"SMTRANSF",          0,       "f1",           "|",                fpr,        vreadsem,       "semantic transf file"},
    {"TGINFO",            0,       "f1",           "|",                fpr,        vreadtag,       "tag info file"},
    {"LXTRANSF",          0,       "f1",           "|",                fpr,        vreadtrans,     "lexical transf file"},
    {"RM_VFILES",         0,       "cA",           "|",                nullptr,    rm_vfiles,      "remove NEMBO files"},
    {"RXTRANSF",          0,       "i ",           "|",                nullptr,    lextrans,       "transformation number"},
    {"VADDLEX",           0,       "f1",           "|",                fpr,        addlex,         "lexicon file"},
    {"MPASSES",           0,       "i i i i i ",   "0|0|0|0|0|",       nullptr,    setmorphpasses, "set morphology passes"},
    {"VDISPLAY",          0,       "i ",           "|",                nullptr,    vdisplay,       "0: 1: 2: ..."},
    {"VFREQ",             0,       "cA",           "|",                nullptr,    vfreq,          "vary lexical frequency"},
    {"VROOTSET",          0,       "cA",           "|",                nullptr,    vroot,          "set error-test roots"},
    {"RANDOM SEED",       0,       "i ",           "|",                nullptr,    rnset,          "odd integer"},
    {"PSEED",             0,       "i ",           "|",                nullptr,    rnprint,        "print random seed"},
    {"TSTINPUT",          0,       "f1",           "|",                fpr,        testinput,      "test file"},
    {"VERROR",            0,       "i cG",         "||",               nullptr,    verrorinput,    "error function string"},
    {"STORE",             0,       "d2d1",         "||",               nullptr,    vstoretree,     "leafnodes(0),fulltrees(1),indenttrees(2)|core(0),driver(1)"},
    {"RECOVER",           0,       "cA",           "||",               nullptr,    vrestoretree,   "stored tree filename"},
    {"VTALK",             0,       "d2",           "|",                nullptr,    vtalk,          "specify root number"},
    {"ESCORE",            0,       "i i i i i i ", "0|0|0|0|0|0|",     nullptr,    seterrorscores, "missing/extra|order|lex|morph|phon|spell"},
    {"PERRORSCORES",      0,       "e ",           "|",                nullptr,    perrorscore,    "print error scores"},
    {"AUTOWRAP",          0,       "d1",           "|",                swautowrap, nullptr,        "1: on, 0: off"},
    {"BYE",               0,       "e ",           "|",                nullptr,    goodbye,        none},
    {"CHANGE",            L|F,     "c2cD",         "||",               changechk,  change,         "scan pattern | replacement pattern"},
    {"DIRECTORY",         0,       "k1",           "|",                nullptr,    directory,      "B: brief, F: full, T: top"},
    {"DTAB",              0,       "d1",           "|",                decimaltab, nullptr,        "1: on, 0: off"},
    {"END",               L,       "e ",           "||",               nullptr,    gotobottom,     none},
    {"LIST",              0,       "fEgUgLi fF",   "|1|200000|1|||",   nullptr,    list,           "file | fromline | toline | numcopies | initfile"},
    {"NEWNAME",           0,       "f1fD",         "||",               fpw,        newname,        "current file name | new file name"},
    {"UPDATE",            0,       "e ",           "|",                nullptr,    update,         none},
    {"WSHIFT",            0,       "i ",           "|",                shift,      nullptr,        "enter overlap"},
    {"**",                0,       "",             "|",                nullptr,    nullptr,        none},
};
// clang-format on
