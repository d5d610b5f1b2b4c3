// Lexical transformations: the LXTRANSF reader and its messages, runs of rules over a
// tiny lexicon (shared variables, field references, morphology items), interrupting
// and resuming, the store filling up, and in-lexicon transformations.
#include "engine_fixture.h"
#include <cstring>
#include "attr_list.h"
#include "ilt.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "lt_input.h"
#include "lt_mem.h"
#include "lt_misc.h"
#include "lt_rule.h"
#include "morphology.h"
#include "syn_cf.h"
#include "trees.h"
#include "uninstall.h"

namespace {

// run() reads back only this corefile's log, and interrupting() counts only the writes made to it.
constexpr int OUT = 1; // the corefile results go to

// Gives each test a fresh grammar with two attribute types, three terminals and six words, and no
// rules loaded. The helpers pass rule text through a file and hand back either the error lines or
// the lines written to OUT.
class LexTrans : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Clearing the grammar and purging rules first leaves no attribute or rule number from an
        // earlier test that a later read could collide with.
        cleargrammar();
        purge_lt_rules();
        readattr(write("attr", "GENDER (masc, fem) NUMBER (sing, plur)").c_str());
        read_terminals(write("tmnl", "N ADJ NC").c_str());
        initdict();
        // Each entry has the word, category, attributes, a number and #1 as fields 1 to 5. A rule
        // writes field 4 padded to four digits, so the 10 of chats comes out as 0010.
        readdict(write("lex", "\"chat\"|N|masc, sing|20|#1|\n"
                              "\"chats\"|N|masc, plur|10|#1|\n"
                              "\"maison\"|N|fem, sing|15|#1|\n"
                              "\"maisons\"|N|fem, plur|7|#1|\n"
                              "\"petit\"|ADJ|masc, sing|5|#1|\n"
                              "\"petite\"|ADJ|fem, sing|5|#1|\n")
                     .c_str());
        installed |= 1 << 11;
        // lt_core picks the corefile that the transformation results are written to.
        lt_core = OUT;
        // interrupting() sets abortreq to stop a run, so every test starts with it cleared, and
        // TearDown clears it again.
        abortreq = 0;
        // Clearing the captured log makes log() and count() see only this test's output.
        lines.clear();
    }
    void TearDown() override {
        purge_lt_rules();
        // clear_SE_PRE(1) empties the lookup table that the InLexicon tests fill; one of them
        // checks that d_table_count returns to 0.
        clear_SE_PRE(1);
        clearlexicon();
        installed = 0;
        abortreq = 0;
        // Tests that swap in interrupting() as the output tap get the fixture's tap back here,
        // even when an assertion ended them early.
        v_tap = tap;
        EngineTest::TearDown();
    }
    // Read a rules file; the engine log's error lines, trailing spaces dropped.
    std::vector<std::string> rules(const std::string &text) {
        // The log is cleared first, so the error lines returned belong to this read only.
        lines.clear();
        readlextrans(write("lx", text).c_str());
        return errors();
    }
    static std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (std::string l : log())
            if (l.rfind("ERROR", 0) == 0) {
                // Trailing spaces are dropped so the expected messages need not repeat the padding
                // the engine writes after them.
                l.erase(l.find_last_not_of(' ') + 1);
                out.push_back(l);
            }
        return out;
    }
    // Select rule n and run it; the lines it wrote to OUT.
    static std::vector<std::string> run(int n) {
        inittrans(n);
        // Clearing after inittrans keeps its selection message out of the log, so a later errors()
        // shows only what exectrans reported.
        lines.clear();
        exectrans();
        return log(OUT);
    }
};

