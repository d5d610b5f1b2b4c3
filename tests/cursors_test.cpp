// Cursor motion: lines, pages, positions, words, numbers, fields, math items.
#include <climits>

#include "ops.h"
#include "window_fixture.h"
#include "getparam.h"

using CursorTest = WindowTest;

// Every byte listed for each class, and no other, has that class's bit.
TEST(CharKind, ClassesHoldExactlyTheirBytes) {
    auto letters = [](int from, int to) {
        std::vector<int> v;
        for (int c = from; c <= to; c++)
            v.push_back(c);
        return v;
    };
    std::vector<int> word = letters('A', 'Z'), l = letters('a', 'z'), d = letters('0', '9');
    word.insert(word.end(), l.begin(), l.end());
    word.insert(word.end(), d.begin(), d.end());
    // A byte can carry several bits, as 4 does for the word, separator and ending classes below.
    for (int c : {int('_'), 4,   192, 194, 199, 200, 201, 202, 206, 212, 217,
                  219,      224, 226, 231, 232, 233, 234, 238, 244, 249, 251})
        word.push_back(c);
    for (int c : {0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F}) // Š Œ Ž š œ ž Ÿ
        word.push_back(c);
    std::vector<int> number = d;
    for (int c : {'#', '&', '\'', '(', ')', '*', '+', '-', '/', '<', '=', '>', '!', '.'})
        number.push_back(c);
    struct {
        int bit;
        std::vector<int> bytes;
    } classes[] = {
        {1, word},
        {2, {10, ' ', ',', ':', ';', '?', '!', '.', 4}},
        {4, {'?', '!', '.', 4}},
        {8, {245, 247, 248, 250, 252, 253, 254}},
        {0x10, {246}},
        {0x20, {243}},
        {0x40, number},
    };
    // Each class is compared over all 256 bytes in both directions, so a byte wrongly given the
    // bit fails just as one that lacks it does.
    for (auto &k : classes) {
        std::vector<bool> has(256, false);
        for (int c : k.bytes)
            has[c] = true;
        for (int c = 0; c < 256; c++)
            EXPECT_EQ((charkind[c] & k.bit) != 0, has[c]) << "byte " << c << " bit " << k.bit;
    }
    // No byte may have any bit above 0x40 set.
    for (int c = 0; c < 256; c++)
        EXPECT_EQ(charkind[c] & ~0x7F, 0) << c;
}

TEST_F(CursorTest, ColumnsSaturate) {
    numbered(3);
    core[1].curcol = MAXCOL;
    curright();
    EXPECT_EQ(core[1].curcol, MAXCOL);
    core[1].curcol = 1;
    curleft();
    EXPECT_EQ(core[1].curcol, 1);

    // advfile(1) with zero lines moves the column by param[2] and clamps it to 1..MAXCOL; MAXCOL
    // plus INT_MAX must still give MAXCOL rather than a wrapped value.
    struct {
        int start, columns, want;
    } advances[] = {
        {1, 2000000000, MAXCOL},
        {MAXCOL, INT_MAX, MAXCOL},
        {5, -2000000000, 1},
        {5, INT_MIN, 1},
        {5, 3, 8},
    };
    for (auto &a : advances) {
        core[1].curcol = a.start;
        param[1] = 0, param[2] = a.columns;
        advfile(1);
        EXPECT_EQ(core[1].curcol, a.want) << a.start << " + " << a.columns;
    }
}

TEST_F(CursorTest, PositionAndAdvance) {
    struct {
        int n, fromline, fromcol, lines, columns;
        int wantline, wantcol;
        bool moved;
    } cases[] = {
        {0, 4, 3, 0, 3, 4, 3, false},      // POSITION 0,0 after the column is filled in
        {0, 4, 3, 0, 0, 4, 7, false},      // column 0: just after the text ("line 4")
        {0, 4, 3, 3, -1, 3, 6, true},      // last character of line 3
        {0, 4, 3, 1000, 1, 10, 1, true},   // stops at the last line
        {0, 4, 3, -1, 2, 10, 2, true},     // -1 is the last line
        {0, 4, 3, INT_MIN, 2, 1, 2, true}, // stops at the first line
        {0, 4, 3, 0, -100, 4, 1, false},   // column before the line start
        {1, 4, 3, 2, 3, 6, 6, true},       // ADVANCE
        {1, 4, 3, -100, 0, 1, 3, true},    {1, 4, 3, INT_MAX, -1, 10, 2, true},
    };
    for (auto &k : cases) {
        numbered(10);
        core[1].lnptr = core[1].disln = line(k.fromline);
        core[1].curcol = k.fromcol;
        param[1] = k.lines, param[2] = k.columns;
        redisplay = RD_NONE;
        advfile(k.n);
        EXPECT_EQ(number(core[1].lnptr), k.wantline) << k.n << ": " << k.lines << "," << k.columns;
        EXPECT_EQ(core[1].curcol, k.wantcol) << k.n << ": " << k.lines << "," << k.columns;
        // Only a change of line moves the window top to the new line and asks for a full redraw; a
        // move of the column alone requests nothing.
        if (k.moved) {
            EXPECT_EQ(core[1].disln, core[1].lnptr);
        }
        EXPECT_EQ(redisplay, k.moved ? RD_ALL : RD_NONE);
    }
}

