// The indirections of a tree node: lexicon field, tag and attribute text.
#pragma once

struct s_indirection {
    int fieldnum;     // lexicon field number
    char *tag;        // owned name, or null
    char *attributes; // owned text of an attribute list, or null
};

struct s_indir_list {
    s_indirection *indir_node;
    s_indir_list *next;
};
using indir_list = s_indir_list *;

s_indirection *create_indir_node();
void add_to_indir_list(indir_list *list, s_indirection *indirection);
int indirect_count(indir_list list);
s_indirection *indir_list_element(indir_list list, int n); // n from 1, null when none
indir_list duplicate_indir_list(indir_list list);          // deep copy
void purge_indirection_node(s_indirection *node);
void indir_purge_list(indir_list *list);
