// Error analysis: spelling distance, the root set, scoring and the report of hand-made
// trees, morphological variants, phonological spellings, related words and the readers.
#include "morph_fixture.h"
#include <climits>
#include "getparam.h"
#include "stud_err.h"
#include "stud_ind.h"
#include "stud_mor.h"
#include "stud_phon.h"
#include "stud_report.h"
#include "syn_builtIn.h"

using V = std::vector<std::string>;

namespace {
// Builds one expected error line with a trailing space after each part: err("x", "y", "z") is
// "ERROR x y z  ", with two spaces at the end because b is empty.
std::string err(const char *op, const char *pos, const char *a, const char *b = "") {
    return std::string("ERROR ") + op + " " + pos + " " + a + " " + b + " ";
}
} // namespace

// By these cases, a case change counts as one difference, and two differences in a long word are
// still a match. A transposition, a fully different short word, an empty or null string never
// match; a missing or extra letter gives 1 for "cat" but NOMATCH for "to".
TEST(StrDiff, TableOfPairs) {
    struct Case {
        const char *x, *y;
        int d;
    } cases[] = {
        {"to", "too", NOMATCH},
        {"cat", "cut", 1},
        {"cat", "cats", 1},
        {"cat", "ca", 1},
        {"cat", "dog", NOMATCH},
        {"a", "a", 0},
        {"a", "b", NOMATCH},
        {"", "", NOMATCH},
        {"word", "", NOMATCH},
        {nullptr, "x", NOMATCH},
        {"maison", "maizon", 1},
        {"maison", "maisons", 1},
        {"Chat", "chat", 1},
        {"chta", "chat", NOMATCH},
        {"same", "same", 0},
        {"abcdefgh", "abcdxxgh", 2},
        {"abcdefgh", "abxxxxgh", NOMATCH},
    };
    // A null x is printed as "null", because streaming a null char pointer is undefined.
    for (const Case &c : cases)
        EXPECT_EQ(strdiff(c.x, c.y), c.d) << (c.x ? c.x : "null") << "/" << c.y;
}

