// Transformations: guard matching, priorities, rebuilding the children from a
// right-hand side with its attribute items, FLATTEN, and runaway transformations.
#include "engine_fixture.h"
#include <string>
#include "attr_data.h"
#include "attr_fns.h"
#include "attr_list.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "morphology.h"
#include "syn_builtIn.h"
#include "syn_cf.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "syn_tran.h"
#include "terminals.h"
#include "trees.h"
#include "uninstall.h"

using V = std::vector<std::string>;

// Fixture that starts each test with an empty grammar, the GENDER and NUMBER attributes, the
// terminals A B C, and a lexicon holding only "a" as a masc A; the helpers build trees, read rule
// texts and print results.
class Transform : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        cleargrammar();
        readattr(write("attr", "GENDER (masc, fem) NUMBER (sing, plur)").c_str());
        read_terminals(write("tmnl", "A B C").c_str());
        initdict();
        readdict(write("lex", "\"a\"|A|masc|10|\"a\"||\n").c_str());
        // Drops whatever the loading steps logged, so a test's log() holds only its own lines.
        lines.clear();
    }
    void TearDown() override {
        // Releases things in the reverse of SetUp's order; the loop below repeats dump_syntax
        // until syntax_stack is null, so every syntax a test read is dumped.
        clear_GP();
        while (syntax_stack)
            dump_syntax();
        clearlexicon();
        clear_terminals();
        clearattributes();
        EngineTest::TearDown();
    }
    // Log lines that contain `part`.
    static int logged(const std::string &part) {
        // Each bool adds 0 or 1, so a part found in three log lines gives 3.
        int n = 0;
        for (const std::string &l : log())
            n += l.find(part) != std::string::npos;
        return n;
    }
    // Keeps only log lines that begin with "ERROR" (rfind at 0 is a prefix test), so an empty
    // result means the rule text was read without error.
    V syntax(const std::string &text) {
        lines.clear();
        read_syntax(write("syn", text).c_str());
        V out;
        for (const std::string &l : log())
            if (l.rfind("ERROR", 0) == 0) out.push_back(l);
        lines.clear();
        return out;
    }
    // A node with compounds written as in rule texts, ", " between them.
    static treenode *node(const char *name, const std::string &attrs = "") {
        treenode *n = makenode(name);
        // Splits on ", ": "masc, NUMBER" gives "masc" then "NUMBER", each turned into one compound
        // attribute; on the last piece end is npos, so substr takes the rest and at jumps to the
        // end.
        for (size_t at = 0; at < attrs.size();) {
            size_t end = attrs.find(", ", at);
            std::string one = attrs.substr(at, end == std::string::npos ? end : end - at);
            text_to_comp_array((const unsigned char *)one.c_str(), 0);
            add_attr_to_list(&n->attributes, make_comp_attr());
            at = end == std::string::npos ? attrs.size() : end + 2;
        }
        return n;
    }
    // A parent whose children are named by the words of `names`.
    static treenode *parent(const std::string &names) {
        // end always points at the empty link where the next child goes, first p->son and then the
        // newest child's sibling, so children keep the order of the words; an empty string gives
        // no children.
        treenode *p = makenode("P"), **end = &p->son;
        for (size_t at = 0; at < names.size();) {
            size_t sp = names.find(' ', at);
            std::string one = names.substr(at, sp == std::string::npos ? sp : sp - at);
            *end = makenode(one.c_str());
            end = &(*end)->sibling;
            at = sp == std::string::npos ? names.size() : sp + 1;
        }
        return p;
    }
    // The tree in bracket form: name(children).
    static std::string shape(const treenode *n) {
        // For example, a parent S with children B and A gives "S(B A)", and a leaf gives only its
        // name.
        std::string s = n->name;
        if (n->son) {
            s += "(";
            for (const treenode *c = n->son; c; c = c->sibling)
                s += (c == n->son ? "" : " ") + shape(c);
            s += ")";
        }
        return s;
    }
    // The children's names in guard range n.
    static std::string range(int n) {
        std::string s;
        // Walks from the first child of range n up to, but not including, the first child of range
        // n + 1, or to the list's end; match_guard fills guard_array.
        for (treenode *c = guard_array[n].first; c && c != guard_array[n + 1].first; c = c->sibling)
            s += (s.empty() ? "" : " ") + std::string(c->name);
        return s;
    }
    // Expand a fresh node of that name and transform it.
    static treenode *grown(const char *name) {
        // Resetting nodecount lets the node limit count only this expansion, and treestate 0 makes
        // ROOT in a right-hand side mean oldroot, as the ROOT test below shows.
        nodecount = 0;
        treestate = 0;
        abortreq = 0; // an interrupt left by another test ends no expansion here
        treenode *top = makenode(name);
        expand_tree(top);
        transform(top);
        return top;
    }
};

