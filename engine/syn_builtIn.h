// The generation run: preselection, expansion of ROOT and the extra roots, word
// choice, morphology passes and sentence assembly; the sentences it leaves and the
// learner's response they are compared with.
#pragma once
#include "syn_globals.h"

struct treenode;

constexpr int NROOTS = 21;       // rows of tree_roots: 0 the main tree, 1..20 the extra roots
constexpr int SENTLEN = 1024;    // a sentence: 1023 characters and the terminator
constexpr int RESPONSELEN = 200; // the response: 199 characters and the terminator

struct root_list {
    const char *name;    // root symbol
    const char *message; // label, nine characters
};

extern const root_list tree_roots[NROOTS];
extern treenode *oldroot;                        // the main tree before it was transformed
extern treenode *rootPtrs[NROOTS];               // the extra roots' trees, null where none
extern char *genSentences[NROOTS];               // owned sentences, null where none was made
extern char sentbuf[SENTLEN], sentbuf2[SENTLEN]; // raw and finished sentence
extern pre_rule globalpre_list;                  // the part of preselect_list kept from run to run
extern int global_barrier, preselect_barrier;    // lookup records of the preselections
extern char *error_function[NROOTS];             // procedures set by VERROR, by root number
extern char response[RESPONSELEN];               // the learner's response taken from the text

void interpret();                     // one generation run
void global_preselect();              // the preselections kept from run to run
void clear_SE_PRE(int global_status); // release the last run (1: the global part too)
void clear_GP();                      // clear_SE_PRE(1): the GP kind's remove action
void construct_preselect(const char *text, int global_status); // a PRESELECT rule text
void fill_word(treenode *leaf);                // fill a leaf's lookup record from the leaf
void fill_all_words(treenode *tree, int from); // every leaf whose record is from or later
void finish(treenode *tree, int rootnumber, const char *label); // words to sentence
void assemble(treenode *tree, const char *label); // the leaves' word forms into sentbuf
void postmorph();                           // spacing and capitals of sentbuf into sentbuf2
int lowerletter(unsigned char c);           // a-z and the Latin-1 lowercase letters
void sentence_to_core(int n, int corefile); // genSentences[n] as a line of the corefile
int nembo_comp();                           // the first root 1..20 whose sentence matches response
void print_preselect_list();                // VDISPLAY 8
