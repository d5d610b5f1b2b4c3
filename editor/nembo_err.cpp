// The engine's error-analysis commands and edit operations: the tables it reads, the
// root set, the weights, and the runs over the learner's response.
#include "nembo.h"
#include "getparam.h"
#include "globals.h"
#include "ops.h"
#include "scrin.h"
#include "uninstall.h"
#include "syn_builtIn.h"
#include "stud_err.h"
#include "stud_mor.h"
#include "stud_phon.h"
#include "stud_ind.h"

constexpr int B_IP = 1 << 7, B_MR = 1 << 8, B_TG = 1 << 9;

// IPA: remove the phonology tables, read the file, record it.
void vreadipa() {
    uninstall_n(8);
    phon_readtables(curfile);
    putnembofile(curfile, vfile_table[8].putvlett);
    installed |= B_IP;
}

// MRPHERROR: remove the morphological-error data, read the file, record it.
void vreadmerror() {
    uninstall_n(9);
    merror_readtables(curfile);
    putnembofile(curfile, vfile_table[9].putvlett);
    installed |= B_MR;
}

// TGINFO: remove the tags, read the file, record it.
void vreadtag() {
    uninstall_n(10);
    tag_readtables(curfile);
    putnembofile(curfile, vfile_table[10].putvlett);
    installed |= B_TG;
}

// VROOTSET: the roots the response is compared with.
void vroot() { err_set_rootset(picstring); }

// ESCORE: the six weights, all cleared first.
void seterrorscores() {
    vnomatchscore = vorderscore = vsynscore = vmorphscore = vphonoscore = vapproxscore = 0;
    vnomatchscore = param[1];
    vorderscore = param[2];
    vsynscore = param[3];
    vmorphscore = param[4];
    vphonoscore = param[5];
    vapproxscore = param[6];
}

// PERRORSCORES: the weights into the engine log.
void perrorscore() { perrorscore_line(); }

// Code 37: the response against the root whose number follows the key.
void vcompsingle() {
    int n = gnum();
    takeresponse();
    err_analysis_single(response, n);
}

// Code 103: the response against the root set.
void vnewcompare() {
    takeresponse();
    err_analysis(response);
}

// Code 104: the variants of the generated words.
void venummorph() { generate_enumerations(); }
