// Morphology: the rules and tables readers, the expression evaluator, the guard
// evaluator, the passes over a tree, and the MORPHOLOGY, TBLS and MPASSES commands.
#include "morph_fixture.h"
#include "getparam.h"
#include "scrin.h"
#include "nembo.h"
#include "pending.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "uninstall.h"

using V = std::vector<std::string>;

// Expected text of a reader message: the position and up to two details, each followed by a space.
static std::string merr(const std::string &pos, const std::string &a, const std::string &b = "") {
    return "ERROR morphology input " + pos + " " + a + " " + b + " ";
}

// Collects only the lines print_mrules adds, starting from the current end of the shared log.
static V listing() {
    V out;
    size_t from = EngineTest::lines.size();
    print_mrules();
    for (size_t i = from; i < EngineTest::lines.size(); i++)
        out.push_back(EngineTest::lines[i].text);
    return out;
}

// ---- reading

TEST_F(MorphTest, RulesAreStoredAsCollected) {
    // Keywords match in either case; the listing shows blanks outside quotes dropped, _pre_ stored
    // as the byte 0x0e, and each expression closed by |.
    EXPECT_EQ(rules("RULE past\n  * : #5 \"e d\" ;\n  _pre_ sing, x y : $stem & - ;\n"
                    "rule stem fem | ( 1.masc ) : \"a:b;c\" ;"),
              V{});
    // numrules holds the highest rule index, so rules 0 and 1 give 1; -1 means none are loaded.
    EXPECT_EQ(numrules, 1);
    EXPECT_EQ(listing(), (V{"rule: 0 name: past guard: *: mexp: #5\"e d\"|",
                            "rule: 0 name: past guard: \x0esing,xy: mexp: $stem&-|",
                            "rule: 1 name: stem guard: fem|(1.masc): mexp: \"a:b;c\"|"}));
}

TEST_F(MorphTest, ReadingMessages) {
    struct Case {
        const char *text;
        V messages;
        int rules; // numrules afterwards
    } cases[] = {
        {"junk ; RULE a * : \"a\" ;", {merr("", "text before first RULE")}, 0},
        {"RULE ( * : \"a\" ; RULE b * : \"b\" ;", {merr("", "rule has no name")}, 0},
        {"RULE a * : \"a\" ; RULE a * : \"b\" ;", {merr("rule a", "rule name repeated")}, 0},
        {"RULE a x : y : \"z\" ;", {merr("rule a", "second COLON in subrule")}, 0},
        {"RULE a \"z\" ; * : \"y\" ;", {merr("rule a", "incomplete subrule")}, 0},
        {"RULE a * : \"z\"", {merr("rule a", "last subrule incomplete")}, 0},
        {"RULE a * :", {merr("rule a", "last subrule incomplete")}, 0},
    };
    // Rules are cleared before each text, so each count reflects that text alone.
    for (const Case &c : cases) {
        clear_mrules();
        EXPECT_EQ(rules(c.text), c.messages) << c.text;
        EXPECT_EQ(numrules, c.rules) << c.text;
    }
    // The second colon drops the expression text collected so far; the guard stays.
    clear_mrules();
    // With "x : y :", the guard keeps x and its colon, y is dropped, and only the last expression
    // survives.
    rules("RULE a x : y : \"z\" ;");
    ASSERT_NE(ruleheader[0], nullptr);
    EXPECT_STREQ(ruleheader[0]->guard, "x:");
    EXPECT_STREQ(ruleheader[0]->mexp, "\"z\"|");
    // Reading leaves the file position and operation reset.
    EXPECT_EQ(file_position[0], 0);
    EXPECT_STREQ(file_operation, "");
}

TEST_F(MorphTest, FiveHundredRulesAtMost) {
    std::string text;
    for (int i = 0; i < 502; i++)
        text += "RULE r" + std::to_string(i) + " * : \"x\" ;\n";
    // Only slots 0 to 499 exist: r500 is refused with one message and r501 is dropped without
    // another.
    EXPECT_EQ(rules(text), V{merr("rule r500", "too many rules")});
    EXPECT_EQ(numrules, 499);
    EXPECT_STREQ(ruleheader[499]->rulename, "r499");
}