// Expected words, variants and related words are compared as the sentence shows them.
TEST(ShownWord, MarksAsTheSentenceShowsThem) {
    // A backquote marks a capital ("`le" is shown as "Le"), and a caret disappears when shown. An
    // empty word is never the same as anything, even another empty word, and null is never the
    // same.
    struct Case {
        const char *marked, *plain;
        int same;
    } cases[] = {
        {"`le", "Le", 1},
        {"`le", "le", 0},
        {"chat^.", "chat.", 1},
        {"l'^", "l'", 1},
        {"^`\xe9"
         "cole",
         "\xc9"
         "cole",
         1},
        {"`1er", "1er", 1},
        {"`", "", 0},
        {"", "", 0},
        {"chat", "chats", 0},
        {"chats", "chat", 0},
        {nullptr, "x", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(same_as_shown(c.marked, c.plain), c.same) << c.marked << "/" << c.plain;
        // strip_marks returns allocated text, freed with free; it is compared only where the pair
        // is the same as shown.
        char *s = strip_marks(c.marked);
        if (c.same) {
            EXPECT_STREQ(s, c.plain) << c.marked;
        }
        free(s);
    }
}

// Words are compared without the sentence punctuation at their ends; an apostrophe (the
// typographic one read as ') or a hyphen stays, and a leaf of punctuation only is no word.
TEST(ShownWord, BareWordsAndPunctuationLeaves) {
    // The bare word loses marks and end punctuation, including the bytes \xab, \xa0 and \xbb
    // around "chat". It keeps inner apostrophes and hyphens, and \x92 becomes an apostrophe.
    struct Case {
        const char *marked, *bare;
        bool word; // an expected word when it is a leaf
    } cases[] = {
        {"dort^.", "dort", true},
        {"`l'^", "L'", true},
        {"l\x92^", "l'", true},
        {"aujourd'hui", "aujourd'hui", true},
        {"\xab\xa0"
         "chat\xa0\xbb,",
         "chat", true},
        {"(dort-il ?)", "dort-il", true},
        {"-il", "-il", true},
        {"^.", "", false},
        {"^?!", "", false},
        {"", "", true}, // an empty word form is still an expected word
    };
    for (const Case &c : cases) {
        char *b = bare_word(c.marked);
        EXPECT_STREQ(b, c.bare) << c.marked;
        free(b);
        // same_word holds exactly when the bare form is not empty, so a leaf of punctuation alone
        // never equals anything.
        EXPECT_EQ(same_word(c.marked, c.bare), *c.bare != 0) << c.marked;
        // makenode gives the node its own morphed_word, which is freed before being replaced.
        // word_leaf returns the node itself only when the leaf counts as an expected word.
        treenode *n = makenode("N");
        free(n->morphed_word);
        n->morphed_word = v_strdup(c.marked);
        EXPECT_EQ(word_leaf(n) == n, c.word) << c.marked;
        purge_node(n);
    }
}

class RootSet : public EngineTest {};

TEST_F(RootSet, TextsAndLines) {
    struct Case {
        const char *text;
        std::vector<int> on;
        const char *line;
    } cases[] = {
        {"3,5 9x21", {3, 5, 9}, "ROOTSET changed to set: 3 5 9 "},
        {"99999999999999999999 1", {1}, "ROOTSET changed to set: 1 "},
        {"-4 20 0", {0, 4, 20}, "ROOTSET changed to set: 0 4 20 "},
        {"abc", {}, "ROOTSET changed to set: "},
        {"",
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         "ROOTSET restored to default set: 2 3 4 ... 20"},
    };
    // Any non-digit separates numbers, so "-4" sets 4 and "9x21" sets 9 and 21. A number out of
    // range is dropped without a sign in the log line, and empty text restores 2 to 20.
    for (const Case &c : cases) {
        lines.clear();
        err_set_rootset(c.text);
        std::vector<int> on;
        // All ERRROOTS slots are scanned, so an unexpected extra root would show in the list.
        for (int i = 0; i < ERRROOTS; i++)
            if (rootset[i]) on.push_back(i);
        EXPECT_EQ(on, c.on) << c.text;
        EXPECT_EQ(log(), V{c.line});
    }
}

TEST_F(RootSet, WeightsAreSummedWideAndClamped) {
    // Weights are summed in 64 bits and then clamped: three times INT_MAX gives INT_MAX, and the
    // negative gives INT_MIN.
    EXPECT_EQ(clamp_score(int64_t(INT_MAX) * 3), INT_MAX);
    EXPECT_EQ(clamp_score(-int64_t(INT_MAX) * 3), INT_MIN);
    vnomatchscore = 1, vorderscore = 2, vsynscore = 3, vmorphscore = 4, vphonoscore = 5;
    vapproxscore = 6;
    perrorscore_line();
    EXPECT_EQ(log(), V{"Error scores: missing/extra 1; order 2; lex 3; morph 4; phon 5; spell 6"});
    // The weights are globals, so they are reset to zero for later tests.
    vnomatchscore = vorderscore = vsynscore = vmorphscore = vphonoscore = vapproxscore = 0;
}

// Hand-made trees as roots of a generation, with a noun that inflects by number.
class Analysis : public MorphTest {
  protected:
    void SetUp() override {
        MorphTest::SetUp();
        // NS adds "" or "s" by NUMBER. In the lexicon, chat's field 7 holds its syn and ant
        // relations, and the fourteen pipes after it bring its sounds to field 22. The sixteen
        // pipes after photo's fifth field put "foto" in its field 22 as well.
        tables("NS (\"\", \"s\")");
        lexicon("\"le\"|N|masc|5|\"le\"|\n"
                "\"chat\"|N|sing|5|\"chat\"NS(NUMBER)||syn:\"matou\", \"minet\"/N;ant:\"chien\"|" +
                std::string(14, '|') + "\"Sa\"|\n" + // field 22: its sounds
                "\"matou\"|N|sing|5|\"matou\"NS(NUMBER)|\n"
                "\"minet\"|N|sing|5|\"minet\"|\n"
                "\"chien\"|N|sing|5|\"chien\"|\n"
                "\"dort\"|N|sing|5|\"dort\"|\n"
                "\"photo\"|N|sing|5|\"photo\"|" +
                std::string(16, '|') + "\"foto\"|\n");
        // With these weights, "le chot dort dort" scores 100 for the extra word plus 2 for the
        // approximate spelling, 102 in all. "dort le" scores 100 for missing chat plus 10 for each
        // of its two words out of order, 120 in all.
        vnomatchscore = 100, vorderscore = 10, vsynscore = 7, vmorphscore = 5, vphonoscore = 3;
        vapproxscore = 2;
        // Only root 2 is in the set, so analysis looks at the tree that sentence() stores there.
        err_set_rootset("2");
        lines.clear();
    }
    void TearDown() override {
        // The fixture owns top and frees it itself, so the pointer is only cleared here.
        rootPtrs[2] = nullptr; // top is the fixture's
        free(genSentences[2]);
        genSentences[2] = nullptr;
        clear_tag_tables();
        clear_phon_tables();
        clear_mrdata();
        vnomatchscore = vorderscore = vsynscore = vmorphscore = vphonoscore = vapproxscore = 0;
        // Cleared so that the root set this test chose does not carry into the next one.
        rootsetinit = 0;
        MorphTest::TearDown();
    }
    // Root 2 is a chain of these words, sing on every leaf.
    void sentence(const std::vector<const char *> &words) {
        // Each word becomes a record and a leaf of one chain under top. The sentence shown in
        // EXPECTED is the words joined by single spaces.
        std::vector<const char *> recs;
        for (const char *w : words)
            recs.push_back(rec(w));
        chain(recs);
        std::string s;
        for (size_t i = 0; i < words.size(); i++) {
            give(leaf[i], "sing");
            setword(leaf[i], words[i]);
            s += (i ? " " : "") + std::string(words[i]);
        }
        rootPtrs[2] = top;
        genSentences[2] = v_strdup(s.c_str());
    }
    // Only the report lines, from BEST ROOT to ***, are returned; the log also holds other lines,
    // such as CURRENT ROOT.
    V report(const char *response) {
        lines.clear();
        err_analysis(response);
        return log(REPORTCORE);
    }
};

TEST_F(Analysis, CorrectMissingExtraAndApprox) {
    sentence({"le", "chat", "dort"});
    EXPECT_EQ(report("le chat dort"),
              (V{"BEST ROOT : R2", "SCORE     : 0", "EXPECTED : le chat dort",
                 "RESPONSE : le chat dort", "CORRECT", "***"}));
    EXPECT_EQ(report("le chot dort dort"),
              (V{"BEST ROOT : R2", "SCORE     : 102", "EXPECTED : le chat dort",
                 "RESPONSE : le chot dort dort", "-- S4  EXTRA    dort", "C1 S1   EXACT   le/le",
                 "C2 S2   APPROX   chat/chot", "C3 S3   EXACT   dort/dort", "***"}));
    EXPECT_EQ(report("dort le"), (V{"BEST ROOT : R2", "SCORE     : 120", "EXPECTED : le chat dort",
                                    "RESPONSE : dort le", "C2 --  MISSING  chat",
                                    "C1 S2   EXACT   le/le", "C3 S1   EXACT   dort/dort", "***"}));
    // The analysis also logs which root it is trying, apart from the report.
    const V logged = log();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "CURRENT ROOT : R2"), logged.end());
}

