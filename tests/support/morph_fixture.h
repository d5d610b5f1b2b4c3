// Test fixture for morphology, preselection and indirection: a small grammar (three
// attribute types, five categories), a lexicon, and hand-built leaf chains whose
// leaves carry lookup records of their own.
#pragma once
#include "engine_fixture.h"
#include <cstring>
#include "attr_fns.h"
#include "attr_list.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "morphology.h"
#include "syn_globals.h"
#include "terminals.h"
#include "trees.h"
#include "utilities.h"

class MorphTest : public EngineTest {
  protected:
    treenode *top = nullptr;
    std::vector<treenode *> leaf; // leaf[0] is the first leaf
    std::vector<pre_rule> pres;   // preselections made by pre()

    void SetUp() override {
        EngineTest::SetUp();
        clearattributes();
        clear_terminals();
        readattr(write("attr", "GENDER (masc, fem) NUMBER (sing, plur) "
                               "PERSON (first, second, third)")
                     .c_str());
        read_terminals(write("tmnl", "N V DET PRON ADJ").c_str());
        initdict();
        clear_mrules();
        init_mrules();
        clear_tables();
        init_morph_passes();
        delayptr = 0;
        d_table_count = 0;
        for (t_dict_lookup &l : dict_table) // whatever other tests left there is not ours
            l = {};
        preselect_list = nullptr;
        MState = 0;
        lines.clear();
    }
    void TearDown() override {
        purge_tree(top);
        for (pre_rule r : pres) {
            purge_comp_attr(&r->PST);
            purge_tree(r->RHS);
            delete r;
        }
        preselect_list = nullptr;
        for (t_dict_lookup &l : dict_table) { // everything here was made by this test

            free(l.cls);
            free(l.preferredchoice);
            free(l.fields);
            purge_attr_list(&l.attributes);
            l = {};
            l.vf = -1;
        }
        d_table_count = 0;
        MState = 0;
        clear_mrules();
        clear_tables();
        clear_terminals();
        clearattributes();
        closeall();
        EngineTest::TearDown();
    }

    // The log lines, without the reader's closing line.
    static std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const std::string &l : log())
            if (l.rfind("Finished reading", 0) != 0 && l.rfind("Total Words", 0) != 0)
                out.push_back(l);
        return out;
    }
    std::vector<std::string> rules(const std::string &text) {
        lines.clear();
        new_readmorph(write("mo", text).c_str());
        return messages();
    }
    std::vector<std::string> tables(const std::string &text) {
        lines.clear();
        new_readtables(write("tb", text).c_str());
        return messages();
    }
    void lexicon(const std::string &text) {
        readdict(write("lex", text).c_str());
        lines.clear();
    }
    // The stored record of a word (its text between the quotes).
    static const char *rec(const char *word) {
        for (int c = 0; c < terminal_count; c++)
            for (recnode *rn = dictionary[c]; rn; rn = rn->previous)
                if (strncmp(rn->recordptr + 1, word, strlen(word)) == 0 &&
                    rn->recordptr[strlen(word) + 1] == '"')
                    return rn->recordptr;
        ADD_FAILURE() << "no record for " << word;
        return "";
    }
    // A new lookup record with the given chosen record (none: a failed lookup).
    static t_dict_lookup *lookup(const char *record, const char *cls = "N") {
        t_dict_lookup *l = &dict_table[d_table_count++];
        *l = {};
        l->cls = v_strdup(cls);
        l->dictionary = (char *)record;
        l->error = record ? 0 : 3;
        l->vf = -1;
        return l;
    }
    // A threaded tree whose leaves have the given records, in order.
    void chain(const std::vector<const char *> &records) {
        top = makenode("S");
        treenode **end = &top->son;
        for (const char *r : records) {
            treenode *n = makenode("N");
            n->dictionary = lookup(r);
            n->index = d_table_count - 1;
            *end = n;
            end = &n->sibling;
            leaf.push_back(n);
        }
        thread(top);
    }
    // Give a node the compound written in text (new instances, open for type names).
    static void give(treenode *n, const char *text) {
        text_to_comp_array((const unsigned char *)text, 0);
        add_attr_to_list(&n->attributes, make_comp_attr());
    }
    static void setword(treenode *n, const char *word) {
        free(n->morphed_word);
        n->morphed_word = v_strdup(word);
    }
    static std::string exp(treenode *n, const char *text) {
        current_node = n;
        m_exp(text);
        return moutput;
    }
    static int guard(treenode *n, const char *text) {
        current_node = n;
        return m_guard((const unsigned char *)text);
    }
    // A preselection with the tag written in text, newest first; with a record, its
    // node chose that record (an empty text: its lookup failed).
    pre_rule pre(const char *tag, const char *record = nullptr, bool node = true) {
        pre_rule r = new preselect_rule{};
        text_to_comp_array((const unsigned char *)tag, 0);
        r->PST = make_comp_attr();
        if (record && node) {
            r->node = 1;
            r->RHS = makenode("N");
            r->RHS->dictionary = lookup(*record ? record : nullptr);
        }
        r->next = preselect_list;
        preselect_list = r;
        pres.push_back(r);
        return r;
    }
    // The delay record of component n (from 1) of a compound.
    static t_delay &rec_of(comp_attr c, int n = 1) { return delayed[comp_attr_element(c, n)]; }
};

// An engine error line with no file being read.
inline std::string err(const std::string &a, const std::string &b = "", const std::string &c = "") {
    return "ERROR   " + a + " " + b + " " + c;
}
