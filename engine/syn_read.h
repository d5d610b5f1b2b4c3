// The syntax file: context-free rules, transformations and the PRESELECT rule, stored
// as compact rule texts on two stacks (newest first) separated into reads by barriers.
#pragma once

struct treenode;

constexpr int RULEBUFLEN = 10000; // the piece being built: 9,998 characters
constexpr int CFBUFLEN = 8192;    // a whole rule text, below 8,192 bytes
constexpr int VARNAMELEN = 32;    // a rule variable's name: 31 characters
constexpr int MAXNEST = 20;       // group levels: at most 19 open groups
constexpr int MAXALTS = 254;      // alternatives of one group (a count byte 1..254)
constexpr int MAXGUARD = 38;      // guard items a transformation's "!" may name
constexpr const char *BARRIER = "%%%%%";

// Bytes of the stored rule text besides the printable ones.
enum : unsigned char {
    RC_RHS = 7,   // start of a right-hand side
    RC_TRANS = 8, // after a node name: a transformation to apply
    RC_PRE = 14,  // a preselection tag compound follows
    RC_ENDPAT = 15, // ends the patterns of a restriction
    RC_IS = 17,   // in guards: an _is_ test follows
    RC_FREQ = 19, // frequency attachment
    RC_VAR = 255, // inside a compound: a variable's components
};

struct syn_rule {
    char *name;  // owned
    char *rules; // owned rule text, null for a barrier
    syn_rule *next;
};

struct sub_trans {
    char *guard; // owned guard text
    char *rule;  // owned right-hand-side text
    sub_trans *next;
};

struct transformation {
    char *name;                      // owned
    int priority;                    // lower runs first
    sub_trans *first;                // sub-rules in file order
    void (*functionPtr)(treenode *); // a built-in's operation, null for rule-defined ones
    transformation *next;
};

extern syn_rule *syntax_stack;
extern transformation *trans_stack;
extern int gInMemory; // 1 while the built-in transformations are on trans_stack

void read_syntax(const char *file); // SYNTAX's and USER's reader
