// Morphology rules and tables, the expression and guard evaluators, and the passes.
#include "morphology.h"
#include "syn_globals.h"
#include "trees.h"

MSUBRULE *ruleheader[MAXMRULES];
int numrules = -1;
TABLE *tablelist = nullptr;
const char *mstack[MSTACKLEN];
int mstackptr = -1;
treenode *lspstack[MSTACKLEN];
char moutput[MOUTLEN];
char tablebuffer[TABBUFLEN];
int MState = 0;
int defstack[DEFSTACKLEN];
const unsigned char *end_guard = nullptr;

void new_readmorph(const char *) {}
void new_readtables(const char *) {}
void clear_mrules() {}
void init_mrules() {}
void clear_tables() {}
void m_exp(const char *) { moutput[0] = 0; }
int m_guard(const unsigned char *p) {
    end_guard = p;
    return 0;
}
void morph_word(treenode *, int) {}
void morph_tree(treenode *, int) {}
void morph_passes_run(treenode *, int) {}
treenode *traverseleaves(treenode *, int) { return nullptr; }
void print_mrules() {}
void print_tables() {}

__attribute__((weak)) treenode *lt_getlspptr(int) { return nullptr; }