TEST_F(LexTrans, OnePatternWritesEveryNounNewestFirst) {
    // ?|N matches every word of category N, and !1 writes field 1, the quoted word.
    EXPECT_EQ(rules("RULE 1 ?|N _makes_ !1 %"), std::vector<std::string>{});
    // Results come in the reverse of the order the lexicon was read: maisons, read last among the
    // nouns, comes first.
    EXPECT_EQ(run(1),
              (std::vector<std::string>{"\"maisons\"", "\"maison\"", "\"chats\"", "\"chat\""}));
    EXPECT_EQ(count("Total Words Generated: 4."), 1);
    // The results are record lines of the corefile.
    LINE *l = core[OUT].header->up;
    // The line reached through the header's up link is a record line whose object is 1.
    EXPECT_EQ(l->object, 1);
    // After a finished run the rule stays selected and the resume stack is empty.
    EXPECT_EQ(lt_rule_num, 1);
    EXPECT_EQ(StackPtr, nullptr);
}

// For the shared G case, chat (masc, sing) pairs only with petit and maison (fem, sing) only with
// petite, giving two results. For !3, chat's attribute field is written as masc,sing, with a comma
// after each name, and removing NUMBER leaves masc,.
TEST_F(LexTrans, RulesOverTheLexicon) {
    struct {
        const char *rule;
        std::vector<std::string> out;
    } cases[] = {
        // A shared GENDER variable: only pairs whose genders agree; the variable in
        // the right-hand side writes its value's name.
        {"RULE 1 (G:GENDER) ?|N|G,sing _and_ ?|ADJ|G _makes_ [#1.1 \" \" #1.2]|NP|G|0001| %",
         {"\"maison petite\"|NP|fem|0001|", "\"chat petit\"|NP|masc|0001|"}},
        // !3-plur: the attribute field without plur; other fields up to their bar.
        {"RULE 1 ?|N|plur _makes_ !1|N|!3-plur|!4 %",
         {"\"maisons\"|N|fem,|0007", "\"chats\"|N|masc,|0010"}},
        // Leaving out a type takes its value whatever it is; two names can go.
        {"RULE 1 \"chat\"|N _makes_ !3 / !3-NUMBER / !3-masc-sing %", {"masc,sing,/masc,/"}},
        // A morphology item: the word field with its last character doubled, quoted.
        {"RULE 1 \"chat\"|N _makes_ [#1&] %", {"\"chatt\""}},
        // Word patterns, restrictions on fields 4 onward, and any category.
        {"RULE 1 \"ch*\"|N|?|?|#1 _makes_ !1 %", {"\"chats\"", "\"chat\""}},
        {"RULE 1 ?|N||0010 _makes_ !1 %", {"\"chats\""}},
        {"RULE 1 \"*it*\" _makes_ !1|!2 %", {"\"petite\"|ADJ", "\"petit\"|ADJ"}},
        // Quoted text is copied with its quotes; '%' inside quotes does not end the rule.
        {"RULE 1 \"chat\"|N _makes_ \"50%\" !1 %", {"\"50%\"\"chat\""}},
    };
    for (auto &c : cases) {
        // Each case starts from an empty rule table because loading rule 1 a second time would be
        // discarded as a duplicate.
        purge_lt_rules();
        EXPECT_EQ(rules(c.rule), std::vector<std::string>{}) << c.rule;
        EXPECT_EQ(run(1), c.out) << c.rule;
    }
}

TEST_F(LexTrans, SelectionMessages) {
    // Only rule 7 is loaded, so 8 is in range but not loaded, while 0 and 500 fall out of range.
    rules("RULE 7 ?|N _makes_ !1 %");
    struct {
        int n;
        std::string err;
    } cases[] = {
        {500, "ERROR Init LT Rule  Rule number out of range:  500"},
        {0, "ERROR Init LT Rule  Rule number out of range:  0"},
        {8, "ERROR Init LT Rule  Rule has not been loaded yet -  8"},
    };
    for (auto &c : cases) {
        lines.clear();
        inittrans(c.n);
        EXPECT_EQ(errors(), std::vector<std::string>{c.err});
        // A failed selection leaves no rule selected, so the exectrans that follows has nothing to
        // run.
        EXPECT_EQ(lt_rule_num, -1);
    }
    lines.clear();
    exectrans();
    EXPECT_EQ(errors(),
              std::vector<std::string>{"ERROR Exec LT Rule  No Rule has been initialized"});
    lines.clear();
    inittrans(7);
    // A successful selection logs exactly one line and no error.
    EXPECT_EQ(log(), std::vector<std::string>{"LT rule selected: 7."});
    // A category that is no terminal ends the run at once.
    purge_lt_rules();
    // NOUN is read without complaint; only execution finds that it is no terminal, and then
    // nothing is written.
    rules("RULE 2 ?|NOUN _makes_ !1 %");
    EXPECT_EQ(run(2), std::vector<std::string>{});
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "ERROR Exec LT Rule  Terminal class not recognized -  NOUN"});
}