// The response as a person types it: split at spaces, an elided word of the sentence cut
// off after its apostrophe, the punctuation taken off for the comparison but shown.
TEST_F(Analysis, ResponseWordsAsTyped) {
    sentence({"le", "chat", "dort"});
    setword(leaf[0], "`l'^");
    setword(leaf[1], "histoire");
    setword(leaf[2], "dort^.");
    using P = std::vector<std::pair<std::string, std::string>>; // as typed, as compared
    struct Case {
        const char *response;
        P words;
    } cases[] = {
        {"L'histoire dort.", {{"L'", "L'"}, {"histoire", "histoire"}, {"dort.", "dort"}}},
        {"l\x92histoire", {{"l\x92", "l'"}, {"histoire", "histoire"}}},
        {"\xabl'histoire\xbb", {{"\xabl'", "l'"}, {"histoire\xbb", "histoire"}}},
        {"aujourd'hui qu'il", {{"aujourd'hui", "aujourd'hui"}, {"qu'il", "qu'il"}}},
        {"l' histoire", {{"l'", "l'"}, {"histoire", "histoire"}}},
        {"dort ! ?\xa0.", {{"dort", "dort"}}},
        {" . , \xbb ", {}},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that err_split_response always sets the count, including to 0 for a
        // response of punctuation only.
        int count = -1;
        err_lex *words = err_split_response(c.response, &count);
        P got;
        for (err_lex *w = words; w; w = w->next)
            got.push_back({w->original_text, w->word});
        EXPECT_EQ(got, c.words) << c.response;
        EXPECT_EQ(count, int(c.words.size())) << c.response;
        err_free_words(words);
    }
    // Without a tree for the root there is no elided leaf, so "l'histoire" stays one word instead
    // of being cut after the apostrophe.
    err_set_rootset("3"); // no tree: nothing is elided
    int count = 0;
    err_lex *words = err_split_response("l'histoire", &count);
    EXPECT_EQ(count, 1);
    err_free_words(words);
}

