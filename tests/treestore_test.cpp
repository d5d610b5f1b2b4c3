// Tree storage: STORE's text in its three styles, RECOVER of that text back into trees,
// lookups and sentences, the stored-tree reader on bad input, and VTALK.
#include "engine_fixture.h"
#include <cstring>
#include "attr_list.h"
#include "getparam.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "morphology.h"
#include "print_procs.h"
#include "syn_builtIn.h"
#include "syn_cf.h"
#include "syn_globals.h"
#include "trees.h"
#include "uninstall.h"

using V = std::vector<std::string>;

namespace {

const char *const ATTRS = "GENDER (masc, fem) NUMBER (sing, plur)";
const char *const TERMS = "DET N ADJ V";
// Field 5 makes each word.
const char *const LEX = "\"le\"|DET|masc, sing|10|\"le\"||\n"
                        "\"la\"|DET|fem, sing|10|\"la\"||\n"
                        "\"chat\"|N|masc, sing|10|\"chat\"||\n"
                        "\"chien\"|N|masc, sing|10|\"chien\"||\n"
                        "\"maison\"|N|fem, sing|10|\"maison\"||\n"
                        "\"petit\"|ADJ|masc, sing|10|\"petit\"||\n"
                        "\"petite\"|ADJ|fem, sing|10|\"petite\"||\n"
                        "\"dort\"|V|NUMBER|10|\"dort\"||\n";

// A noun phrase whose adjective a transformation moves before the noun.
const char *const SYNTAX = "PRE = TRANSFORMATION DET N ADJ : 1 3 2 %\n"
                           "ROOT = CHOOSE g : GENDER ; PRE:NP[g] V[sing] %\n"
                           "NP = INHERIT g : GENDER ; DET[g, sing] N[g, sing] ADJ[g, sing] %\n";
const char *const ROOTS = "QUESTION = ROOT V %\nANSWER = ROOT %\n";

} // namespace

class TreeStore : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        cleargrammar();
        clear_mrules();
        init_morph_passes();
        readattr(write("attr", ATTRS).c_str());
        read_terminals(write("tmnl", TERMS).c_str());
        initdict();
        readdict(write("lex", LEX).c_str());
        installed = 0x61; // AT, TM, LE
        lines.clear();
    }
    void TearDown() override {
        clear_GP();
        freelines();
        while (syntax_stack)
            dump_syntax();
        clearlexicon();
        clear_terminals();
        clearattributes();
        installed = 0;
        EngineTest::TearDown();
    }
    static void freelines() {
        for (auto &slot : recoveredstrings)
            for (char *&l : slot) {
                free(l);
                l = nullptr;
            }
    }
    void generate(const std::string &syntax) {
        read_syntax(write("syn", syntax).c_str());
        seed = 7;
        interpret();
        lines.clear();
    }
    // The lines STORE writes in a style to the corefile in view.
    static V stored(int style) {
        lines.clear();
        store(style, 0);
        V out = log(corenum);
        lines.clear();
        return out;
    }
    // Recover from a file holding these lines; the engine log's ERROR lines.
    V recover(const V &text) {
        std::string bytes;
        for (const std::string &l : text)
            bytes += l + "\n";
        return recoverbytes(bytes);
    }
    V recoverbytes(const std::string &bytes) {
        lines.clear();
        restorenode(write("stored", bytes).c_str());
        V out;
        for (const std::string &l : log())
            if (l.rfind("ERROR", 0) == 0) out.push_back(l);
        lines.clear();
        return out;
    }
    static V sentences() {
        V out;
        for (char *s : genSentences)
            out.push_back(s ? s : "-");
        return out;
    }
};

