// The text window: sideways shift, line flags, redisplay requests, cursor placement.
#include <climits>

#include "editor.h"
#include "fake_term.h"
#include "float.h"
#include "pending.h"
#include "window_fixture.h"

using DisplayTest = WindowTest;

// Letters cycle from a to z, so the character at any column can be computed.
static std::string hundred() {
    std::string s;
    for (int i = 0; i < 100; i++)
        s += char('a' + i % 26);
    return s;
}

// Rows whose flags were sent, in order.
static std::vector<int> flagrows(const std::vector<std::string> &cmds) {
    // Picks out the $TF commands, whose row number follows the prefix; rfind at position 0 is a
    // starts-with test.
    std::vector<int> rows;
    for (const std::string &s : cmds)
        if (s.rfind("$TF", 0) == 0) rows.push_back(std::atoi(s.c_str() + 3));
    return rows;
}

static std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int r = from; r <= to; r++)
        v.push_back(r);
    return v;
}

// The window is 78 columns wide and shifts in steps of 59: column 79 lies past 78, so the shift
// becomes 59 and the window covers 60 to 137, and returning to 100 keeps 59 because shift 0 ends
// at 78.
TEST_F(DisplayTest, ShiftStepsFollowTheCursorBothWays) {
    lines({{K_TEXT, hundred()}});
    struct {
        int curcol, pshift, rightcol;
        bool shifted;
    } steps[] =
        {
            {78, 0, 78, false},    {79, 59, 137, true},  {137, 59, 137, false},
            {138, 118, 196, true}, {100, 59, 137, true}, {138, 118, 196, true},
            {60, 0, 78, true}, // the smallest shift that shows column 60 is 0
        };
    for (auto &s : steps) {
        core[1].curcol = s.curcol;
        sent.clear();
        redisplay = RD_NONE;
        distxt();
        EXPECT_EQ(pshift, s.pshift) << "column " << s.curcol;
        EXPECT_EQ(rightcol, s.rightcol) << "column " << s.curcol;
        // distxt writes the rows itself, so the redraw request stays RD_NONE.
        EXPECT_EQ(redisplay, RD_NONE);
        // A shift rewrites every row of the window.
        EXPECT_EQ(flagrows(sent), s.shifted ? range(2, 21) : std::vector<int>{})
            << "column " << s.curcol;
    }
}

// In every row shiftc is swidth minus overlap, including a negative and a zero step; distxt must
// still end with the cursor inside the window and the width unchanged.
TEST_F(DisplayTest, ShiftEndsForAnyStepAndColumn) {
    lines({{K_TEXT, "x"}});
    struct {
        int swidth, overlap, shiftc, curcol;
    } cases[] = {
        {10, 70, -60, 1000},   // overlap wider than the window
        {10, 10, 0, 1000},     // zero step
        {78, 19, 59, MAXCOL},  // the largest column the cursor reaches
        {78, 19, 59, INT_MAX}, // a column set past every check
        {1, 0, 1, 5},
    };
    for (auto &k : cases) {
        swidth = k.swidth, overlap = k.overlap, shiftc = k.shiftc;
        pshift = 0, rightcol = swidth;
        core[1].curcol = k.curcol;
        distxt();
        EXPECT_LT(pshift, k.curcol) << k.curcol;
        EXPECT_GE(rightcol, k.curcol) << k.curcol;
        EXPECT_EQ(rightcol - pshift, k.swidth);
        // The step rules are checked only for a positive step and a column below INT_MAX, and the
        // last check means no smaller multiple of shiftc would show the column.
        if (k.shiftc >= 1 && k.curcol < INT_MAX) {
            EXPECT_EQ(pshift % k.shiftc, 0);
            EXPECT_LT(k.curcol - pshift, k.swidth + k.shiftc + 1); // the smallest such shift
        }
    }
}

// Each row gets a $TF with two flag characters, then a $TL with up to 78 characters from pshift
// on. The first flag is * when starred and a backslash for kinds other than text and empty; the
// second is - when shifted, + when unshifted text runs past the window, or the letter of a record,
// picture or math line.
TEST_F(DisplayTest, LineFlagsAndVisibleText) {
    const std::string h = hundred();
    struct {
        int kind;
        std::string text;
        int pshift;
        bool starred;
        const char *flags;
        std::string shown; // "" means the row is cleared
    } cases[] = {
        {K_TEXT, h, 0, false, "$TF2, +", h.substr(0, 78)},
        {K_TEXT, h, 59, false, "$TF2,--", h.substr(59)},
        {K_TEXT, "short", 0, false, "$TF2,  ", "short"},
        {K_TEXT, "short", 59, false, "$TF2,--", ""},
        {K_EMPTY, "", 0, false, "$TF2,  ", ""},
        {K_RECORD, "ab|cd|", 0, false, "$TF2,\\r", "ab|cd|"},
        {K_RECORD, h, 0, false, "$TF2,\\r", h.substr(0, 78)},
        {K_PICTURE, "", 0, false, "$TF2,\\p", ""},
        {K_MATH, "x+y", 0, false, "$TF2,\\m", "x+y"},
        {K_FILE4, "four", 0, false, "$TF2,\\ ", "four"},
        {K_FILE6, h, 59, false, "$TF2,\\-", h.substr(59)},
        {K_TEXT, "marked", 0, true, "$TF2,* ", "marked"},
        {K_RECORD, "a|", 0, true, "$TF2,*r", "a|"},
        {K_TEXT, h, 0, true, "$TF2,*+", h.substr(0, 78)},
    };
    for (auto &k : cases) {
        lines({{k.kind, k.text}});
        if (k.starred) core[1].starA = line(1);
        pshift = k.pshift;
        sent.clear();
        wrline(line(1), 2);
        // A row whose visible text is empty is cleared by a bare $TL2.
        std::vector<std::string> want = {k.flags, k.shown.empty() ? "$TL2" : "$TL2," + k.shown};
        EXPECT_EQ(sent, want) << k.kind << " " << k.text.size() << " shift " << k.pshift;
    }
}

