// Transformations of expanded trees: the node's named transformations matched
// against its children by their guards, the children rebuilt from the right-hand
// side, and the built-in FLATTEN.
#pragma once
#include "syn_read.h"

struct treenode;

constexpr int GUARDSLOTS = MAXGUARD + 2; // guard items 1..38 and the end of the last

struct trans_node_ref {
    treenode *first; // the child at which guard item k began to match
    treenode *last;  // not used
};

extern trans_node_ref guard_array[GUARDSLOTS]; // filled by the last successful match_guard
extern int guard_items;                        // items of that guard

void transform(treenode *node); // apply the node's transformations, then its children's
transformation *find_low_priority(treenode *node); // smallest priority, the earliest of equals
void removeTrans(treenode *node, const transformation *t);  // the first copy of t's name
void do_transform(treenode *node, const transformation *t); // the first sub-rule that matches
int match_guard(treenode *sibptr, const char *guardptr);    // 1 when the children match
// The item at *guard (a name and its list) against node; *guard moves past the item.
int match_guard_attr(treenode *node, const unsigned char **guard);
void apply_rule(treenode *node, const char *rhs); // rebuild the children from rhs
// The attribute list of a transformation right-hand side's node at text (after '[').
void construct_attr_tran(treenode *node, const unsigned char *text);
// Replace delay index old by new in the compounds below node (and node's own unless top).
void change_attr(treenode *node, int oldindex, int newindex, int top);
void flatten(treenode *node); // the built-in transformation FLATTEN