// A fixed tree: a single alternative and one entry per category make every line known.
TEST_F(TreeStore, StylesWriteTheTreesAndLookups) {
    clearlexicon();
    initdict();
    readdict(write("lex1", "\"chat\"|N|masc, sing|10|\"chat\"||\n\"dort\"|V|NUMBER|10|\"dort\"||\n")
                 .c_str());
    generate("SWAP = TRANSFORMATION N V : 2 1 %\nROOT = SWAP:S %\nS = N[sing] V %\n");
    V lookups = {"$L", "{LEX_0} \"chat\"|N|masc, sing|0010|\"chat\"||",
                 "{LEX_1} \"dort\"|V|NUMBER|0010|\"dort\"||", "%"};
    V full = {"$u",
              "$t 999999",
              "N|G|ROOT||0|\"\"||",
              "S|G|S||0|\"\"||",
              "SS|G|N|sing|0|\"\"|LEX_0|",
              "SSR|G|V||0|\"\"|LEX_1|",
              "$t 0",
              "N|G|ROOT||0|\"\"||",
              "S|G|S||0|\"\"||",
              "SS|G|V||0|\"dort\"|LEX_1|",
              "SSR|G|N|sing|0|\"chat\"|LEX_0|"};
    full.insert(full.end(), lookups.begin(), lookups.end());
    EXPECT_EQ(stored(1), full);
    V leaves = {"$u",
                "$l 999999",
                "N|sing|0|\"\"|LEX_0|",
                "V||0|\"\"|LEX_1|",
                "$l 0",
                "V||0|\"dort\"|LEX_1|",
                "N|sing|0|\"chat\"|LEX_0|"};
    leaves.insert(leaves.end(), lookups.begin(), lookups.end());
    EXPECT_EQ(stored(0), leaves);
    V indented = stored(2);
    ASSERT_GE(indented.size(), 11u);
    EXPECT_EQ(V(indented.begin() + 6, indented.begin() + 11),
              (V{"$t 0", "ROOT||0|\"\"||", "  S||0|\"\"||", "    V||0|\"dort\"|LEX_1|",
                 "    N|sing|0|\"chat\"|LEX_0|"}));
    // A lookup without an entry, or without a known category, says so.
    dict_table[1].dictionary = nullptr;
    dict_table[1].error = 3;
    dict_table[2] = {};
    dict_table[2].cls = strdup("ADV");
    dict_table[2].error = 1;
    d_table_count = 4;
    V tail = stored(1);
    EXPECT_EQ(
        V(tail.end() - 5, tail.end()),
        (V{"{LEX_0} \"chat\"|N|masc, sing|0010|\"chat\"||", "{LEX_1} *no lexical entry found for V",
           "{LEX_2} *terminal not found ADV", "{LEX_3} *unused", "%"}));
}

// STORE, save, RECOVER, STORE: the same text and the same sentences, for a single root
// (with OLDROOT) and for the extra roots, in the full and the leaf styles.
TEST_F(TreeStore, RecoveringAStoredTextGivesItBack) {
    for (const char *extra : {"", ROOTS})
        for (int style : {1, 0}) {
            SCOPED_TRACE(std::string(extra) + " style " + std::to_string(style));
            clear_SE_PRE(1);
            while (syntax_stack)
                dump_syntax();
            generate(std::string(SYNTAX) + extra);
            V before = sentences(), text = stored(style);
            ASSERT_GT(text.size(), 6u);
            EXPECT_EQ(recover(text), V{});
            EXPECT_FALSE(there_has_been_no_generation());
            EXPECT_EQ(stored(style), text);
            EXPECT_EQ(sentences(), before);
            // The recovered leaves are threaded both ways.
            treenode *top = *extra ? rootPtrs[2] : root;
            ASSERT_NE(top, nullptr);
            treenode *prev = nullptr;
            int leaves = 0;
            for (treenode *l = top->right; l; prev = l, l = l->right, leaves++)
                EXPECT_EQ(l->left, prev);
            EXPECT_EQ(leaves, 4);
        }
}

// The sentence of each recovered root goes into the corefile as after the generation.
TEST_F(TreeStore, RecoveredSentencesReachTheCorefile) {
    generate(std::string(SYNTAX) + ROOTS);
    std::string answer = genSentences[2];
    EXPECT_EQ(recover(stored(1)), V{});
    sentence_to_core(2, corenum);
    EXPECT_EQ(log(corenum), V{answer});
    EXPECT_EQ(genSentences[0], nullptr);
    EXPECT_EQ(root, nullptr);
}

// Any value of a type reads as the bare type name and comes back as that type.
TEST_F(TreeStore, AnyValueIsTheTypeName) {
    generate(SYNTAX);
    V text = stored(1);
    int found = 0;
    for (const std::string &l : text)
        found += l.find("\"dort\"|V|NUMBER|0010|") != std::string::npos;
    EXPECT_GT(found, 0);
    EXPECT_EQ(recover(text), V{});
    int k = root->son->sibling->index;
    EXPECT_STREQ(root->son->sibling->name, "V");
    char *printed = print_attr_list(dict_table[k].attributes);
    EXPECT_STREQ(printed, "NUMBER");
    free(printed);
}

