// Generation: expansion of rules into trees, attachments, preselection, the generation
// run and its sentences, and the engine operations that generate, show and compare.
#include "engine_fixture.h"
#include "keyfeed.h"
#include <cstring>
#include <map>
#include "attr_fns.h"
#include "attr_list.h"
#include "getparam.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "morphology.h"
#include "ops.h"
#include "scrin.h"
#include "syn_builtIn.h"
#include "syn_cf.h"
#include "syn_globals.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "terminals.h"
#include "trees.h"
#include "uninstall.h"
#include "charset.h"
#include <fstream>
#include <sstream>

using V = std::vector<std::string>;

namespace {

const char *const ATTRS = "GENDER (masc, fem) NUMBER (sing, plur) ROLE (topic, focus)";
const char *const TERMS = "DET N ADJ V";
// Field 5 makes each word; field 7 holds a feature for restrictions.
const char *const LEX = "\"le\"|DET|masc, sing|10|\"le\"||\n"
                        "\"la\"|DET|fem, sing|10|\"la\"||\n"
                        "\"chat\"|N|masc, sing|10|\"chat\"||anim|\n"
                        "\"chats\"|N|masc, plur|10|\"chats\"||anim|\n"
                        "\"maison\"|N|fem, sing|10|\"maison\"||lieu|\n"
                        "\"petit\"|ADJ|masc, sing|10|\"petit\"||\n"
                        "\"petite\"|ADJ|fem, sing|10|\"petite\"||\n"
                        "\"dort\"|V|sing|10|\"dort\"||\n";

} // namespace

// Each test gets freshly loaded attributes, terminals and lexicon, and reads its own grammar
// through syntax(). TearDown releases the global preselection, the stored error functions, every
// pushed grammar, then the lexicon, terminals and attributes, in the reverse of the order SetUp
// read them.
class Generation : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The grammar and morphology rules are emptied before anything is read, so no rule from an
        // earlier test can take part in this test's expansions.
        cleargrammar();
        clear_mrules();
        init_morph_passes();
        // Attributes come first: the lexicon's feature field ("masc, sing") uses ATTRS names and
        // its category field uses TERMS names.
        readattr(write("attr", ATTRS).c_str());
        read_terminals(write("tmnl", TERMS).c_str());
        initdict();
        readdict(write("lex", LEX).c_str());
        installed = 0x61; // AT, TM, LE
        // syntax() sets synstat again after each read, so until a grammar is read both statuses
        // are zero.
        synstat = userstat = 0;
        // The log starts empty, so logged() and log() see only what the test itself produced.
        lines.clear();
    }
    void TearDown() override {
        clear_GP();
        // Each stored procedure name is freed and set to null, so the next test starts with no
        // error function for any root.
        for (char *&f : error_function) {
            free(f);
            f = nullptr;
        }
        // dump_syntax drops one grammar per call and tests may read several, so it is repeated
        // until the stack is empty.
        while (syntax_stack)
            dump_syntax();
        clearlexicon();
        clear_terminals();
        clearattributes();
        installed = 0;
        EngineTest::TearDown();
    }
    // Read a syntax text; its ERROR lines. These grammars name leaves that are neither
    // rules nor categories on purpose: the reader's notes of them are left out.
    V syntax(const std::string &text) {
        // Earlier messages are dropped first, so the filter below sees only what this read
        // reported.
        lines.clear();
        read_syntax(write("syn", text).c_str());
        synstat = v_stat;
        V out;
        // rfind(prefix, 0) == 0 is a starts-with test; undefined-symbol notes are skipped, and
        // anything else becomes an ERROR line that ASSERT_EQ(..., V{}) rejects.
        for (const std::string &l : log())
            if (l.rfind("ERROR", 0) == 0 && l.find(" Undefined symbol ") == std::string::npos)
                out.push_back(l);
        // The read's messages are cleared after filtering, so later logged() calls see only what
        // follows the read.
        lines.clear();
        return out;
    }
    // The log lines that start with `prefix`.
    static V logged(const std::string &prefix) {
        V out;
        for (const std::string &l : log())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // A node of that name carrying the compounds written in `attrs` (", " between them).
    static treenode *node(const char *name, const char *attrs = "") {
        // With an empty attrs the loop never runs and the node carries no attributes.
        treenode *n = makenode(name);
        std::string all = attrs;
        // Each piece between ", " becomes its own compound, appended in order. For example "masc,
        // NUMBER" gives element 1 masc and element 2 NUMBER, with end = 4 and then npos, and at =
        // 6 and then the string's size.
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find(", ", at);
            // When no separator is left, end is npos and substr takes the rest of the string.
            std::string one = all.substr(at, end == std::string::npos ? end : end - at);
            text_to_comp_array((const unsigned char *)one.c_str(), 0);
            add_attr_to_list(&n->attributes, make_comp_attr());
            at = end == std::string::npos ? all.size() : end + 2;
        }
        return n;
    }
    // Expand a fresh node of that name; the names of its children.
    static V expand(treenode *top) {
        // The node counter and tree state are reset before every expansion, so the node limit
        // counts only this tree.
        nodecount = 0;
        treestate = 0;
        expand_tree(top);
        V out;
        for (treenode *c = top->son; c; c = c->sibling)
            out.push_back(c->name);
        return out;
    }
    // The chosen word of a node's lookup record, without quotes ("" when none).
    static std::string word(const treenode *n) {
        if (n == nullptr || n->dictionary == nullptr || n->dictionary->dictionary == nullptr)
            return "";
        const char *r = n->dictionary->dictionary;
        return std::string(r + 1, strchr(r + 1, '"'));
    }
    static void release() {
        // Every slot is released, not just the first d_table_count, and the count goes back to
        // zero, so the next expansion's lookups start again at slot 0.
        for (int i = 0; i < MAXLOOKUPS; i++)
            release_lookup(&dict_table[i]);
        d_table_count = 0;
    }
};