TEST_F(LexTrans, ReaderMessages) {
    // Messages raised once the rule number is read carry this prefix with the number; messages
    // raised before it carry none.
    const std::string at = "ERROR LT Rules rule 3 ";
    const std::string failed = "ERROR LT Rules rule 3 Failed to load rule 3";
    const std::string lsp = at + "   Error reading Lexical Search Pattern";
    struct {
        std::string text;
        // A failing rule logs its innermost message first, then the part being read, then the
        // failure to load the rule.
        std::vector<std::string> errs;
    } cases[] = {
        {"junk RULE 3 ?|N _makes_ !1 %", {"ERROR LT Rules  Warning -- characters ignored"}},
        {"RULE x3 ?|N _makes_ !1 %", {"ERROR LT Rules  Rule number out of range or garbled x3"}},
        {"RULE 0 ?|N _makes_ !1 %", {"ERROR LT Rules  Rule number out of range or garbled 0"}},
        {"RULE 500 ?|N _makes_ !1 %", {"ERROR LT Rules  Rule number out of range or garbled 500"}},
        {"RULE 99999999999999999999 ?|N _makes_ !1 %",
         {"ERROR LT Rules  Rule number out of range or garbled 99999999999999999999"}},
        {"RULE ( ?|N _makes_ !1 %", {"ERROR LT Rules  Unable to get rule number"}},
        {"RULE 3 ?|N _makes_ !1 % RULE 3 ?|N _makes_ !1 %",
         {"ERROR LT Rules  Rule discarded -- duplicate rule  3"}},
        {"RULE 3 (:GENDER) ?|N _makes_ !1 %",
         {at + "   Syntax Error. 1", at + "   Error reading common attribute clause", failed}},
        {"RULE 3 (G GENDER) ?|N _makes_ !1 %",
         {at + "   Syntax Error. 2", at + "   Error reading common attribute clause", failed}},
        {"RULE 3 (G:) ?|N _makes_ !1 %",
         {at + "   Syntax Error. 3", at + "   Error reading common attribute clause", failed}},
        {"RULE 3 (G:masc) ?|N _makes_ !1 %",
         {at + "   Attribute type unknown: masc", at + "   Error reading common attribute clause",
          failed}},
        {"RULE 3 ?|N|GENDER _makes_ !1 %",
         {at + "   Attribute classes not legal in LSPs:  GENDER", lsp, failed}},
        {"RULE 3 ?|N|neuter _makes_ !1 %", {at + "   Attribute unknown: neuter", lsp, failed}},
        {"RULE 3 ?|N|( _makes_ !1 %", {at + "   Error in field 3 of LSP char '('", lsp, failed}},
        {"RULE 3 ?|N|masc ( _makes_ !1 %",
         {at + "   Error after field 3 of LSP char '('", lsp, failed}},
        {"RULE 3 ?|N|? masc _makes_ !1 %", {at + "   Syntax Error. identifier: masc", lsp, failed}},
        {"RULE 3 ?|( _makes_ !1 %", {at + "   Error in field 2 of LSP char '('", lsp, failed}},
        {"RULE 3 \"ch\"at|N _makes_ !1 %",
         {at + "   Error in field 1 of LSP \"ch\"at", lsp, failed}},
        {"RULE 3 _makes_ !1 %", {at + "   Error in field 1 of LSP", lsp, failed}},
        {"RULE 3 ?|N", {at + "   Unexpected end of file.", lsp, failed}},
        {"RULE 3 ?|N % RULE 4 ?|N _makes_ !1 %",
         {at + "   Unexpected end of rule token encountered.  Expected one of the following:  "
               "'|' _and_ _lsp_ _makes_ _rhs_",
          lsp, failed}},
        {"RULE 3 ?|N SELECT _makes_ !1 %",
         {at + "   Unexpected reserved word encountered.  Expected one of the following:  "
               "'|' _and_ _lsp_ _makes_ _rhs_",
          lsp, failed}},
        {"RULE 3 ?|N _makes_ !1",
         {at + "   Unexpected end of file.", at + "   Error reading right hand side", failed}},
        {"RULE 3 ?|N _makes_ \"!1 %",
         {at + "   Unexpected end of file.", at + "   Error reading right hand side", failed}},
    };
    for (auto &c : cases) {
        // Purging before each case keeps rule 3 free, so only the case's own text can produce the
        // messages.
        purge_lt_rules();
        EXPECT_EQ(rules(c.text), c.errs) << c.text;
    }
    // A failed rule is not loaded; reading goes on after its '%', and a forgotten '%'
    // leaves the next rule whole.
    purge_lt_rules();
    // Rule 3 fails at neuter. Rule 4 runs into RULE 5 without a '%' and is not stored, while rule
    // 5 loads with its right-hand side kept as the text !2.
    rules("RULE 3 ?|N|neuter _makes_ !1 % RULE 4 ?|N _makes_ !1 RULE 5 ?|N _makes_ !2 %");
    EXPECT_EQ(ltruleheader[3], nullptr);
    EXPECT_EQ(ltruleheader[4], nullptr);
    ASSERT_NE(ltruleheader[5], nullptr);
    EXPECT_STREQ(ltruleheader[5]->rhs, "!2");
    // lt_delayptr counts the attribute instances in use, so 0 means neither failed rule kept any.
    EXPECT_EQ(lt_delayptr, 0) << "the failed rules' instances are given back";
}

