// Tree nodes: creation, copies, release and the leaf chain.
#include "trees.h"
#include <cstdlib>
#include <algorithm>
#include <vector>
#include "misc.h"
#include "syn_read.h"

// Every makenode adds one here, copies included, and transform checks its node limit against this
// counter.
long nodecount = 0;
treenode *root = nullptr;

// calloc leaves every field not set here zero, so a new node has no links, transformations,
// attributes or variants, and morphed_word starts as an owned empty text rather than null.
treenode *makenode(const char *name) {
    treenode *n = (treenode *)calloc(1, sizeof(treenode));
    if (n == nullptr) return nullptr;
    n->name = v_strdup(name);
    n->morphed_word = v_strdup("");
    n->vf = -1;
    nodecount++;
    return n;
}

// Copies of a list of transformation records; names copied, sub-rules shared.
static transformation *copytrans(const transformation *t) {
    // Each record is copied whole, so priority, functionPtr and the sub-rule list are shared with
    // the source. Only the name is duplicated, and that is all purge_node frees. A failed
    // allocation ends the list early.
    transformation *head = nullptr, **end = &head;
    for (; t; t = t->next) {
        transformation *c = (transformation *)malloc(sizeof(transformation));
        if (c == nullptr) break;
        *c = *t;
        c->name = v_strdup(t->name);
        c->next = nullptr;
        *end = c;
        end = &c->next;
    }
    return head;
}

treenode *copy_node(const treenode *node) {
    if (node == nullptr) return nullptr;
    treenode *n = makenode(node->name);
    if (n == nullptr) return nullptr;
    // Drops the empty text that makenode gave before taking the source's word.
    free(n->morphed_word);
    n->morphed_word = v_strdup(node->morphed_word);
    n->preferredchoice = v_strdup(node->preferredchoice);
    n->restrictions = v_strdup(node->restrictions);
    n->vf = node->vf;
    // The lookup record is shared, not copied. mvar, son, sibling and the leaf links stay null, so
    // the copy is a lone node.
    n->dictionary = node->dictionary;
    n->index = node->index;
    n->transformation = copytrans(node->transformation);
    n->attributes = duplicate_attr_list(node->attributes);
    n->indirections = duplicate_indir_list(node->indirections);
    return n;
}

treenode *copytree(const treenode *node) {
    treenode *n = copy_node(node);
    if (n) n->son = copytree2(node->son);
    return n;
}

// Copies node and each following sibling in order; the first failed copy ends the list with the
// siblings copied so far.
treenode *copytree2(const treenode *node) {
    treenode *head = nullptr, **end = &head;
    for (; node; node = node->sibling) {
        *end = copytree(node);
        if (*end == nullptr) break;
        end = &(*end)->sibling;
    }
    return head;
}

// Frees only this node's own data, not its son or siblings; transformation sub-rules are left
// alone because copies share them.
void purge_node(treenode *node) {
    if (node == nullptr) return;
    free(node->name);
    free(node->morphed_word);
    free(node->preferredchoice);
    free(node->restrictions);
    while (node->transformation) {
        transformation *next = node->transformation->next;
        free(node->transformation->name);
        free(node->transformation);
        node->transformation = next;
    }
    purge_attr_list(&node->attributes);
    indir_purge_list(&node->indirections);
    while (node->mvar) {
        morphvar *next = node->mvar->next;
        free(node->mvar->variant);
        free(node->mvar);
        node->mvar = next;
    }
    free(node);
}

void purge_tree(treenode *node) {
    if (node == nullptr) return;
    purge_tree2(node->son);
    purge_node(node);
}

void purge_tree2(treenode *node) {
    while (node) {
        // The sibling is read before purge_tree frees the node.
        treenode *next = node->sibling;
        purge_tree(node);
        node = next;
    }
}

long count_nodes(const treenode *top) {
    if (top == nullptr) return 0;
    long n = 1;
    for (const treenode *c = top->son; c; c = c->sibling)
        n += count_nodes(c);
    return n;
}

// Link the leaves below top left to right. A childless top is its own single leaf:
// its left and right stay null, so no walk along the chain can loop.
void thread(treenode *top) {
    if (top == nullptr) return;
    top->left = top->right = nullptr;
    if (top->son == nullptr) return;
    // Visits nodes in preorder with an explicit stack, and each batch of children is reversed so
    // the leftmost pops first. For top with children A(B, C) and D, the stack is [D, A], then A
    // becomes [D, C, B], and the chain is B, C, D with top->right = B. Only top and the leaves are
    // written.
    std::vector<treenode *> order; // nodes still to visit, the next one last
    for (treenode *c = top->son; c; c = c->sibling)
        order.push_back(c);
    std::reverse(order.begin(), order.end());
    treenode *prev = nullptr;
    while (!order.empty()) {
        treenode *n = order.back();
        order.pop_back();
        if (n->son == nullptr) {
            n->left = prev;
            n->right = nullptr;
            if (prev)
                prev->right = n;
            else
                top->right = n;
            prev = n;
            continue;
        }
        size_t mark = order.size();
        for (treenode *c = n->son; c; c = c->sibling)
            order.push_back(c);
        std::reverse(order.begin() + long(mark), order.end());
    }
}

// Valid only after thread(top), which sets a parent's right to its first leaf.
treenode *first_leaf(treenode *top) {
    if (top == nullptr) return nullptr;
    return top->son ? top->right : top;
}