TEST_F(MorphTest, AnEmptyRuleSlotHidesNothing) {
    rules("RULE empty RULE b * : \"b\" ; RULE b * : \"c\" ;");
    EXPECT_EQ(numrules, 1); // the empty rule keeps its number
    EXPECT_EQ(ruleheader[0], nullptr);
    EXPECT_EQ(messages(), V{merr("rule b", "rule name repeated")});
    // A single leaf without a word; $b still finds rule b even though slot 0 is empty.
    chain({nullptr});
    EXPECT_EQ(exp(leaf[0], "$b|"), "b");
}

TEST_F(MorphTest, LongTextsKeepTheirTerminators) {
    std::string word(1200, 'w');
    rules("RULE a * : \"" + word + "\" ;");
    ASSERT_NE(ruleheader[0], nullptr);
    std::string mexp = ruleheader[0]->mexp;
    // The 1200-character text is cut to MREADLEN - 1 bytes and still ends in |.
    EXPECT_EQ(mexp.size(), size_t(MREADLEN - 1));
    EXPECT_EQ(mexp.back(), '|');
}

TEST_F(MorphTest, TablesAreStoredWithTheirCounts) {
    // E() holds one empty element; the stray ) and the unclosed U are reported, but U is still
    // stored.
    EXPECT_EQ(tables("T (a, b, \"c,d\") E() ) U (x ( % y, z"),
              (V{"ERROR table input table E ')' with no table open char ')' ",
                 "ERROR table input table U table not closed at the end of the file  "}));
    lines.clear();
    print_tables();
    EXPECT_EQ(log(), (V{"table T, 3 elements: a|b|\"c,d\"|", "table E, 1 elements: |",
                        "table U, 2 elements: xy|z|"}));
}

TEST_F(MorphTest, ATableOfManyElementsCountsTheStoredOnes) {
    std::string text = "T (";
    for (int i = 0; i < 400; i++)
        text += "abcd,";
    // 401 elements overflow the element buffer, so count must match the elements actually kept.
    tables(text + "e)");
    ASSERT_NE(tablelist, nullptr);
    int bars = 0;
    for (const char *e = tablelist->elements; *e; e++)
        bars += *e == '|';
    EXPECT_EQ(tablelist->count, bars);
    EXPECT_LT(strlen(tablelist->elements), size_t(MREADLEN));
}

// ---- expressions

class Exp : public MorphTest {
  protected:
    void SetUp() override {
        MorphTest::SetUp();
        // walk's field 6 is #5"ed", so #6 yields walked; go's field 6 is empty.
        lexicon("\"walk\"|V|plur.second|5|\"walk\"|#5\"ed\"|\n"
                "\"go\"|V|sing|5|\"go\"||\n");
        // NP has 6, G 2 and THREE 12 elements, enough for a lookup with two indexes.
        tables("NP (\"s1\", \"s2\", \"s3\", \"p1\", \"p2\", \"p3\") G (\"m\", \"f\") "
               "THREE (\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\")");
        // Both rules call themselves without end, to reach the nesting limit.
        rules("RULE twice * : \"x\" $twice ; RULE self * : \"y\" $self $self ;");
        lines.clear();
    }
};

TEST_F(Exp, Operators) {
    chain({rec("walk")});
    setword(leaf[0], "WORD");
    struct Case {
        const char *text, *result;
    } cases[] = {
        {"\"walk\"&-|", "walk"},
        {"\"walk\"&|", "walkk"},
        {"\"ab\"---\"c\"|", "c"},
        {"-&|", ""},
        {" + \"a b\" + |", "a b"},
        {"!\"s\"|", "WORDs"},
        {"#5|", "walk"},
        {"#6|", "walked"},
        {"\"no bar\"", "no bar"},
        {"\"a\"|\"b\"|", "a"},
        {"\"a|b\"|", "a|b"},
        {"\"open", "open"},
        {"NP(plur.second)|", "p2"},
        {"G()|", "m"},
        {"G)|", "m"},
    };
    // & repeats the last character ("walk" becomes "walkk") and each - removes one, so three take
    // "ab" to nothing before "c"; ! gives the node's word; the first | ends the expression, though
    // one inside quotes does not.
    for (const Case &c : cases)
        EXPECT_EQ(exp(leaf[0], c.text), c.result) << c.text;
    EXPECT_EQ(messages(), V{});
}