static std::string pairs(const char *two, int n) {
    // Returns the two-character string repeated n times, 2n characters in all, used to build texts
    // just at or over a limit.
    std::string s;
    for (int i = 0; i < n; i++)
        s += two;
    return s;
}

// Each pair of cases sits at a limit, where one more character turns a loaded rule into a refused
// one with exactly one overflow message. A quoted word of 1021 a's loads and 1022 does not; 13837
// "b," pairs (27674 characters) in field 4 load and one more b does not; 2047 "c," pairs on the
// right load.
TEST_F(LexTrans, OverlongParts) {
    struct {
        std::string text;
        bool loaded;
    } cases[] = {
        {"RULE 3 \"" + std::string(1021, 'a') + "\"|N _makes_ !1 %", true},
        {"RULE 3 \"" + std::string(1022, 'a') + "\"|N _makes_ !1 %", false},
        {"RULE 3 ?|N|?|" + pairs("b,", 13837) + " _makes_ !1 %", true},
        {"RULE 3 ?|N|?|" + pairs("b,", 13837) + "b _makes_ !1 %", false},
        {"RULE 3 ?|N _makes_ " + pairs("c,", 2047) + " %", true},
        {"RULE 3 ?|N _makes_ " + pairs("c,", 2047) + "c %", false},
    };
    for (auto &c : cases) {
        purge_lt_rules();
        std::vector<std::string> errs = rules(c.text);
        // The text's size labels a failing case, since the text itself is too long to print
        // usefully.
        EXPECT_EQ(ltruleheader[3] != nullptr, c.loaded) << c.text.size();
        int overflow = 0;
        // The overflow message is counted rather than compared whole, because other messages for
        // the same rule may come with it.
        for (const std::string &e : errs)
            overflow +=
                e.find("   Buffer overflow.  Expected one of the following: ") != std::string::npos;
        EXPECT_EQ(overflow, c.loaded ? 0 : 1) << c.text.size();
    }
}