TEST_F(Generation, AlternativesAreDrawnInThirds) {
    ASSERT_EQ(syntax("S = (A | B | C) %"), V{});
    std::map<std::string, int> seen;
    // There are 3000 expansions of a three-way choice; each branch should come out about 1000
    // times, with 100 of slack either way.
    for (int i = 0; i < 3000; i++) {
        treenode *s = makenode("S");
        V kids = expand(s);
        ASSERT_EQ(kids.size(), 1u);
        seen[kids[0]]++;
        purge_tree(s);
        release();
    }
    for (const char *k : {"A", "B", "C"})
        EXPECT_NEAR(seen[k], 1000, 100) << k;
}

TEST_F(Generation, GuardsPickTheFirstTruePieceAndEvaluateNoMore) {
    ASSERT_EQ(syntax("S = D < masc : A < sing : B > C %"), V{});
    struct {
        const char *attrs;
        V kids;
        int numberopen; // the NUMBER instance is still open afterwards
    } cases[] = {
        {"masc, sing", {"D", "A"}, 0},
        {"fem, sing", {"D", "B"}, 0},
        {"fem, plur", {"D", "C"}, 0},
        {"masc, NUMBER", {"D", "A"}, 1}, // g2 is never evaluated, so never settles it
    };
    // A masc node passes the first guard and gets A. Otherwise the second guard decides between B
    // (sing) and C (plur). D comes before the guarded part, so it is present in every case.
    for (auto &c : cases) {
        treenode *s = node("S", c.attrs);
        EXPECT_EQ(expand(s), c.kids) << c.attrs;
        // Element 2 of the node's list is its second compound (sing, plur or NUMBER). The first
        // component of that compound is the index into delayed, and -1 there means the instance is
        // still open.
        int idx = comp_attr_element(attr_list_element(s->attributes, 2), 1);
        EXPECT_EQ(delayed[idx].choice == -1, c.numberopen) << c.attrs;
        purge_tree(s);
        release();
    }
}