TEST_F(DisplayTest, FlagOnlyRequestsLeaveTheTextAlone) {
    lines({{K_TEXT, "one"}, {K_RECORD, "a|"}});
    core[1].starB = line(1);
    redisplay = RD_FLAGS;
    display();
    std::vector<std::string> want = {"$TF2,* ", "$TF3,\\r"};
    for (int r = 4; r <= 21; r++)
        want.push_back("$TF" + std::to_string(r) + ",  ");
    EXPECT_EQ(sent, want);
    EXPECT_EQ(redisplay, RD_NONE);

    sent.clear();
    core[1].lnptr = line(2);
    redisplay = RD_FLAG;
    display();
    EXPECT_EQ(sent, std::vector<std::string>{"$TF3,\\r"});
}

// RD_ALL sends a flag and a text command for each of the 20 rows, 40 in all; column 70 keeps the
// shift at 59, so line one's row is cleared and rows from 4 on are blank.
TEST_F(DisplayTest, WholeWindowBlanksRowsAfterTheLastLine) {
    lines({{K_TEXT, "one"}, {K_TEXT, "two"}});
    pshift = 59, rightcol = 137;
    core[1].curcol = 70;
    redisplay = RD_ALL;
    display();
    ASSERT_EQ(sent.size(), 40u);
    EXPECT_EQ(sent[0], "$TF2,--");
    EXPECT_EQ(sent[1], "$TL2");
    EXPECT_EQ(sent[4], "$TF4,  "); // the header's rows carry blank flags
    EXPECT_EQ(sent[5], "$TL4");
    EXPECT_EQ(sent[39], "$TL21");
}

TEST_F(DisplayTest, EachRequestDrawsItsRows) {
    struct {
        int code, hardscrl;
        std::vector<int> rows;
        const char *first; // first command when it is not a row
    } cases[] = {
        {RD_LINE, 0, {6}, nullptr},
        {RD_FIELD, 0, {6}, nullptr},
        {RD_TOEND, 0, range(6, 21), nullptr},
        {RD_LINEUP, 0, {6, 5}, nullptr},
        {RD_LINEDOWN, 0, {6, 7}, nullptr},
        {RD_DOWN, 0, range(2, 21), nullptr},
        {RD_UP, 0, range(2, 21), nullptr},
        {RD_DOWN, 1, range(2, 21), "$Tsu"}, // scrolled, then rewritten where it differs
        {RD_UP, 1, range(2, 21), "$Tsd"},
        {RD_ECHO, 0, {}, "$cQ"},
        {RD_MATH, 0, {}, nullptr},
    };
    for (auto &k : cases) {
        numbered(30);
        core[1].lnptr = line(5);
        hardscrl = k.hardscrl;
        holdch = 'Q';
        sent.clear();
        redisplay = k.code;
        display();
        EXPECT_EQ(flagrows(sent), k.rows) << "code " << k.code;
        if (k.first) {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent[0], k.first) << "code " << k.code;
        }
        EXPECT_EQ(redisplay, RD_NONE);
    }
}

// A cursor line below or above the window becomes the new top, and all 20 rows are redrawn.
TEST_F(DisplayTest, ACursorOutsideTheWindowBringsTheWindowToIt) {
    for (int target : {22, 40, 1}) {
        numbered(40);
        core[1].disln = line(target == 1 ? 5 : 1); // line 1 lies above a window from line 5
        core[1].lnptr = line(target);
        redisplay = RD_LINE;
        display();
        EXPECT_EQ(core[1].disln, line(target));
        EXPECT_EQ(flagrows(sent), range(2, 21)) << target;
        sent.clear();
    }
    // A row beyond the window is never drawn.
    numbered(3);
    // Rows 1 and 22 lie outside rows 2 to 21, which the window uses.
    wrline(line(1), 22);
    wrline(line(1), 1);
    EXPECT_TRUE(sent.empty());
}