TEST_F(LexTrans, VariablesBeyondOneByteAreRefused) {
    // Instances 0..126 can be written into a right-hand side; the variable at 127 not.
    std::string decl = "(";
    // Builds (V0:GENDER,V1:GENDER,...,V127:GENDER), 128 variables, with no comma before the first.
    for (int i = 0; i < 128; i++)
        decl += (i ? ",V" : "V") + std::to_string(i) + ":GENDER";
    decl += ")";
    EXPECT_EQ(rules("RULE 3 " + decl + " ?|N|V126 _makes_ V126 %"), std::vector<std::string>{});
    ASSERT_NE(ltruleheader[3], nullptr);
    // V126 is never bound to a value, so it matches either gender and all four nouns are written.
    EXPECT_EQ(run(3).size(), 4u);
    // The same declaration is accepted, but V127 fails when the right-hand side is read, so rule 4
    // is not stored.
    EXPECT_EQ(rules("RULE 4 " + decl + " ?|N|V127 _makes_ V127 %"),
              (std::vector<std::string>{
                  "ERROR LT Rules rule 4    Ran out of table space for attributes V127",
                  "ERROR LT Rules rule 4    Error reading right hand side",
                  "ERROR LT Rules rule 4 Failed to load rule 4"}));
    EXPECT_EQ(ltruleheader[4], nullptr);
    // A full instance table refuses the rule that needs one more.
    lt_delayptr = MAXDELAY;
    EXPECT_EQ(rules("RULE 5 ?|N|masc _makes_ !1 %")[0],
              "ERROR LT Rules rule 5    Ran out of table space for attributes");
    EXPECT_EQ(ltruleheader[5], nullptr);
}

TEST_F(LexTrans, RightHandSideErrorsEndTheRun) {
    struct {
        const char *rule;
        std::string err;
    } cases[] = {
        {"RULE 1 ?|N _makes_ !9.9 %", "   Bad LSP field reference --  field 9 from lsp 9"},
        {"RULE 1 ?|N _makes_ !1.2 %", "   Bad LSP field reference --  field 1 from lsp 2"},
        {"RULE 1 ?|N _makes_ !1.0 %", "   Bad LSP field reference --  field 1 from lsp 0"},
        {"RULE 1 ?|N _makes_ !x %", "   Syntax error near '!' in right hand side of rule"},
        {"RULE 1 ?|N _makes_ !1. %", "   Syntax error near '!' in right hand side of rule"},
        {"RULE 1 ?|N _makes_ !3-neuter %", "   Attribute unknown: neuter"},
        {"RULE 1 ?|N _makes_ [#1 %", "   Expecting closing brace for morphology expression"},
        {"RULE 1 ?|N _makes_ "
         "[a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,"
         "a,a,a,a,a,a,a,a,a,a,a,a] %",
         "   Morphology string too long"},
        {"RULE 1 ?|N _makes_ "
         "[a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,"
         "a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,"
         "a,a,a,a,a,"
         "a,a,a,a,a,a,a,a,a,a,a] %",
         "   Morphology string too long"},
    };
    for (auto &c : cases) {
        purge_lt_rules();
        ASSERT_EQ(rules(c.rule), std::vector<std::string>{}) << c.rule;
        // Each case reads cleanly and fails at run time, writing nothing and leaving no resumable
        // state behind.
        std::vector<std::string> out = run(1);
        EXPECT_EQ(out, std::vector<std::string>{}) << c.rule;
        EXPECT_EQ(errors(), std::vector<std::string>{"ERROR Exec LT Rule  " + c.err}) << c.rule;
        EXPECT_EQ(StackPtr, nullptr);
        EXPECT_EQ(InProgress, 0);
    }
    // A result beyond 1023 characters fails the run.
    purge_lt_rules();
    // The quoted 1100 x's make a result longer than 1023 characters, so nothing is written.
    rules("RULE 1 ?|N _makes_ \"" + std::string(1100, 'x') + "\" %");
    EXPECT_EQ(run(1), std::vector<std::string>{});
    EXPECT_EQ(errors(),
              std::vector<std::string>{"ERROR Exec LT Rule     Result of LT rule too long"});
}

// The lines an uninterrupted run of rule 1 writes.
static std::vector<std::string> whole;
static int stopafter; // interrupt once this many results were written
// Passes each write to the fixture's tap, then counts down writes to OUT and sets abortreq when
// the count reaches zero. With stopafter at -1 the count goes to -2, -3 and so on, never zero, so
// the run is never stopped.
static void interrupting(int cr, const char *text, int len) {
    EngineTest::tap(cr, text, len);
    if (cr == OUT && --stopafter == 0) abortreq = 1;
}