// The end puts the last page's first line at the cursor: lines minus depth plus one, never below
// 1, so 50 lines at depth 20 give 31 and 21 lines give 2.
TEST_F(CursorTest, EndShowsTheLastPage) {
    struct {
        int lines, depth, want;
    } cases[] = {{5, 20, 1}, {50, 20, 31}, {20, 20, 1}, {21, 20, 2}, {1, 20, 1}};
    for (auto &k : cases) {
        numbered(k.lines);
        depth = k.depth;
        core[1].curcol = 9;
        gotobottom();
        EXPECT_EQ(number(core[1].lnptr), k.want) << k.lines;
        EXPECT_EQ(core[1].disln, core[1].lnptr);
        EXPECT_EQ(core[1].curcol, 1);
        EXPECT_EQ(redisplay, RD_ALL);
    }
    numbered(30);
    core[1].lnptr = core[1].disln = line(12);
    core[1].curcol = 5;
    wrwholescreen();
    EXPECT_EQ(core[1].lnptr, line(1));
    EXPECT_EQ(core[1].disln, line(1));
    EXPECT_EQ(core[1].curcol, 1);
    EXPECT_EQ(core[1].curline, 1);
}

TEST_F(CursorTest, PagesStopAtTheEnds) {
    numbered(50);
    core[1].curcol = 7;
    int tops[] = {21, 41, 50, 50};
    for (int top : tops) {
        downpage();
        EXPECT_EQ(number(core[1].disln), top);
        EXPECT_EQ(core[1].lnptr, core[1].disln);
    }
    int ups[] = {30, 10, 1, 1};
    for (int top : ups) {
        up_page();
        EXPECT_EQ(number(core[1].disln), top);
        EXPECT_EQ(core[1].lnptr, core[1].disln);
    }
    EXPECT_EQ(core[1].curcol, 7);
    EXPECT_EQ(redisplay, RD_ALL);
}

TEST_F(CursorTest, LineMovesScrollAtTheWindowEdges) {
    numbered(30);
    core[1].curcol = 40;
    for (int i = 1; i < 20; i++)
        downline();
    EXPECT_EQ(number(core[1].lnptr), 20);
    EXPECT_EQ(core[1].disln, line(1));
    EXPECT_EQ(redisplay, RD_NONE);
    downline(); // line 21 falls below the window
    EXPECT_EQ(core[1].disln, line(2));
    EXPECT_EQ(redisplay, RD_DOWN);
    // The column is kept even past the end of the short numbered lines.
    EXPECT_EQ(core[1].curcol, 40);

    redisplay = RD_NONE;
    core[1].lnptr = line(3);
    upline();
    EXPECT_EQ(core[1].disln, line(2));
    EXPECT_EQ(redisplay, RD_NONE);
    upline(); // above the window's top line
    EXPECT_EQ(core[1].lnptr, line(1));
    EXPECT_EQ(core[1].disln, line(1));
    EXPECT_EQ(redisplay, RD_UP);
    EXPECT_EQ(core[1].curcol, 40);
}

// Moving onto a record line takes column 1 and cursor state 1, onto a picture line state 2, and
// onto an empty line the column set before is kept.
TEST_F(CursorTest, LinesOfOtherKindsTakeColumnOne) {
    lines({{K_TEXT, "abc"}, {K_RECORD, "a|b|"}, {K_PICTURE, ""}, {K_EMPTY, ""}});
    core[1].curcol = 3;
    downline();
    EXPECT_EQ(core[1].curcol, 1);
    EXPECT_EQ(core[1].curflag, 1);
    downline();
    EXPECT_EQ(core[1].curflag, 2); // the picture cursor is reset
    core[1].curcol = 5;
    downline();
    EXPECT_EQ(core[1].curcol, 5);
    EXPECT_EQ(core[1].curflag, 1);
}