TEST_F(TreeStore, StoreOneOneWithoutADriverWritesIntoTheCorefile) {
    generate(SYNTAX);
    V core = stored(1);
    lines.clear();
    store(1, 1);
    EXPECT_EQ(log(corenum), core);
    EXPECT_EQ(core.back(), "%");
    lines.clear();
    talk(0); // no driver: nothing anywhere
    EXPECT_TRUE(lines.empty());
}

// A node of 200 children: paths far beyond a hundred letters, written and read back.
TEST_F(TreeStore, ManySiblingsMakeLongPaths) {
    generate(SYNTAX);
    treenode *wide = makenode("W");
    treenode **end = &wide->son;
    for (int i = 0; i < 200; i++) {
        *end = makenode("V");
        end = &(*end)->sibling;
    }
    wide->sibling = root->son->sibling;
    root->son->sibling = wide;
    thread(root);
    V text = stored(1);
    std::string last = "SRS" + std::string(199, 'R') + "|G|V||0|\"\"||";
    EXPECT_NE(std::find(text.begin(), text.end(), last), text.end());
    EXPECT_EQ(recover(text), V{});
    EXPECT_EQ(stored(1), text);
    EXPECT_EQ(count_nodes(root->son->sibling), 201);
}

TEST_F(TreeStore, RecoveryNeedsAReadableFile) {
    generate(SYNTAX);
    treenode *kept = root;
    lines.clear();
    restorenode("");
    restorenode((dir / "missing").c_str());
    restorenode(dir.c_str());
    EXPECT_EQ(log(), (V{"Unable to recover tree. Cause: filename not specified.",
                        "Unable to recover tree. Cause: filename [" + (dir / "missing").string() +
                            "] does not exist or insufficient access",
                        "Unable to recover tree. Cause: filename [" + dir.string() +
                            "] does not exist or insufficient access"}));
    EXPECT_EQ(root, kept); // nothing changed
}

// Bad lines are refused one by one with an engine error; the rest is rebuilt.
TEST_F(TreeStore, BadLinesAreRejected) {
    const std::string ok = "$u\n$t 0\nN|G|ROOT||0|\"\"||\nS|G|A|masc|0|\"a\"|LEX_0|\n";
    const std::string lex = "$L\n{LEX_0} \"chat\"|N|masc, sing|0010|\"chat\"||\n%\n";
    struct {
        const char *name;
        std::string line, error;
    } cases[] = {
        {"missing node", "SSS|G|X||0|\"\"||", "Path leads to a missing node: SSS"},
        {"200 letters", "S" + std::string(199, 'R') + "|G|X||0|\"\"||",
         "Path leads to a missing node: S" + std::string(199, 'R')},
        {"first step to a sibling", "R|G|X||0|\"\"||", "Path leads to a missing node: R"},
        {"taken place", "S|G|X||0|\"\"||", "Path leads to a missing node: S"},
        {"not a path", "SX|G|X||0|\"\"||", "Path leads to a missing node: SX"},
        {"negative lookup", "SR|G|X||0|\"\"|LEX_-1|", "Lookup number out of range: LEX_-1"},
        {"lookup not read", "SR|G|X||0|\"\"|LEX_5000|", "Lookup number out of range: LEX_5000"},
        {"no lookup number", "SR|G|X||0|\"\"|FOO|", "Lookup number out of range: FOO"},
        {"missing fields", "SR|G|X|masc", "Missing fields in tree line TREE|SR|G|X|masc"},
        {"no name", "SR|G||masc|0|\"\"||", "Missing fields in tree line"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        V errors = recoverbytes(ok + c.line + "\n" + lex);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("ERROR stored tree input 0 " + c.error), std::string::npos)
            << errors[0];
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(count_nodes(root), 2); // ROOT and A
        EXPECT_EQ(std::string(genSentences[0]), "a");
    }
}

