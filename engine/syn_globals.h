// The globals of a generation run that several engine modules share: the
// preselections, the morphology passes per tree root and the node being worked on.
#pragma once
#include "attr_list.h"

struct treenode;

// One clause of the PRESELECT rule: its tag and, when it has a right-hand side, the
// node whose word it chose.
struct preselect_rule {
    comp_attr PST;        // the tag compound (owned)
    int node;             // 1 when the clause has a right-hand side
    treenode *RHS;        // that node (owned), or null
    preselect_rule *next; // next older preselection
};
using pre_rule = preselect_rule *;

constexpr int MPROWS = 22;   // rows of morph_passes: roots 0..20 and the phonology row
constexpr int MPCOLS = 6;    // entries 1..4 name passes, entry 5 stays 0, entry 0 unused
constexpr int PHONOROW = 21; // the row of the phonological transcription

extern pre_rule preselect_list;          // the preselections, newest first
extern int morph_passes[MPROWS][MPCOLS]; // lexicon fields run as passes, per root
extern treenode *current_node;           // the node being expanded or inflected

void init_morph_passes(); // the start-up passes: 5 and 6 for the roots, 22 and 23 for row 21
