// The engine inside the editor: the engine commands that only set up state
// (attributes, file kinds, the seed) or hand a file name over.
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
#include "print_procs.h"
#include "morphology.h"
#include "syn_globals.h"
#include "lt_input.h"
#include "lt_mem.h"
#include "lt_rule.h"

int synstat = 0, userstat = 0;

// After a command that read a rule file: what the read found and how many errors it
// met, on the help line until the next command ends; the log holds the details.
void loadsummary() {
    char what[SUMMARYLEN], note[PLACENAMELEN + SUMMARYLEN + 64];
    if (read_what[0])
        snprintf(what, sizeof what, "%s", read_what);
    else
        snprintf(what, sizeof what, "%d line%s", read_lines, read_lines == 1 ? "" : "s");
    snprintf(note, sizeof note, " %s: %s, %d error%s%s ", main_file(), what, v_errors,
             v_errors == 1 ? "" : "s", v_errors || v_warnings ? " - CO7 shows the log" : "");
    lastingprogress(note);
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
// 3 the rules, 4 the transformations, 5 the morphology tables, 6 the morphology
// rules, 7 the lexicon, 8 the preselections into the engine log.
void vdisplay() {
    switch (param[1]) {
    case 0:
        diserr(bits_to_text(installed));
        break;
    case 1:
    case 2:
        if (there_has_been_no_generation())
            diserr("No generated sentence");
        else if (param[1] == 1)
            store(2, 0);
        else
            store(1, 1);
        break;
    case 3:
        print_cf();
        break;
    case 4:
        print_transf();
        break;
    case 5:
        print_tables();
        break;
    case 6:
        print_mrules();
        break;
    case 7:
        printlex();
        break;
    case 8:
        print_preselect_list();
        break;
    default:
        break;
    }
}

constexpr int B_US = 1 << 1, B_SY = 1 << 2, B_MO = 1 << 3, B_TB = 1 << 4, B_TM = 1 << 5,
              B_LE = 1 << 6;

// MORPHOLOGY: remove the morphology rules, read the file, record it.
void vreadmorph() {
    uninstall_n(4);
    new_readmorph(curfile);
    putnembofile(curfile, vfile_table[4].putvlett);
    installed |= B_MO;
}

// TBLS: remove the morphology tables, read the file, record it.
void vreadtables() {
    uninstall_n(5);
    new_readtables(curfile);
    putnembofile(curfile, vfile_table[5].putvlett);
    installed |= B_TB;
}

// MPASSES: tree number and up to four passes into that row of morph_passes.
void setmorphpasses() {
    int t = param[1];
    if (t < 0 || t >= MPROWS) {
        diserr("tree number too large");
        return;
    }
    if (param[2] == 0) {
        diserr("first pass cannot be null");
        return;
    }
    for (int n = 1; n <= 4; n++)
        morph_passes[t][n] = param[n + 1];
    morph_passes[t][5] = 0;
    if (t == PHONOROW) diserr("phonology passes have been set");
}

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

// TSTINPUT: the tokens of the named file into the engine log.
void testinput() { list_tokens(curfile); }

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

// STORE: the generated trees in the style and to the destination of the parameters.
void vstoretree() { store(param[1], param[2]); }

// RECOVER: trees, lookups and sentences from the stored-tree file named in `picstring`.
void vrestoretree() { restorenode(picstring); }

// VTALK: the sentence of root n to the driver, when one runs.
void vtalk() { talk(param[1]); }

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

constexpr int B_LX = 1 << 11;

// LXTRANSF: remove the lexical transformations, read the file, record it.
void vreadtrans() {
    uninstall_n(12);
    readlextrans(curfile);
    putnembofile(curfile, vfile_table[12].putvlett);
    installed |= B_LX;
}

// RXTRANSF: select lexical transformation n, forgetting any run in progress.
void lextrans() { inittrans(param[1]); }

// Code 98: run the selected lexical transformation into the corefile in view, or
// resume the run an interruption stopped.
void resumelx() {
    lt_core = corenum;
    exectrans();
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