// A right answer typed with a capital, a final stop or other punctuation, an elided
// article or a typographic apostrophe is correct; a wrong word is still caught, and
// the report shows the words as typed.
TEST_F(Analysis, RightAnswersTypedAsAPersonTypesThem) {
    // The last three fields give the expected score and the report lines between RESPONSE and ***.
    struct Case {
        bool elision; // leaves `l'^ histoire dort^. (else le chat dort)
        const char *response;
        int score;
        V report; // after the RESPONSE line, without ***
    } cases[] = {
        {false, "Le chat dort.", 0, {"CORRECT"}},
        {false, "le chat dort ?", 0, {"CORRECT"}},
        {false, "Le chat, dort!", 0, {"CORRECT"}},
        {false, "\xab\xa0Le chat dort\xa0\xbb", 0, {"CORRECT"}},
        {false,
         "Le chat dors.",
         2,
         {"C1 S1   EXACT   le/Le", "C2 S2   EXACT   chat/chat", "C3 S3   APPROX   dort/dors."}},
        {false,
         "Le chien dort.",
         10,
         {"C2 --  MISSING  chat", "-- S2  EXTRA    chien", "C1 S1   EXACT   le/Le",
          "C3 S3   EXACT   dort/dort."}},
        {false,
         "Dort le chat.",
         30,
         {"C1 S2   EXACT   le/le", "C2 S3   EXACT   chat/chat.", "C3 S1   EXACT   dort/Dort"}},
        {true, "L'histoire dort.", 0, {"CORRECT"}},
        {true, "l'histoire dort", 0, {"CORRECT"}},
        {true, "L\x92histoire dort.", 0, {"CORRECT"}},
        {true,
         "L'histoir dort.",
         2,
         {"C1 S1   EXACT   L'/L'", "C2 S2   APPROX   histoire/histoir",
          "C3 S3   EXACT   dort./dort."}},
        {true,
         "Le histoire dort.",
         10,
         {"C1 --  MISSING  L'", "-- S1  EXTRA    Le", "C2 S2   EXACT   histoire/histoire",
          "C3 S3   EXACT   dort./dort."}},
    };
    // One chain serves every case: the leaves and the shown sentence are rewritten each time, and
    // the old sentence is freed first.
    sentence({"le", "chat", "dort"});
    for (const Case &c : cases) {
        const char *shown = c.elision ? "L'histoire dort." : "le chat dort";
        setword(leaf[0], c.elision ? "`l'^" : "le");
        setword(leaf[1], c.elision ? "histoire" : "chat");
        setword(leaf[2], c.elision ? "dort^." : "dort");
        free(genSentences[2]);
        genSentences[2] = v_strdup(shown);
        V want = {"BEST ROOT : R2", "SCORE     : " + std::to_string(c.score),
                  std::string("EXPECTED : ") + shown, std::string("RESPONSE : ") + c.response};
        want.insert(want.end(), c.report.begin(), c.report.end());
        want.push_back("***");
        EXPECT_EQ(report(c.response), want) << c.response;
    }
}