TEST_F(LexTrans, InterruptAndResumeContinueWithTheNextCombination) {
    // Any category of either gender matches here: chat, chats and petit are masc, and maison,
    // maisons and petite are fem. That gives 3 × 3 pairs per gender, a word paired with itself
    // included, times two genders, which is 18.
    rules("RULE 1 (G:GENDER) ?|?|G _and_ ?|?|G _makes_ !1.1 !1.2 G %");
    whole = run(1);
    ASSERT_EQ(whole.size(), 18u); // three words of each gender, paired with each other
    std::vector<std::string> got;
    // Selecting again resets the finished run; the log is cleared only here, so the pieces of
    // every stopped pass add up in it.
    inittrans(1);
    lines.clear();
    v_tap = interrupting;
    // Stopping after 3, 7 and 1 results writes 11 of the 18, and each stop keeps the stack so the
    // run can resume.
    for (int stops : {3, 7, 1}) {
        stopafter = stops;
        exectrans();
        EXPECT_EQ(InProgress, 1);
        EXPECT_NE(StackPtr, nullptr);
    }
    stopafter = -1;
    exectrans();
    EXPECT_EQ(InProgress, 0);
    // The last pass writes the remaining 7, and the joined log matches the uninterrupted run with
    // no gap or repeat.
    EXPECT_EQ(log(OUT), whole);
    // Only the finishing pass prints the total, and it counts the results of all four passes.
    EXPECT_EQ(count("Total Words Generated: 18."), 1);
    // RXTRANSF forgets a run in progress: the next run starts from the beginning.
    stopafter = 2;
    lines.clear();
    exectrans();
    // Selecting the rule mid-run drops its stack, so the next run starts over instead of resuming
    // after the second result.
    inittrans(1);
    EXPECT_EQ(StackPtr, nullptr);
    stopafter = -1;
    lines.clear();
    exectrans();
    EXPECT_EQ(log(OUT), whole);
}

TEST_F(LexTrans, AFullStoreStopsAsIfInterrupted) {
    rules("RULE 1 ?|N _makes_ !1 %");
    inittrans(1);
    int64_t saved = avail;
    full = 1;
    // With full set and avail at hiaddr the store has no room, so the first result cannot be
    // added.
    avail = hiaddr; // no room for another line
    lines.clear();
    exectrans();
    // Nothing is written, yet the run stays in progress just as after an interrupt.
    EXPECT_EQ(InProgress, 1);
    EXPECT_EQ(log(OUT), std::vector<std::string>{});
    avail = saved;
    full = 0;
    // Once the store has room again, the resumed run writes all four nouns, the refused first word
    // included.
    exectrans();
    EXPECT_EQ(log(OUT),
              (std::vector<std::string>{"\"maisons\"", "\"maison\"", "\"chats\"", "\"chat\""}));
    EXPECT_EQ(count("Total Words Generated: 4."), 1);
}

TEST_F(LexTrans, AResumedRunWhoseLexiconWasReplacedStartsAgain) {
    rules("RULE 1 ?|N _makes_ !1 %");
    inittrans(1);
    v_tap = interrupting;
    stopafter = 1;
    exectrans();
    ASSERT_EQ(InProgress, 1);
    initdict(); // the records the run stood on are freed
    readdict(write("lex2", "\"chien\"|N|masc, sing|20|#1|\n").c_str());
    stopafter = -1;
    lines.clear();
    // Only chien comes out: the resumed run starts over on the new lexicon instead of stepping on
    // the freed records.
    exectrans();
    EXPECT_EQ(log(OUT), std::vector<std::string>{"\"chien\""});
}