// Going down from the last line appends an empty line, keeps the column, marks the corefile edited
// and redraws one line.
TEST_F(CursorTest, DownFromTheLastLineAddsOne) {
    NEED_STORE();
    numbered(3);
    core[1].lnptr = line(3);
    core[1].curcol = 6;
    downline();
    EXPECT_EQ(core[1].lncount, 4);
    EXPECT_EQ(number(core[1].lnptr), 4);
    EXPECT_EQ(core[1].lnptr->length, 0);
    EXPECT_EQ(core[1].curcol, 6);
    EXPECT_EQ(core[1].edited, 1);
    EXPECT_EQ(redisplay, RD_LINE);
}

// The new empty line goes in before the old first line and becomes the window top, with an upward
// redraw request.
TEST_F(CursorTest, UpFromTheFirstLineInsertsOne) {
    NEED_STORE();
    numbered(3);
    LINE *old = line(1);
    core[1].curcol = 4;
    upline();
    EXPECT_EQ(core[1].lncount, 4);
    EXPECT_EQ(core[1].lnptr, line(1));
    EXPECT_EQ(line(2), old);
    EXPECT_EQ(core[1].disln, line(1));
    EXPECT_EQ(core[1].edited, 1);
    EXPECT_EQ(redisplay, RD_UP);
}

// With crinsert 2, a return on the window's last row moves to the next line, which becomes the
// window top, at the left margin column 5.
TEST_F(CursorTest, ReturnByOption) {
    numbered(50);
    lmargin = 5;
    crinsert = 2;
    core[1].lnptr = line(20); // the window's last row
    retrn();
    EXPECT_EQ(core[1].disln, line(21));
    EXPECT_EQ(core[1].lnptr, line(21));
    EXPECT_EQ(core[1].curcol, 5);

    // crinsert 1 also moves down one line to the left margin.
    crinsert = 1;
    core[1].lnptr = line(22);
    core[1].curcol = 30;
    retrn();
    EXPECT_EQ(core[1].lnptr, line(23));
    EXPECT_EQ(core[1].curcol, 5);

    crinsert = 0; // overwrite mode moves down
    retrn();
    EXPECT_EQ(core[1].lnptr, line(24));
    EXPECT_EQ(core[1].lncount, 50);
}

TEST_F(CursorTest, ReturnInInsertModeOpensALine) {
    NEED_STORE();
    numbered(3);
    crinsert = 0, mode = 2;
    retrn();
    EXPECT_EQ(core[1].lncount, 4);
    EXPECT_EQ(number(core[1].lnptr), 2);
    EXPECT_EQ(core[1].lnptr->length, 0);
}

TEST_F(CursorTest, EndTrimsTrailingBlanks) {
    NEED_STORE();
    lines({{K_TEXT, "abc   "}});
    // The end drops the three trailing blanks and puts the cursor just after c.
    endline();
    EXPECT_EQ(core[1].lnptr->length, 3);
    EXPECT_EQ(core[1].curcol, 4);
    begline();
    EXPECT_EQ(core[1].curcol, 1);
}

TEST_F(CursorTest, WordAndNumberMotions) {
    NEED_STORE();
    // In one two three, words start at 1, 5 and 9: the next word from 1 or 4 is 5, the previous
    // word from 11 or 9 is 5 rather than 9, and from 6 it is 1. The number motion treats 12+3 as
    // one item, since + is in the number class, and lands on 45 at 6.
    struct {
        void (*op)();
        std::vector<std::string> text;
        int fromline, fromcol, wantline, wantcol;
    } cases[] = {
        {xnextword, {"one two three"}, 1, 1, 1, 5},   {xnextword, {"one two three"}, 1, 4, 1, 5},
        {xnextword, {"one two three"}, 1, 10, 1, 10}, // no word after the last
        {xnextword, {"one", "two"}, 1, 2, 2, 1},      {xprevword, {"one two three"}, 1, 11, 1, 5},
        {xprevword, {"one two three"}, 1, 9, 1, 5},   {xprevword, {"one two three"}, 1, 6, 1, 1},
        {xprevword, {"  one"}, 1, 4, 1, 3}, // on to the first word of line 1
        {xprevword, {"one", "two"}, 2, 2, 1, 1},      {xnextnumx, {"12+3 45"}, 1, 1, 1, 6},
        {xnextnumx, {"12+3 45 6"}, 1, 5, 1, 9},       {xnextnumx, {"12", "x"}, 1, 1, 2, 1},
    };
    for (auto &k : cases) {
        std::vector<Row> rows;
        for (auto &t : k.text)
            rows.push_back({K_TEXT, t});
        lines(rows);
        core[1].lnptr = line(k.fromline);
        core[1].curcol = k.fromcol;
        k.op();
        EXPECT_EQ(number(core[1].lnptr), k.wantline) << k.text[0] << " from " << k.fromcol;
        EXPECT_EQ(core[1].curcol, k.wantcol) << k.text[0] << " from " << k.fromcol;
    }
}

