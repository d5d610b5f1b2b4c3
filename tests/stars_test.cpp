// Starred blocks: setting the marks, finding the block, delete, recover and copy through
// corefile 0, the marks following edits, and the engine's move to corefile 8.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "corutils.h"
#include "display.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "stars.h"
#include "core_lines.h"
#include "store_check.h"

namespace {

void go(int n) {
    cc().lnptr = lineat(n);
    cc().curcol = 1;
}

// Lines "1" to "n" in corefile c; corefile c becomes current on line 1.
void numbered(int c, int n) {
    corenum = c;
    for (int k = 1; k <= n; k++) {
        if (k > 1) allocln(K_EMPTY, 0);
        for (char ch : std::to_string(k))
            cadd(static_cast<unsigned char>(ch));
    }
    go(1);
    cc().disln = lineat(1);
}

// Star line n of the current corefile.
void star(int n) {
    go(n);
    makestars();
}

int lineno(LINE *l) { return distance(cc().header, l); }

std::vector<std::string> strs(std::initializer_list<const char *> l) {
    return {l.begin(), l.end()};
}

class Stars : public ::testing::Test {
  protected:
    void SetUp() override {
        resetstore();
        resetkeys(std::string(16, '\r')); // answers for the messages that wait
        depth = 20;
        numbered(1, 10);
    }
    void TearDown() override {
        EXPECT_EQ(checkstore(), "");
        resetkeys(); // no answers left for later tests
    }
};

TEST_F(Stars, MarksMakeTheBlockInListOrder) {
    star(5);
    star(2);
    EXPECT_EQ(cc().starcount, 2);
    locatestars();
    EXPECT_EQ(lineno(first), 2);
    EXPECT_EQ(lineno(last), 5);
    star(9); // mark A moves from 5 to 9
    locatestars();
    EXPECT_EQ(lineno(first), 2);
    EXPECT_EQ(lineno(last), 9);
    findinfo();
    EXPECT_EQ(lines, 8);
    EXPECT_EQ(charcount, 8);
    EXPECT_EQ(b_curline, 1);

    star(2); // unstarring leaves a one-line block
    EXPECT_EQ(cc().starcount, 1);
    EXPECT_EQ(redisplay, RD_FLAG);
    locatestars();
    EXPECT_EQ(first, last);
    EXPECT_EQ(lineno(first), 9);
    star(10);
    EXPECT_EQ(redisplay, RD_FLAGS);
    locatestars();
    EXPECT_EQ(lineno(first), 9);
    EXPECT_EQ(lineno(last), 10);
}

TEST_F(Stars, DeleteMovesTheBlockToCorefileZero) {
    struct Case {
        int a, b;   // marks
        int cursor; // current line before
        std::vector<std::string> left;
        int curafter; // current line after (by its text)
    };
    const Case cases[] = {
        {3, 5, 4, strs({"1", "2", "6", "7", "8", "9", "10"}), 2},
        {1, 2, 1, strs({"3", "4", "5", "6", "7", "8", "9", "10"}), 3},
        {7, 7, 1, strs({"1", "2", "3", "4", "5", "6", "8", "9", "10"}), 1},
        {1, 10, 5, strs({""}), 0},
    };
    for (const Case &c : cases) {
        resetstore();
        numbered(1, 10);
        star(c.a);
        if (c.b != c.a) star(c.b);
        go(c.cursor);
        deleteblock();
        EXPECT_EQ(textof(1), c.left) << c.a << ".." << c.b;
        EXPECT_EQ(cc().lncount, int(c.left.size()));
        EXPECT_EQ(cc().starcount, 0);
        if (c.curafter)
            EXPECT_EQ(linetext(cc().lnptr), std::to_string(c.curafter));
        else
            EXPECT_EQ(cc().lnptr, cc().header->down);
        EXPECT_NE(distance(cc().header, cc().disln), DISTFAR) << "the window top stays in the list";
        int n = c.b - c.a + 1;
        EXPECT_EQ(core[0].lncount, 1 + n) << "after corefile 0's empty line";
        EXPECT_EQ(linetext(core[0].header->down->down), std::to_string(c.a));
        EXPECT_EQ(core[0].starcount, n > 1 ? 2 : 1);
        EXPECT_EQ(redisplay, RD_ALL);
        EXPECT_EQ(checkstore(), "");
    }
}

TEST_F(Stars, DeleteAndRecoverMoveABlock) {
    star(2);
    star(3);
    deleteblock();
    go(6); // line "8"
    recover();
    EXPECT_EQ(textof(1), strs({"1", "4", "5", "6", "7", "8", "2", "3", "9", "10"}));
    EXPECT_EQ(cc().starcount, 2) << "the block arrives marked";
    EXPECT_EQ(core[0].lncount, 1);
    EXPECT_EQ(core[0].starcount, 0);
    EXPECT_EQ(cc().lncount, 10);
    EXPECT_EQ(cc().charcount, 11);
}

TEST_F(Stars, TwoDeletesRecoverOnlyTheStarredBlock) {
    star(1);
    deleteblock();
    star(1); // now line "2"
    deleteblock();
    EXPECT_EQ(textof(0), strs({"", "2", "1"}));
    go(8);
    recover();
    EXPECT_EQ(textof(0), strs({"", "1"}));
    EXPECT_EQ(textof(1), strs({"3", "4", "5", "6", "7", "8", "9", "10", "2"}));
}

TEST_F(Stars, WithoutMarksNothingMoves) {
    recover();
    EXPECT_EQ(textof(1).size(), 10u);
    deleteblock();
    copyop();
    EXPECT_EQ(textof(1).size(), 10u);
    EXPECT_EQ(textof(0), strs({""}));
    EXPECT_EQ(keyfeedpos, 3u) << "each refusal waited for an answer";
}

TEST_F(Stars, DeleteAndRecoverInsideCorefileZero) {
    numbered(0, 4);
    star(1);
    star(2);
    go(1);
    deleteblock(); // the block held the current line and began the corefile
    EXPECT_EQ(textof(0), strs({"3", "1", "2", "4"}));
}

TEST_F(Stars, CopyLeavesTheBlockAndStarsTheCopy) {
    star(4);
    star(6);
    copyop();
    EXPECT_EQ(textof(1).size(), 10u);
    EXPECT_EQ(cc().starcount, 0);
    EXPECT_EQ(textof(0), strs({"", "4", "5", "6"}));
    EXPECT_EQ(core[0].starcount, 2);
    EXPECT_EQ(redisplay, RD_FLAGS);

    // The copies own their text: changing the original leaves them alone.
    go(4);
    cc().curcol = 2;
    cadd('x');
    EXPECT_EQ(textof(0), strs({"", "4", "5", "6"}));

    corenum = 0; // copying inside corefile 0 puts the copy after its current line
    clrstars();
    go(2);
    makestars();
    go(4);
    copyop();
    EXPECT_EQ(textof(0), strs({"", "4", "5", "6", "4"}));
    EXPECT_EQ(redisplay, RD_ALL);
}

// A block that does not fit (text or headers) is refused and stays marked.
TEST_F(Stars, CopyRefusedWhenTheStoreIsFull) {
    const int64_t room = hiaddr - 1500 - avail;
    std::vector<unsigned char> fill(size_t(room), 'z');
    go(10);
    ASSERT_TRUE(topwrite(0, fill.data(), room));
    ASSERT_TRUE(adoptline(K_TEXT, int32_t(room)));
    std::vector<unsigned char> longline(2000, 'y'); // longer than the slack left
    ASSERT_TRUE(topwrite(0, longline.data(), 2000));
    ASSERT_TRUE(adoptline(K_TEXT, 2000));
    makestars();
    int64_t top = avail;
    copyop();
    EXPECT_EQ(textof(0), strs({""}));
    EXPECT_EQ(cc().starcount, 1);
    EXPECT_EQ(avail, top);

    resetstore();
    numbered(1, 10);
    star(1);
    star(5);
    hdrfails = 1000; // no header to be had
    dropfreehdrs();
    copyop();
    hdrfails = 0;
    EXPECT_EQ(textof(0), strs({""}));
    EXPECT_EQ(cc().starcount, 2);
    garbage();
}

TEST_F(Stars, MarksFollowTheLineThroughEdits) {
    star(3);
    star(5);
    go(3);
    cadd('a'); // line 3 is not last in the arena: it moves to the top
    EXPECT_EQ(cc().starA, cc().lnptr);
    EXPECT_EQ(linetext(cc().starA), "3a");
    go(5);
    removeline(); // a removed line takes its mark with it
    cc().lnptr = lineat(4);
    EXPECT_EQ(cc().starcount, 1);
    EXPECT_EQ(cc().starB, nullptr);
    EXPECT_EQ(cc().nextstar, 'B');
    locatestars();
    EXPECT_EQ(linetext(first), "3a");
    clrstars();
    EXPECT_EQ(cc().starcount, 0);
    EXPECT_EQ(cc().nextstar, 'A');
}

TEST_F(Stars, EngineMoveTakesTheWholeCorefileToCorefileEight) {
    numbered(8, 2);
    go(1);
    LINE *cur8 = cc().lnptr;
    numbered(3, 3);
    star(2);
    nembo_moveblock();
    EXPECT_EQ(textof(3), strs({""}));
    EXPECT_EQ(cc().starcount, 0);
    EXPECT_EQ(cc().lnptr, cc().header->down);
    EXPECT_EQ(textof(8), strs({"1", "2", "1", "2", "3"}));
    EXPECT_EQ(core[8].lncount, 5);
    EXPECT_EQ(core[8].charcount, 5);
    EXPECT_EQ(core[8].lnptr, cur8);
}

} // namespace
