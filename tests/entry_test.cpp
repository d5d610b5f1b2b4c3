// Text entry, deletion and line editing: typing in both modes, automatic wrapping,
// decimal tabs, rub-out, word deletion and the deletion ring, split and join, copying
// from the line above, new lines, case flipping, tab stops and the ruler.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include "build.h"
#include "corutils.h"
#include "display.h"
#include "ecap.h"
#include "globals.h"
#include "kelutils.h"
#include "core_lines.h"
#include "linutils.h"
#include "rubout.h"
#include "store_check.h"
#include "tabs.h"
#include "cursors.h"
#include "getparam.h"

namespace {

// Type the keys of s, as typing codes do.
void type(const std::string &s) {
    for (char c : s) {
        holdch = c;
        bldtxt();
    }
}

class Entry : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }

    // The store and the entry state as at start-up.
    void reset() {
        resetstore();
        corenum = 1;
        mode = 1;
        autowrapflag = dectabflag = dtstate = 0;
        lmargin = 1;
        rmargin = 72;
        pshift = 0;
        rightcol = 78;
        redisplay = 0;
        delbuf.fill(' ');
        delptr = 0;
        tabs.fill(0);
        for (int col = 1; col < NTABS; col += 8)
            tabs[size_t(col)] = 1;
    }
    void TearDown() override { EXPECT_EQ(checkstore(), ""); }
};

// ---- typing ----

TEST_F(Entry, TypingInBothModes) {
    struct Case {
        int mode;
        const char *line;
        int col;
        char ch;
        const char *want;
        int wantcol;
    } cases[] = {
        {1, "abcde", 10, 'x', "abcde    x", 11}, // overwrite past the end pads with blanks
        {2, "abc", 2, 'x', "axbc", 3},           // insert opens room
        {1, "abc", 2, 'x', "axc", 3},            // overwrite replaces
        {2, "abc", 4, 'x', "abcx", 5},           // insert at the end appends
        {2, "abc", 6, 'x', "abc  x", 7},         // insert beyond the end pads too
        {1, "", 1, 'q', "q", 2},                 // an empty line gets its place
        {1, "abc", 2, char(0xFF), "abc", 2},     // byte 255 never enters the text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " col " + std::to_string(c.col));
        reset();
        settext({c.line});
        mode = c.mode;
        go(1, c.col);
        holdch = c.ch;
        bldtxt();
        EXPECT_EQ(linetext(cc().lnptr), c.want);
        EXPECT_EQ(cc().curcol, c.wantcol);
        EXPECT_EQ(cc().charcount, int64_t(strlen(c.want)));
        EXPECT_EQ(checkstore(), "");
    }
}

TEST_F(Entry, TypingAtAHugeColumnIsRefused) {
    for (int col : {INT_MAX - 1, int(ARENASIZE) + 1, 2000000000}) {
        reset();
        settext({"abc"});
        go(1, col);
        int64_t top = avail;
        holdch = 'x';
        bldtxt();
        EXPECT_EQ(linetext(cc().lnptr), "abc");
        EXPECT_EQ(cc().curcol, col);
        EXPECT_EQ(avail, top);
    }
}

TEST_F(Entry, TypingAtAColumnThatFitsPadsTheLine) {
    settext({"abc"});
    go(1, 100000);
    holdch = 'x';
    bldtxt();
    ASSERT_EQ(cc().lnptr->length, 100000);
    EXPECT_EQ(textbase[cc().lnptr->index + 99999], 'x');
    EXPECT_EQ(cc().curcol, 100001);
}

// ---- automatic wrapping ----