// A leaf that is only punctuation (a grammar may make the stop a word of its own) is no
// expected word: the response's stop, glued or apart, is not compared with it.
TEST_F(Analysis, PunctuationLeafIsNoExpectedWord) {
    sentence({"le", "chat", "dort"});
    // A leaf of "^." alone is no expected word, so only "le chat" is compared, and "dort." costs
    // one extra word, 100.
    setword(leaf[2], "^.");
    free(genSentences[2]);
    genSentences[2] = v_strdup("le chat.");
    for (const char *response : {"Le chat.", "le chat ."})
        EXPECT_EQ(report(response).at(4), "CORRECT") << response;
    EXPECT_EQ(
        report("le chat dort."),
        (V{"BEST ROOT : R2", "SCORE     : 100", "EXPECTED : le chat.", "RESPONSE : le chat dort.",
           "-- S3  EXTRA    dort.", "C1 S1   EXACT   le/le", "C2 S2   EXACT   chat/chat", "***"}));
}

TEST_F(Analysis, NoRootsAndNoResponse) {
    // rootPtrs[2] is still empty here, so the only output is the logged message about no roots.
    EXPECT_EQ(report("le chat"), V{});
    EXPECT_EQ(log(), V{"No roots found in ROOTSET to perform error testing"});
    sentence({"le"});
    // A response of blanks alone gives no report, and err_analysis_single with 99999 adds nothing
    // to the report and leaves root 2 in the set.
    EXPECT_EQ(report("   "), V{});
    err_analysis_single("le", 99999);
    EXPECT_EQ(log(REPORTCORE), V{});
    EXPECT_EQ(rootset[2], 1);
}

TEST_F(Analysis, MarksAreRemovedAndAMissingSentenceIsEmpty) {
    sentence({"le", "chat"});
    setword(leaf[1], "^chat");
    free(genSentences[2]);
    // With no generated sentence the EXPECTED line is empty, and the analysis leaves the leaf's
    // marked word "^chat" as it was.
    genSentences[2] = nullptr;
    EXPECT_EQ(report("le chat"), (V{"BEST ROOT : R2", "SCORE     : 0",
                                    "EXPECTED : ", "RESPONSE : le chat", "CORRECT", "***"}));
    EXPECT_STREQ(leaf[1]->morphed_word, "^chat");
    setword(leaf[0], "`le");
    EXPECT_EQ(report("Le chat").at(4), "CORRECT");
    EXPECT_EQ(report("le chat").at(4), "CORRECT"); // a sentence's first letter: either case
    // "^`chat" is shown as "Chat", so typing "chat" is one case difference from it: an approximate
    // spelling.
    setword(leaf[1], "^`chat");
    EXPECT_EQ(report("Le chat").at(5), "C2 S2   APPROX   Chat/chat");
}

TEST_F(Analysis, MorphologicalVariantAndItsDifference) {
    // Of N's list, sing and plur are values and NUMBER is a type, so only the pair covering all
    // values is stored. The unknown NOPE and N2 entries are not taken into the table.
    merror_readtables(write("mr", "N (sing, plur, NUMBER) NOPE (x) N2 (foo)").c_str());
    EXPECT_EQ(mrdata[lookup_terminal("N")][1], -1);
    EXPECT_EQ(mrdata[lookup_terminal("N")][2], 0); // only the all-values pair
    sentence({"le", "chat"});
    // Three runs give the same report, and delayptr returns to its mark after each, so each
    // analysis gives back the records it took and clears the leaf's variants.
    for (int run = 0; run < 3; run++) {
        int before = delayptr;
        EXPECT_EQ(report("le chats"),
                  (V{"BEST ROOT : R2", "SCORE     : 5", "EXPECTED : le chat", "RESPONSE : le chats",
                     "C1 S1   EXACT   le/le", "C2 S2   MORPH    chat/chats sing/plur  ", "***"}));
        EXPECT_EQ(delayptr, before); // the same records every time
        EXPECT_EQ(leaf[1]->mvar, nullptr);
    }
}