TEST_F(Generation, VariablesShareOrMakeInstances) {
    ASSERT_EQ(syntax("S = CHOOSE g : GENDER ; NP[g] VP[g] %\n"
                     "T = INHERIT n : NUMBER ; A[n] %"),
              V{});
    treenode *s = node("S");
    expand(s);
    comp_attr np = attr_list_element(s->son->attributes, 1);
    comp_attr vp = attr_list_element(s->son->sibling->attributes, 1);
    ASSERT_NE(np, nullptr);
    ASSERT_NE(vp, nullptr);
    // CHOOSE gives NP and VP the same instance index, so settling it once settles both.
    EXPECT_EQ(np->index, vp->index); // one instance: settled once for both
    make_all_choices();
    EXPECT_NE(delayed[np->index].choice, -1);
    purge_tree(s);
    // INHERIT takes the node's own instance, or a new open one.
    treenode *own = node("T", "sing");
    // The node's own "sing" compound supplies the instance, so the child's index equals the
    // parent's.
    expand(own);
    EXPECT_EQ(attr_list_element(own->son->attributes, 1)->index,
              attr_list_element(own->attributes, 1)->index);
    treenode *none = node("T");
    // With no NUMBER on the node, INHERIT makes a new instance that is neither chosen (-1) nor
    // fixed.
    expand(none);
    int idx = attr_list_element(none->son->attributes, 1)->index;
    EXPECT_EQ(delayed[idx].choice, -1);
    EXPECT_EQ(delayed[idx].fixed, 0);
    purge_tree(own);
    purge_tree(none);
}

TEST_F(Generation, AttachmentsBecomeNodeProperties) {
    ASSERT_EQ(syntax("SWAP = TRANSFORMATION N V : 2 1 %\n"
                     "S = SWAP:N/+99999999999 V/$3/\"d*\" ADJ/5=p1/5=p2 DET/@7:pro[masc] "
                     "N[masc, masc, NUMBER] %\n"
                     "U = BAD:N %"),
              V{});
    treenode *s = node("S");
    expand(s);
    // The children follow the rule's order: N, V, ADJ, DET, then the second N.
    treenode *n = s->son, *v = n->sibling, *adj = v->sibling, *det = adj->sibling,
             *n2 = det->sibling;
    EXPECT_EQ(n->vf, 9999); // frequency digits saturate
    ASSERT_NE(n->transformation, nullptr);
    EXPECT_STREQ(n->transformation->name, "SWAP");
    EXPECT_EQ(n->transformation->next, nullptr);
    // A "$3" attachment is stored as a frequency of -3.
    EXPECT_EQ(v->vf, -3);
    EXPECT_STREQ(v->preferredchoice, "d*");
    // The two field-5 restrictions join with a comma in field 5, and fields 1 to 4 hold "?".
    EXPECT_STREQ(adj->restrictions, "?|?|?|?|p1,p2|");
    s_indirection *ind = indir_list_element(det->indirections, 1);
    ASSERT_NE(ind, nullptr);
    // "@7:pro[masc]" is split into field 7, tag "pro" and the attribute text "masc".
    EXPECT_EQ(ind->fieldnum, 7);
    EXPECT_STREQ(ind->tag, "pro");
    EXPECT_STREQ(ind->attributes, "masc");
    // A repeated name still adds a compound of its own, so "masc, masc, NUMBER" gives three.
    EXPECT_EQ(attr_list_count(n2->attributes), 3); // each item its own instances
    for (treenode *leaf = s->son; leaf; leaf = leaf->sibling)
        EXPECT_NE(leaf->dictionary, nullptr) << leaf->name;
    purge_tree(s);
    treenode *u = node("U");
    expand(u);
    // BAD is not a transformation, which the expansion of U reports; reading the grammar did not.
    EXPECT_EQ(logged("ERROR"), V{"ERROR    - Bad Transformation Name:  BAD "});
    purge_tree(u);
}