TEST_F(Entry, AutowrapMovesTheWordsBeyondTheMargin) {
    struct Case {
        int lmargin, rmargin;
        const char *keys;
        std::vector<std::string> want;
        int wantcol;
    } cases[] = {
        {1, 20, "the quick brown fox jumps over", {"the quick brown fox", "jumps over"}, 11},
        {5, 20, "    the quick brown fox jumps", {"    the quick brown", "    fox jumps"}, 14},
        {1, 10, "aaaaaaaaaaaaaaa", {"aaaaaaaaaaaaaaa"}, 16}, // one long word stays whole
        {1, 10, "aa bb cc dd ee ff gg", {"aa bb cc", "dd ee ff", "gg"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        reset();
        autowrapflag = 1;
        lmargin = c.lmargin;
        rmargin = c.rmargin;
        type(c.keys);
        EXPECT_EQ(curlines(), c.want);
        EXPECT_EQ(cc().lncount, int(c.want.size()));
        EXPECT_EQ(cc().lnptr, cc().header->up); // on the last line
        EXPECT_EQ(cc().curcol, c.wantcol);
        EXPECT_EQ(checkstore(), "");
    }
}

TEST_F(Entry, AutowrapAtTheDefaultMargin) {
    std::string base(70, 'a');
    base[30] = ' ';
    base[60] = ' ';
    settext({base});
    autowrapflag = 1;
    go(1, 71);
    type("bcd"); // column 73 is beyond the margin of 72
    EXPECT_EQ(curlines(), (std::vector<std::string>{base.substr(0, 60), base.substr(61) + "bcd"}));
    EXPECT_EQ(cc().lncount, 2);
    EXPECT_EQ(cc().curcol, 13);
    EXPECT_EQ(redisplay, RD_ALL);
}

TEST_F(Entry, NoWrapWhenOffOrInsideTheLine) {
    rmargin = 10;
    type("aaaa bbbb cccc");
    EXPECT_EQ(curlines(), std::vector<std::string>{"aaaa bbbb cccc"});
    autowrapflag = 1;
    mode = 2;
    go(1, 12); // inserting inside the text never wraps
    type("x");
    EXPECT_EQ(curlines(), std::vector<std::string>{"aaaa bbbb cxccc"});
}

// ---- decimal tabs ----

TEST_F(Entry, DecimalEntryGrowsLeftFromTheStop) {
    struct Case {
        const char *keys;
        const char *want; // columns 15 on
        int wantcol;
    } cases[] = {
        {"123", "  123 ", 20},
        {"12.5", "   12.5", 22},
        {"-(7", "  -(7 ", 20},
        {"x1", "     x1", 22}, // a non-number ends decimal entry at once
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        reset();
        dectabflag = 1;
        tabs[20] = 1;
        go(1, 18);
        tabcur();
        ASSERT_EQ(cc().curcol, 20);
        ASSERT_EQ(dtstate, 1);
        type(c.keys);
        EXPECT_EQ(linetext(cc().lnptr).substr(14), c.want);
        EXPECT_EQ(cc().curcol, c.wantcol);
    }
}

TEST_F(Entry, TabWithoutDecimalTabsTypesNormally) {
    tabs[20] = 1;
    go(1, 18);
    tabcur();
    type("12");
    EXPECT_EQ(linetext(cc().lnptr), std::string(19, ' ') + "12");
}

// ---- rub-out and deletion ----

TEST_F(Entry, RubOut) {
    struct Case {
        const char *line;
        int col;
        const char *want;
        int wantcol;
    } cases[] = {
        {"abc", 2, "ac", 2},    // the byte under the cursor
        {"abc", 1, "bc", 1},    // column 1
        {"abc", 4, "ab", 3},    // just after the text: backspace
        {"abc", 6, "abc", 5},   // far beyond: only moves left
        {"abc  ", 4, "ab", 3},  // trailing blanks are trimmed first
        {"abc  ", 6, "abc", 5}, // then the cursor lies far beyond the text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " col " + std::to_string(c.col));
        reset();
        settext({c.line});
        go(1, c.col);
        rubtxt();
        EXPECT_EQ(linetext(cc().lnptr), c.want);
        EXPECT_EQ(cc().curcol, c.wantcol);
    }
}

TEST_F(Entry, RubOutOnEmptyLines) {
    settext({"one", "two", "", "four", "five"});
    go(3, 1);
    rubtxt();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"one", "two", "four", "five"}));
    EXPECT_EQ(linetext(cc().lnptr), "four");
    EXPECT_EQ(cc().lncount, 4);

    reset();
    settext({"one", ""});
    go(2, 1);
    rubtxt(); // the last line stays
    EXPECT_EQ(curlines(), (std::vector<std::string>{"one", ""}));
    EXPECT_EQ(cc().lnptr, cc().header->up);
}

