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
    ASSERT_TRUE(k.keys("\r\r\x1b"
                       "0\x1b"
                       "0"));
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
    // The total counts the engine log too, whose first line names the clock's seed.
    const std::string log = k.pty.row(10);
    const size_t at = log.find("Chars = ");
    ASSERT_NE(at, std::string::npos) << k.pty.text();
    const std::string total = std::to_string(12 + std::stoi(log.substr(at + 8)));
    EXPECT_EQ(k.pty.row(4), "  Core 1:   Filename: in.txt^^^^^^ Lines = 2^^^^ Chars = 12^^^^^^  " +
                                total + std::string(10 - total.size(), '^'))
        << k.pty.text();
    EXPECT_EQ(k.pty.row(21), "  Core 18:  Filename: ^^^^^^^^^^^^ Lines = 1^^^^ Chars = 0^^^^^^^")
        << k.pty.text();
    EXPECT_TRUE(k.pty.row(23).find("<return>") != std::string::npos) << k.pty.text();
    ASSERT_TRUE(k.keys("\r")) << k.pty.text();
    EXPECT_EQ(k.pty.row(2), "  one") << k.pty.text();
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
}

} // namespace

namespace {

// Play `proc` with `kel -p`; it must end the editor with status 0.
void play(const TempDir &dir, const std::string &proc) {
    KelProc k(dir, proc);
    ExitStatus st = k.pty.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
}

TEST(Merges, RecordsMergedIntoLettersOnePerKey) {
    TempDir dir;
    dir.write("recs.txt", "\\rAnn|Lee|\n\\rBob|Ray|\n\\rCy|Poe|\n");
    dir.write("letter.tpl", "Dear #1 #2,\nthank you.\n");
    // The merge template, then ESC F on each of the three records in a counted loop.
    play(dir, "ferecs.txt\n"
              "te2|letter.tpl\n"
              "ob1\n"
              "\n"
              "~{$}3{<^}{[}~F~{K>%}{C}~"
              "co16\n"
              "saletters.txt\n"
              "go\n\n");
    EXPECT_EQ(dir.read("letters.txt"), "\nDear Ann Lee,\nthank you.\n\n"
                                       "Dear Bob Ray,\nthank you.\n\n"
                                       "Dear Cy Poe,\nthank you.\n\n");
}

TEST(Merges, AMergeStringAndAssignmentLines) {
    TempDir dir;
    dir.write("recs.txt", "\\r2|5|x|x|\n");
    // Two assignment lines in corefile 17, the second one an error; a MERGE string
    // with a line end in brace notation.
    play(dir, "co17\n"
              "\n#3:#1+#2~{F}~#4:(#1~{C}~"
              "co1\n"
              "ferecs.txt\n"
              "ob1\n"
              "meSum {M}#1 and #2\n"
              "\n~{[}~$~{[}~M~{C}~"
              "saout.txt\n"
              "co16\n"
              "samerged.txt\n"
              "go\n\n\n");
    EXPECT_EQ(dir.read("out.txt"), "\\r2|5|7|****|\n");
    EXPECT_EQ(dir.read("merged.txt"), "\nSum\n2 and 5\n");
}

TEST(Merges, TheRecordCheckOfARead) {
    TempDir dir;
    dir.write("rec.txt", "\\rxyz|\n\\rabc|\ntext\n\\rab|7|\n");
    // Check 1 is a string test, check 2 an expression on field 2.
    play(dir, "co18\n"
              "\n$=ab~{F}~#2>5~{C}~"
              "co1\n"
              "ferec.txt|1|200000|1x\n"
              "saboth.txt\n"
              "ferec.txt|1|200000|10\n"
              "saonly.txt\n"
              "go\n\n");
    EXPECT_EQ(dir.read("both.txt"), "\\rabc|\n\\rab|7|\n");
    EXPECT_EQ(dir.read("only.txt"), "\\rabc|\n");
}

TEST(Merges, TheCheckKeyEvaluatesExpressions) {
    TempDir dir;
    dir.write("rec.txt", "\\ra|\n");
    Kel k(dir, {});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("co18\r\r1" + ctrl('f') + "$=a" + COMMAND + "co1\rferec.txt\rob1\r\r"));
    ASSERT_TRUE(k.keys("\x1b" + ctrl('n')));
    EXPECT_TRUE(k.pty.row(22).find("CH 11") != std::string::npos) << k.pty.text();
    EXPECT_TRUE(k.leave(1).exitedWith(0)) << k.pty.text();
}

} // namespace
