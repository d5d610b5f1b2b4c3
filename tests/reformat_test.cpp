// Reformat: hyphenation points by word and level, the gap shares of justification,
// paragraphs refilled between the margins, the old lines kept in corefile 0, and the
// failures that leave the text as it was.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "build.h"
#include "core_lines.h"
#include "corutils.h"
#include "display.h"
#include "fake_term.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "reformat.h"
#include "stars.h"
#include "store_check.h"

namespace {

using Lines = std::vector<std::string>;

class Reformat : public ::testing::Test {
  protected:
    void SetUp() override {
        resetstore();
        resetkeys(std::string(16, '\r')); // answers for the messages that wait
        FakeTerm::install();
        corenum = 1;
        mode = 1;
        autowrapflag = 0;
        lmargin = 1;
        rmargin = 72;
        hyphlevel = 0;
        jmode = 0;
        bit_p = 1;
        depth = 20;
    }
    void TearDown() override {
        EXPECT_EQ(checkstore(), "");
        FakeTerm::restore();
        resetkeys();
        lmargin = 1;
        rmargin = 72;
        hyphlevel = jmode = 0;
        bit_p = 1;
    }
    // The text, the cursor on line 1 at col, the window from line 1; then reformat.
    static Lines refilled(const Lines &text, int col = 1) {
        settext(text);
        go(1, col);
        cc().disln = cc().lnptr;
        reformat();
        return curlines();
    }
};

TEST_F(Reformat, HyphenationPointByWordAndLevel) {
    struct Case {
        const char *word;
        int level, hmax, want;
    } cases[] = {
        {"CONSTANT", 1, 10, 5}, // prefix CON and rule 6 offer 3, the suffix ANT offers 5
        {"constant", 1, 5, 5},  // lower case is the same word
        {"CONSTANT", 1, 4, 3},  // only three or four fit
        {"CONSTANT", 1, 3, 3},     {"CONSTANT", 1, 2, 0},
        {"CONSTANT", 0, 10, 0}, // level 0 breaks only after the word's own "-"
        {"BUTTER", 1, 10, 4},   // suffix ER
        {"EXAMPLE", 1, 10, 2},  // prefix EX, rule 8
        {"BALLOT", 1, 10, 0},      {"BALLOT", 2, 10, 3}, // rule 7: between the L's, a vowel follows
        {"CABINET", 2, 10, 0},     {"CABINET", 3, 10, 3}, // rule 5
        {"CLASSROOM", 1, 10, 5},                          // rule 6: after the second S
        {"CONSTANT99.", 1, 10, 5}, // trailing digits and stops are not looked at
        {"EXAMPLE'S", 1, 10, 2},   // nor a final 's
        {"PSEUDO,", 1, 10, 0},     // a break must leave some of the word
        {"ABCDE", 3, 10, -1},      // five characters or fewer
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " level " + std::to_string(c.level) + " max " +
                     std::to_string(c.hmax));
        hyphlevel = c.level;
        EXPECT_EQ(hyphword(c.word, c.hmax), c.want);
        EXPECT_EQ(nohyphen, 0);
    }
    hyphlevel = 0;
    EXPECT_EQ(hyphword("well-known", 8), 5); // rule 1 at every level
    EXPECT_EQ(nohyphen, 1);
    EXPECT_EQ(hyphword("well-known", 4), 0); // the hyphen lies beyond the room
    EXPECT_EQ(hyphword(std::string(201, 'a').c_str(), 100), 0);
}

TEST_F(Reformat, TablesInOrder) {
    EXPECT_STREQ(prefixtab[0], "COUNTER");
    EXPECT_STREQ(prefixtab[NPREFIX - 1], "UP");
    EXPECT_STREQ(suffixtab[0], "TIVELY");
    EXPECT_STREQ(suffixtab[NSUFFIX - 1], "US");
    int tive = 0;
    for (const char *s : suffixtab)
        tive += std::string(s) == "TIVE";
    EXPECT_EQ(tive, 2) << "repeats are kept";
}

TEST_F(Reformat, GapSharesFollowTheMovingBit) {
    // "a b c" then a word that does not fit: 3 spaces to share between 2 gaps.
    struct Case {
        int start;        // bit_p before
        const char *want; // the justified first line
        int after;        // bit_p after
    } cases[] = {
        {1, "a   b  c", 2},       // bit 0 is in the mask: the first gap
        {2, "a   b  c", 16},      // bits 1 and 2 are not, bit 3 is
        {1 << 29, "a  b   c", 1}, // bit 29 is not, bit 30 is; then back to 1
        {1 << 30, "a   b  c", 1},
    };
    jmode = 1;
    rmargin = 8;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        resetstore();
        bit_p = c.start;
        Lines got = refilled({"a b c dddddddd"});
        EXPECT_EQ(got, (Lines{c.want, "dddddddd"}));
        EXPECT_EQ(bit_p, c.after);
    }
}