TEST_F(Entry, RubOutOfTheWindowTopMovesTheWindow) {
    settext({"one", "", "three"});
    go(2, 1);
    cc().disln = cc().lnptr;
    rubtxt();
    EXPECT_EQ(cc().disln, cc().lnptr);
    EXPECT_EQ(linetext(cc().disln), "three");
}

TEST_F(Entry, DeleteToEndOfLine) {
    settext({"hello world"});
    go(1, 7);
    deline();
    EXPECT_EQ(linetext(cc().lnptr), "hello ");
    rectxt(); // the ring gives back the last byte first
    EXPECT_EQ(linetext(cc().lnptr), "hello d");
}

TEST_F(Entry, DeleteWordAndBringItBack) {
    for (int col : {5, 6, 7}) { // first, middle and last character of "two"
        SCOPED_TRACE(col);
        reset();
        settext({"one two three"});
        go(1, col);
        delword();
        EXPECT_EQ(linetext(cc().lnptr), "one three");
        EXPECT_EQ(cc().curcol, 5);
        recword();
        EXPECT_EQ(linetext(cc().lnptr), "one two three");
        EXPECT_EQ(cc().curcol, 5);
    }
}

TEST_F(Entry, DeleteWordOnlyOnAWord) {
    settext({"one two three"});
    go(1, 4); // the blank
    delword();
    EXPECT_EQ(linetext(cc().lnptr), "one two three");
    go(1, 20);
    delword();
    EXPECT_EQ(linetext(cc().lnptr), "one two three");
}

TEST_F(Entry, DeleteWordEndStoresNoMark) {
    settext({"one two, three  "});
    go(1, 6);
    delwordend(); // "wo" and then ", "
    EXPECT_EQ(linetext(cc().lnptr), "one tthree");
    recword(); // no mark in the ring: nothing comes back
    EXPECT_EQ(linetext(cc().lnptr), "one tthree");
    go(1, 7);
    delwordend(); // the last word: to the end of the line
    EXPECT_EQ(linetext(cc().lnptr), "one tt");
}

TEST_F(Entry, RecoveryOrder) {
    settext({"abcdef"});
    go(1, 2);
    rubtxt();
    rubtxt();
    rubtxt(); // forward deletions: b, c, d
    EXPECT_EQ(linetext(cc().lnptr), "aef");
    for (int k = 0; k < 3; k++)
        rectxt();
    EXPECT_EQ(linetext(cc().lnptr), "abcdef");
    EXPECT_EQ(cc().curcol, 2);
    EXPECT_EQ(mode, 1); // the mode is back

    reset();
    settext({"abc"});
    go(1, 4);
    rubtxt();
    rubtxt(); // backwards at the end: c, then b
    EXPECT_EQ(linetext(cc().lnptr), "a");
    rectxt();
    rectxt();
    EXPECT_EQ(linetext(cc().lnptr), "acb");
}

TEST_F(Entry, RecoveryBeyondWhatWasStoredGivesBlanks) {
    settext({"x"});
    rectxt();
    EXPECT_EQ(linetext(cc().lnptr), " x");
    EXPECT_EQ(delptr, DELBUFLEN - 1);
}

TEST_F(Entry, RecoveryDuringDecimalEntryInsertsPlainly) {
    settext({"abc"});
    go(1, 3);
    rubtxt(); // c
    dectabflag = 1;
    dtstate = 1;
    go(1, 1);
    rectxt();
    EXPECT_EQ(linetext(cc().lnptr), "cab");
}

TEST_F(Entry, RingKeepsTheLast80) {
    std::string s;
    for (int k = 0; k < 81; k++)
        s += char('!' + k);
    settext({s});
    for (int k = 0; k < 81; k++)
        copytxt();
    EXPECT_EQ(delptr, 1);
    EXPECT_EQ(cc().curcol, 82);
    EXPECT_EQ(delbuf[0], s[80]);
    EXPECT_EQ(std::string(delbuf.begin() + 1, delbuf.end()), s.substr(1, 79));
    copytxt(); // beyond the end a blank is stored
    EXPECT_EQ(delbuf[1], ' ');
}

