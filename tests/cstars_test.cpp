// Rectangles: column marks, storing, deleting, blanking, inserting and laying over the
// stored rectangle, inserting blank columns, and the space checks that refuse before
// anything changes.
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>
#include "build.h"
#include "core_lines.h"
#include "corutils.h"
#include "cstars.h"
#include "display.h"
#include "fake_term.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "linutils.h"
#include "ops.h"
#include "stars.h"
#include "tabs.h"
#include "store_check.h"

namespace {

using Lines = std::vector<std::string>;

class Rect : public ::testing::Test {
  protected:
    // Each test starts in corefile 1 with an empty store and no stored rectangle;
    // StoreIsSharedByCorefiles changes corenum itself to reach a second corefile.
    void SetUp() override {
        resetstore();
        freerect();
        resetkeys(std::string(16, '\r')); // answers for the messages that wait
        FakeTerm::install();
        corenum = 1;
        mode = 1;
        depth = 20;
        delptr = 0;
    }
    // checkstore must return an empty string after every test, so an operation that leaves the
    // store inconsistent fails the test even when it was refused.
    void TearDown() override {
        EXPECT_EQ(checkstore(), "");
        FakeTerm::restore();
        resetkeys();
        freerect();
    }
    // Star lines a and b (one line when equal) and mark columns ca and cb (0: none).
    static void marks(int a, int b, int ca, int cb) {
        if (a) {
            go(a, 1);
            makestars();
        }
        if (b != a) {
            go(b, 1);
            makestars();
        }
        // Column marks go on whichever line the cursor is on after the starring, which is line b
        // when lines were starred; a zero column sets no mark.
        for (int col : {ca, cb})
            if (col) {
                cc().curcol = col;
                makecstars();
            }
    }
    // The log keeps everything written so far, so callers clear FakeTerm::log just before the
    // operation whose message they check.
    static bool said(const char *msg) { return FakeTerm::log.find(msg) != std::string::npos; }
};

TEST_F(Rect, DeleteThenInsertBack) {
    settext({"line one", "abcdefgh", "ijklmnop", "qrstuvwx", "last"});
    marks(2, 4, 5, 3);
    go(3, 1);
    deleterect();
    EXPECT_EQ(curlines(), (Lines{"line one", "abfgh", "ijnop", "qrvwx", "last"}));
    EXPECT_EQ(rrows, 3);
    EXPECT_EQ(rcols, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(rptr), 9), "cdeklmstu");
    EXPECT_EQ(cc().lnptr, lineat(3)) << "the cursor stays";
    EXPECT_EQ(redisplay, RD_ALL);
    go(2, 3);
    insertrect();
    EXPECT_EQ(curlines(), (Lines{"line one", "abcdefgh", "ijklmnop", "qrstuvwx", "last"}));
    EXPECT_EQ(cc().lnptr, lineat(2));
    EXPECT_EQ(cc().curcol, 3);
}

// Columns 3 to 6 make a rectangle four wide; a line that ends before it stores four blanks and a
// line that ends inside it is padded, so three rows give 12 bytes.
TEST_F(Rect, ShortLinesGiveBlanksAndLoseNothing) {
    settext({"abcdefgh", "ab", "abcd"});
    marks(1, 3, 3, 6);
    deleterect();
    EXPECT_EQ(curlines(), (Lines{"abgh", "ab", "ab"}));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(rptr), 12), "cdef    cd  ");
}

