// The main loop and the edit-operation table.
#include "editor.h"

#include "corutils.h"
#include "display.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "scrin.h"
#include "scrout.h"
#include "syshandler.h"

const int viewmask[7] = {0x69, 0x86, 0x10, 0x60, 0, 0x69, 0};
const int editmask[NVIEWS] = {1, 2, 4, 8, 16, 32, 64, 128};

int opcount = 0;
int prevtype = 0;
long opsrun = 0;

namespace {
constexpr int L = SE_L, E = SE_E, F = SE_F;
}

// The edit operations by code, one operation per view type:
// 0 txt, 1 rec/txt, 2 rec/tmp, 3 lin/txt, 4 lin/gr, 5 mat/txt, 6 mat/gr, 7 page.
// Codes 6 to 9 and 13 to 16 are consumed by the key translation and never run.
// clang-format off
const edtable edittable[NOPS] = {
    // {flags, repeat limit, mask, {views 0 to 7}}
    /*   0 nothing */
    {0, 200, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*   1 carriage return */
    {L | F, 20, 0x7B, {retrn, retrn, downfield, ldexit, noop, retrn, retrn, viewterm}},
    /*   2 type a character, punctuation class */
    {E | F, 200, 0, {bldtxt, bldrec, bldrec, noop, noop, bldmath, bldmath, bldrec}},
    /*   3 type a character, digit class */
    {E | F, 200, 0, {bldtxt, bldrec, bldrec, noop, noop, bldmath, bldmath, bldrec}},
    /*   4 type a character, letter class */
    {E | F, 200, 0, {bldtxt, bldrec, bldrec, noop, grops, bldmath, bldmath, bldrec}},
    /*   5 rub out */
    {E, 20, 0, {rubtxt, rubrec, rubrec, lddelin, rubgraph, rubmath, rubmath, rubrec}},
    /*   6 first prefix */
    {0, 200, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*   7 second prefix */
    {0, 200, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*   8 decimal code */
    {0, 200, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*   9 ignored key */
    {0, 200, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*  10 new line */
    {L | F, 20, 0xFF, {nuline, nuline, nuline, noop, nuline, nuline, nuline, noop}},
    /*  11 copy character to the deletion buffer */
    {F, 80, 0, {copytxt, copytxt, copytxt, noop, pickpoint, copytxt, copytxt, copytxt}},
    /*  12 nothing */
    {L, 200, 0xFF, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*  13 resume driver */
    {0, 200, 0xFF, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*  14 suspend */
    {0, 200, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*  15 kill child */
    {0, 200, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*  16 acknowledge */
    {0, 200, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*  17 cursor left */
    {0, 80, 0, {curleft, curleft, curleft, ldleft, picleft, leftm, leftm, curleft}},
    /*  18 cursor down */
    {L, 20, 0x7B, {downline, downrec, downfield, lddown, picdown, downrec, downm, downfield}},
    /*  19 cursor right */
    {0, 80, 0, {curright, curright, curright, ldright, picright, rightm, rightm, curright}},
    /*  20 cursor up */
    {L, 20, 0x7B, {upline, uprec, upfield, ldup, picup, uprec, upm, upfield}},
    /*  21 command mode */
    {L, 200, 0xFF, {prcmnd, prcmnd, prcmnd, noop, prcmnd, prcmnd, prcmnd, noop}},
    /*  22 insert/overwrite switch */
    {0, 200, 0, {inmode, inmode, inmode, noop, noop, inmode, inmode, inmode}},
    /*  23 reformat */
    {E | F, 200, 0, {reformat, upfield, upfield, noop, remember, upm, upm, upfield}},
    /*  24 test the check conditions at the cursor */
    {0, 200, 0, {extchk, extchk, extchk, noop, noop, extchk, extchk, noop}},
    /*  25 set block star */
    {0, 200, 0xFF, {makestars, makestars, makestars, noop, noop, makestars, makestars, noop}},
    /*  26 recover block */
    {L | E, 200, 0xFF, {recover, recover, recover, noop, noop, recover, recover, noop}},
    /*  27 delete block */
    {L | E, 200, 0xFF, {deleteblock, deleteblock, deleteblock, noop, droppoint, deleteblock, deleteblock, noop}},
    /*  28 page up */
    {L, 3, 0xFF, {up_page, up_page, uprec, noop, upline, up_page, uprec, noop}},
    /*  29 upper-case switch */
    {0, 200, 0, {uclcsw, uclcsw, uclcsw, noop, noop, uclcsw, uclcsw, uclcsw}},
    /*  30 page down */
    {L, 3, 0xFF, {downpage, downpage, downrec, noop, downline, downpage, downrec, noop}},
    /*  31 find */
    {0, 200, 0xFF, {find, find, find, noop, noop, noop, noop, noop}},
    /*  32 find next */
    {L, 200, 0xFF, {resfind, resfind, resfind, noop, nextitem, resfind, resfind, noop}},
    /*  33 set tab stop */
    {0, 200, 0, {tabset, noop, noop, noop, addpic, noop, noop, noop}},
    /*  34 tab */
    {0, 200, 0xFF, {tabcur, downfield, noop, ldexit, noop, downm, downm, noop}},
    /*  35 copy block */
    {L | E | F, 200, 0xFF, {copyop, copyop, copyop, noop, copyop, copyop, copyop, noop}},
    /*  36 nothing */
    {E, 20, 0, {noop, noop, noop, noop, noop, noop, noop, noop}},
    /*  37 engine: analyse the response against one root */
    {E | F, 200, 0, {vcompsingle, noop, noop, noop, noop, noop, noop, noop}},
    /*  38 dump the corefile to a test file */
    {0, 200, 0, {show, show, show, show, show, show, show, noop}},
    /*  39 engine: global preselection */
    {0, 200, 0, {vglobpre, noop, noop, noop, noop, noop, noop, noop}},
    /*  40 recover word or field */
    {L | E | F, 200, 0, {recword, recfield, recfield, noop, noop, noop, noop, recfield}},
    /*  41 insert matched wild-card text */
    {0, 200, 0, {wildtxt, wildrec, wildrec, noop, noop, noop, noop, noop}},
    /*  42 calculator */
    {0, 200, 0, {compute0, compute0, compute0, noop, noop, noop, noop, noop}},
    /*  43 calculator */
    {0, 200, 0, {compute0, compute0, compute0, noop, noop, noop, noop, noop}},
    /*  44 calculator */
    {0, 200, 0, {compute0, compute0, compute0, noop, noop, noop, noop, noop}},
    /*  45 calculator */
    {0, 200, 0, {compute0, compute0, compute0, noop, noop, noop, noop, noop}},
    /*  46 calculator */
    {0, 200, 0, {compute0, compute0, compute0, noop, noop, noop, noop, noop}},
    /*  47 merge expression */
    {F, 200, 0, {mrgexp, mrgexp, mrgexp, noop, noop, noop, noop, noop}},
    /*  48 merge text */
    {F, 200, 0, {mrgtext, mrgtext, mrgtext, noop, noop, noop, noop, noop}},
    /*  49 increment register */
    {0, 200, 0, {reginc, reginc, reginc, noop, noop, noop, noop, noop}},
    /*  50 clear register */
    {0, 200, 0, {regclear, regclear, regclear, noop, noop, noop, noop, noop}},
    /*  51 merge assignment */
    {F, 200, 0, {noop, mrgassign, mrgassign, noop, noop, noop, noop, noop}},
    /*  52 display register */
    {F, 200, 0, {regdis, regdis, regdis, noop, noop, noop, noop, noop}},
    /*  53 math entry */
    {E | F, 200, 0, {noop, noop, noop, noop, noop, bldmath, bldmath, noop}},
    /*  54 math recovery */
    {E | F, 200, 0, {noop, noop, noop, noop, noop, recmath, recmath, noop}},
    /*  55 math preview */
    {0, 200, 0, {noop, noop, noop, noop, noop, preview, preview, noop}},
    /*  56 silent switch */
    {0, 200, 0, {silent, silent, silent, noop, silent, silent, silent, noop}},
    /*  57 math cursor state */
    {0, 200, 0, {noop, noop, noop, noop, noop, greencur, greencur, noop}},
    /*  58 math: insert table row */
    {E, 200, 0, {noop, noop, noop, noop, noop, instabrow, instabrow, noop}},
    /*  59 math: insert table column */
    {E, 200, 0, {noop, noop, noop, noop, noop, instabcol, instabcol, noop}},
    /*  60 math: row down */
    {0, 200, 0, {noop, noop, noop, noop, noop, downrow, downrow, noop}},
    /*  61 math: row up */
    {0, 200, 0, {noop, noop, noop, noop, noop, uprow, uprow, noop}},
    /*  62 register to result */
    {0, 200, 0, {regshow, regshow, regshow, noop, noop, noop, noop, noop}},
    /*  63 count matches to the end into the result */
    {0, 200, 0xFF, {resnumber, resnumber, resnumber, noop, noop, resnumber, resnumber, noop}},
    /*  64 test for a match at the cursor into the result */
    {0, 200, 0xFF, {rescheck, rescheck, rescheck, noop, noop, rescheck, rescheck, noop}},
    /*  65 recover text */
    {E | F, 80, 0, {rectxt, recrec, recrec, noop, previtem, noop, noop, recrec}},
    /*  66 start of line */
    {0, 200, 0, {begline, begline, noop, noop, noop, noop, noop, noop}},
    /*  67 merge record */
    {E | F, 200, 0, {noop, mrgrec, mrgrec, noop, noop, noop, noop, noop}},
    /*  68 end of line */
    {0, 200, 0, {endline, endline, noop, noop, noop, noop, noop, noop}},
    /*  69 delete to end of line */
    {E, 3, 0, {deline, noop, noop, noop, noop, noop, noop, noop}},
    /*  70 left margin here */
    {0, 3, 0, {marleft, noop, noop, noop, noop, noop, noop, noop}},
    /*  71 right margin here */
    {0, 3, 0, {maright, noop, noop, noop, noop, noop, noop, noop}},
    /*  72 flush left */
    {E | F, 200, 0, {flushleft, noop, noop, noop, noop, noop, noop, noop}},
    /*  73 flush right */
    {E | F, 200, 0, {flushright, noop, noop, noop, noop, noop, noop, noop}},
    /*  74 centre */
    {E | F, 200, 0, {fcenter, noop, noop, noop, noop, noop, noop, noop}},
    /*  75 split line */
    {L | E | F, 200, 0, {splitline, noop, noop, noop, noop, noop, noop, noop}},
    /*  76 join line */
    {E | F, 200, 0, {joinline, noop, noop, noop, noop, noop, noop, noop}},
    /*  77 repeat character */
    {E | F, 80, 0, {repchar, noop, noop, noop, noop, noop, noop, noop}},
    /*  78 repeat line */
    {E | F, 200, 0, {repline, copyfield, copyfield, noop, noop, noop, noop, copyfield}},
    /*  79 delete word */
    {E, 200, 0, {delword, rubfield, rubfield, noop, noop, noop, noop, rubfield}},
    /*  80 delete to end of word */
    {E, 200, 0, {delwordend, noop, noop, noop, noop, noop, noop, noop}},
    /*  81 next word */
    {L, 200, 0, {xnextword, noop, noop, noop, noop, noop, noop, noop}},
    /*  82 previous word */
    {L, 200, 0, {xprevword, noop, noop, noop, noop, noop, noop, noop}},
    /*  83 set rectangle star */
    {0, 200, 0, {makecstars, noop, noop, noop, noop, noop, noop, noop}},
    /*  84 delete rectangle */
    {E, 200, 0, {deleterect, noop, noop, noop, noop, noop, noop, noop}},
    /*  85 insert rectangle */
    {E | F, 200, 0, {insertrect, noop, noop, noop, noop, noop, noop, noop}},
    /*  86 copy rectangle */
    {E | F, 200, 0, {copyrect, noop, noop, noop, noop, noop, noop, noop}},
    /*  87 insert columns */
    {E | F, 200, 0, {insertcols, noop, noop, noop, noop, noop, noop, noop}},
    /*  88 overwrite rectangle */
    {E | F, 200, 0, {overwrect, noop, noop, noop, noop, noop, noop, noop}},
    /*  89 copy and clear rectangle */
    {E, 200, 0, {cpclrrect, noop, noop, noop, noop, noop, noop, noop}},
    /*  90 copy, clear and overwrite rectangle */
    {E | F, 200, 0, {cpclrovrect, noop, noop, noop, noop, noop, noop, noop}},
    /*  91 clear all stars */
    {0, 200, 0, {clearallstars, clearallstars, clearallstars, noop, noop, noop, noop, noop}},
    /*  92 flip case */
    {0, 200, 0, {flipchar, flipchar, flipchar, noop, noop, noop, noop, flipchar}},
    /*  93 many new lines */
    {E | F, 200, 0, {manynulines, noop, noop, noop, noop, noop, noop, noop}},
    /*  94 enter line drawing */
    {0, 200, 0, {ldenter, noop, noop, lddelout, noop, noop, noop, noop}},
    /*  95 next number */
    {L, 200, 0, {xnextnumx, noop, noop, noop, noop, noop, noop, noop}},
    /*  96 align */
    {E | F, 200, 0, {falign, noop, noop, noop, noop, noop, noop, noop}},
    /*  97 engine: generate */
    {0, 200, 0, {generate, noop, noop, noop, noop, noop, noop, noop}},
    /*  98 engine: continue the lexical transformation */
    {0, 200, 0xFF, {resumelx, resumelx, resumelx, noop, noop, noop, noop, noop}},
    /*  99 engine: compare the response with the generated sentences */
    {0, 200, 0, {vcompare, noop, noop, noop, noop, noop, noop, noop}},
    /* 100 move the corefile to corefile 8 */
    {0, 200, 0, {nembo_moveblock, noop, noop, noop, noop, noop, noop, noop}},
    /* 101 pause 3 seconds */
    {0, 200, 0, {nembo_sleep, noop, noop, noop, noop, noop, noop, noop}},
    /* 102 engine: append a generated sentence */
    {0, 200, 0, {disp_sent, noop, noop, noop, noop, noop, noop, noop}},
    /* 103 engine: analyse the response against the root set */
    {0, 200, 0, {vnewcompare, noop, noop, noop, noop, noop, noop, noop}},
    /* 104 engine: list morphological variants */
    {0, 200, 0, {venummorph, noop, noop, noop, noop, noop, noop, noop}},
    /* 105 text statistics */
    {0, 200, 0, {scantext, noop, noop, noop, noop, noop, noop, noop}},
    /* 106 engine: analyse the current line as a semantic expression */
    {0, 200, 0, {vmakepre, noop, noop, noop, noop, noop, noop, noop}},
};
// clang-format on

namespace {

// View type of the current corefile, kept within the table.
int curview() {
    int v = cc().viewtype;
    return (v >= 0 && v < NVIEWS) ? v : 0;
}

// Views in which the current line's kind may be edited (none for odd kinds).
int linemask() {
    const LINE *l = cc().lnptr;
    if (l == nullptr || l->object < 0 || l->object > 6) return 0;
    return viewmask[l->object];
}

} // namespace

int refused() {
    if (type <= 0 || type >= NOPS) return 1;
    const edtable &row = edittable[type];
    curviewmask = linemask();
    curopmask = row.cmpmask;
    if (repflag == 0 && opcount >= row.replimit) return 1;
    if (full && (row.sideffects & SE_F)) return 1;
    return ((curviewmask | curopmask) & cureditmask) == 0;
}

void dispatch() {
    const edtable &row = edittable[type];
    row.operatn[curview()]();
    opsrun++;
    fixcursor();
    display();
    COREFILE &c = cc(); // the corefile current after the operation
    if (row.sideffects & SE_E) c.edited = 1;
    if (row.sideffects & SE_L) c.curline = linenum(c.lnptr);
    if ((avail > hiaddr || reserve == nullptr) && !full) garbage();
    putstats();
    discur();
}

void editor() {
    opcount = 0;
    prevtype = 0;
    while (overflg == 0) {
        txtcur();
        fetchchar();
        rmtxtcur();
        handlesignals();
        if (kbdeof) break;   // the keyboard has ended: the editor ends
        if (takeabandon()) { // the interrupt has unwound what ran: to the command line
            if (!visible) {  // a silent procedure was abandoned: the screen comes back
                visible = 1;
                gendis();
            }
            pushfn("\x03");
            continue;
        }
        opcount = (type == prevtype) ? opcount + 1 : 0;
        prevtype = type;
        if (!refused()) dispatch();
    }
}

void noop() {}