TEST_F(Entry, RecordBarIsNotStored) {
    settext({"a|b"});
    cc().lnptr->object = K_RECORD;
    savechar('|');
    savechar('a');
    EXPECT_EQ(delptr, 1);
    EXPECT_EQ(delbuf[0], 'a');
}

TEST_F(Entry, RubMathDeletesPlainBytes) {
    settext({"x+y"});
    go(1, 2);
    rubmath();
    EXPECT_EQ(linetext(cc().lnptr), "xy");
    EXPECT_EQ(cc().charcount, 2);
    EXPECT_EQ(redisplay, RD_ALL);
}

// Only the text cursor deletes; the item and table-cell cursors, and a text
// cursor past the end, move left as the math cursor-left key does.
TEST_F(Entry, RubMathDeletesOnlyWithTheTextCursor) {
    struct {
        int curflag, curcol;
        const char *after;
        int col;
    } cases[] = {
        {1, 2, "xy", 2},  // on the text: the byte goes
        {1, 5, "x+y", 4}, // past the text: one column left
        {2, 2, "x+y", 0}, // item cursor: back to the line start
        {3, 2, "x+y", 2}, // table cell: the cell cursor moves, the column stays
    };
    for (auto &k : cases) {
        reset();
        settext({"x+y"});
        go(1, k.curcol);
        cc().curflag = k.curflag;
        rubmath();
        EXPECT_EQ(linetext(cc().lnptr), k.after) << "state " << k.curflag;
        EXPECT_EQ(cc().curcol, k.col) << "state " << k.curflag;
        EXPECT_EQ(redisplay, RD_ALL);
    }
}

// ---- split and join ----

TEST_F(Entry, SplitLine) {
    settext({"hello world", "next"});
    go(1, 7);
    splitline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"hello ", "world", "next"}));
    EXPECT_EQ(linetext(cc().lnptr), "world");
    EXPECT_EQ(cc().curcol, 1);
    EXPECT_EQ(cc().lncount, 3);
    EXPECT_EQ(cc().charcount, 15);
    EXPECT_EQ(cc().edited, 1);

    go(2, 9); // beyond the end: only an empty line
    splitline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"hello ", "world", "", "next"}));
    EXPECT_EQ(cc().curcol, 1);
}

TEST_F(Entry, JoinLine) {
    settext({"abc  ", "  def", "", "ghi"});
    joinline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"abc  def", "", "ghi"}));
    EXPECT_EQ(cc().curcol, 9);
    EXPECT_EQ(cc().charcount, 11);
    joinline(); // an empty next line just goes
    EXPECT_EQ(curlines(), (std::vector<std::string>{"abc  def", "ghi"}));
    go(2, 1);
    joinline(); // nothing below the last line
    EXPECT_EQ(curlines(), (std::vector<std::string>{"abc  def", "ghi"}));
}

TEST_F(Entry, JoinGrowsIntoTheFreedBytesOfTheNextLine) {
    settext({"abc", "def"}); // adjacent in the arena
    ASSERT_EQ(cc().header->up->index, cc().header->down->index + 3);
    joinline();
    EXPECT_EQ(curlines(), std::vector<std::string>{"abcdef"});
    EXPECT_EQ(cc().lncount, 1);
    EXPECT_EQ(cc().charcount, 6);
}

TEST_F(Entry, SplitAndJoinWithDecimalEntryActive) {
    settext({"total 12.50", "(34)"});
    dectabflag = 1;
    dtstate = 1;
    go(1, 7);
    splitline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"total ", "12.50", "(34)"}));
    dtstate = 1;
    joinline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"total ", "12.50(34)"}));
}