// Even when hidden, the shift follows column 200: 177 is the smallest multiple of 59 whose window
// of 78 columns, 178 to 255, holds it.
TEST_F(DisplayTest, NothingIsSentWhileInvisibleButTheRequestClears) {
    numbered(3);
    visible = 0;
    redisplay = RD_ALL;
    core[1].curcol = 200;
    display();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(redisplay, RD_NONE);
    EXPECT_EQ(pshift, 177);
}

// The calculator's result is shown once: showing it clears the error, so a later
// result request does not show a stale error again.
TEST_F(DisplayTest, CalculatorResultClearsItsError) {
    // ni 1 makes numstack[1] the register shown, and error code 2 shows as the overflow text only
    // on the first request.
    numbered(3);
    FakeTerm::install();
    ni = 1;
    numstack[1] = 2.5;
    fperror = 2;
    redisplay = RD_FLOAT;
    display();
    std::string first = FakeTerm::at(helpline, 6, 17);
    redisplay = RD_FLOAT;
    display();
    std::string second = FakeTerm::at(helpline, 6, 6);
    FakeTerm::restore();
    EXPECT_EQ(first, "FP Overflow Error");
    EXPECT_EQ(second, "FP 2.5");
    EXPECT_EQ(fperror, 0);
    EXPECT_EQ(redisplay, RD_NONE);
}

// In views 1 and 2 a record line clamps the column to its length 12, while other views and text
// lines keep it; an empty record and column 0 both give 1, INT_MAX comes down to MAXCOL, and a
// math line leaves state 2 only at column 1.
TEST_F(DisplayTest, FixcursorClampsRecordsAndZero) {
    struct {
        int view, kind, length, curcol, curflag;
        int wantcol, wantflag;
    } cases[] = {
        {1, K_RECORD, 12, 20, 1, 12, 1}, {2, K_RECORD, 12, 13, 1, 12, 1},
        {7, K_RECORD, 12, 5, 1, 5, 1},   {0, K_RECORD, 12, 20, 1, 20, 1},
        {1, K_TEXT, 12, 20, 1, 20, 1},   {1, K_RECORD, 0, 4, 1, 1, 1},
        {0, K_TEXT, 3, 0, 1, 1, 1},      {5, K_MATH, 3, 1, 2, 1, 1},
        {5, K_MATH, 3, 2, 2, 2, 2},      {0, K_TEXT, 3, INT_MAX, 1, MAXCOL, 1},
    };
    for (auto &k : cases) {
        lines({{k.kind, std::string(size_t(k.length), 'x')}});
        core[1].viewtype = k.view;
        core[1].curcol = k.curcol;
        core[1].curflag = k.curflag;
        fixcursor();
        EXPECT_EQ(core[1].curcol, k.wantcol) << "view " << k.view << " col " << k.curcol;
        EXPECT_EQ(core[1].curflag, k.wantflag);
    }
}

TEST_F(DisplayTest, CursorPlacementByViewAndLine) {
    struct {
        int view, kind, curcol, pshift;
        std::vector<std::string> want;
    } cases[] = {
        {0, K_TEXT, 5, 0, {"$p4,6"}},
        {0, K_TEXT, 79, 59, {"$p4,21"}},
        {0, K_RECORD, 5, 0, {"$p4,1"}}, // not editable in the text view
        {5, K_MATH, 2, 0, {"$mMRED", "$p4,3"}},
        {2, K_TEXT, 5, 0, {"$p2,1"}},
        {4, K_TEXT, 5, 0, {"$p2,1"}},
        {6, K_MATH, 5, 0, {}}, // the math display has placed it
    };
    for (auto &k : cases) {
        lines({{K_TEXT, "a"}, {K_TEXT, "b"}, {k.kind, "abcdef"}});
        core[1].viewtype = k.view;
        core[1].lnptr = line(3);
        core[1].curcol = k.curcol;
        // rightcol equal to pshift plus swidth matches the window, so display() does not shift it;
        // sent is cleared afterwards so that only discur's commands are compared.
        pshift = k.pshift, rightcol = pshift + swidth;
        cureditmask = editmask[k.view];
        display();
        sent.clear();
        discur();
        EXPECT_EQ(sent, k.want) << "view " << k.view << " kind " << k.kind;
    }
}

// States 1 and 2 send their colour and state 3 sends the green command with greeny before greenx;
// each is followed by exactly one more command.
TEST_F(DisplayTest, MathCursorStatesShowTheirColour) {
    lines({{K_MATH, "abc"}});
    core[1].viewtype = 5;
    cureditmask = editmask[5];
    display();
    greenx = 3, greeny = 4;
    struct {
        int flag;
        const char *first;
    } cases[] = {{1, "$mMRED"}, {2, "$mMBLUE"}, {3, "GREEN 4 3"}};
    for (auto &k : cases) {
        core[1].curflag = k.flag;
        sent.clear();
        discur();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], k.first);
    }
}