TEST_F(Generation, RestrictionsEndAtTheirMarker) {
    struct {
        const char *rhs;
        const char *restrictions, *preferred;
        int indirections, children;
    } cases[] = {
        {"N/5=a/\"b\"", "?|?|?|?|a|", "b", 0, 1},
        {"N/5=a\"b\"", "?|?|?|?|a\"b\"|", nullptr, 0, 1},
        {"N/5=a/@6:t", "?|?|?|?|a|", nullptr, 1, 1},
        {"N/5=x > E", "?|?|?|?|x|", nullptr, 0, 1},
        {"N/5=a/_pre_ masc", "?|?|?|?|a|", nullptr, 0, 1},
    };
    // The guard "< masc :" holds for a masc node, so whatever follows is the guarded part under
    // test.
    for (auto &c : cases) {
        std::string rule = std::string("S = < masc : ") + c.rhs + " %";
        ASSERT_EQ(syntax(rule), V{}) << rule;
        treenode *s = node("S", "masc");
        expand(s);
        // count_nodes includes S itself. " > E" closes the guarded part, which leaves N as the
        // only child.
        ASSERT_EQ(int(count_nodes(s)) - 1, c.children) << rule;
        EXPECT_STREQ(s->son->restrictions, c.restrictions) << rule;
        // A quote written right after the restriction, with no slash, belongs to the restriction,
        // so there is no preferred word.
        EXPECT_STREQ(s->son->preferredchoice, c.preferred) << rule;
        EXPECT_EQ(indirect_count(s->son->indirections), c.indirections) << rule;
        purge_tree(s);
        release();
        // Each case's grammar is dropped after use, so the next read does not stack on it.
        dump_syntax();
    }
}

TEST_F(Generation, RunawayRulesStopAtTheNodeLimit) {
    // ROOT = ROOT ROOT never ends by itself. The run must stop within MAXNODES plus two nodes, log
    // the termination, and stay inside the lookup table.
    ASSERT_EQ(syntax("ROOT = ROOT ROOT %"), V{});
    interpret();
    EXPECT_LE(count_nodes(root), MAXNODES + 2);
    EXPECT_FALSE(logged("ERROR   cf expansion terminated ROOT").empty());
    EXPECT_LE(d_table_count, MAXLOOKUPS);
    // An interrupt ends a run the same way; the next run starts clean.
    ASSERT_EQ(syntax("ROOT = N N %"), V{});
    // When abortreq is set before expansion, the expansion stops at once with the same message and
    // gives ROOT no children.
    abortreq = 1;
    lines.clear();
    nodecount = 0;
    treestate = 0;
    treenode *r = makenode("ROOT");
    expand_tree(r);
    EXPECT_EQ(logged("ERROR"), V{"ERROR   cf expansion terminated ROOT "});
    EXPECT_EQ(r->son, nullptr);
    purge_tree(r);
    // The next run clears abortreq and expands ROOT = N N fully: ROOT plus two leaves makes 3
    // nodes.
    interpret();
    EXPECT_EQ(abortreq, 0);
    EXPECT_EQ(count_nodes(root), 3);
}

TEST_F(Generation, ASymbolWithoutRuleIsALeafWithoutWord) {
    ASSERT_EQ(syntax("ROOT = X N/\"chat\" %"), V{});
    interpret();
    // X has no rule and is not in TERMS: it is reported, and it adds no word to the sentence.
    EXPECT_EQ(logged("ERROR"), V{"ERROR   Terminal not found: X "});
    EXPECT_STREQ(genSentences[0], "chat");
}

TEST_F(Generation, RootAloneIsEntryZeroAndQuestionIsEntryOne) {
    ASSERT_EQ(syntax("ROOT = DET[masc] N[masc, sing] %"), V{});
    interpret();
    EXPECT_EQ(logged("Transformed Sentence"), V{"Transformed Sentence : le chat"});
    EXPECT_STREQ(genSentences[0], "le chat");
    for (int i = 1; i < NROOTS; i++)
        EXPECT_EQ(genSentences[i], nullptr);
    EXPECT_NE(oldroot, nullptr);
    ASSERT_EQ(syntax("QUESTION = ROOT %"), V{});
    // Once a QUESTION rule is read, the sentence goes to entry 1, entry 0 and oldroot stay null,
    // and the log says "Question" instead of "Transformed Sentence".
    interpret();
    EXPECT_EQ(genSentences[0], nullptr);
    EXPECT_STREQ(genSentences[1], "le chat");
    EXPECT_EQ(logged("Question"), V{"Question  : le chat"});
    EXPECT_EQ(logged("Transformed"), V{});
    EXPECT_EQ(oldroot, nullptr);
    // Every run's log is framed by the "Generation results:" header and the "  ******" trailer.
    EXPECT_EQ(log().front(), "Generation results:");
    EXPECT_EQ(log().back(), "  ******");
}