TEST_F(Transform, GuardsMatchChildrenWithStarsAndRestarts) {
    struct {
        const char *guard, *children;
        int match;
        int item;
        const char *run; // children of guard range `item` on a match
    } cases[] = {
        {" NP VP", "NP VP", 1, 2, "VP"},
        {" NP *", "NP ADV VP", 1, 2, "ADV VP"},
        {" NP *", "NP", 1, 2, ""},
        {"* VP", "NP ADV VP", 1, 1, "NP ADV"},
        {"* VP", "NP VP ADV", 0, 0, ""},
        {" NP", "NP VP", 0, 0, ""},
        {" NP VP", "NP", 0, 0, ""},
        {" NP * VP", "NP A VP B VP", 1, 2, "A VP B"},
        {"* VP *", "A VP B", 1, 3, "B"},
        {"*", "", 1, 1, ""},
        {"", "", 1, 0, ""},
        {"", "A", 0, 0, ""},
    };
    for (const auto &c : cases) {
        treenode *p = parent(c.children);
        EXPECT_EQ(match_guard(p->son, c.guard), c.match) << c.guard << " / " << c.children;
        // An item of 0 marks a case with no range to check.
        if (c.match && c.item) {
            EXPECT_EQ(range(c.item), c.run) << c.guard << " / " << c.children;
        }
        purge_tree(p);
    }
}

TEST_F(Transform, GuardListsTestTheChildsAttributes) {
    treenode *p = makenode("P");
    p->son = node("N", "masc, NUMBER");
    EXPECT_EQ(match_guard(p->son, " N[masc]"), 1);
    EXPECT_EQ(match_guard(p->son, " N[fem]"), 0);
    EXPECT_EQ(match_guard(p->son, " N[masc,plur]"), 0);
    purge_tree(p);
}

TEST_F(Transform, GuardsBeyondTheSlotsAreRefusedByReaderAndMatcher) {
    std::string long_guard, stored;
    for (int i = 0; i < 45; i++) {
        long_guard += " A";
        // stored keeps 39 items while long_guard grows to 45, for the matcher check at the end.
        if (i < 39) stored += " A";
    }
    V errors = syntax("T = TRANSFORMATION" + long_guard + " : 1 %");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Rule too long. "), std::string::npos);
    for (transformation *t = trans_stack; t; t = t->next)
        EXPECT_STRNE(t->name, "T"); // dropped
    std::string ok_guard;
    for (int i = 0; i < MAXGUARD; i++)
        ok_guard += " A";
    EXPECT_EQ(syntax("T = TRANSFORMATION" + ok_guard + " : 38 1 %"), V{});
    std::string names;
    for (int i = 0; i < 39; i++)
        names += i ? " A" : "A";
    treenode *p = parent(names);
    // Even 39 children that all match each item give 0.
    EXPECT_EQ(match_guard(p->son, stored.c_str()), 0); // 39 items: never indexed
    purge_tree(p);
}