TEST_F(LexTrans, PatternsOfTheSelectedRuleForGuards) {
    rules("RULE 1 \"chat\"|N _and_ \"petit\"|ADJ _makes_ !1.1 !1.2 %");
    lines.clear();
    // Rule 1 is loaded but not selected, so asking for its pattern fails with a message.
    EXPECT_EQ(lt_getlspptr(1), nullptr);
    EXPECT_EQ(errors(), std::vector<std::string>{"ERROR      Rule has not been selected yet"});
    // run(1) selects the rule, and its patterns become available.
    run(1);
    treenode *second = lt_getlspptr(2);
    ASSERT_NE(second, nullptr);
    // The second pattern is the ADJ one, and its name holds the category.
    EXPECT_STREQ(second->name, "ADJ");
    lines.clear();
    for (int bad : {0, 3, -1})
        EXPECT_EQ(lt_getlspptr(bad), nullptr);
    EXPECT_EQ(errors().size(), 3u);
    EXPECT_EQ(errors()[0], "ERROR         Bad LSP number");
}

// ---- in-lexicon transformations

class InLexicon : public LexTrans {
  protected:
    void SetUp() override {
        LexTrans::SetUp();
        // Adds an NC entry whose word is _ilt_, with two patterns after _lsp_ and the record to
        // build after _rhs_.
        readdict(write("ilt", "_ilt_|NC|fem, sing|5|_lsp_ \"maison\"|N|fem|_lsp_ ?|ADJ|fem|"
                              "_rhs_ [#1.1 \" \" #1.2]|NC|fem|0001|#1|\n")
                     .c_str());
        // Empties the lookup table and zeroes both barriers, so lookup() hands out slots starting
        // from 0.
        d_table_count = global_barrier = preselect_barrier = 0;
        lines.clear();
    }
    // A lookup of category cls, filled as from a leaf.
    static t_dict_lookup *lookup(const char *cls) {
        // Takes the next slot of dict_table and releases whatever it held before refilling it.
        t_dict_lookup *l = &dict_table[d_table_count++];
        release_lookup(l);
        l->cls = v_strdup(cls);
        l->pointed_at = 1;
        return l;
    }
};

TEST_F(InLexicon, TheRightHandSideBecomesEachLookupsOwnRecord) {
    t_dict_lookup *a = lookup("NC"), *b = lookup("NC");
    // Resolving the two NC lookups runs the in-lexicon transformation for each of them.
    getwords(0);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    ASSERT_NE(a->dictionary, nullptr);
    ASSERT_NE(b->dictionary, nullptr);
    // maison (fem) and petite (fem) match the two patterns, and the record takes the right-hand
    // side's NC|fem|0001|#1| fields.
    EXPECT_STREQ(a->dictionary, "\"maison petite\"|NC|fem|0001|#1|");
    EXPECT_STREQ(b->dictionary, a->dictionary);
    EXPECT_NE(a->dictionary, b->dictionary) << "each lookup owns its record";
    // The patterns' own lookups were resolved like any other.
    ASSERT_NE(a->lspseq, nullptr);
    ASSERT_NE(a->lspseq->right, nullptr);
    EXPECT_EQ(a->lspseq->right->left, a->lspseq);
    EXPECT_EQ(a->lspseq->sibling, a->lspseq->right);
    // The ADJ pattern resolved to petite's stored record; the comparison starts after its first
    // byte.
    EXPECT_STREQ(a->lspseq->right->dictionary->dictionary + 1,
                 "petite\"|ADJ|\x19\x01\x02 \x19\x02\x01 |0005|#1||");
    // Scanning again changes nothing; a new run frees every copy.
    scan_ilts();
    // Scanning a second time leaves the built record unchanged.
    EXPECT_STREQ(a->dictionary, "\"maison petite\"|NC|fem|0001|#1|");
    clear_SE_PRE(1);
    // Clearing for a new run frees every lookup and returns the count to 0.
    EXPECT_EQ(d_table_count, 0);
}