TEST_F(Exp, TheWordIsCutAt119) {
    chain({rec("walk")});
    std::string text = "\"" + std::string(200, 'a') + "\"&|";
    // The output never holds more than MOUTLEN - 1 characters.
    EXPECT_EQ(exp(leaf[0], text.c_str()), std::string(MOUTLEN - 1, 'a'));
}

TEST_F(Exp, TableReferences) {
    chain({rec("walk")});
    give(leaf[0], "plur.second");
    give(leaf[0], "masc");
    give(leaf[0], "PERSON"); // open
    struct Case {
        const char *text, *result;
        V messages;
    } cases[] = {
        {"NP(plur.second)|", "p2", {}},
        {"NP(NUMBER.PERSON)|", "p2", {}},          // the node's own values
        {"THREE(GENDER,NUMBER.PERSON)|", "e", {}}, // 0 x 6 + 4
        {"G(fem)|", "f", {}},
        {"G(sing.third)|", "", {err("Table index too high", "sing.third")}},
        {"X(a)|", "", {err("Table not found", "X")}},
        {"G(PERSON.NUMBER)|", "", {err("Table index attribute type not present in node")}},
        {"G(NUMBER.PERSON,GENDER,NUMBER.PERSON,GENDER,NUMBER.PERSON,GENDER,NUMBER.PERSON,"
         "GENDER,NUMBER.PERSON,NUMBER.PERSON)|",
         "",
         {err("Table index too high", "NUMBER.PERSON")}},
        {"\"a\"G(nothing)\"b\"|", "ab", {err("Unknown attribute", "nothing")}},
    };
    // For THREE(GENDER,NUMBER.PERSON), masc is index 0 and plur.second is NP's index 4, so the
    // element is the fifth, e.
    for (const Case &c : cases) {
        lines.clear();
        EXPECT_EQ(exp(leaf[0], c.text), c.result) << c.text;
        EXPECT_EQ(log(), c.messages) << c.text;
    }
}

TEST_F(Exp, OpenOrStaleTableIndexes) {
    chain({rec("walk")});
    give(leaf[0], "PERSON");
    // PERSON was given without a value, so sing.PERSON has no settled index; the lookup fails
    // while the text around it stays.
    EXPECT_EQ(exp(leaf[0], "\"a\"NP(sing.PERSON)\"b\"|"), "ab");
    EXPECT_EQ(log(), V{err("Table index attribute type not present in node")});
    lines.clear();
    // A delay record whose contents do not fit this index still makes the lookup fail.
    delayed[comp_attr_element(leaf[0]->attributes->first, 1)] = {3, 9, 1}; // stale value
    EXPECT_EQ(exp(leaf[0], "NP(sing.PERSON)|"), "");
    EXPECT_EQ(log(), V{err("Table index attribute type not present in node")});
}

TEST_F(Exp, RulesAndRecursion) {
    chain({rec("walk")});
    // $twice adds one x per level until the nesting stack is full, giving MSTACKLEN - 1 characters
    // and one message.
    EXPECT_EQ(exp(leaf[0], "$twice|"), std::string(MSTACKLEN - 1, 'x'));
    EXPECT_EQ(log(), V{err("Morph expressions nested too deeply")});
    lines.clear();
    std::string doubly = exp(leaf[0], "$self|"); // invokes itself twice: stops anyway
    EXPECT_EQ(doubly, std::string(MOUTLEN - 1, 'y'));
    EXPECT_EQ(log(), V{err("Morph expressions nested too deeply")});
    lines.clear();
    // An unknown rule is reported and skipped, and the text around it stays.
    EXPECT_EQ(exp(leaf[0], "\"a\"$nosuch\"b\"|"), "ab");
    EXPECT_EQ(log(), V{err("Reference to non-existent morph rule", "nosuch")});
    // MState is back at 0 after every evaluation above.
    EXPECT_EQ(MState, 0);
}

