// Alignment, the margin keys and line drawing: the moves against the margins, the limit
// at column 1, lines that cannot grow, and the line-drawing tables and moves.
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>
#include "build.h"
#include "centre.h"
#include "core_lines.h"
#include "corutils.h"
#include "display.h"
#include "editor.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "store_check.h"

namespace {

using Lines = std::vector<std::string>;

class Centre : public ::testing::Test {
  protected:
    void SetUp() override {
        resetstore();
        resetkeys();
        corenum = 1;
        lmargin = 1;
        rmargin = 72;
        lddel = 0;
        depth = 20;
        cc().disln = lineat(1);
    }
    void TearDown() override {
        EXPECT_EQ(checkstore(), "");
        lmargin = 1;
        rmargin = 72;
        cc().viewtype = 0;
        cureditmask = editmask[0];
    }
};

// Flush right ends the text at the right margin (69 blanks put "abc" at column 72); flush left
// drops leading and trailing blanks and starts at the left margin, four blanks for margin 5. Align
// moves the line so the first keyed character lands on the right margin: the "=" in column 8 goes
// to 72, while a line without it stays. A line wider than the margins is not pushed left of column
// 1, and a blank line becomes empty.
TEST_F(Centre, AlignAgainstTheMargins) {
    struct Case {
        const char *what;
        void (*op)();
        std::string keys; // for align: the character to align on
        int lmargin, rmargin;
        std::string text, want;
    } cases[] = {
        {"flush right", flushright, "", 1, 72, "abc", std::string(69, ' ') + "abc"},
        {"centre", fcenter, "", 1, 72, "0123456789", std::string(31, ' ') + "0123456789"},
        {"centre, odd room", fcenter, "", 1, 10, "  abc", "   abc"}, // (1 + 10 - 3 - 5) / 2
        {"flush left", flushleft, "", 1, 72, "    abcde  ", "abcde"},
        {"flush left to the margin", flushleft, "", 5, 72, "ab cd", "    ab cd"},
        {"align on =", falign, "=", 1, 72, std::string(5, ' ') + "x = 1 = 2",
         std::string(69, ' ') + "x = 1 = 2"},
        {"align without the character", falign, "=", 1, 72, "x - 1", "x - 1"},
        {"never left of column 1", flushright, "", 1, 3, "  abcdef", "abcdef"},
        {"a blank line stays", fcenter, "", 1, 72, "    ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh store and keys, since align reads its character from the key
        // feed.
        resetstore();
        resetkeys(c.keys);
        lmargin = c.lmargin;
        rmargin = c.rmargin;
        settext({c.text, "next"});
        redisplay = 0;
        c.op();
        EXPECT_EQ(curlines(), (Lines{c.want, "next"}));
        // charcount counts the bytes of every line and no line ends, so it is the new line's
        // length plus the four of "next".
        EXPECT_EQ(cc().charcount, int64_t(c.want.size() + 4));
        EXPECT_EQ(checkstore(), "");
    }
    EXPECT_EQ(lrcswitch, 1);
}

// 52 blanks move the "=" from column 20 to 72, the right margin.
TEST_F(Centre, AlignOnEqualsMovesByTheColumn) {
    std::string text = std::string(19, 'a') + "=b"; // "=" in column 20
    settext({text});
    resetkeys("=");
    falign();
    EXPECT_EQ(linetext(cc().lnptr), std::string(52, ' ') + text);
    EXPECT_EQ(lrcswitch, 3);
    EXPECT_EQ(redisplay, RD_LINE);
}

// A shift toward an INT_MAX margin would pass the arena's end, so the line is left exactly as it
// was.
TEST_F(Centre, NoRoomOrNoKeysLeavesTheLine) {
    settext({"abc"});
    rmargin = INT_MAX; // a move far past the arena's end
    flushright();
    EXPECT_EQ(curlines(), (Lines{"abc"}));
    rmargin = 72;
    resetkeys(""); // the keys end before a character comes
    falign();
    EXPECT_EQ(curlines(), (Lines{"abc"}));
    EXPECT_EQ(lrcswitch, 2);
}

// Each key sets its margin to the cursor column only when left stays at or below right; column 80
// past 72 and column 0 below 1 are refused.
TEST_F(Centre, MarginKeys) {
    struct Case {
        void (*op)();
        int col, wantl, wantr;
    } cases[] = {
        {marleft, 10, 10, 72},
        {marleft, 80, 1, 72}, // not right of the right margin
        {maright, 50, 1, 50},
        {maright, 0, 1, 72}, // not left of the left margin
    };
    for (const Case &c : cases) {
        lmargin = 1;
        rmargin = 72;
        cc().curcol = c.col;
        c.op();
        EXPECT_EQ(lmargin, c.wantl);
        EXPECT_EQ(rmargin, c.wantr);
    }
}

// asc turns an arms mask (1 to 15) into a drawing byte and armsof goes back; byte 19 is the
// drawing byte with no arms, so asc of its 0 arms is a blank, not 19. Bytes outside
// LDFIRST..LDLAST, such as blank, 14 and 31, carry no arms.
TEST_F(Centre, ArmsTablesAreInverse) {
    for (int arms = 1; arms < 16; arms++)
        EXPECT_EQ(armsof(asc[arms]), arms) << arms;
    for (int b = LDFIRST; b <= LDLAST; b++)
        if (b != 19) {
            EXPECT_EQ(asc[armsof(b)], b) << b;
        }
    EXPECT_EQ(asc[0], ' ');
    EXPECT_EQ(armsof(19), 0);
    EXPECT_EQ(armsof(' '), 0);
    EXPECT_EQ(armsof(14), 0);
    EXPECT_EQ(armsof(31), 0);
}

// ldenter switches to view 3 and its edit mask; drawing right from column 2 pads the empty line
// and marks it edited. Between lddelin and lddelout the moves erase instead, back to blanks.
TEST_F(Centre, DrawAndEraseAlongALine) {
    ldenter();
    EXPECT_EQ(cc().viewtype, 3);
    EXPECT_EQ(cureditmask, editmask[3]);
    cc().curcol = 2;
    ldright();
    ldright();
    EXPECT_EQ(linetext(cc().lnptr), std::string(" \x10\x14\x12"));
    EXPECT_EQ(cc().curcol, 4);
    EXPECT_EQ(redisplay, RD_LINE);
    EXPECT_EQ(cc().edited, 1);
    lddelin();
    ldleft();
    ldleft();
    EXPECT_EQ(linetext(cc().lnptr), "    ");
    EXPECT_EQ(cc().curcol, 2);
    lddelout();
    cc().curcol = 1;
    ldleft(); // at column 1 nothing happens
    EXPECT_EQ(linetext(cc().lnptr), "    ");
    EXPECT_EQ(cc().curcol, 1);
    ldexit();
    EXPECT_EQ(cc().viewtype, 0);
}

TEST_F(Centre, DrawUpAndDownMakesLines) {
    settext({"ab"});
    ldenter();
    cc().curcol = 3;
    ldup(); // on line 1: a new line 1
    EXPECT_EQ(curlines(), (Lines{"  \x11", "ab\x0f"}));
    EXPECT_EQ(cc().lnptr, lineat(1));
    EXPECT_EQ(redisplay, RD_ALL);
    lddown();
    EXPECT_EQ(curlines(), (Lines{"  \x11", "ab\x0f"})) << "arms already there stay";
    EXPECT_EQ(redisplay, RD_LINEUP);
    lddown(); // past the last line: a new line
    EXPECT_EQ(curlines(), (Lines{"  \x11", "ab\x15", "  \x0f"})) << "up and down: a vertical";
    EXPECT_EQ(cc().lncount, 3);
    cc().lnptr = lineat(2);
    ldup();
    EXPECT_EQ(redisplay, RD_LINEDOWN);
}

// Drawing bytes already in a line take part like drawn ones, so a move adds its arm to the arms a
// byte holds.
TEST_F(Centre, DrawingBytesReadFromAFileAreCells) {
    settext({std::string("\x0f\x13\x1e")}); // up; no arms; up, right, down
    ldenter();
    cc().curcol = 2;
    ldright(); // arms 4 on byte 19 (none), then 1 added to byte 30
    EXPECT_EQ(linetext(cc().lnptr), std::string("\x0f\x10\x16"));
}

} // namespace