TEST_F(Generation, PreselectionTagsAndSelect) {
    ASSERT_EQ(syntax("PRESELECT = topic : N[fem] ; focus %\n"
                     "ROOT = SELECT x : GENDER _in_ topic ; DET[x] N/_pre_ topic ADJ[x] %"),
              V{});
    interpret();
    // maison is the only fem noun, so the topic's GENDER is fem, and the DET and ADJ that share x
    // agree with it.
    EXPECT_STREQ(genSentences[0], "la maison petite");
    // The list holds the tags in reverse of their order in the rule: focus first, then topic with
    // its one-attribute right-hand side.
    EXPECT_EQ(attr_list_count(preselect_list->next->RHS->attributes), 1);
    EXPECT_EQ(preselect_list->node, 0); // focus: a tag without a node
    lines.clear();
    // The list is printed as each tag on its own line, followed by the indented record of the word
    // chosen for a tag that has a node.
    print_preselect_list();
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0], "focus");
    EXPECT_EQ(log()[1], "topic");
    EXPECT_EQ(log()[2].rfind("    \"maison\"|N|", 0), 0u);
}

TEST_F(Generation, PreselectionMessages) {
    ASSERT_EQ(syntax("ROOT = SELECT x : GENDER _in_ topic ; N[x] N/_pre_ focus T %"), V{});
    push_rule("T", "\x07\x10\x01masc N"); // a SELECT the reader never stores: no tag
    // Without a PRESELECT rule, each reference is reported once, followed by the SELECT that has
    // no tag.
    interpret();
    EXPECT_EQ(logged("ERROR"), (V{"ERROR   Preselection:  No preselection rule topic",
                                  "ERROR   Preselection:  No preselection rule focus",
                                  "ERROR   No preselection token in SELECT clause  "}));
    lines.clear();
    // Three problems are each reported: an unknown attribute name, a tag broken by "]junk", and
    // stray text after the node attachments.
    construct_preselect("bogus: N;topic: N]junk;focus", 0);
    EXPECT_EQ(logged("ERROR"), (V{"ERROR   Unknown attribute bogus: N;topic: N]junk;focus ",
                                  "ERROR   Error in preselection tag  ",
                                  "ERROR   Preselection: unexpected token in node attachments "}));
}

TEST_F(Generation, GlobalPreselectionIsKeptOverRuns) {
    ASSERT_EQ(syntax("PRESELECT = topic : N %\nROOT = N/_pre_ topic N %"), V{});
    // The global preselection is built once. Its lookup occupies slot 0, and its barrier and delay
    // pointer are recorded for comparison after each run.
    vglobpre();
    EXPECT_EQ(logged("Global"), V{"Global preselection complete"});
    ASSERT_NE(globalpre_list, nullptr);
    int barrier = global_barrier, delays = global_delayptr;
    EXPECT_EQ(barrier, 1);
    const char *globalword = dict_table[0].dictionary;
    for (int run = 0; run < 2; run++) {
        interpret();
        EXPECT_EQ(global_barrier, barrier);
        EXPECT_EQ(global_delayptr, delays);
        EXPECT_EQ(dict_table[0].dictionary, globalword);
        EXPECT_EQ(preselect_list->next, globalpre_list); // the run's own clause comes first
        // The run's own clause adds one level above the global barrier of 1.
        EXPECT_EQ(preselect_barrier, 2);
    }
    clear_GP();
    // clear_GP releases the global lookups and list too, which leaves the table and barriers at
    // zero.
    EXPECT_EQ(d_table_count, 0);
    EXPECT_EQ(global_barrier, 0);
    EXPECT_EQ(preselect_list, nullptr);
}

