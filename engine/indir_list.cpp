// The indirection list of a tree node.
#include "indir_list.h"
#include <cstdlib>
#include "misc.h"

// Fields start zeroed and null. Returns null when malloc fails.
s_indirection *create_indir_node() {
    s_indirection *node = (s_indirection *)malloc(sizeof(s_indirection));
    if (node) *node = {0, nullptr, nullptr};
    return node;
}

// Appends at the tail. If the cell cannot be allocated, indirection stays with the caller.
void add_to_indir_list(indir_list *list, s_indirection *indirection) {
    indir_list cell = (indir_list)malloc(sizeof(s_indir_list));
    if (cell == nullptr) return;
    *cell = {indirection, nullptr};
    indir_list *end = list;
    while (*end)
        end = &(*end)->next;
    *end = cell;
}

int indirect_count(indir_list list) {
    int n = 0;
    for (; list; list = list->next)
        n++;
    return n;
}

// Counts from 1, and returns null when n is out of range.
s_indirection *indir_list_element(indir_list list, int n) {
    for (int i = 1; list; list = list->next, i++)
        if (i == n) return list->indir_node;
    return nullptr;
}

// Strings are copied with v_strdup. A null entry becomes an empty node rather than null, and an
// allocation failure ends the copy early, returning what was made.
indir_list duplicate_indir_list(indir_list list) {
    indir_list copy = nullptr;
    for (; list; list = list->next) {
        s_indirection *node = create_indir_node();
        if (node == nullptr) break;
        if (list->indir_node) {
            node->fieldnum = list->indir_node->fieldnum;
            node->tag = v_strdup(list->indir_node->tag);
            node->attributes = v_strdup(list->indir_node->attributes);
        }
        add_to_indir_list(&copy, node);
    }
    return copy;
}

void purge_indirection_node(s_indirection *node) {
    if (node == nullptr) return;
    free(node->tag);
    free(node->attributes);
    free(node);
}

// Frees each node's strings and the node itself, leaving *list null.
void indir_purge_list(indir_list *list) {
    while (*list) {
        indir_list next = (*list)->next;
        purge_indirection_node((*list)->indir_node);
        free(*list);
        *list = next;
    }
}