TEST_F(Analysis, VariantListingInOdometerOrder) {
    merror_readtables(write("mr", "N (NUMBER, GENDER)").c_str());
    chain({rec("chat")});
    give(leaf[0], "sing");
    setword(leaf[0], "chat");
    // The mark taken here lets mrrelease give back exactly what make_variants and mrmodify took.
    int mark = mrmodify();
    make_variants(leaf[0]);
    V got;
    for (morphvar *v = leaf[0]->mvar; v; v = v->next) {
        char *a = print_attr_list(nullptr);
        free(a);
        got.push_back(v->variant);
    }
    // slot 1 GENDER, slot 2 NUMBER (by type number), NUMBER fastest, newest first:
    // (fem, plur) (fem, sing) (fem, 0) (masc, plur) (masc, sing) (masc, 0) (0, plur) (0, sing)
    EXPECT_EQ(got, (V{"chats", "chat", "chat", "chats", "chat", "chat", "chats", "chat"}));
    EXPECT_EQ(leaf[0]->mvar->attrcomb[0], 2);
    // A second call replaces the list instead of adding to it, so there are still eight variants.
    make_variants(leaf[0]); // replaces
    int n = 0;
    for (morphvar *v = leaf[0]->mvar; v; v = v->next)
        n++;
    EXPECT_EQ(n, 8);
    release_variants(top);
    mrrelease(mark);
}

TEST_F(Analysis, MinimalDifferencesOnly) {
    merror_readtables(write("mr", "N (NUMBER, GENDER)").c_str());
    chain({rec("chat")});
    give(leaf[0], "sing");
    give(leaf[0], "masc");
    int mark = mrmodify();
    make_variants(leaf[0]);
    char *diffs[BREAKUPS] = {};
    // One minimal difference, sing/plur; the variant that also changes gender covers it and is
    // left out. A word that is no form of chat gives 0.
    EXPECT_EQ(compare_var("chats", leaf[0], diffs), 1);
    EXPECT_STREQ(diffs[0], "sing/plur");
    EXPECT_EQ(diffs[1], nullptr); // plur.fem contains plur and is dropped
    EXPECT_EQ(compare_var("chien", leaf[0], diffs), 0);
    // compare_var fills diffs with allocated strings; unused slots stay null, which free ignores.
    for (char *&d : diffs)
        free(d);
    release_variants(top);
    mrrelease(mark);
}

TEST_F(Analysis, ReaderLimitsAndMessages) {
    std::string many = "N (";
    for (int i = 0; i < 45; i++)
        many += i % 2 ? "sing, " : "plur, ";
    many += "GENDER, masc, fem, NUMBER)";
    lines.clear();
    // The list for N holds 45 alternating values and then four more items. Everything past its
    // 39th item is refused with one message each: the last six values and all four items after
    // them. V's unknown attribute and the stray X terminal each give their own message.
    merror_readtables(write("mr", "V (zork) X ) " + many).c_str());
    const std::string full = "Maximum allowable types/values for a terminal";
    EXPECT_EQ(messages(),
              (V{err("morph error input", "V", "Attribute not in attribute list", "zork"),
                 err("morph error input", "X", "Terminal not in terminal list", "X"),
                 err("morph error input", "N", full.c_str(), "sing"),
                 err("morph error input", "N", full.c_str(), "plur"),
                 err("morph error input", "N", full.c_str(), "sing"),
                 err("morph error input", "N", full.c_str(), "plur"),
                 err("morph error input", "N", full.c_str(), "sing"),
                 err("morph error input", "N", full.c_str(), "plur"),
                 err("morph error input", "N", full.c_str(), "GENDER"),
                 err("morph error input", "N", full.c_str(), "masc"),
                 err("morph error input", "N", full.c_str(), "fem"),
                 err("morph error input", "N", full.c_str(), "NUMBER")}));
    const int *row = mrdata[lookup_terminal("N")];
    EXPECT_EQ(row[0], att_class) << "one type kept";
}