TEST_F(Generation, PostmorphSpacesAndCapitals) {
    struct {
        const char *raw, *done;
    } cases[] = {
        {"la ^ maison", "lamaison"},
        {"` la maison", "La maison"},
        {"l' ^ \xe9"
         "cole",
         "l'\xe9"
         "cole"},
        {"`\xe9"
         "cole",
         "\xc9"
         "cole"},
        {"`\xf7x", "\xf7x"}, // ÷ is no letter: it stays, and so does the next one
        {"` 1 a", "1 a"},
        {"a ^^^ ``b", "aB"},
        {"", ""},
    };
    for (auto &c : cases) {
        // postmorph reads sentbuf and writes the finished sentence to sentbuf2.
        strcpy(sentbuf, c.raw);
        postmorph();
        EXPECT_STREQ(sentbuf2, c.done) << c.raw;
    }
}

TEST_F(Generation, LongSentencesStopAtTheBuffer) {
    std::string rhs;
    for (int i = 0; i < 30; i++)
        rhs += "ADJ/\"w\" ";
    // The new entry makes the "w" restriction yield a word of 100 x's.
    readdict(write("more", "\"w\"|ADJ||10|\"" + std::string(100, 'x') + "\"|\n").c_str());
    ASSERT_EQ(syntax("ROOT = " + rhs + "%"), V{});
    interpret(); // thirty words of 100 letters: the first ten fit
    ASSERT_NE(genSentences[0], nullptr);
    // Ten words of 100 letters with nine spaces between them give 1009 characters; the words that
    // do not fit are dropped with a single ERROR line.
    EXPECT_EQ(strlen(genSentences[0]), 10u * 101 - 1);
    EXPECT_EQ(logged("ERROR").size(), 1u);
}

TEST_F(Generation, CompareFindsTheFirstMatchingRoot) {
    // Entry 1 holds a pattern whose "*" matches anything, including nothing, between single
    // spaces. nembo_comp returns the first matching entry, so entry 1 wins over the exact entry 2.
    genSentences[1] = strdup("je * bien");
    genSentences[2] = strdup("je vais bien");
    struct {
        const char *response;
        int root;
    } cases[] = {{"je vais bien", 1}, {"je  bien", 1}, {"je bien", 0}, {"tu vas bien", 0}, {"", 0}};
    for (auto &c : cases) {
        strcpy(response, c.response);
        // "je bien" has only one space, so it fits no entry, and 0 stands for no match.
        EXPECT_EQ(nembo_comp(), c.root) << c.response;
    }
}

// The engine's operations in the editor: refusals, sentences into the corefile,
// the response and the error functions.
class GenerationOps : public Generation {
  protected:
    void SetUp() override {
        Generation::SetUp();
        // Keys come only from pushfn; past them the keyboard gives rubout.
        resetkeys(); // keys come only from the test: past them, the keyboard gives rubout
        corenum = 1;
    }
    void TearDown() override {
        // The pushed function texts are cleared so that none is left over for the next test.
        fnreset();
        corenum = 0;
        Generation::TearDown();
    }
    // Make corefile 1 hold these lines, the cursor at (line 1, col).
    static void text(const V &l, int col = 1) {
        corenum = 1;
        // clrfile leaves the corefile with one empty line; each text line is copied to the free
        // end of textbase, NUL-terminated there, and appended by v_line.
        clrfile();
        for (size_t i = 0; i < l.size(); i++) {
            memcpy(textbase + avail, l[i].data(), l[i].size());
            textbase[avail + int64_t(l[i].size())] = 0;
            v_line(1, 0);
        }
        core[1].lnptr = core[1].header->down; // clrfile's empty line
        // With no lines the cursor stays on clrfile's empty line, which the empty-response cases
        // rely on.
        if (!l.empty()) core[1].lnptr = core[1].lnptr->down;
        core[1].curcol = col;
    }
};