TEST_F(TreeStore, BadSectionsAreRefused) {
    const std::string node = "N|G|ROOT||0|\"\"||\nS|G|A||0|\"a\"||\n";
    for (const char *slot : {"21", "999998", "-1", "", "x"}) {
        SCOPED_TRACE(slot);
        V errors = recoverbytes(std::string("$t ") + slot + "\n" + node + "%\n");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Tree number out of range: " + std::string(slot)),
                  std::string::npos)
            << errors[0];
        EXPECT_TRUE(there_has_been_no_generation());
    }
    // A '$' without an identifier ends the recovery without rebuilding.
    for (const char *bad : {"$\n", "$ (\n", "$%\n"}) {
        SCOPED_TRACE(bad);
        V errors = recoverbytes("$t 0\n" + node + bad + "$L\n%\n");
        EXPECT_EQ(errors, V{"ERROR stored tree input  Unable to recover tree. Cause: Invalid "
                            "identifier encountered. "});
        EXPECT_EQ(root, nullptr);
    }
    // Other identifiers continue a tree section (here into tree 3) or are ignored.
    EXPECT_EQ(recoverbytes("$x\n" + node + "$t 1\n" + node + "$y 3\n" + node + "%\n$t 2\n" + node),
              V{});
    EXPECT_NE(rootPtrs[1], nullptr);
    EXPECT_NE(rootPtrs[3], nullptr);
    EXPECT_EQ(rootPtrs[2], nullptr); // after the per-cent line: not read
    EXPECT_EQ(root, nullptr);
    EXPECT_STREQ(rootPtrs[3]->son->name, "A");
    EXPECT_STREQ(genSentences[3], "a");
}

// A slot keeps 1,024 lines; the lookup section 1,024 records.
TEST_F(TreeStore, SlotsAndLookupsAreBounded) {
    std::string text = "$l 0\n";
    for (int i = 0; i < 1100; i++)
        text += "A||0|\"\"||\n";
    text += "$L\n";
    for (int i = 0; i < 1100; i++)
        text += "{LEX} *unused\n";
    V errors = recoverbytes(text);
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Too many lines for one tree"), std::string::npos);
    EXPECT_NE(errors[1].find("Too many lookup records"), std::string::npos);
    EXPECT_EQ(count_nodes(root), 1025);
    EXPECT_EQ(d_table_count, MAXLOOKUPS);
    // A line longer than a collected line is refused, not cut.
    std::string attrs;
    for (int i = 0; i < 1000; i++)
        attrs += "masc.";
    errors = recoverbytes("$t 0\nN|G|ROOT|" + attrs + "|0|\"\"||\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Tree line too long"), std::string::npos);
}

// Recovery replaces the global preselection, whose lookups it discards with the others.
TEST_F(TreeStore, RecoveryDropsTheGlobalPreselection) {
    read_syntax(write("syn", std::string(SYNTAX) + "PRESELECT = masc : N[masc, sing] %\n").c_str());
    global_preselect();
    installed |= 1 << 12;
    interpret();
    EXPECT_GT(global_barrier, 0);
    V text = stored(1);
    EXPECT_EQ(recover(text), V{});
    EXPECT_EQ(global_barrier, 0);
    EXPECT_EQ(globalpre_list, nullptr);
    EXPECT_FALSE(installed & (1 << 12));
    EXPECT_EQ(stored(1), text);
}

// A record whose readable form is longer than a kilobyte comes out whole.
TEST_F(TreeStore, LongReadableRecordsAreWhole) {
    std::string attrs, field, entry = "\"mot\"|N|";
    for (int i = 0; i < 25; i++) {
        std::string t = "T" + std::string(29, char('a' + i % 26)) + std::to_string(i % 10);
        std::string v = "v" + std::string(29, char('a' + i % 26)) + std::to_string(i % 10);
        attrs += t + " (" + v + ")\n";
        field += (i ? ", " : "") + t + "." + v;
        entry += (i ? ", " : "") + t + "." + v;
    }
    clearlexicon();
    clear_terminals();
    clearattributes();
    readattr(write("attr2", attrs).c_str());
    read_terminals(write("tmnl2", "N").c_str());
    initdict();
    readdict(write("lex2", entry + "|3|\n").c_str());
    generate("ROOT = N %\n");
    V text = stored(1);
    std::string line = "{LEX_0} \"mot\"|N|" + field + "|0003|||";
    ASSERT_GT(line.size(), 1024u);
    EXPECT_EQ(text[text.size() - 2], line);
    EXPECT_EQ(recover(text), V{});
    EXPECT_EQ(stored(1), text);
}