TEST_F(Reformat, JustifyEndsWhenGapsAndBitsNeverMeet) {
    // 32 one-letter words: 31 gaps, 48 spaces to add at margin 111, 17 of them one by
    // one; with 31 gaps every gap meets the same bit each time round, and only 16 bits
    // of the mask are set.
    jmode = 1;
    rmargin = 111;
    std::string words;
    for (int k = 0; k < 32; k++)
        words += "x ";
    Lines got = refilled({words + std::string(60, 'y')});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 111u);
    std::vector<int> gaps;
    for (size_t i = 1; i < got[0].size(); i++)
        if (got[0][i] == ' ' && got[0][i - 1] != ' ') {
            size_t j = i;
            while (got[0][j] == ' ')
                j++;
            gaps.push_back(int(j - i));
        }
    ASSERT_EQ(gaps.size(), 31u);
    for (int i = 0; i < 31; i++) {
        int want = 2 + ((JMASK >> i) & 1) + (i == 1); // the 17th space: leftmost gap with room
        EXPECT_EQ(gaps[size_t(i)], want) << "gap " << i;
    }

    resetstore(); // 62 gaps, and more spaces than gaps
    rmargin = 200;
    words.clear();
    for (int k = 0; k < 63; k++)
        words += "x ";
    got = refilled({words + std::string(100, 'y')});
    EXPECT_EQ(got[0].size(), 200u);
}