TEST_F(InLexicon, MalformedEntriesGiveNoSequence) {
    const char *bad[] = {
        "\x0c",
        "\x0c|NC||0001|",
        "\x0c|NC||0001|\x09\"maison|N|\x0b!1|",
        "\x0c|NC||0001|\x09\"maison\"||fem|\x0b!1|",
        "\x0c|NC||0001|\x09\"maison\"x|N|\x0b!1|",
        "\x0c|NC||0001|\x09\"maison\"|N|fem|",
        "\x0c|NC||0001|\x09\"maison\"|N|neuter|\x0b!1|",
        "\x0c|NC||0001|\x09\"maison\"|N|fem;|\x0b!1|",
        "\x0c|NC||0001|\x09\x0b!1|",
        "\x0c|NC||0001|\x09|\x0b!1|",
    };
    // Each malformed record gives no pattern sequence and logs at least one error.
    for (const char *rec : bad) {
        lines.clear();
        EXPECT_EQ(ilt_create_lsps(rec), nullptr) << rec;
        EXPECT_FALSE(errors().empty()) << rec;
    }
    // A well-formed record with one pattern, a word pattern, two attributes and fields 4 and 5.
    treenode *seq = ilt_create_lsps("\x0c|NC||0001|\x09\"ma*\"|N|fem,sing|?|#1|\x0b!1|");
    ASSERT_NE(seq, nullptr);
    EXPECT_STREQ(seq->name, "N");
    // preferredchoice holds the word pattern without its quotes.
    EXPECT_STREQ(seq->preferredchoice, "ma*");
    // restrictions keeps the fields from 4 onward, with the first three left empty.
    EXPECT_STREQ(seq->restrictions, "|||?|#1|");
    EXPECT_EQ(attr_list_count(seq->attributes), 2);
    EXPECT_EQ(seq->right, nullptr);
    // The sequence and its lookups are freed here, since no run owns them.
    purge_tree2(seq);
    clear_SE_PRE(1);
}

TEST_F(InLexicon, AMalformedChosenEntryGivesNoWord) {
    readdict(write("bad", "_ilt_|NC||5|_lsp_ \"maison\"|N|fem|\n").c_str());
    clearlexicon();
    initdict();
    // The entry has patterns but no _rhs_ part.
    readdict(write("bad", "_ilt_|NC||5|_lsp_ \"maison\"|N|fem|\n").c_str());
    t_dict_lookup *a = lookup("NC");
    lines.clear();
    getwords(0);
    EXPECT_EQ(a->dictionary, nullptr);
    // The lookup gets no record, carries error code 3, and logs exactly one message.
    EXPECT_EQ(a->error, 3);
    EXPECT_EQ(errors(), std::vector<std::string>{"ERROR   Malformed in-lexicon transformation"});
}

} // namespace

namespace {

TEST_F(LexTrans, MorphologyItemsAndGuardsSeeTheChosenEntries) {
    // A guard's field test with a pattern number reads that pattern's chosen entry.
    new_readmorph(write("mo", "RULE W <1.2=\"petit\"> : \"m\" ; * : \"f\" ;").c_str());
    // The guard <1.2="petit"> reads field 1 of pattern 2, the adjective, so W yields m before
    // petit and f before petite.
    EXPECT_EQ(rules("RULE 1 (G:GENDER) ?|N|G,sing _and_ ?|ADJ|G _makes_ [$W #1.2] %"),
              std::vector<std::string>{});
    EXPECT_EQ(run(1), (std::vector<std::string>{"\"fpetite\"", "\"mpetit\""}));
    // Clearing the morphology rules keeps W from affecting later tests.
    clear_mrules();
    // A bracketed expression holds at most 99 characters.
    std::string items;
    // 49 "a," items make 98 characters, so adding "a" gives 99, which fits, and "aa" gives 100,
    // which does not.
    for (int i = 0; i < 49; i++)
        items += "a,";
    for (const char *last : {"a", "aa"}) {
        purge_lt_rules();
        rules("RULE 1 \"chat\"|N _makes_ [" + items + last + "] %");
        // 99 characters give one result, "\"\"", and 100 characters give none.
        EXPECT_EQ(run(1), std::vector<std::string>(*last && last[1] ? 0 : 1, "\"\"")) << last;
    }
    // Only the second run's error is left in the log, because run() clears it after selecting each
    // rule.
    EXPECT_EQ(errors(),
              std::vector<std::string>{"ERROR Exec LT Rule     Morphology string too long"});
}

} // namespace
