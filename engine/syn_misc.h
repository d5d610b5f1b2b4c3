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

// Walking a stored rule text: the position after the unit at p (a byte with the bytes
// that belong to it: a group's count byte, a field number, a variable number, a quoted
// word), never past the terminating NUL.
const unsigned char *syn_next_unit(const unsigned char *p);
// Past the patterns of a restriction starting at p and their end marker.
const unsigned char *syn_skip_patterns(const unsigned char *p);
// The start of alternative k (from 0) of the group whose '(' is at p; at the ')' when
// the group has fewer alternatives. Count bytes and field bytes equal to '(' ')' '|'
// are never taken for brackets.
const unsigned char *syn_alternative(const unsigned char *p, int k);
// The position after the group whose '(' is at p.
const unsigned char *syn_skip_group(const unsigned char *p);