TEST_F(Entry, SplitAndJoinWithAutowrap) {
    autowrapflag = 1;
    rmargin = 10;
    settext({"xx aaaa bbbb cccc"});
    go(1, 4);
    splitline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"xx ", "aaaa bbbb", "cccc"}));
    EXPECT_EQ(cc().lncount, 3);

    reset();
    autowrapflag = 1;
    rmargin = 10;
    settext({"aaaa bbbb", "cccc dddd"});
    joinline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"aaaa", "bbbbcccc", "dddd"}));
    EXPECT_EQ(cc().lncount, 3);
    EXPECT_EQ(cc().charcount, 16);
}

TEST_F(Entry, NoHeaderForANewLineLosesNothing) {
    settext({"hello world", "abc"});
    LINE *spare = reserve;
    auto noheader = [] {
        reserve = nullptr;
        hdrfails = 1;
    };
    noheader();
    go(1, 7);
    splitline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"hello world", "abc"}));
    noheader();
    go(1, 1);
    joinline(); // the first line must move to grow
    EXPECT_EQ(curlines(), (std::vector<std::string>{"hello world", "abc"}));
    reserve = spare;
    hdrfails = 0;
    full = 0;

    autowrapflag = 1;
    rmargin = 12;
    go(2, 4);
    type(" defgh ij");
    ASSERT_EQ(curlines(), (std::vector<std::string>{"hello world", "abc defgh ij"}));
    noheader();
    type("k"); // the wrap cannot add a line: the words stay
    EXPECT_EQ(curlines(), (std::vector<std::string>{"hello world", "abc defgh ijk"}));
    reserve = spare;
    hdrfails = 0;
}

TEST_F(Entry, SplitInInsertModeKeepsTheTail) {
    settext({"abcdef"});
    mode = 2;
    go(1, 3);
    splitline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"ab", "cdef"}));
}

// ---- copying from the line above ----

TEST_F(Entry, RepeatFromTheLineAbove) {
    settext({"hello world", "HE"});
    go(2, 3);
    repchar();
    EXPECT_EQ(linetext(cc().lnptr), "HEl");
    EXPECT_EQ(cc().curcol, 4);
    repline();
    EXPECT_EQ(linetext(cc().lnptr), "HEllo world");
    EXPECT_EQ(cc().curcol, 12);
    repchar(); // past the end of the line above: a blank
    EXPECT_EQ(linetext(cc().lnptr), "HEllo world ");
    go(1, 1);
    repchar(); // nothing above line 1
    repline();
    EXPECT_EQ(linetext(cc().lnptr), "hello world");
}

TEST_F(Entry, RepeatLineInInsertMode) {
    settext({"abc", "xy"});
    mode = 2;
    go(2, 2);
    repline();
    EXPECT_EQ(linetext(cc().lnptr), "xbcy");
}

// ---- new lines ----

