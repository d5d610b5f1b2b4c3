// Records through templates, the view pages and merges, played in the real editor:
// forms typed into view 2 and saved as record lines, VIEW pages, merged letters.
#include "kel_session.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const std::string LEFT = "\x1b[D"; // cursor left
const std::string NEWLINE = ctrl('f');
const std::string INSERT = ctrl('w');
const std::string COMMAND = ctrl('c');

// A form of two fields: a name of 8 characters and an age of 3 digits.
const char FORM[] = "{r1,c1}Name: {#1/8}\nAge: {#2/3/j}\n";

TEST(Records, ARecordTypedThroughAFormIsSavedAsARecordLine) {
    TempDir dir;
    dir.write("form.tpl", FORM);
    Kel k(dir, {});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("te|form.tpl\rob2\r\r")) << k.pty.text();
    EXPECT_EQ(k.pty.row(3), "  Name: ^^^^^^^^") << k.pty.text();
    EXPECT_EQ(k.pty.row(4), "  Age: ^^^") << k.pty.text();
    EXPECT_EQ(k.pty.cursor(), (ScreenPos{3, 8}));
    // "x" is refused in the digit field; a full field refuses more at its end.
    ASSERT_TRUE(k.keys("Ann\r4x27 5"));
    EXPECT_EQ(k.pty.row(3), "  Name: Ann^^^^^") << k.pty.text();
    EXPECT_EQ(k.pty.row(4), "  Age: 427") << k.pty.text();
    int bells = k.pty.bells();
    // In insert mode a full field drops its last character, with the bell.
    ASSERT_TRUE(k.keys(LEFT + LEFT + LEFT + INSERT + "9"));
    EXPECT_EQ(k.pty.row(4), "  Age: 942") << k.pty.text();
    EXPECT_EQ(k.pty.bells(), bells + 1);
    ASSERT_TRUE(k.keys(INSERT + NEWLINE + "Bob\r7"));
    EXPECT_EQ(k.pty.row(3), "  Name: Bob^^^^^") << k.pty.text();
    EXPECT_EQ(k.pty.row(4), "  Age: 7^^") << k.pty.text();
    ASSERT_TRUE(k.keys(COMMAND + "saout.txt\r"));
    EXPECT_EQ(dir.read("out.txt"), "\\rAnn|942|\n\\rBob|7|\n");
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
}

} // namespace

namespace {

const std::string DOWN = ctrl('k');

TEST(Views, PageZeroSetsAFunctionKeyAndLimitsTheSearchType) {
    TempDir dir;
    Kel k(dir, {});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("vi0\r")) << k.pty.text();
    EXPECT_EQ(k.pty.row(3), "  Function 0:" + std::string(10, ' ') + std::string(56, '^'))
        << k.pty.text();
    EXPECT_EQ(k.pty.row(18), "  Search Type:" + std::string(9, ' ') + "0") << k.pty.text();
    EXPECT_EQ(k.pty.row(21), "  Layout:" + std::string(14, ' ') + "0") << k.pty.text();
    std::string keys = "hi";
    for (int i = 0; i < 15; i++)
        keys += DOWN;
    ASSERT_TRUE(k.keys(keys + "9\r")) << k.pty.text();
    EXPECT_TRUE(k.pty.row(23).find("Command") != std::string::npos) << k.pty.text();
    ASSERT_TRUE(k.keys("vi0\r")) << k.pty.text();
    EXPECT_EQ(k.pty.row(3).substr(0, 26), "  Function 0:" + std::string(10, ' ') + "hi^")
        << k.pty.text();
    EXPECT_EQ(k.pty.row(18), "  Search Type:" + std::string(9, ' ') + "6") << k.pty.text();
    ASSERT_TRUE(k.keys("\r\r\x1b" "0\x1b" "0"));
    ASSERT_TRUE(k.keys(COMMAND + "saout.txt\r"));
    EXPECT_EQ(dir.read("out.txt"), "hihi\n");
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
}

TEST(Views, PageOneListsTheCorefilesAndWaitsForReturn) {
    TempDir dir;
    dir.write("in.txt", "one\ntwo three\n");
    Kel k(dir, {"in.txt"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("vi1\r")) << k.pty.text();
    EXPECT_EQ(k.pty.row(3).substr(67), "Total Chars =") << k.pty.text();
    EXPECT_EQ(k.pty.row(4), "  Core 1:   Filename: in.txt^^^^^^ Lines = 2^^^^ Chars = 12^^^^^^  39^^^^^^^^")
        << k.pty.text();
    EXPECT_EQ(k.pty.row(21), "  Core 18:  Filename: ^^^^^^^^^^^^ Lines = 1^^^^ Chars = 0^^^^^^^")
        << k.pty.text();
    EXPECT_TRUE(k.pty.row(23).find("<return>") != std::string::npos) << k.pty.text();
    ASSERT_TRUE(k.keys("\r")) << k.pty.text();
    EXPECT_EQ(k.pty.row(2), "  one") << k.pty.text();
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
}

} // namespace
