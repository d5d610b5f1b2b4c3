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
