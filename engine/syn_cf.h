// Expansion of syntax rules into a sentence tree: alternatives, guards, rule
// variables, attachments and the leaves' lookup records.
#pragma once
#include <csignal>

struct treenode;

constexpr int MAXNODES = 1024; // nodes made for one root before expansion stops
constexpr int MAXFREQ = 9999;  // largest frequency an attachment can name

// Kinds of rule text whose attachments are read.
enum : int {
    RK_CF = 2,    // context-free right-hand sides
    RK_TRANS = 4, // transformation right-hand sides
    RK_PRE = 7,   // preselection nodes
};

extern int treestate;                  // 0 while ROOT is built alone, 1 for the extra roots
extern volatile sig_atomic_t abortreq; // set by the interrupt signal; ends an expansion

void expand_tree(treenode *node);   // the node, then its children depth-first
void expand_node(treenode *node);   // children from the node's rule, or a leaf
void terminal_node(treenode *node); // the next free lookup record, when it has none
// Apply the attachments after a node name in a rule text; the position after them.
const unsigned char *add_attachments(treenode *node, const unsigned char *text, int rule_kind);
char *getident(const unsigned char **position); // a copy of the identifier at *position
// Add the patterns [pat, end) as a restriction on field f of a restriction string.
char *add_restriction(char *restrictions, int f, const char *pat, int len);
