// Find and change: the pattern language, search by unit, counting, CHANGE, the record
// checks of corefile 18 and the statistics.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "corutils.h"
#include "display.h"
#include "getparam.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "float.h"
#include "merger.h"
#include "pending.h"
#include "prcmnd.h"
#include "commands.h"
#include "scan.h"
#include "core_lines.h"
#include "store_check.h"
#include "utilptr.h"
#include "proc.h"

namespace {

// Fill corefile n, leaving the current corefile as it was.
void settextin(int n, const std::vector<std::string> &v) {
    int keep = corenum;
    corenum = n;
    settext(v);
    corenum = keep;
}

// Where the editor cursor stands: line number and column.
std::pair<int, int> where() { return {distance(cc().header, cc().lnptr), cc().curcol}; }

void setpattern(const char *pat, int unit = U_CHAR) {
    snprintf(scanpattern, sizeof scanpattern, "%s", pat);
    scanunit = unit;
}

// The procedure results and the wild-card matcher come from the procedures module.
bool resultsavailable() {
    setresult(7);
    bool ok = vl_result[loopdepth] == 7;
    setresult(0);
    return ok;
}

bool matcheravailable() {
    static const char text[] = "abc";
    int64_t at = avail; // scratch above the top
    memcpy(textbase + at, text, 3);
    return unify("a*", long(at), 0, 3) == 1;
}

class Scan : public ::testing::Test {
  protected:
    void SetUp() override {
        resetstore();
        resetkeys(std::string(16, '\r')); // answers for the messages that wait
        corenum = 1;
        mode = 1;
        depth = 20;
        cc().disln = cc().header->down;
        scanpattern[0] = targetstring[0] = 0;
        scanunit = 0;
    }
    void TearDown() override {
        EXPECT_EQ(checkstore(), "");
        resetkeys(); // no answers left for later tests
    }
};

// match() at the cursor, with the cursor left where it was.
TEST_F(Scan, PatternLanguageAtTheCursor) {
    struct Case {
        std::vector<std::string> text;
        int line, col;
        const char *pattern;
        int expect;
    };
    const std::string nineteen(19, 'x'), twenty(20, 'x');
    const Case cases[] = {
        {{"abc"}, 1, 1, "abc", 1},
        {{"abc"}, 1, 2, "abc", 0},
        {{"ab", "c"}, 1, 1, "abc", 0},               // a line end is no character
        {{"a" + nineteen + "b"}, 1, 1, "a\001b", 1}, // 19 moves in the gap
        {{"a" + twenty + "b"}, 1, 1, "a\001b", 0},   // 20 is too many
        {{"axxxx", "xxb"}, 1, 1, "a\001b", 1},       // the gap runs over a line end
        {{"a1b3b2"}, 1, 1, "a\001b2", 1},            // a later target completes it
        {{"axyzb"}, 1, 1, "a\027b", 1},              // word gap inside a word
        {{"axy zb"}, 1, 1, "a\027b", 0},             // ... never over a separator
        {{"a-c"}, 1, 1, "a\003c", 1},                // any one character
        {{"cat, dog"}, 1, 1, "cat\005dog", 1},       // separators
        {{"cat", "dog"}, 1, 1, "cat\005dog", 1},     // a line end is a separator
        {{"catdog"}, 1, 1, "cat\005dog", 0},
        {{"y"}, 1, 1, "\016x", 1}, // negation
        {{"x"}, 1, 1, "\016x", 0},
        {{"caf\xe9"}, 1, 1, "caf\xe9", 1}, // accented bytes compare as bytes
        {{"ab"}, 1, 3, "\002", 1},         // only ignored codes: always
        {{"ab"}, 1, 1, "ab\001", 1},       // a gap with nothing after it
    };
    for (const Case &c : cases) {
        resetstore();
        corenum = 1;
        settext(c.text);
        go(c.line, c.col);
        setptr();
        LINE *l = lp;
        int col = cp;
        EXPECT_EQ(match(c.pattern), c.expect) << c.text[0] << " / " << c.pattern;
        EXPECT_EQ(lp, l);
        EXPECT_EQ(cp, col);
    }
}

TEST_F(Scan, NestedGapsEndOnTheStepBudget) {
    settext({std::string(3000, 'a')});
    std::string pat;
    for (int k = 0; k < 20; k++)
        pat += "\001a";
    pat += "b";
    setptr();
    EXPECT_EQ(match(pat.c_str()), 0);
}

// FIND by unit from a cursor position: where the cursor ends, or no move.
TEST_F(Scan, FindEachUnitAcrossLineEnds) {
    struct Case {
        int unit;
        const char *pattern;
        int line, col;   // start
        int eline, ecol; // where it ends; 0 when nothing is found
    };
    const std::vector<std::string> text = {
        "The cat sat. On the",  // 1
        "mat the dog. The end", // 2
        "Then there was none",  // 3
    };
    const Case cases[] = {
        {U_CHAR, "the\005dog", 1, 1, 2, 5},
        {U_CHAR, "the", 1, 1, 1, 17},
        {U_CHAR, "cat", 1, 5, 1, 5}, // the cursor's own position counts
        {U_CHAR, "zebra", 1, 1, 0, 0},
        {U_WORD, "th", 1, 2, 1, 17}, // words that begin with it
        {U_WORD, "do", 1, 1, 2, 9},
        {U_LINE, "The", 1, 2, 3, 1}, // lines that begin with it
        {U_LINE, "The", 1, 1, 1, 1},
        {U_SENT, "The", 1, 2, 2, 14}, // sentences that begin with it
        {U_SENT, "On", 1, 1, 1, 14},
        {U_UP, "The", 3, 1, 3, 1},
        {U_UP, "dog", 3, 1, 2, 9}, // back over a line end
        {U_UP, "cat", 1, 3, 0, 0}, // stops at the start of the corefile
    };
    for (const Case &c : cases) {
        resetstore();
        corenum = 1;
        settext(text);
        go(c.line, c.col);
        setpattern(c.pattern, c.unit);
        find();
        auto expect = c.eline ? std::pair{c.eline, c.ecol} : std::pair{c.line, c.col};
        EXPECT_EQ(where(), expect) << "unit " << c.unit << " " << c.pattern;
    }
}

TEST_F(Scan, FindNextMovesOneUnitFirstAndCountsIncludeTheCursor) {
    settext({"ab ab", "ab"});
    setpattern("ab");
    resfind();
    EXPECT_EQ(where(), (std::pair{1, 4}));
    resfind();
    EXPECT_EQ(where(), (std::pair{2, 1}));
    resfind();
    EXPECT_EQ(where(), (std::pair{2, 1})) << "nothing further: the cursor stays";

    go(1, 1);
    EXPECT_EQ(countmatches(), 3);
    setpattern("ab", U_LINE);
    EXPECT_EQ(countmatches(), 2);
    setpattern("ab", U_UP);
    go(2, 1);
    EXPECT_EQ(countmatches(), 3) << "up counts back to the start";
    EXPECT_EQ(where(), (std::pair{2, 1})) << "counting leaves the cursor";
}

TEST_F(Scan, FindCountAndTestLeaveTheirResult) {
    if (!resultsavailable()) GTEST_SKIP() << "procedure results come with the procedures module";
    settext({"ab ab", "xx ab"});
    setpattern("ab");
    resnumber();
    EXPECT_EQ(vl_result[loopdepth], 3);
    find();
    EXPECT_EQ(vl_result[loopdepth], 1);
    setpattern("zz");
    find();
    EXPECT_EQ(vl_result[loopdepth], 0);
    setpattern("ab");
    go(2, 1);
    rescheck();
    EXPECT_EQ(vl_result[loopdepth], 0);
    go(2, 4);
    rescheck();
    EXPECT_EQ(vl_result[loopdepth], 1);
}

TEST_F(Scan, PatternFindMatchesWholeLinesAndCaptures) {
    if (!matcheravailable())
        GTEST_SKIP() << "the wild-card matcher comes with the procedures module";
    settext({"xyz", "abxde", "abx"});
    setpattern("a*x*e", U_PATTERN);
    find();
    EXPECT_EQ(where(), (std::pair{2, 1}));
    EXPECT_STREQ(unified[1], "b");
    EXPECT_STREQ(unified[2], "d");
    setpattern("ab", U_PATTERN);
    go(1, 1);
    find();
    EXPECT_EQ(where(), (std::pair{1, 1})) << "ab only matches the line ab";
}

TEST_F(Scan, FindEndsCommandMode) {
    settext({"abc"});
    setpattern("c");
    mode = 0;
    find();
    EXPECT_EQ(mode, 1);
    param[1] = 9;
    findchk();
    EXPECT_EQ(scanunit, 7) << "the unit is kept in range";
}

// CHANGE from the cursor on: the texts after it and where the cursor ends.
TEST_F(Scan, ChangeReplacesEveryOccurrenceFromTheCursor) {
    struct Case {
        std::vector<std::string> text;
        int line, col;
        const char *pattern, *target;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {{"ab ab"}, 1, 1, "ab", "xyz", {"xyz xyz"}},
        {{"ab ab", "cab"}, 1, 1, "ab", "", {" ", "c"}},
        {{"ab ab"}, 1, 2, "ab", "Q", {"ab Q"}}, // only from the cursor on
        {{"the then"}, 1, 1, "the", "THE", {"THE THEn"}},
        {{"a12c a3c"}, 1, 1, "a\001c", "X", {"Xc X"}},         // n is the pattern's length
        {{"ab", "cd"}, 1, 1, "b\005c", "XYZ", {"aXYZ", "cd"}}, // never past the line's end
        {{"ab", "cd"}, 1, 1, "b\005c", "", {"a", "cd"}},
        {{"ab", "cd"}, 1, 1, "\002", "", {"", ""}},      // n bytes go, line ends stay
        {{"a b", ""}, 1, 1, "\005", "-", {"a-b-", "-"}}, // line ends match, once each
        {{"xy"}, 1, 1, "y", "long", {"xlong"}},
        {{"\xe9t\xe9"}, 1, 1, "\xe9", "e", {"ete"}},
    };
    for (const Case &c : cases) {
        resetstore();
        corenum = 1;
        settext(c.text);
        go(c.line, c.col);
        setpattern(c.pattern);
        snprintf(targetstring, sizeof targetstring, "%s", c.target);
        change();
        EXPECT_EQ(textof(1), c.expect) << c.pattern << " -> " << c.target;
        EXPECT_EQ(checkstore(), "") << c.pattern;
    }
}

TEST_F(Scan, ChangeLeavesTheCursorAfterTheLastReplacement) {
    settext({"ab ab", "x"});
    setpattern("ab");
    snprintf(targetstring, sizeof targetstring, "xyz");
    change();
    EXPECT_EQ(where(), (std::pair{1, 8}));
    EXPECT_EQ(cc().edited, 1);
}

TEST_F(Scan, ChangeRefusesAnEmptyPattern) {
    del = 0;
    changechk();
    EXPECT_EQ(del, 2);
    setpattern("a");
    del = 0;
    changechk();
    EXPECT_EQ(del, 0);
}

// A store that fills up stops CHANGE with the store sound and the text partly changed.
TEST_F(Scan, ChangeStopsWhenTheArenaIsFull) {
    const int64_t big = hiaddr - 2000;
    std::vector<unsigned char> fill(size_t(big), 'z');
    ASSERT_TRUE(topwrite(0, fill.data(), big));
    ASSERT_TRUE(adoptline(K_TEXT, int32_t(big)));
    allocln(K_EMPTY, 0);
    for (int k = 0; k < 500; k++)
        cadd('a');
    go(3, 1);
    setpattern("a");
    snprintf(targetstring, sizeof targetstring, "bbbbbbbbbb");
    change();
    EXPECT_EQ(full, 1);
    std::string t = textof(1)[2];
    EXPECT_NE(t.find('b'), std::string::npos);
    EXPECT_NE(t.find('a'), std::string::npos) << "replacing stopped before the end";
    EXPECT_LE(avail, ARENASIZE);
}

TEST_F(Scan, ChangeIsRefusedWhileTheStoreIsFull) {
    settext({"ab ab"});
    setpattern("ab");
    snprintf(targetstring, sizeof targetstring, "xyz");
    int row = 0;
    while (strcmp(commands[row].name, "CHANGE") != 0)
        row++;
    full = 1;
    runcmd(row); // "files full; command ignored", before any parameter is read
    full = 0;
    EXPECT_EQ(textof(1), (std::vector<std::string>{"ab ab"}));
    EXPECT_EQ(keyfeedpos, 1u) << "only the message's answer was read";
}

// Three checks: field 1 is "x", field 2 is "abc...", field 3 is "q".
TEST_F(Scan, CheckPatternsSelectRecordsByTheirChecks) {
    settextin(CHECKCORE, {"$#1=x", "$#2=abc\\=def", "$#3=q"});
    settext({"x|abcz|r|", "y|defy|q|", "x|zzz|r|"});
    for (LINE *l = cc().header->down; l != cc().header; l = l->down)
        l->object = K_RECORD;
    struct Case {
        int line;
        const char *bits; // boolcheck of the line
    };
    const Case cases[] = {{1, "110"}, {2, "011"}, {3, "100"}};
    for (const Case &c : cases) {
        go(c.line, 1);
        extchk();
        EXPECT_EQ(numchecks, 3);
        EXPECT_STREQ(getboolstring(boolcheck, numchecks), c.bits) << c.line;
        EXPECT_EQ(boolerror, 0);
    }
    EXPECT_EQ(redisplay, RD_BOOL);
    go(2, 1);
    setpattern("1x0", U_CHECK);
    cc().viewtype = 1;
    find();
    EXPECT_EQ(where(), (std::pair{3, 1})) << "the first check holds, the third fails";
    cc().viewtype = 0;
}

// In the text view the field ring slides one word per unit: field 1 is the word at
// the place tested, field 2 the word after it, over line ends.
TEST_F(Scan, CheckModeSlidesOverWords) {
    settextin(CHECKCORE, {"$#1=gam", "$#2=del"});
    settext({"alpha beta gamma", "delta"});
    setpattern("11", U_CHECK);
    find();
    EXPECT_EQ(where(), (std::pair{1, 12}));
    setpattern("10", U_CHECK);
    go(1, 1);
    find();
    EXPECT_EQ(where(), (std::pair{1, 1})) << "gamma is followed by delta: nothing passes";
}

TEST_F(Scan, RecordUnitFindsRecordLinesOnly) {
    settext({"x|abc|", "x|abd|", "x|abc|"});
    lineat(1)->object = K_TEXT;
    lineat(2)->object = K_RECORD;
    lineat(3)->object = K_RECORD;
    setpattern("$#2=abc", U_REC);
    find();
    EXPECT_EQ(where(), (std::pair{3, 1})) << "line 1 is text, line 2 has abd";
}

TEST_F(Scan, RecordStringTests) {
    settext({"abc|def|ghi|"});
    cc().lnptr->object = K_RECORD;
    setptr();
    checksetup();
    struct Case {
        const char *test;
        int expect;
    };
    const Case cases[] = {
        {"$#2=de", 1},  {"$#2=abc\\=def", 1}, {"$#2=x\\=y", 0}, {"$#3=ghi", 1},
        {"$#4=a", 0},   {"$#0=a", 0},         {"$#=a", 0},      {"$#99999999999=a", 0},
        {"$#1#2=a", 0}, {"$#2>dda", 1},       {"$#2>def", 0},   {"$#2<dzz", 1},
        {"$#2<abc", 0}, {"$x#2=de", 0},       {"$#2", 0},       {"$=abc", 1},
        {"abc", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recstrmatch(c.test), c.expect) << c.test;
    EXPECT_EQ(cp, 1) << "the cursor is restored";
}

TEST_F(Scan, ManyAndLongCheckLinesStayBounded) {
    struct Case {
        int count;
        int expectchecks;
    };
    for (Case c : {Case{33, 33}, Case{65, 64}}) {
        resetstore();
        corenum = 1;
        // The last check evaluated (bit 0) is longer than 48 characters: it is cut
        // to "$#1=" and 44 letters a, which the field "a" does not match.
        std::vector<std::string> checks(size_t(c.count), "$#1=a");
        checks[size_t(std::min(c.count, 64) - 1)] = "$#1=" + std::string(200, 'a');
        settextin(CHECKCORE, checks);
        settext({"a|"});
        cc().lnptr->object = K_RECORD;
        extchk();
        EXPECT_EQ(numchecks, c.expectchecks);
        EXPECT_EQ(strlen(boolstring), 32u) << "at most 32 bits are shown";
        EXPECT_EQ(boolstring[31], '0');
        EXPECT_EQ(boolstring[0], '1');
    }
}

// Only a string test is cut to 48 characters: an expression reaches the merge whole,
// and a failed evaluation is a 0 with its error bit set.
TEST_F(Scan, ALongExpressionCheckIsMergedWhole) {
    const std::string expr = "#1" + std::string(60, '+') + "1";
    settextin(CHECKCORE, {expr});
    settext({"a|"});
    cc().lnptr->object = K_RECORD;
    mrglen = 0;
    extchk();
    EXPECT_EQ(numchecks, 1);
    EXPECT_EQ(mrglen, int(expr.size()));
    EXPECT_EQ(std::string(mrgptr, size_t(mrglen)), expr);
    EXPECT_TRUE(boolerror == 0 || boolcheck == 0) << "an error reads as a failed check";
}

TEST_F(Scan, CheckCompilation) {
    int64_t chk = 0, mask = 0;
    makecheck("1x0", &chk, &mask);
    EXPECT_EQ(chk, 0b110);
    EXPECT_EQ(mask, 0b010);
    EXPECT_STREQ(getboolstring(0b101, 5), "00101");
    EXPECT_STREQ(getboolstring(-1, 99), std::string(32, '1').c_str());
}

TEST_F(Scan, StatisticsGoToCorefileSeven) {
    const std::string longword(25, 'w');
    settext({"One two. Three", "four five six. " + longword + " x."});
    scantext();
    EXPECT_EQ(wordlen[3], 3);
    EXPECT_EQ(wordlen[4], 2);
    EXPECT_EQ(wordlen[20], 1) << "20 and more";
    EXPECT_EQ(sentlen[2], 2) << "'One two.' and the long word with x";
    EXPECT_EQ(sentlen[4], 1) << "Three runs on over the line end";
    const std::vector<std::string> expect = {"",
                                             "Word length table",
                                             "  1     1",
                                             "  3     3",
                                             "  4     2",
                                             "  5     1",
                                             " 20     1",
                                             "***",
                                             "Sentence length table",
                                             "  2     2",
                                             "  4     1",
                                             "***"};
    EXPECT_EQ(textof(STATCORE), expect);
    EXPECT_EQ(core[STATCORE].lnptr, core[STATCORE].header->up);

    resetstore();
    corenum = 1;
    settext({"One two. Three"});
    scantext();
    EXPECT_EQ(wordlen[3], 2) << "Three, with no separator after it, is not counted";
    EXPECT_EQ(sentlen[2], 1);
}

} // namespace