// Eleven types for N and 21 values of one type for V: the modification table keeps
// ten slots and twenty values, says so once per category, and gives its records back.
TEST_F(Analysis, ModificationTableLimits) {
    // Eleven types T1 to T11 with two values each for N, and one type BIG with 21 values for V.
    std::string attrs, types = "N (", values = "BIG (";
    for (int t = 1; t <= 11; t++) {
        attrs += "T" + std::to_string(t) + " (t" + std::to_string(t) + "a, t" + std::to_string(t) +
                 "b) ";
        types += "T" + std::to_string(t) + ", ";
    }
    for (int v = 1; v <= 21; v++)
        values += (v > 1 ? ", b" : "b") + std::to_string(v);
    // The attribute and terminal lists are replaced by ones read from files that write() makes for
    // this test.
    clearattributes();
    clear_terminals();
    readattr(write("attr", attrs + values + ")").c_str());
    read_terminals(write("tmnl", "N V").c_str());
    merror_readtables(write("mr", types + ") V (BIG)").c_str());
    int before = delayptr;
    lines.clear();
    int mark = mrmodify();
    const std::string full = "Maximum allowable types/values for a terminal";
    // The limit message appears once for each terminal, though N has one type too many and V one
    // value too many.
    EXPECT_EQ(messages(), (V{err("", "", full.c_str(), "N"), err("", "", full.c_str(), "V")}));
    EXPECT_EQ(mrmod[lookup_terminal("N")][0][0], MRSLOTS);
    EXPECT_EQ(mrmod[lookup_terminal("V")][1][0], MRVALUES);
    // Ten slots of two values for N and twenty values for V are taken as records; mrrelease gives
    // all of them back.
    EXPECT_EQ(delayptr, before + MRSLOTS * 2 + MRVALUES); // two values a type, twenty
    mrrelease(mark);
    EXPECT_EQ(delayptr, before);
}

TEST_F(Analysis, PhonologicalSpellingFph) {
    // The entry with an empty name is refused with a message. morph_passes then points the sounds
    // at field 22 of each record.
    phon_readtables(write("ipa", "\"f\" (\"f\", \"ph\") \"o\" (\"o\", \"eau\") \"xt\" (\"t\") "
                                 "\"\" (\"q\")")
                        .c_str());
    ASSERT_NE(phontablelist, nullptr);
    EXPECT_EQ(messages(), V{err("phon table input", "table ", "table without a name")});
    morph_passes[PHONOROW][1] = 22;
    morph_passes[PHONOROW][2] = 0;
    sentence({"le", "photo"});
    // field 22 of photo transcribes it as "foto"
    EXPECT_EQ(report("le foto"),
              (V{"BEST ROOT : R2", "SCORE     : 3", "EXPECTED : le photo", "RESPONSE : le foto",
                 "C1 S1   EXACT   le/le", "C2 S2   PHONO photo/foto   ph/f ", "***"}));
    // "fotto" is neither a listed spelling of photo's sounds nor close enough, so photo is
    // reported missing.
    EXPECT_EQ(report("le fotto").at(4), "C2 --  MISSING  photo");
}

// chats is both a form of chat and a spelling of its sounds: the form wins, and its
// line shows only the values that differ; chas is only a spelling of the sounds.
TEST_F(Analysis, AFormOfTheWordIsNotASpellingError) {
    merror_readtables(write("mr", "N (NUMBER)").c_str());
    phon_readtables(write("ipa", "\"S\" (\"ch\") \"a\" (\"a\", \"as\", \"at\", \"ats\")").c_str());
    morph_passes[PHONOROW][1] = 22;
    morph_passes[PHONOROW][2] = 0;
    sentence({"le", "chat"});
    // chats is a MORPH line although morph weighs 5 and phon 3: the form is chosen before the
    // spelling, not by the lower score.
    EXPECT_EQ(report("le chats").at(5), "C2 S2   MORPH    chat/chats sing/plur  ");
    EXPECT_EQ(report("le chas").at(5), "C2 S2   PHONO chat/chas   at/as ");
}

TEST_F(Analysis, RelatedWordsThroughTags) {
    // syn and ant both name field 7, "none" has no field, and "broken" names field 9, which no
    // record here uses.
    tag_readtables(write("tg", "syn (7) ant (7) none () broken (9)").c_str());
    ASSERT_NE(find_tag(6), nullptr);
    EXPECT_EQ(find_tag(6)->field, 7);
    sentence({"le", "chat"});
    // Over 1100 runs, d_table_count returns to its mark each time, so no analysis leaves entries
    // behind.
    for (int run = 0; run < 1100; run++) {
        int mark = d_table_count;
        lines.clear();
        err_analysis("le minet");
        ASSERT_EQ(d_table_count, mark);
    }
    EXPECT_EQ(log(REPORTCORE).at(5), "C2 S2   LEX chat/minet  7:syn");
    // The related word's line gives the field and the tag that names the relation: chien is an ant
    // of chat, and matou a syn.
    EXPECT_EQ(report("le chien").at(5), "C2 S2   LEX chat/chien  7:ant");
    EXPECT_EQ(report("le matou").at(5), "C2 S2   LEX chat/matou  7:syn");
}

