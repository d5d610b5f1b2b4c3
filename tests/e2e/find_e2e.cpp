// Find and starred blocks driven by keys in a real terminal.
#include "pty_screen.h"

#include <gtest/gtest.h>

namespace {

// Start kel on a new file and leave command mode, ready for typing.
void start(PtyScreen &kel) {
    ASSERT_TRUE(kel.waitFor("Core: ")) << kel.text();
    ASSERT_TRUE(kel.settle());
    kel.type("\r"); // return on the empty command line: typing mode
    ASSERT_TRUE(kel.settle());
}

// Type the lines, each but the last followed by the new-line key.
void typelines(PtyScreen &kel, std::initializer_list<const char *> lines) {
    bool firstline = true;
    for (const char *l : lines) {
        if (!firstline) kel.type(ctrl('f'));
        kel.type(l);
        firstline = false;
    }
    ASSERT_TRUE(kel.settle());
}

// The text row of text line n (from 1) on the screen, and its first column.
constexpr int TOPROW = 2, TEXTCOL = 2;

TEST(FindE2E, FindOnTheCommandLineMovesTheCursor) {
    TempDir dir;
    PtyScreen kel({.args = {"notes.txt"}, .cwd = dir.path(), .rows = 24, .cols = 80});
    start(kel);
    typelines(kel, {"one two", "three the", "four then"});
    kel.type(ctrl('z') + ctrl('z')); // up to line 1
    ASSERT_TRUE(kel.settle());
    ASSERT_EQ(kel.cursor().row, TOPROW) << kel.text();

    kel.type(ctrl('c') + "fi1|th\r"); // words beginning with "th", over the line end
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.cursor(), (ScreenPos{TOPROW + 1, TEXTCOL + 0})) << kel.text();
    EXPECT_TRUE(kel.contains("Expecting Typing")) << "FIND ends command mode";

    kel.type(ctrl('n')); // find next: "the" on the same line
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.cursor(), (ScreenPos{TOPROW + 1, TEXTCOL + 6})) << kel.text();
    kel.type(ctrl('n')); // then "then" on line 3
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.cursor(), (ScreenPos{TOPROW + 2, TEXTCOL + 5})) << kel.text();
    kel.type(ctrl('n')); // nothing further: the cursor stays
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.cursor(), (ScreenPos{TOPROW + 2, TEXTCOL + 5})) << kel.text();
}

TEST(FindE2E, BlockDeletedAndRecoveredWithTheKeys) {
    TempDir dir;
    PtyScreen kel({.args = {"notes.txt"}, .cwd = dir.path(), .rows = 24, .cols = 80});
    start(kel);
    typelines(kel, {"alpha", "beta", "gamma", "delta"});
    kel.type(ctrl('z') + ctrl('z')); // line 2
    kel.type(ctrl('e'));             // star it
    kel.type(ctrl('z'));             // line 1
    kel.type(ctrl('e'));             // star it: the block is lines 1 and 2
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.row(TOPROW), "* alpha") << kel.text();
    EXPECT_EQ(kel.row(TOPROW + 1), "* beta") << kel.text();

    kel.type(ctrl('d')); // delete the block into corefile 0
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.row(TOPROW), "  gamma") << kel.text();
    EXPECT_EQ(kel.row(TOPROW + 1), "  delta") << kel.text();
    EXPECT_EQ(kel.row(TOPROW + 2), "") << kel.text();

    kel.type(ctrl('k')); // down to "delta"
    kel.type(ctrl('t')); // recover: the block follows the current line, still starred
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.row(TOPROW), "  gamma") << kel.text();
    EXPECT_EQ(kel.row(TOPROW + 1), "  delta") << kel.text();
    EXPECT_EQ(kel.row(TOPROW + 2), "* alpha") << kel.text();
    EXPECT_EQ(kel.row(TOPROW + 3), "* beta") << kel.text();
    EXPECT_TRUE(kel.contains("Lines: 4")) << kel.text();
}

} // namespace