// upfield goes to the start of the previous field, not the current one, so from 8 inside ef it
// returns to 4.
TEST_F(CursorTest, RecordFields) {
    struct {
        void (*op)();
        int fromcol, wantcol;
    } cases[] = {
        // "ab|cd|ef|": fields start at columns 1, 4 and 7
        {downfield, 1, 4}, {downfield, 3, 4}, {downfield, 5, 7},
        {downfield, 8, 8}, // the last field: no move
        {upfield, 8, 4},   {upfield, 7, 4},   {upfield, 4, 1},
        {upfield, 2, 1},   {upfield, 40, 7}, // beyond the text: the last field's start
    };
    for (auto &k : cases) {
        lines({{K_RECORD, "ab|cd|ef|"}});
        core[1].curcol = k.fromcol;
        k.op();
        EXPECT_EQ(core[1].curcol, k.wantcol) << k.fromcol;
    }
}

// Each row gives the motion, the starting cursor state, column and green position, then what they
// must become; every motion asks for a math redraw.
TEST_F(CursorTest, MathCursorStates) {
    struct {
        void (*op)();
        int flag, col, x, y;
        int wantflag, wantcol, wantx, wanty;
    } cases[] = {
        {leftm, 1, 3, 0, 0, 1, 2, 0, 0},    {leftm, 1, 5, 0, 0, 1, 0, 0, 0}, // onto 246
        {leftm, 2, 3, 0, 0, 2, 0, 0, 0},    {leftm, 3, 3, 2, 0, 3, 3, 1, 0},
        {leftm, 3, 3, 0, 0, 3, 3, 0, 0},    {rightm, 1, 5, 0, 0, 1, 6, 0, 0},
        {rightm, 1, 6, 0, 0, 1, 6, 0, 0},   {rightm, 3, 1, 0, 0, 3, 1, 0, 0},
        {rightm, 1, 8, 0, 0, 1, 9, 0, 0}, // only just past the text does it stop
        {upm, 1, 3, 0, 0, 2, 1, 0, 0},      {upm, 2, 3, 0, 0, 1, 1, 0, 0},
        {upm, 1, 1, 0, 0, 1, 1, 0, 0},      {upm, 3, 1, 0, 2, 3, 1, 0, 1},
        {downm, 2, 3, 0, 0, 1, 3, 0, 0},    {downm, 3, 3, 0, 0, 3, 3, 0, 0},
        {greencur, 1, 3, 5, 5, 3, 3, 0, 0}, // on byte 245
        {greencur, 1, 2, 5, 5, 1, 2, 5, 5}, {greencur, 3, 2, 5, 5, 1, 2, 5, 5},
    };
    for (auto &k : cases) {
        // The literal is split because \xF6 followed directly by c would be read as one longer hex
        // escape.
        lines({{K_MATH, std::string("ab\xF5") + "\xF6" + "c"}});
        core[1].curflag = k.flag, core[1].curcol = k.col;
        greenx = k.x, greeny = k.y;
        // greencur in state 1 on byte 245 enters state 3 and resets the green position to 0,0; at
        // another column it leaves state 1 as it is, and from state 3 it returns to state 1 and
        // keeps the position.
        k.op();
        EXPECT_EQ(core[1].curflag, k.wantflag) << k.flag << " " << k.col;
        EXPECT_EQ(core[1].curcol, k.wantcol) << k.flag << " " << k.col;
        EXPECT_EQ(greenx, k.wantx);
        EXPECT_EQ(greeny, k.wanty);
        EXPECT_EQ(redisplay, RD_MATH);
    }
}