TEST_F(Transform, PrioritiesOrderTheRunsAndEachRunsOnce) {
    ASSERT_EQ(syntax("T3 = TRANSFORMATION PRIORITY 3 A B : 2 1 %\n"
                     "T5 = TRANSFORMATION B A : 1 2 C %\n"
                     "R = T5:T3:S %\n"
                     "S = A B %"),
              V{});
    // S expands to A B; T3, with priority 3, runs first although named second (A B becomes B A),
    // and T5 then sees B A and adds C; with T5 first, A B would miss its guard and the result
    // would be S(B A).
    treenode *r = grown("R");
    EXPECT_EQ(shape(r), "R(S(B A C))");
    ASSERT_NE(r->son, nullptr);
    // The mark is cleared once the runs are done.
    EXPECT_EQ(r->son->transformation, nullptr);
    purge_tree(r);
}

TEST_F(Transform, RightHandSidesCopyMakeAndDropNodes) {
    ASSERT_EQ(syntax("SWAP = TRANSFORMATION A B : 2 1 ; B A : 1 %\n"
                     "ODD = TRANSFORMATION A * : 7 2[masc] 1 NEW 9[fem] %\n"
                     "EMPTY = TRANSFORMATION A B : %\n"
                     "R = SWAP:S ODD:U EMPTY:S %\n"
                     "S = A B %\n"
                     "U = A %"),
              V{});
    treenode *r = grown("R");
    // SWAP's first alternative turns A B into B A; ODD on U(A) drops 7 and 9, which name no guard
    // item, gets nothing from 2 since the star covers no children, keeps 1, and makes NEW; EMPTY's
    // empty right-hand side leaves A B as they were.
    EXPECT_EQ(shape(r), "R(S(B A) U(A NEW) S(A B))");
    // U's second child, the node made from NEW.
    treenode *fresh = r->son->sibling->son->sibling;
    EXPECT_NE(fresh->dictionary, nullptr); // a new node is a leaf with its lookup
    EXPECT_EQ(fresh->son, nullptr);
    purge_tree(r);
}

TEST_F(Transform, RootInARightHandSideIsTheTreeBeforeTransformation) {
    ASSERT_EQ(syntax("WRAP = TRANSFORMATION A : ROOT 1 %\nR = WRAP:S %\nS = A %"), V{});
    oldroot = parent("X");
    // Turns the name P into O so the copy of oldroot can be told from the P nodes that parent()
    // makes.
    oldroot->name[0] = 'O';
    treenode *r = grown("R");
    EXPECT_EQ(shape(r), "R(S(O(X) A))");
    purge_tree(r);
    // With treestate 1, ROOT takes root instead of oldroot, so Y rather than X is copied in.
    treestate = 1;
    root = parent("Y");
    treenode *s = parent("A");
    s->transformation = nullptr;
    // Looks WRAP up by name in trans_stack.
    const transformation *wrap = trans_stack;
    while (strcmp(wrap->name, "WRAP"))
        wrap = wrap->next;
    do_transform(s, wrap);
    EXPECT_EQ(shape(s), "P(P(Y) A)");
    purge_tree(s);
    treestate = 0;
}

