// Morphology: rules and tables read from their files, the expression evaluator that
// writes a leaf's word form, the guard evaluator shared with generation, and the
// passes run over the leaves of a generated tree.
#pragma once

struct treenode;

constexpr int MAXMRULES = 500;  // rule slots
constexpr int MSTACKLEN = 100;  // nested texts of one evaluation
constexpr int MOUTLEN = 120;    // moutput: 119 characters and the terminator
constexpr int TABBUFLEN = 100;  // tablebuffer: 99 characters and the terminator
constexpr int DEFSTACKLEN = 20; // saved leaf offsets of open groups in a guard
constexpr int MREADLEN = 1000;  // the readers' collection buffer
constexpr int MSTEPS = 1000000; // characters one evaluation may read
constexpr int MERRORS = 100;    // messages one evaluation may write

// One subrule of a morphology rule.
struct MSUBRULE {
    char *rulename;    // owned copy of the rule's name
    char *guard;       // owned guard text, ending with ':'
    char *mexp;        // owned expression text, ending with '|'
    MSUBRULE *nextsub; // next subrule of the rule, in file order
};

// One morphology table.
struct TABLE {
    char *tablename; // owned
    char *elements;  // owned: the elements, each followed by '|'
    int count;       // number of elements
    TABLE *next;     // next table in file order
};

extern MSUBRULE *ruleheader[MAXMRULES]; // first subrule of each rule; null for an empty slot
extern int numrules;                    // number of the last rule read, -1 for none
extern TABLE *tablelist;                // the tables in file order

// Evaluation state, reset by every evaluation.
extern const char *mstack[MSTACKLEN];  // the texts being evaluated, innermost on top
extern int mstackptr;                  // its top, -1 when empty
extern treenode *lspstack[MSTACKLEN];  // in the transformation modes: each text's leaf
extern char moutput[MOUTLEN];          // the word being built
extern char tablebuffer[TABBUFLEN];    // the table reference being collected
extern int MState;                     // 0 word formation, 1 lexical rule, 2 in-lexicon rule
extern int defstack[DEFSTACKLEN];      // leaf offsets saved at each open '(' of a guard
extern const unsigned char *end_guard; // where the last guard evaluation stopped

void new_readmorph(const char *filename);  // MORPHOLOGY's reader
void new_readtables(const char *filename); // TBLS's reader
void clear_mrules();                       // free every rule, numrules -1
void init_mrules();                        // empty every slot
void clear_tables();                       // free every table

// Evaluate the expression mptr for current_node; the result is left in moutput.
void m_exp(const char *mptr);
// Evaluate the guard p for current_node: 1 true, 0 false; end_guard is left at its
// terminating ':' (or where evaluation had to stop: at the text's NUL).
int m_guard(const unsigned char *p);
void morph_word(treenode *node, int pass); // apply pass `pass` to one leaf
void morph_tree(treenode *node, int pass); // apply it to every leaf of the tree at node
// Every pass of morph_passes row r over the tree at node, each over all leaves first.
void morph_passes_run(treenode *node, int r);
// The leaf count steps right (positive) or left (negative) of old, or null.
treenode *traverseleaves(treenode *old, int count);
void print_mrules(); // VDISPLAY 6
void print_tables(); // VDISPLAY 5