TEST_F(Exp, BadFieldReferences) {
    chain({rec("go"), nullptr});
    // go's field 6 is empty and fields 9 and 0 lie outside the record, so all three are reported
    // and skipped.
    EXPECT_EQ(exp(leaf[0], "\"a\"#6#9#0\"b\"|"), "ab");
    EXPECT_EQ(log(), (V{err("Bad field reference: field 6 from lsp 1"),
                        err("Bad field reference: field 9 from lsp 1"),
                        err("Bad field reference: field 0 from lsp 1")}));
    lines.clear();
    EXPECT_EQ(exp(leaf[1], "#5|"), ""); // a leaf without a word
    EXPECT_EQ(log(), V{err("Bad field reference: field 5 from lsp 1")});
}

TEST_F(Exp, FieldsOfOtherLeavesInTheTransformationModes) {
    chain({rec("go"), rec("walk"), rec("go")});
    for (int mode : {1, 2}) {
        lines.clear();
        // Each evaluation clears MState, so it is set again before every call.
        MState = mode;
        // #5.n reads leaf n counting leaf[0] as 1: .2 is walk, .3 is go, and plain #5 is leaf[0]'s
        // own go.
        EXPECT_EQ(exp(leaf[0], "#5.2\"-\"#5.3\"-\"#5|"), "walk-go-go") << mode;
        EXPECT_EQ(MState, 0);
        MState = mode; // leaf 2's field 6 names its own field 5
        EXPECT_EQ(exp(leaf[0], "#6.2|"), "walked") << mode;
        MState = mode;
        // Leaves 4 and 0 do not exist in a chain of three.
        EXPECT_EQ(exp(leaf[0], "#5.4#5.0|"), "") << mode;
        EXPECT_EQ(log(), (V{err("Bad field reference: field 5 from lsp 4"),
                            err("Bad field reference: field 5 from lsp 0")}));
        // Evaluation leaves current_node on the leaf it started from.
        EXPECT_EQ(current_node, leaf[0]);
    }
    EXPECT_EQ(exp(leaf[0], "#5.2|"), "go"); // mode 0 reads no other leaf
}

// ---- guards

class Guard : public MorphTest {
  protected:
    void SetUp() override {
        MorphTest::SetUp();
        // Field 6 holds a,"b;c":walked, which the <6=...> patterns test.
        lexicon("\"walk\"|V|plur|5|\"walk\"|a,\"b;c\":walked|\n");
        chain({rec("walk"), rec("walk"), rec("walk")});
        give(leaf[0], "fem");
        give(leaf[1], "masc");
        give(leaf[1], "sing");
        give(leaf[2], "plur");
        setword(leaf[0], "left");
        setword(leaf[1], "middle");
        setword(leaf[2], "right");
    }
};

TEST_F(Guard, ElementsAndPrecedence) {
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"*:", 1},
        {"masc:", 1},
        {"fem:", 0},
        {"masc.sing:", 0},
        {"fem,sing|masc:", 1},
        {"fem|sing,masc:", 1},
        {"masc,fem|plur:", 0},
        {"masc,(fem|sing):", 1},
        {"\"mid*\":", 1},
        {"\"left\":", 0},
        {"<6=walk*>:", 1},
        {"<6=b;c>:", 0},
        {"<6=\"b;c\">:", 1},
        {"<6=a>:", 1},
        {"<5=x>:", 0},
        {"<9=*>:", 0},
        {"NUMBER:", 1},
        {"PERSON:", 0},
    };
    // leaf[1] is masc and sing with the word middle; the comma binds tighter than |, and quoted
    // patterns match the word with *. An unquoted ; in a field pattern fails where the quoted
    // "b;c" matches.
    for (const Case &c : cases) {
        EXPECT_EQ(guard(leaf[1], c.text), c.value) << c.text;
        // end_guard is left on the colon that closes the guard.
        EXPECT_EQ(*end_guard, ':') << c.text;
    }
}

TEST_F(Guard, ShortCircuitLeavesOpenValuesAlone) {
    give(leaf[1], "PERSON"); // an open instance: testing a value would settle it
    // leaf[1]'s attributes were given as masc, sing, then PERSON, so the third is the open one;
    // this is its delay record.
    int open = comp_attr_element(leaf[1]->attributes->next->next->first, 1);
    EXPECT_EQ(guard(leaf[1], "*|first,second:"), 1);
    EXPECT_EQ(guard(leaf[1], "\"x*\",first|*:"), 1);
    EXPECT_EQ(guard(leaf[1], "(*|first),*:"), 1);
    // In each of the three guards a * already decides the result, so first is never tested and the
    // value stays open.
    EXPECT_EQ(delayed[open].fixed, 0);
    int v = guard(leaf[1], "\"x*\"|first:");
    // "x*" fails on middle, so first must be tested, which fixes the value; the guard is true only
    // when the recorded choice is 1.
    EXPECT_EQ(v, delayed[open].choice == 1) << delayed[open].cls << " " << delayed[open].choice;
    EXPECT_EQ(delayed[open].fixed, 1);
}