TEST_F(Analysis, IndirectionFaults) {
    tag_readtables(write("tg", "syn (7) ant (7)").c_str());
    struct Case {
        const char *field;
        const char *message;
    } cases[] = {
        {"syn:\"zzz\"", "Indirection not found"},
        {"syn \"minet\"", "Indirection not found"},
        {"syn:\"minet", "[Indirection] Closing quote missing"},
    };
    for (const Case &c : cases) {
        // The lexicon is rebuilt for each case, so chat carries only that case's field 7.
        clearlexicon();
        initdict();
        lexicon(std::string("\"chat\"|N|sing|5|\"chat\"||") + c.field +
                "|\n\"minet\"|N|sing|5|\"minet\"|\n");
        chain({rec("chat")});
        setword(leaf[0], "chat");
        lexdiff d = {};
        lines.clear();
        err_match_syn("minet", leaf[0], &d);
        EXPECT_EQ(d.matchclass, 0) << c.field;
        V got = log();
        ASSERT_FALSE(got.empty()) << c.field;
        EXPECT_NE(got[0].find(c.message), std::string::npos) << got[0];
        clear_lexdiff(&d);
        purge_tree(top);
        top = nullptr;
        leaf.clear();
    }
}

TEST(Report, HandMadeMatrixIsCutAt30000) {
    const int x = 2000, y = 1;
    // 2000 expected words against one response word, with no match anywhere, so every expected
    // word is reported missing.
    std::vector<lexdiff> m(x * y);
    for (lexdiff &d : m)
        d = {C_NONE, {}, {}};
    treenode *top = makenode("S");
    treenode **end = &top->son;
    for (int i = 0; i < x; i++) {
        *end = makenode("N");
        free((*end)->morphed_word);
        (*end)->morphed_word = v_strdup("mot^");
        end = &(*end)->sibling;
    }
    thread(top);
    err_lex w = {(char *)"zz", nullptr, nullptr};
    char *r = err_get_report(m.data(), x, y, &w, top);
    ASSERT_NE(r, nullptr);
    // The report stops at REPORTLEN - 1 characters, and its first line shows "mot^" without its
    // mark.
    EXPECT_EQ(strlen(r), size_t(REPORTLEN - 1));
    EXPECT_EQ(std::string(r).substr(0, 20), "C1 --  MISSING  mot\n");
    free(r);
    purge_tree(top);
}

TEST_F(Analysis, ListingOfTheRootTreesVariants) {
    // With no trees and no tables yet, the listing logs nothing.
    generate_enumerations();
    EXPECT_EQ(log(), V{});
    merror_readtables(write("mr", "N (NUMBER)").c_str());
    chain({rec("chat")});
    give(leaf[0], "sing");
    setword(leaf[0], "`chat");
    const V listing = {"",
                       "ORIGINAL WORD: `chat",
                       "",
                       "Morphological variations:     Attribute list:",
                       "plur;chats",
                       "sing;chat",
                       ""};
    // A single-root run lists ROOT; after extra roots, whose ROOT tree has no words, the
    // trees of the root set.
    treenode *bare = makenode("ROOT");
    struct Case {
        treenode *main, *second;
        const char *single;
    } cases[] = {{top, nullptr, "chat"}, {bare, top, nullptr}};
    // Both ways of running, a single root or extra roots with a wordless ROOT tree, give the same
    // listing. Each gives back its records and clears the variants.
    for (const Case &c : cases) {
        root = c.main;
        rootPtrs[2] = c.second;
        genSentences[0] = c.single ? v_strdup(c.single) : nullptr;
        int before = delayptr;
        lines.clear();
        generate_enumerations();
        EXPECT_EQ(log(), listing) << (c.single ? "single" : "extra roots");
        EXPECT_EQ(delayptr, before);
        EXPECT_EQ(leaf[0]->mvar, nullptr);
        free(genSentences[0]);
        genSentences[0] = nullptr;
    }
    root = nullptr;
    purge_tree(bare);
}
