// Indirection fields and the redirection of leaves.
#include "indirect.h"
#include "trees.h"

segment substr[NSEGMENTS];
int str_index = 0;
char chosen_pointer[CHOSENLEN];
char category[CATLEN];

const char *locate_strings(const char *text) { return text; }
const char *forward_next_tag(const char *) { return nullptr; }
const char *findtag(const char *, int, const char *) { return nullptr; }
void process_indirect_ops(treenode *) {}
void process_indirections(treenode *) {}