TEST_F(Rect, CopyBlankAndLayOver) {
    struct Case {
        const char *what;
        void (*op)();
        int line, col; // the cursor when the operation runs
        Lines want;
    } cases[] = {
        {"copy", copyrect, 3, 2, {"abcdef", "ghijkl", "mbcnop", " hi", "", "xyz"}},
        {"copy and clear", cpclrrect, 1, 1, {"a  def", "g  jkl", "mnop", "", "", "xyz"}},
        {"copy, clear and lay over",
         cpclrovrect,
         4,
         3,
         {"a  def", "g  jkl", "mnop", "  bc", "  hi", "xyz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetstore();
        settext({"abcdef", "ghijkl", "mnop", "", "", "xyz"});
        marks(1, 2, 2, 3);
        go(c.line, c.col);
        c.op();
        EXPECT_EQ(curlines(), c.want);
        EXPECT_EQ(cc().lnptr, lineat(c.line));
        EXPECT_EQ(checkstore(), "");
    }
}

// Insertion at column 6 first pads end to five characters; the two rows left over have no line to
// go on, so new lines are appended, each padded with five blanks.
TEST_F(Rect, InsertAtTheLastLineAppendsLines) {
    settext({"aaa", "bbb", "ccc", "end"});
    marks(1, 3, 1, 2);
    cpclrrect(); // store "aa", "bb", "cc"
    go(4, 6);
    insertrect();
    EXPECT_EQ(curlines(), (Lines{"  a", "  b", "  c", "end  aa", "     bb", "     cc"}));
    EXPECT_EQ(cc().lncount, 6);
    EXPECT_EQ(cc().lnptr, lineat(4));
}

TEST_F(Rect, LayOverPadsTheLine) {
    settext({"abcd", "0123456789a"});
    marks(1, 1, 1, 4);
    go(2, 10);
    cpclrrect();
    go(2, 10);
    overwrect();
    EXPECT_EQ(curlines(), (Lines{"    ", "012345678abcd"})); // 2 blanks appended, then written
}

TEST_F(Rect, ColumnMarks) {
    settext({"abcdefgh"});
    go(1, 1);
    makestars();
    cc().curcol = 3;
    makecstars();
    cc().curcol = 5;
    makecstars();
    EXPECT_EQ(cc().cstarcount, 2);
    char ruler[100];
    // On the ruler, each marked column shows a star where the other columns show a dot.
    rulertext(ruler, sizeof ruler);
    EXPECT_EQ(std::string(ruler, 6), "<.*.*.") << "marked columns on the ruler";
    // Removing mark B leaves A; the next star sets B again.
    makecstars();
    EXPECT_EQ(cc().cstarcount, 1);
    EXPECT_EQ(cc().cstarB, 0);
    EXPECT_EQ(cc().cnextstar, 'B');
    // With only mark A at column 3 the rectangle is one column wide; the copy goes in at the
    // cursor, still at column 5, so c lands before e.
    copyrect(); // one column wide: the mark that is set
    EXPECT_EQ(rcols, 1);
    EXPECT_EQ(rptr[0], 'c');
    EXPECT_EQ(curlines(), (Lines{"abcdcefgh"}));
    cc().curcol = 7;
    makecstars();
    EXPECT_EQ(cc().cstarA, 3);
    EXPECT_EQ(cc().cstarB, 7);
    // Removing A: the next star sets A.
    cc().curcol = 3;
    makecstars();
    EXPECT_EQ(cc().cnextstar, 'A');
    EXPECT_EQ(cc().cstarcount, 1);
    copyrect();
    EXPECT_EQ(rptr[0], 'f') << "column 7 of abcdcefgh";
}

TEST_F(Rect, ClearAllStars) {
    settext({"abc", "def"});
    marks(1, 2, 2, 3);
    mode = 2;
    // Clearing drops line stars and column marks together, sets mode back from 2 to 1 and asks
    // only for the flags to be redrawn.
    clearallstars();
    EXPECT_EQ(cc().starcount, 0);
    EXPECT_EQ(cc().starA, nullptr);
    EXPECT_EQ(cc().cstarcount, 0);
    EXPECT_EQ(cc().cstarA, 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(redisplay, RD_FLAGS);
}

TEST_F(Rect, InsertColumns) {
    settext({"abcdefg", "abc", "abcdef  ", "xyz"});
    marks(1, 3, 0, 0);
    go(4, 5);
    resetkeys("2x");
    insertcols();
    // Two blanks go in at column 5 on each starred line; abc is too short to reach that column,
    // the unstarred cursor line is untouched, and abcdef loses its trailing blanks.
    EXPECT_EQ(curlines(), (Lines{"abcd  efg", "abc", "abcd  ef", "xyz"}));
    EXPECT_EQ(cc().lnptr, lineat(4));
    resetkeys("x"); // no digits: one column
    insertcols();
    EXPECT_EQ(curlines(), (Lines{"abcd   efg", "abc", "abcd   ef", "xyz"}));
}

TEST_F(Rect, MissingMarksOrStore) {
    struct Case {
        void (*op)();
        const char *msg;
        bool lines, cols; // marks set before
    } cases[] = {
        {deleterect, "No rectangle defined", false, false},
        {copyrect, "No rectangle defined", true, false},
        {cpclrrect, "No rectangle defined", false, true},
        {cpclrovrect, "No rectangle defined", false, false},
        {insertrect, "No rectangle stored", true, true},
        {overwrect, "No rectangle stored", true, true},
        {insertcols, "No starred lines defined", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg);
        resetstore();
        freerect();
        settext({"abcdef", "ghijkl"});
        marks(c.lines ? 1 : 0, c.lines ? 1 : 0, c.cols ? 2 : 0, 0);
        go(2, 3);
        FakeTerm::log.clear();
        redisplay = 0;
        c.op();
        EXPECT_TRUE(said(c.msg)) << FakeTerm::log;
        EXPECT_EQ(curlines(), (Lines{"abcdef", "ghijkl"}));
        // A refusal must come before any change, so the text and the redraw request both stay as
        // they were.
        EXPECT_EQ(redisplay, 0);
    }
}

TEST_F(Rect, HugeRectanglesAreRefused) {
    settext({"abc", "def", "ghi", "jkl", "mno"});
    marks(1, 5, 1, 1000000); // 5 rows of a million columns
    FakeTerm::log.clear();
    // Five rows of a million columns need five million bytes; the delete reports the lack of
    // memory, keeps no rectangle and leaves every line as it was.
    deleterect();
    EXPECT_TRUE(said("Inadequate memory for stored rectangle"));
    EXPECT_EQ(rptr, nullptr);
    EXPECT_EQ(curlines(), (Lines{"abc", "def", "ghi", "jkl", "mno"}));

    // A store inserted at a column of a million on five lines passes the arena.
    resetstore();
    settext({"a", "b", "c", "d", "e"});
    marks(1, 5, 1, 2);
    cpclrrect();
    go(1, 1000000);
    FakeTerm::log.clear();
    // Padding five lines out to column a million would need about five million bytes; the test
    // requires the message from these two calls and requires avail not to have grown.
    int64_t before = avail;
    insertrect();
    overwrect();
    EXPECT_TRUE(said("Inadequate space for this operation"));
    EXPECT_EQ(curlines(), (Lines{"", "", "", "", ""})) << "blanked, and trimmed by the collection";
    EXPECT_LE(avail, before);
}

TEST_F(Rect, SpaceCheckCountsWithoutOverflow) {
    // Asking for nothing passes, one byte more than lies between avail and hiaddr fails, and huge
    // or negative sizes fail instead of wrapping around.
    EXPECT_EQ(inadequate(0, 0), 0);
    EXPECT_EQ(inadequate(1, hiaddr - avail + 1), 1);
    EXPECT_EQ(inadequate(INT64_MAX / 2, 1), 1);
    EXPECT_EQ(inadequate(1, -1), 1);
    EXPECT_EQ(inadequate(1, INT64_MAX), 1);

    const Lines text(5, "abcdef");
    settext(text);
    marks(1, 5, 0, 0);
    go(1, 2);
    // Five lines a million columns wide exceed the space, so the refusal leaves the text
    // unchanged; the four returns answer the messages that wait.
    resetkeys("999999999999x" + std::string(4, '\r')); // saturates at a million
    FakeTerm::log.clear();
    insertcols();
    EXPECT_TRUE(said("Inadequate space for this operation"));
    EXPECT_EQ(curlines(), text);
}

TEST_F(Rect, StoreIsSharedByCorefiles) {
    settext({"abc", "def"});
    marks(1, 2, 2, 3);
    cpclrrect();
    corenum = 2;
    settext({"xyz"});
    go(1, 4);
    insertrect();
    // The rectangle taken in corefile 1 goes into corefile 2: bc follows xyz at column 4, and ef
    // goes on an appended line after three blanks of padding.
    EXPECT_EQ(curlines(), (Lines{"xyzbc", "   ef"}));
}

} // namespace