TEST_F(Guard, Designators) {
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"1.plur:", 1},
        {"-1.fem:", 1},
        {"1.masc:", 0},
        {"1xplur,-1xfem:", 1},
        {"2.*:", 1},
        {"5.NUMBER:", 0},
        {"1.\"right\":", 1},
        {"3.*:", 1},
        {"-1.fem,masc:", 0},
        {"(1.plur),masc:", 1},
        {"1.plur|masc:", 1},
        {"1.fem|masc:", 1},
        {"(1.fem|masc),sing:", 1},
        {"1.(plur,0.masc):", 1},
        {"1.(-1.fem),plur:", 1},
        {"1.(plur,-1.masc):", 0},
    };
    // A designator n. moves the test to the leaf n places away and covers the comma-joined rest:
    // "-1.fem,masc" is 0 because masc is also tested on leaf[0], while "1.fem|masc" is 1 because |
    // ends its reach. Nested designators count from leaf[1] itself, so "1.(plur,-1.masc)" tests
    // leaf[0] for masc and fails.
    for (const Case &c : cases)
        EXPECT_EQ(guard(leaf[1], c.text), c.value) << c.text;
    // No leaf there: attribute, field and word tests are false.
    for (const char *text : {"2.plur:", "2.<6=*>:", "2.\"*\":", "-2.fem:"})
        EXPECT_EQ(guard(leaf[1], text), 0) << text;
}

TEST_F(Guard, MalformedGuardsStopAtTheirEnd) {
    // 19 levels of parentheses are accepted; 20 are not.
    std::string deep19 = std::string(19, '(') + "masc" + std::string(19, ')') + ":";
    std::string deep20 = std::string(20, '(') + "masc" + std::string(20, ')') + ":";
    std::string deep99 = std::string(99, '(') + "*:";
    struct Case {
        std::string text;
        int value;
        size_t end; // where end_guard stops
    } cases[] = {
        {"masc", 0, 4},
        {"3", 0, 1},
        {"<5=x", 0, 4},
        {"<6=walk*", 0, 8},
        {":", 0, 0},
        {"masc),*:", 0, 7},
        {"(masc:", 1, 5},
        {"masc?:", 0, 5},
        {"masc?,*:", 0, 7},
        {deep19, 1, deep19.size() - 1},
        {deep20, 0, deep20.size() - 1},
        {deep99, 0, deep99.size() - 1},
        {"-", 0, 1},
        {"1", 0, 1},
    };
    // Without a colon the guard is false and end_guard stops at the end of the string; "(masc:" is
    // accepted without its closing parenthesis.
    for (const Case &c : cases) {
        EXPECT_EQ(guard(leaf[1], c.text.c_str()), c.value) << c.text;
        EXPECT_EQ(size_t(end_guard - (const unsigned char *)c.text.c_str()), c.end) << c.text;
    }
}

TEST_F(Guard, FieldTestsOfATransformationPatternNeedASelectedRule) {
    // A field test on a pattern leaf (6.1) is false and reports an error while no rule is
    // selected.
    EXPECT_EQ(guard(leaf[1], "<6.1=*>:"), 0);
    EXPECT_EQ(log(), V{err("   Rule has not been selected yet ", "", "")});
}