TEST_F(Transform, ListItemsShareRemoveAndReplaceInstances) {
    ASSERT_EQ(syntax("T = TRANSFORMATION A B : 1[1!NUMBER, -GENDER] B[2!GENDER.NUMBER, fem] %"),
              V{});
    treenode *p = makenode("P");
    p->son = node("A", "masc, NUMBER");
    p->son->sibling = node("B", "fem.plur");
    p->son->son = node("C", "masc");
    // A's attributes in order: masc first, then NUMBER.
    int number = p->son->attributes->next->first->index;
    int gender_a = p->son->attributes->first->index;
    p->son->son->attributes->first->index = gender_a; // the child shares A's gender
    const transformation *t = trans_stack;
    do_transform(p, t);
    treenode *a = p->son, *b = a->sibling;
    ASSERT_STREQ(b->name, "B");
    char *pa = print_attr_list(a->attributes), *pb = print_attr_list(b->attributes);
    // -GENDER removed masc, and 1!NUMBER kept A's own NUMBER instance; B, named and not numbered,
    // is a new node whose list gets B's fem.plur through 2!GENDER.NUMBER, then fem.
    EXPECT_STREQ(pa, "NUMBER");
    EXPECT_STREQ(pb, "fem.plur, fem");
    free(pa);
    free(pb);
    EXPECT_EQ(a->attributes->first->index, number); // 1!NUMBER shares the instance
    purge_tree(p);

    // A single-component compound replaces the node's one of that type, and below it.
    ASSERT_EQ(syntax("G = TRANSFORMATION A : 1[fem] %"), V{});
    p = makenode("P");
    p->son = node("A", "masc");
    p->son->son = node("C", "masc");
    p->son->son->attributes->first->index = p->son->attributes->first->index;
    // The head of trans_stack is used as G, the transformation just read.
    do_transform(p, trans_stack);
    int fem = p->son->attributes->first->index;
    EXPECT_EQ(attr_list_count(p->son->attributes), 1);
    // Choice 2 is fem, the second value of GENDER.
    EXPECT_EQ(delayed[fem].choice, 2);
    // C shared A's masc instance, so it now shows fem too.
    EXPECT_EQ(p->son->son->attributes->first->index, fem);
    purge_tree(p);
}

TEST_F(Transform, ListItemsNamingNoGuardItemAreIgnored) {
    // Guard A B has two items, so 3!GENDER and 9!NUMBER are ignored, while 2!NUMBER takes a NUMBER
    // instance from B and fem replaces A's masc.
    ASSERT_EQ(syntax("T = TRANSFORMATION A B : 1[3!GENDER, 9!NUMBER, 2!NUMBER, fem] 2 %"), V{});
    treenode *p = makenode("P");
    p->son = node("A", "masc");
    p->son->sibling = node("B", "fem.plur, plur");
    do_transform(p, trans_stack);
    EXPECT_EQ(shape(p), "P(A B)");
    char *pa = print_attr_list(p->son->attributes);
    EXPECT_STREQ(pa, "plur, fem"); // only the items that name guard item 2 or nothing
    free(pa);
    purge_tree(p);
}

TEST_F(Transform, FlattenPutsTheLeavesInPlace) {
    ASSERT_EQ(syntax("R = FLATTEN:S A %\nS = NP VP %\nNP = A B %\nVP = C %"), V{});
    treenode *r = grown("R");
    // The leaves of NP(A B) and VP(C) become S's children directly; the sibling A beside S is left
    // alone.
    EXPECT_EQ(shape(r), "R(S(A B C) A)");
    treenode *leaf = makenode("L");
    flatten(leaf);
    EXPECT_EQ(shape(leaf), "L");
    purge_tree(leaf);
    purge_tree(r);
}

TEST_F(Transform, SelfFeedingTransformationsStopAtTheNodeLimit) {
    // T puts two copies of ROOT under each node it matches, and each copy is marked with T again,
    // while L keeps marking its A with L, so neither ends by itself.
    ASSERT_EQ(syntax("T = TRANSFORMATION * : T:ROOT T:ROOT %\n"
                     "L = TRANSFORMATION A : L:1 %\n"
                     "R = T:S L:U %\nS = A %\nU = A %"),
              V{});
    // Gives the ROOT copies a child, so every copy adds nodes.
    oldroot = parent("A");
    treenode *r = grown("R");
    // The expansion ends once, with a logged message, and the tree stays bounded.
    EXPECT_EQ(logged("cf expansion terminated"), 1);
    EXPECT_LT(count_nodes(r), 3000);
    purge_tree(r);
}