TEST_F(GenerationOps, TheResponseIsTheTextFromTheCursorWithSpacesFolded) {
    struct {
        V lines;
        int col;
        std::string response;
    } cases[] = {
        {{"  the   cat  ", " sat "}, 1, "the cat sat"},
        {{"xx the cat"}, 4, "the cat"},
        {{"      ", "  "}, 1, ""},
        {{std::string(150, 'a') + " " + std::string(150, 'b')},
         1,
         std::string(150, 'a') + " " + std::string(48, 'b')},
    };
    for (auto &c : cases) {
        text(c.lines, c.col);
        // The response starts at the cursor. Runs of spaces and line breaks become one space, and
        // leading and trailing ones are dropped.
        takeresponse();
        EXPECT_EQ(std::string(response), c.response);
    }
    corenum = 2; // an empty corefile: an empty response
    clrfile();
    takeresponse();
    EXPECT_STREQ(response, "");
}

TEST_F(GenerationOps, GenerateNeedsLexiconAndRootThenSentencesGoToTheCorefile) {
    installed = 0;
    // Each refusal waits for a return key, which is pushed here.
    pushfn("\r");
    generate(); // no lexicon: refused
    EXPECT_EQ(root, nullptr);
    installed = 0x61;
    pushfn("\r");
    generate(); // no ROOT rule: refused
    EXPECT_EQ(root, nullptr);
    ASSERT_EQ(syntax("ROOT = DET[fem] N[fem] %"), V{});
    generate();
    ASSERT_STREQ(genSentences[0], "la maison");
    text({});
    lines.clear();
    // "0 " picks root 0 and writes its sentence into corefile 1, which log(1) reads.
    pushfn("0 "); // root 0 into corefile 1
    disp_sent();
    EXPECT_EQ(log(1), V{"la maison"});
    for (const char *keys :
         {"3 \r", "21 \r", "99999999999999999999999999999999999999999999999999 \r"}) {
        lines.clear();
        // None of these adds a line, because root 3 has no sentence and anything above 20 is
        // refused.
        pushfn(keys); // no sentence 3; 21 and a 50-digit number are too high
        disp_sent();
        EXPECT_EQ(log(1), V{}) << keys;
    }
}

TEST_F(GenerationOps, CompareRunsTheErrorFunctionOfTheMatchingRoot) {
    struct {
        int k;
        const char *proc;
        int stored;
    } verrors[] = {{2, "YES", 1}, {0, "NO", 1}, {21, "BAD", 0}, {20, "LAST", 1}};
    for (auto &v : verrors) {
        // param[1] picks the root and v_error holds the procedure name stored for it. Root 21 is
        // refused while 20 is still accepted.
        param[1] = v.k;
        strcpy(v_error, v.proc);
        if (!v.stored) pushfn("\r"); // "Integer too high" waits for return
        verrorinput();
        if (v.k < NROOTS) {
            EXPECT_STREQ(error_function[v.k], v.proc);
        }
    }
    fnreset();
    genSentences[2] = strdup("le chat");
    struct {
        V lines;
        const char *pushed;
    } cases[] = {{{"  le   chat "}, "YES"}, {{"la chatte"}, "NO"}};
    for (auto &c : cases) {
        text(c.lines);
        // The folded response "le chat" matches root 2 and pushes its procedure, while "la chatte"
        // matches none and pushes root 0's.
        vcompare();
        EXPECT_EQ(fnptr, 1) << c.pushed;
        EXPECT_EQ(fnstack[1].text, c.pushed);
        fnreset();
    }
    // Replacing the procedure while its copy runs leaves the running copy whole.
    text({"le chat"});
    vcompare();
    strcpy(v_error, "OTHER");
    param[1] = 2;
    verrorinput();
    // The procedure that is already running keeps its copied text after root 2's entry is
    // replaced.
    EXPECT_EQ(fnstack[1].text, "YES");
}