TEST_F(Guard, Preselections) {
    // 0x0e marks a preselection, as in the stored listing; 0x11 takes a value followed by a 0x0e
    // preselection name.
    const char *pre_sing = "\x0esing:", *is_sing = "\x11sing\x0eNUMBER:";
    // No preselection rules are loaded yet, so the test is false and reported.
    EXPECT_EQ(guard(leaf[1], pre_sing), 0);
    EXPECT_EQ(log(), V{err("Preselection: ", "No preselection rule", "sing")});
    lines.clear();
    pre("sing", rec("walk")); // its entry is plur
    pre("fem");               // no right-hand side
    struct Case {
        const char *text;
        int value;
        V messages;
    } cases[] = {
        {pre_sing, 1, {}},
        {"\x0e"
         "fem:",
         1,
         {}},
        {"\x0emasc:", 0, {}},
        {"\x0e"
         "bogus:",
         0,
         {err("Unknown attribute", "bogus:"),
          err("Preselection: ", "Attribute error in PST", "bogus")}},
        {is_sing, 0, {}},
        {"\x11plur\x0eNUMBER:", 1, {}},
        {"\x11plur\x0e"
         "fem:",
         0,
         {err("Preselection: ", "Matching PST has no right-hand side: ", "fem")}},
        {"\x11plur:", 0, {err("Guard following _is_ not in proper form")}},
        {"\x11\x0esing:", 0, {err("Guard following _is_ not in proper form")}},
    };
    // Guards must leave delayptr where it was.
    int before = delayptr;
    // The value after 0x11 is compared with the named preselection's entry: sing fails against
    // walk's plur and plur passes; a preselection without a right-hand side, or a missing 0x0e
    // after the value, is reported and false.
    for (const Case &c : cases) {
        lines.clear();
        EXPECT_EQ(guard(leaf[1], c.text), c.value) << c.text;
        EXPECT_EQ(log(), c.messages) << c.text;
    }
    EXPECT_EQ(delayptr, before); // guards use no delay records
}

// ---- passes

TEST_F(MorphTest, EachPassRunsOverAllLeavesBeforeTheNext) {
    lexicon("\"le\"|DET||5|\"le\"|$art|\n"
            "\"ami\"|N||5|\"ami\"|!|\n"
            "\"arbre\"|N||5|\"arbre\"||\n");
    // If the next leaf's word begins with a, art gives l'; otherwise it gives the node's own word.
    rules("RULE art 1.\"a*\" : \"l'\" ; * : ! ;");
    chain({rec("le"), rec("ami"), rec("le"), rec("arbre")});
    setword(leaf[3], "kept");
    // leaf[3] starts as "kept", so leaf[2] gets l' only because pass 5 rewrote leaf[3] to arbre
    // before pass 6 reached leaf[2].
    morph_passes_run(top, 0); // passes 5 then 6
    EXPECT_EQ(leaf[0]->morphed_word, std::string("l'"));
    EXPECT_EQ(leaf[1]->morphed_word, std::string("ami"));
    EXPECT_EQ(leaf[2]->morphed_word, std::string("l'"));
    EXPECT_EQ(leaf[3]->morphed_word, std::string("arbre")); // field 6 empty: pass 5's form kept
    // Pass list 1 reads 6, 0, 5, so pass 5 is never reached.
    morph_passes[1][1] = 6;
    morph_passes[1][2] = 0;
    morph_passes[1][3] = 5;
    setword(leaf[1], "x");
    morph_passes_run(top, 1); // the list ends at the first 0
    // Pass 6 on ami's field uses !, which gives the current word x.
    EXPECT_EQ(leaf[1]->morphed_word, std::string("x"));
    morph_word(leaf[1], 0); // a pass number below 1 reads an empty field
    morph_word(leaf[1], 40);
    EXPECT_EQ(leaf[1]->morphed_word, std::string("x"));
}

TEST_F(MorphTest, AFieldThatGivesNothingEmptiesTheWord) {
    // "a"&-- yields aa and then nothing; an empty result, unlike an empty field, replaces the
    // word.
    lexicon("\"a\"|N||5|\"a\"&--|\n");
    chain({rec("a"), nullptr});
    setword(leaf[0], "old");
    setword(leaf[1], "none");
    morph_tree(top, 5);
    EXPECT_EQ(leaf[0]->morphed_word, std::string(""));
    EXPECT_EQ(leaf[1]->morphed_word, std::string("none")); // no word chosen: untouched
}

