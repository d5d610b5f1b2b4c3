// Tree nodes of generated sentences and the utilities that create, copy, release and
// thread them.
#pragma once
#include "attr_list.h"
#include "indir_list.h"

struct t_dict_lookup;
struct transformation;
using trans_ptr = transformation *;

// A morphological variant of a leaf's word, filled by the error analysis.
struct morphvar {
    int attrcomb[11]; // [0] changed slots, [1..] their attribute instances
    char *variant;    // owned inflected word
    morphvar *next;
};

struct treenode {
    char *name;                // owned symbol
    t_dict_lookup *dictionary; // lookup record (shared), null for inner nodes
    int index;                 // that record's number
    char *morphed_word;        // owned word form, "" when made
    char *preferredchoice;     // owned pattern or null
    char *restrictions;        // owned restriction string or null
    int vf;                    // frequency change, -1 none
    trans_ptr transformation;  // owned copies still to apply, in attachment order
    attr_list attributes;      // owned
    indir_list indirections;   // owned
    morphvar *mvar;            // owned variants
    treenode *sibling, *son;
    treenode *left, *right; // the leaf chain; the top's right is its first leaf
};

extern long nodecount; // nodes made since the current root's expansion began
extern treenode *root; // main tree of the last generation run

treenode *makenode(const char *name);
treenode *copy_node(const treenode *node);
treenode *copytree(const treenode *node);  // node and descendants
treenode *copytree2(const treenode *node); // also its following siblings
void purge_node(treenode *node);
void purge_tree(treenode *node);  // node and descendants
void purge_tree2(treenode *node); // also its following siblings
void thread(treenode *top);
treenode *first_leaf(treenode *top);   // after thread: the first leaf; a childless top itself
long count_nodes(const treenode *top); // top and its descendants
