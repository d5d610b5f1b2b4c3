// Temporary: the preselection lookups, the indirections and the morphology services
// that generation calls, until their modules arrive. Each has a weak stand-in in
// gen_pending.cpp.
#pragma once
#include "attr_list.h"

struct treenode;

// A preselection: its tag compound and the node of its right-hand side.
struct pre_rule {
    comp_attr PST;  // owned tag compound
    int node;       // 1 when the clause has a right-hand side
    treenode *RHS;  // owned node, or null
    pre_rule *next; // older preselection
};

extern pre_rule *preselect_list;
extern treenode *current_node;
extern int morph_passes[22][6];

extern pre_rule *pre_match;
extern int pre_status;
extern char *bad_pst;
extern int attr_form;
extern const char *const pre_error[7];

const unsigned char *find_pst(const unsigned char *text, int decon_allowed);
const unsigned char *analyze_pre(const unsigned char *text);
comp_attr attr_from_pre();
void process_indirections(treenode *tree);
void process_indirect_ops(treenode *node);

extern const unsigned char *end_guard;
int m_guard(const unsigned char *p);
void morph_tree(treenode *node, int pass);