TEST_F(Generation, TheFrenchGrammarRepeatsFromOneSeedWithoutErrors) {
    clearattributes();
    clear_terminals();
    readattr(KEL_EXAMPLES "/french/attributes.txt");
    read_terminals(KEL_EXAMPLES "/french/terminals.txt");
    initdict();
    readdict(KEL_EXAMPLES "/french/lexicon.txt");
    read_syntax(KEL_EXAMPLES "/french/syntax.txt");
    new_readmorph(KEL_EXAMPLES "/french/morphology.txt");
    new_readtables(KEL_EXAMPLES "/french/tables.txt");
    morph_passes[1][1] = 7; // MPASSES 1 7 6: the question shows the infinitive
    lines.clear();
    auto drills = [] {
        V out;
        for (int i = 0; i < 40; i++) {
            interpret();
            // Both entry 1 and entry 2 are expected to be set after every run.
            out.push_back(std::string(genSentences[1]) + " / " + genSentences[2]);
        }
        return out;
    };
    // Reseeding with 7 must reproduce the same 40 question and answer pairs, so the runs leave no
    // trace in the lexicon.
    seed = 7;
    V first = drills();
    EXPECT_EQ(logged("ERROR"), V{});
    seed = 7;
    EXPECT_EQ(drills(), first); // nothing the runs do changes the lexicon
    for (const std::string &d : first) {
        EXPECT_NE(d.find(") "), std::string::npos) << d; // the question's infinitive
        EXPECT_EQ(d.back(), '.') << d;
        EXPECT_TRUE(d[0] >= 'A' && d[0] <= 'Z') << d;
    }
}

// The French grammar written into dir in the 8-bit set or in UTF-8, loaded, and the log
// and drills of a seeded run.
static V frenchrun(const std::filesystem::path &dir, bool utf8) {
    const char *names[] = {"attributes.txt", "terminals.txt", "lexicon.txt",
                           "syntax.txt",     "morphology.txt", "tables.txt"};
    for (const char *name : names) {
        std::ifstream in(std::string(KEL_EXAMPLES "/french/") + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str(), out;
        auto *p = reinterpret_cast<unsigned char *>(text.data());
        // A file that decodes is first turned into the 8-bit set, so both runs start from the same
        // bytes.
        if (scantext(p, text.size()).decodes()) text.resize(decodetext(p, text.size()));
        for (unsigned char c : text) {
            unsigned char u[UTF8MAX];
            // For UTF-8 each byte is written as its utf8put encoding. For the 8-bit set one byte
            // is appended and then overwritten with c.
            out.append(reinterpret_cast<char *>(u), utf8 ? size_t(utf8put(c, u)) : 1);
            if (!utf8) out.back() = char(c);
        }
        std::ofstream(dir / name, std::ios::binary) << out;
    }
    EngineTest::lines.clear();
    clearattributes();
    clear_terminals();
    clear_mrules();
    init_mrules();
    clear_tables();
    readattr((dir / names[0]).c_str());
    read_terminals((dir / names[1]).c_str());
    initdict();
    readdict((dir / names[2]).c_str());
    read_syntax((dir / names[3]).c_str());
    new_readmorph((dir / names[4]).c_str());
    new_readtables((dir / names[5]).c_str());
    seed = 7;
    V out;
    for (int i = 0; i < 20; i++) {
        interpret();
        out.push_back(std::string(genSentences[1]) + " / " + genSentences[2]);
    }
    // The log is appended with corefile numbers, so the messages are compared as well as the
    // drills.
    for (const auto &l : EngineTest::lines)
        out.push_back(std::to_string(l.corefile) + ": " + l.text);
    return out;
}

TEST_F(Generation, TheFrenchGrammarInUtf8LoadsAsInTheEightBitSet) {
    filedecoding = DECODE_LOCALE; // rule files are looked at as UTF-8 in every locale
    V latin1 = frenchrun(dir, false);
    V utf8 = frenchrun(dir, true);
    EXPECT_EQ(utf8, latin1);
    bool accented = false;
    for (const std::string &d : latin1)
        accented = accented || d.find('\xe9') != std::string::npos; // é in the 8-bit set
    EXPECT_TRUE(accented) << "the drills hold accented letters";
    EXPECT_EQ(logged("ERROR"), V{});
}
