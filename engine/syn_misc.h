// Questions and listings over the loaded syntax, its removal, and the built-in
// transformations.
#pragma once
#include "syn_read.h"

struct builtin_row {
    const char *name;
    int priority;
    void (*fn)(treenode *);
};
extern const builtin_row builtIn[2]; // FLATTEN and the end row

const char *getrule(const char *name); // newest rule of that name, or null
void dump_syntax();                    // remove the newest read of each stack
void print_cf();                       // VDISPLAY 3
void print_transf();                   // VDISPLAY 4
void add_built_in();
void remove_built_in();
// Push a syntax rule / transformation record; 0 when memory ran out.
int push_rule(const char *name, const char *text);
int push_barriers();