TEST_F(MorphTest, TraverseLeaves) {
    chain({nullptr, nullptr, nullptr});
    // Steps count leaves in either direction; a step past either end, including INT_MIN, or a null
    // start gives nullptr.
    EXPECT_EQ(traverseleaves(leaf[0], 2), leaf[2]);
    EXPECT_EQ(traverseleaves(leaf[2], -2), leaf[0]);
    EXPECT_EQ(traverseleaves(leaf[1], 0), leaf[1]);
    EXPECT_EQ(traverseleaves(leaf[1], 2), nullptr);
    EXPECT_EQ(traverseleaves(leaf[1], INT_MIN), nullptr);
    EXPECT_EQ(traverseleaves(nullptr, 1), nullptr);
}

// ---- commands

class MorphCommands : public MorphTest {
  protected:
    void SetUp() override {
        MorphTest::SetUp();
        // Each test starts with nothing marked installed, and TearDown uninstalls whatever it
        // loaded.
        installed = 0;
    }
    void TearDown() override {
        uninstall(0x1fff);
        MorphTest::TearDown();
    }
    void mpasses(std::vector<int> p) {
        // param[1] is the pass-list row and param[2] onward are its passes; the queued return
        // answers the command's prompt.
        for (size_t i = 0; i < p.size(); i++)
            param[i + 1] = p[i];
        pushfn("\r");
        setmorphpasses();
    }
};

TEST_F(MorphCommands, LoadAndRemove) {
    strcpy(curfile, write("mo", "RULE a * : \"a\" ;").c_str());
    vreadmorph();
    strcpy(curfile, write("tb", "T (x)").c_str());
    vreadtables();
    // numrules 0 after the load means one rule was read.
    EXPECT_EQ(installed, 0x18);
    EXPECT_EQ(numrules, 0);
    // Loaded file names are kept by command letter, indexed from '@'.
    EXPECT_STREQ(nembofilename['m' - '@'], (dir / "mo").c_str());
    EXPECT_STREQ(nembofilename['T' - '@'], (dir / "tb").c_str());
    lines.clear();
    vreadmorph(); // the old rules go first
    // The reload first uninstalls the earlier rules and logs it.
    EXPECT_EQ(log().front(), "uninstalled: MO");
    strcpy(picstring, "mo,tb");
    // Removing both by name leaves no rules (-1), no tables and nothing installed.
    rm_vfiles();
    EXPECT_EQ(numrules, -1);
    EXPECT_EQ(tablelist, nullptr);
    EXPECT_EQ(installed, 0);
}

TEST_F(MorphCommands, Passes) {
    mpasses({3, 7, 8, 0, 0});
    // Row 3 gets passes 7 and 8 from slot 1 on; slot 0 and the rest stay 0.
    EXPECT_EQ(std::vector<int>(morph_passes[3], morph_passes[3] + MPCOLS),
              (std::vector<int>{0, 7, 8, 0, 0, 0}));
    // Row 21 is accepted; row 22 is refused below.
    mpasses({21, 30, 31, 0, 0});
    EXPECT_EQ(morph_passes[21][1], 30);
    EXPECT_EQ(morph_passes[21][2], 31);
    for (std::vector<int> refused : {std::vector<int>{22, 1, 0, 0, 0},
                                     {-1, 1, 0, 0, 0},
                                     {0, 0, 4, 0, 0},
                                     {INT_MAX, 1, 0, 0, 0}}) {
        // Rows 22, -1 and INT_MAX, and a list starting with pass 0, are refused; row 0 keeps its 5
        // and 6.
        mpasses(refused);
        EXPECT_EQ(morph_passes[0][1], 5);
        EXPECT_EQ(morph_passes[0][2], 6);
    }
}

// ---- the syntax reader keeps rule variables out of indirection lists

TEST_F(MorphTest, IndirectionListsNameNoRuleVariables) {
    // A puts rule variable g inside the indirection list tag[g] and is rejected with one Unknown
    // attribute message; B uses g only on N[g], with fixed values in its list, and is kept.
    read_syntax(write("sy", "A = CHOOSE g : GENDER ; N/@6:tag[g] %\n"
                            "B = CHOOSE g : GENDER ; N[g]/@6:tag[masc,!fem] %")
                    .c_str());
    EXPECT_EQ(getrule("A"), nullptr);
    EXPECT_NE(getrule("B"), nullptr);
    int unknown = 0;
    for (const std::string &l : log())
        unknown += l.find("Unknown attribute") != std::string::npos;
    EXPECT_EQ(unknown, 1);
    dump_syntax();
}
