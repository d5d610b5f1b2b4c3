// Tree nodes: copies share their lookup, release frees everything, threading links
// the leaves without ever making a loop.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "attr_list.h"
#include "lex_scan.h"
#include "misc.h"
#include "syn_read.h"
#include "trees.h"

// Append child to parent's children.
static treenode *add(treenode *parent, const char *name) {
    treenode *n = makenode(name);
    treenode **end = &parent->son;
    while (*end)
        end = &(*end)->sibling;
    *end = n;
    return n;
}

// The names along the leaf chain from top's first leaf, at most limit steps.
static std::vector<std::string> leaves(treenode *top, long limit) {
    std::vector<std::string> out;
    for (treenode *l = top->right; l && long(out.size()) < limit; l = l->right)
        out.push_back(l->name);
    return out;
}

TEST(Trees, MakenodeDefaults) {
    long before = nodecount;
    treenode *n = makenode("NP");
    EXPECT_STREQ(n->name, "NP");
    EXPECT_STREQ(n->morphed_word, "");
    EXPECT_EQ(n->vf, -1);
    EXPECT_EQ(n->dictionary, nullptr);
    EXPECT_EQ(nodecount, before + 1);
    purge_node(n);
    treenode *unnamed = makenode(nullptr);
    EXPECT_EQ(unnamed->name, nullptr);
    purge_node(unnamed);
}

TEST(Trees, CopiesShareTheLookupAndOwnTheRest) {
    t_dict_lookup lookup = {};
    treenode *leaf = makenode("N");
    leaf->dictionary = &lookup;
    leaf->index = 7;
    leaf->preferredchoice = v_strdup("ma*");
    leaf->restrictions = v_strdup("?|?|?|?|x");
    leaf->vf = -3;
    transformation t = {(char *)"FLIP", 5, nullptr, nullptr, nullptr};
    treenode tmp = {};
    tmp.transformation = &t;
    treenode *withtrans = copy_node(&tmp); // transformation records are copied
    leaf->transformation = withtrans->transformation;
    withtrans->transformation = nullptr;
    purge_node(withtrans);
    add_attr_to_list(&leaf->attributes, nullptr);
    s_indirection *ind = create_indir_node();
    ind->fieldnum = 5;
    add_to_indir_list(&leaf->indirections, ind);

    treenode *copy = copytree(leaf);
    EXPECT_EQ(copy->dictionary, &lookup);
    EXPECT_EQ(copy->index, 7);
    EXPECT_NE(copy->preferredchoice, leaf->preferredchoice);
    EXPECT_STREQ(copy->restrictions, "?|?|?|?|x");
    EXPECT_EQ(copy->vf, -3);
    ASSERT_NE(copy->transformation, nullptr);
    EXPECT_STREQ(copy->transformation->name, "FLIP");
    EXPECT_NE(copy->transformation, leaf->transformation);
    EXPECT_EQ(indirect_count(copy->indirections), 1);
    char word[] = "\"mer\"|N||0001|||";
    lookup.dictionary = word; // a word chosen through one shows in both
    EXPECT_STREQ(copy->dictionary->dictionary, word);
    purge_tree(copy);
    purge_tree(leaf);
}

TEST(Trees, ThreadLinksTheLeavesLeftToRight) {
    treenode *s = makenode("S");
    treenode *np = add(s, "NP");
    add(np, "DET");
    add(np, "N");
    treenode *vp = add(s, "VP");
    add(vp, "V");
    treenode *pp = add(vp, "PP");
    add(add(pp, "P"), "X");
    thread(s);
    EXPECT_EQ(leaves(s, 10), (std::vector<std::string>{"DET", "N", "V", "X"}));
    EXPECT_EQ(s->right->left, nullptr);
    EXPECT_EQ(first_leaf(s), s->right);
    EXPECT_STREQ(s->right->right->left->name, "DET");
    treenode *copy = copytree2(np); // NP and its following sibling VP
    ASSERT_NE(copy->sibling, nullptr);
    EXPECT_STREQ(copy->sibling->name, "VP");
    EXPECT_EQ(count_nodes(copy) + count_nodes(copy->sibling), 8);
    purge_tree2(copy);
    purge_tree(s);
}

TEST(Trees, AChildlessTopIsItsOwnLeafWithoutALoop) {
    treenode *top = makenode("ROOT");
    top->right = top; // left over from an earlier threading
    thread(top);
    EXPECT_EQ(top->right, nullptr);
    EXPECT_EQ(top->left, nullptr);
    EXPECT_EQ(first_leaf(top), top); // the walk sees one leaf and stops
    EXPECT_EQ(first_leaf(top)->right, nullptr);
    purge_tree(top);
}

TEST(Trees, LargeTreesThreadFully) {
    treenode *top = makenode("S");
    treenode *n = top;
    for (int depth = 0; depth < 3000; depth++) // a deep right spine with a leaf each level
        add(n, "L"), n = add(n, "S");
    thread(top);
    EXPECT_EQ(long(leaves(top, 10000).size()), 3001);
    EXPECT_EQ(count_nodes(top), 6001);
    purge_tree(top);
}