TEST_F(Reformat, ParagraphsRefilled) {
    struct Case {
        const char *what;
        int lmargin, rmargin, justify, level;
        Lines text;
        int col;
        Lines want;
    } cases[] = {
        {"the fox",
         1,
         20,
         0,
         0,
         {"the quick brown fox jumps over the lazy dog"},
         1,
         {"the quick brown fox", "jumps over the lazy", "dog"}},
        {"the fox justified",
         1,
         20,
         1,
         0,
         {"the quick brown fox jumps over the lazy dog"},
         1,
         {"the  quick brown fox", "jumps over the  lazy", "dog"}},
        {"line ends and blanks",
         1,
         30,
         0,
         0,
         {"one   two", "three  ", "four"},
         1,
         {"one two three four"}},
        {"a hyphen at a line end joins",
         1,
         30,
         0,
         0,
         {"a well-", "known fact"},
         1,
         {"a well-known fact"}},
        {"a soft hyphen at a line end joins",
         1,
         30,
         0,
         0,
         {"a con\xAD", "stant"},
         1,
         {"a constant"}},
        {"a blank line ends the paragraph",
         1,
         30,
         0,
         0,
         {"aa", "bb", "", "cc"},
         1,
         {"aa bb", "", "cc"}},
        {"an indented line ends it",
         1,
         30,
         0,
         0,
         {"aa", "bb", "  cc", "dd"},
         1,
         {"aa bb", "  cc", "dd"}},
        {"indented paragraph",
         5,
         14,
         0,
         0,
         {"    one two three four", "    five"},
         1,
         {"    one two", "    three four", "    five"}},
        {"text left of the cursor stays",
         1,
         10,
         0,
         0,
         {"xx  aaa bbb ccc"},
         5,
         {"xx  aaa", "bbb ccc"}},
        {"a long word takes an empty indented line",
         3,
         6,
         0,
         0,
         {"  abcdefghij klm"},
         1,
         {"  abcdefghij", "  klm"}},
        {"left margin on the right margin", 3, 3, 0, 0, {"  a bb c"}, 1, {"  a", "  bb", "  c"}},
        {"hyphenated", 1, 10, 0, 1, {"the CONSTANT"}, 1, {"the CONST\xAD", "ANT"}},
        {"own hyphen, no soft one", 1, 10, 0, 0, {"abc well-known"}, 1, {"abc well-", "known"}},
        {"over 200 characters",
         1,
         10,
         0,
         3,
         {"ab " + std::string(210, 'k')},
         1,
         {"ab", std::string(210, 'k')}},
        {"a huge left margin", 2000000000, 2000000000, 1, 3, {"abc def"}, 1, {"abc def"}},
        {"Latin-1 and digits at word ends",
         1,
         12,
         0,
         1,
         {"abc constant\xE9 x"},
         1,
         {"abc const\xAD", "ant\xE9 x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetstore();
        lmargin = c.lmargin;
        rmargin = c.rmargin;
        jmode = c.justify;
        hyphlevel = c.level;
        bit_p = 1;
        EXPECT_EQ(refilled(c.text, c.col), c.want);
        EXPECT_EQ(redisplay, RD_TOEND);
        EXPECT_EQ(checkstore(), "");
    }
}

TEST_F(Reformat, OldLinesGoToCorefileZeroWithoutMarks) {
    rmargin = 20;
    settext({"first", "the quick brown fox jumps", "over", "", "after"});
    go(2, 1);
    makestars();
    cc().disln = lineat(1);
    reformat();
    EXPECT_EQ(curlines(), (Lines{"first", "the quick brown fox", "jumps over", "", "after"}));
    EXPECT_EQ(cc().lnptr, lineat(2));
    EXPECT_EQ(cc().lncount, 5);
    EXPECT_EQ(cc().charcount, 5 + 19 + 10 + 5);
    EXPECT_EQ(cc().starA, nullptr) << "the starred line left the corefile";
    EXPECT_EQ(cc().starcount, 0);
    EXPECT_EQ(textof(0), (Lines{"", "the quick brown fox jumps", "over"}));
    EXPECT_EQ(core[0].lncount, 3);
    EXPECT_EQ(core[0].charcount, 29);
}

TEST_F(Reformat, WindowTopFollowsTheFirstNewLine) {
    settext({"aa", "bb"});
    cc().disln = lineat(1);
    reformat();
    EXPECT_EQ(cc().disln, lineat(1));
    EXPECT_EQ(curlines(), (Lines{"aa bb"}));
}

TEST_F(Reformat, SecondReformatChangesNothing) {
    rmargin = 10;
    hyphlevel = 3;
    Lines once = refilled({"the CONSTANT EXAMPLE of a CABINET ballot"});
    EXPECT_EQ(once, (Lines{"the CONST\xAD", "ANT EX\xAD", "AMPLE of a", "CABINET", "ballot"}));
    go(1, 1);
    reformat();
    EXPECT_EQ(curlines(), once);
}

TEST_F(Reformat, InCorefileZeroTheOldLinesAreDropped) {
    corenum = 0;
    rmargin = 10;
    Lines got = refilled({"aaa bbb ccc ddd"});
    EXPECT_EQ(got, (Lines{"aaa bbb", "ccc ddd"}));
    EXPECT_EQ(cc().lncount, 2);
    EXPECT_EQ(cc().charcount, 14);
    garbage();
    EXPECT_EQ(avail, 14) << "the replaced line's bytes were freed";
}

TEST_F(Reformat, NotATextLineDoesNothing) {
    go(1, 1); // the empty line of a fresh corefile
    reformat();
    EXPECT_EQ(curlines(), (Lines{""}));
    EXPECT_EQ(cc().lnptr->object, K_EMPTY);
    EXPECT_EQ(core[0].lncount, 1);
}

// Fill the arena from corefile 2 until `left` bytes are left below the threshold.
void fillarena(int64_t left) {
    int keep = corenum;
    corenum = 2;
    std::string chunk(100000, 'z');
    while (avail + 100000 < hiaddr - left) {
        for (char ch : chunk)
            cadd(static_cast<unsigned char>(ch));
        allocln(K_EMPTY, 0);
    }
    while (avail < hiaddr - left)
        cadd('z');
    corenum = keep;
}

TEST_F(Reformat, NoRoomLeavesTheTextAsItWas) {
    const std::string word(100000, 'w');
    settext({"a " + word, "b"});
    fillarena(50000);
    int64_t before = avail;
    go(1, 1);
    FakeTerm::log.clear();
    reformat();
    EXPECT_NE(FakeTerm::log.find("inadequate free space for reformat"), std::string::npos);
    EXPECT_EQ(curlines(), (Lines{"a " + word, "b"}));
    EXPECT_EQ(avail, before);
    EXPECT_EQ(core[0].lncount, 1);
}

TEST_F(Reformat, NoHeaderLeavesTheTextAsItWas) {
    settext({"aa", "bb"});
    LINE *spare = reserve;
    reserve = nullptr;
    hdrfails = 2; // the first attempt and the collection's refill both fail
    go(1, 1);
    reformat();
    EXPECT_EQ(curlines(), (Lines{"aa", "bb"}));
    reserve = spare;
    hdrfails = 0;
    full = 0;
}

TEST_F(Reformat, AutowrapJustifiesAndBreaksAfterAHyphen) {
    struct Case {
        int justify, rmargin;
        const char *keys;
        Lines want;
    } cases[] = {
        {1, 20, "the quick brown fox jumps", {"the  quick brown fox", "jumps"}},
        {0, 14, "abc def well-known", {"abc def well-", "known"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        resetstore();
        bit_p = 1;
        autowrapflag = 1;
        rmargin = c.rmargin;
        jmode = c.justify;
        for (const char *k = c.keys; *k; k++) {
            holdch = *k;
            bldtxt();
        }
        EXPECT_EQ(curlines(), c.want);
        EXPECT_EQ(cc().curcol, int(c.want.back().size()) + 1);
        EXPECT_EQ(core[0].lncount, 2) << "the wrapped line is kept in corefile 0";
    }
}

} // namespace