TEST_F(Entry, NewLineGoesToTheLeftMargin) {
    settext({"one", "two"});
    lmargin = 5;
    nuline();
    EXPECT_EQ(curlines(), (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(cc().lnptr, cc().header->down->down);
    EXPECT_EQ(cc().curcol, 5);
}

TEST_F(Entry, ManyNewLines) {
    settext({"one", "two"});
    LINE *here = cc().lnptr;
    addnulines(3);
    EXPECT_EQ(curlines(), (std::vector<std::string>{"one", "", "", "", "two"}));
    EXPECT_EQ(cc().lnptr, here);
    addnulines(0); // 0 counts as 1
    EXPECT_EQ(cc().lncount, 6);
}

TEST_F(Entry, ManyNewLinesStopWhenTheStoreIsFull) {
    std::string big(size_t(HIADDR) + 10, 'x');
    ASSERT_TRUE(
        topwrite(0, reinterpret_cast<const unsigned char *>(big.data()), int64_t(big.size())));
    ASSERT_TRUE(adoptline(K_TEXT, int32_t(big.size())));
    int count = cc().lncount;
    addnulines(INT_MAX);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(cc().lncount, count);
}

// ---- case flip ----

TEST_F(Entry, FlipChar) {
    struct Case {
        unsigned char from, to;
        int move;
    } cases[] = {
        {'q', 'Q', 1}, {'Z', 'z', 1}, {'1', '1', 1}, {233, 234, 0},
        {229, 192, 0}, {199, 231, 0}, {246, 210, 0}, {252, 217, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.from));
        reset();
        settext({std::string(1, char(c.from))});
        flipchar();
        EXPECT_EQ(textbase[cc().lnptr->index], c.to);
        EXPECT_EQ(cc().curcol, 1 + c.move);
    }
    reset();
    settext({"a"});
    go(1, 2);
    flipchar(); // beyond the text nothing happens
    EXPECT_EQ(linetext(cc().lnptr), "a");
    EXPECT_EQ(cc().curcol, 2);
}

TEST_F(Entry, FlipTableIsAPermutationThatCyclesTheAccents) {
    bool seen[256] = {};
    for (int b = 0; b < 256; b++) {
        EXPECT_FALSE(seen[flip[size_t(b)]]) << b;
        seen[flip[size_t(b)]] = true;
    }
    int steps = 0; // the a family has 12 members
    unsigned char b = 192;
    do {
        b = flip[b];
        steps++;
    } while (b != 192 && steps < 20);
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(flip[255], 255);
    EXPECT_EQ(flip[208], 208);
}

// ---- tab stops and the ruler ----

TEST_F(Entry, TabKey) {
    struct Case {
        int lmargin, rmargin, from, to;
    } cases[] = {
        {1, 72, 1, 9},      {1, 72, 9, 17},  {1, 72, 70, 72},
        {1, 72, 72, 73},    {20, 72, 3, 20}, // left of the margin the next stop is the margin
        {1, 300, 140, 152},                  // beyond the table every multiple of 8
        {1, 300, 152, 160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        lmargin = c.lmargin;
        rmargin = c.rmargin;
        go(1, c.from);
        dtstate = 0;
        tabcur();
        EXPECT_EQ(cc().curcol, c.to);
        EXPECT_EQ(dtstate, 1);
    }
}

TEST_F(Entry, TabColumn) {
    lmargin = 5;
    rmargin = 60;
    EXPECT_EQ(tabcol(1), 0); // left of the margin, though a stop
    EXPECT_EQ(tabcol(5), 1);
    EXPECT_EQ(tabcol(9), 1);
    EXPECT_EQ(tabcol(10), 0);
    EXPECT_EQ(tabcol(60), 1);
    EXPECT_EQ(tabcol(61), 1);
}

TEST_F(Entry, TabSetSwitchesAStop) {
    go(1, 12);
    tabset();
    EXPECT_EQ(tabcol(12), 1);
    tabset();
    EXPECT_EQ(tabcol(12), 0);
    for (int col : {1, 72, 100}) { // at the margins and beyond them: no change
        go(1, col);
        tabset();
    }
    EXPECT_EQ(tabs[1], 1);
    rmargin = 300;
    go(1, 145);
    tabset(); // beyond the table
    EXPECT_EQ(tabcol(145), 0);
}

TEST_F(Entry, Ruler) {
    char buf[200];
    ASSERT_EQ(rulertext(buf, sizeof buf), 78);
    std::string r(buf);
    std::string want;
    for (int col = 1; col <= 78; col++)
        want += col == 1 ? '<' : col == 72 ? '>' : col < 72 && col % 8 == 1 ? '!' : '.';
    EXPECT_EQ(r, want);

    lmargin = rmargin = 10;
    cc().cstarA = 3;
    pshift = 2;
    rulertext(buf, sizeof buf);
    EXPECT_EQ(std::string(buf).substr(0, 9), "*......+.");
    EXPECT_EQ(strlen(buf), 76u);

    EXPECT_EQ(rulertext(buf, 10), 9); // bounded by the buffer
}

TEST_F(Entry, SwitchesAndMode) {
    param[1] = 1;
    swautowrap();
    decimaltab();
    EXPECT_EQ(autowrapflag, 1);
    EXPECT_EQ(dectabflag, 1);
    param[1] = 0;
    swautowrap();
    decimaltab();
    EXPECT_EQ(autowrapflag, 0);
    EXPECT_EQ(dectabflag, 0);
    inmode();
    EXPECT_EQ(mode, 2);
    inmode();
    EXPECT_EQ(mode, 1);
}

} // namespace
