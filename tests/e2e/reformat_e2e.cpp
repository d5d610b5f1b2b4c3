// Reformat, rectangles, alignment and line drawing through the real program: procedures
// played with `kel -p` press the keys, and the files they save are checked byte for byte.
#include "kel_session.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The keys of the second prefix followed by k: ESC "[" k.
std::string second(const std::string &k) { return "~{[}~[" + k; }

// The words of each line of a text.
std::vector<std::vector<std::string>> words(const std::string &text) {
    // Splitting at runs of whitespace makes lines that differ only in spacing, as justified lines
    // do, compare equal. An empty line still gives an empty entry, so the line count is kept.
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream ws(line);
        out.emplace_back();
        for (std::string w; ws >> w;)
            out.back().push_back(w);
    }
    return out;
}

// "the quick brown fox" takes 19 columns; adding " jumps" would reach 25, past margin 20, so the
// first break falls there.
const char *const kFox = "the quick brown fox jumps over the lazy dog\n";

TEST(Reformat, TheFoxAtMargins1And20) {
    struct Case {
        int justify;
        const char *want;
    } cases[] = {
        {0, "the quick brown fox\njumps over the lazy\ndog\n"},
        {1, "the  quick brown fox\njumps over the  lazy\ndog\n"},
    };
    // With justify 1 each full line is padded to 20 columns. "the quick brown fox" (19) gets its
    // extra space in the first gap, "jumps over the lazy" (19) in the last, and the last line
    // "dog" is left unpadded.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.justify);
        TempDir dir;
        dir.write("in.txt", kFox);
        // Reformat, save; reformat again from line 1, save; the old lines in corefile 0.
        KelProc k(dir, "fein.txt\nma1|20\nju" + std::to_string(c.justify) +
                           "\n\n~{R}~~{C}~saout1.txt\npo1|1\n\n~{R}~~{C}~saout2.txt\n"
                           "co0\nsaold.txt\nco1\ngo\n");
        ExitStatus st = k.pty.finish();
        EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
        const std::string once = dir.read("out1.txt");
        EXPECT_EQ(once, c.want);
        // Justified lines hold at most four words each, and the first two fill all 20 columns.
        if (c.justify) {
            for (const auto &line : words(once))
                EXPECT_LE(line.size(), 4u);
            std::istringstream lines(once);
            std::string line;
            for (int n = 0; n < 2 && std::getline(lines, line); n++)
                EXPECT_EQ(line.size(), 20u) << line;
        }
        const std::string twice = dir.read("out2.txt");
        EXPECT_EQ(words(twice), words(once)) << "the same words and breaks";
        // Only unjustified text must come back byte for byte; for justified text the words and
        // breaks are compared.
        if (!c.justify) {
            EXPECT_EQ(twice, once);
        }
        // Both reformats insert after the same current line of corefile 0, so the lines replaced
        // second (the first result) come before the original fox line. The leading line feed is
        // the empty line corefile 0 holds before either reformat.
        EXPECT_EQ(dir.read("old.txt"), "\n" + once + kFox)
            << "each reformat puts the lines it replaced after corefile 0's current line";
    }
}

// Level 0 never splits, so a too-long word moves down whole. BALLOT splits only from level 2 and
// CABINET only from level 3. At each split, the kept part plus the soft hyphen 0xAD fits the
// margin: "the CONST" is 9 columns, 10 with the hyphen. "an EXAM-" would also fit 8, yet level 1
// splits EX-AMPLE.
TEST(Reformat, HyphenationByLevel) {
    struct Case {
        const char *text;
        int right, level;
        const char *want;
    } cases[] = {
        {"the CONSTANT\n", 10, 0, "the\nCONSTANT\n"},
        {"the CONSTANT\n", 10, 1, "the CONST\xAD\nANT\n"},
        {"a BUTTER\n", 7, 1, "a BUTT\xAD\nER\n"},
        {"an EXAMPLE\n", 8, 1, "an EX\xAD\nAMPLE\n"},
        {"a BALLOT\n", 7, 1, "a\nBALLOT\n"},
        {"a BALLOT\n", 7, 2, "a BAL\xAD\nLOT\n"},
        {"a CABINET\n", 8, 2, "a\nCABINET\n"},
        {"a CABINET\n", 8, 3, "a CAB\xAD\nINET\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " level " + std::to_string(c.level));
        TempDir dir;
        dir.write("in.txt", c.text);
        // The procedure sets margins 1 and the case's right margin, sets the level, leaves command
        // mode, reformats, saves and ends with GOODBYE.
        KelProc k(dir, "fein.txt\nma1|" + std::to_string(c.right) + "\nhy" +
                           std::to_string(c.level) + "\n\n~{R}~~{C}~saout.txt\ngo\n");
        ExitStatus st = k.pty.finish();
        EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
        EXPECT_EQ(dir.read("out.txt"), c.want);
    }
}

// The procedure has no GOODBYE, so the keyboard takes over once it ends.
TEST(Reformat, TheSoftHyphenIsShownAsAHyphenAndJoinedAgain) {
    TempDir dir;
    dir.write("in.txt", "the CONSTANT\n");
    KelProc k(dir, "fein.txt\nma1|10\nhy1\n\n~{R}~~{C}~saout1.txt\n\n");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    // On screen the saved 0xAD byte appears as an ordinary "-".
    EXPECT_EQ(k.pty.row(2), "  the CONST-") << k.pty.text();
    EXPECT_EQ(k.pty.row(3), "  ANT");
    // Widening the right margin to 72 and reformatting joins the two parts and drops the soft
    // hyphen.
    ASSERT_TRUE(k.keys(ctrl('c') + "ma1|72\r\r" + ctrl('r') + ctrl('c') + "saout2.txt\r"));
    EXPECT_EQ(k.pty.row(2), "  the CONSTANT") << k.pty.text();
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
    EXPECT_EQ(dir.read("out1.txt"), "the CONST\xAD\nANT\n");
    EXPECT_EQ(dir.read("out2.txt"), "the CONSTANT\n");
}

TEST(Rectangles, MarkedWithTheKeysCutAndPastedTwice) {
    TempDir dir;
    dir.write("in.txt", "abcdefgh\nijklmnop\nqrstuvwx\n");
    dir.write("other.txt", "12345\n67\n");
    // Star lines 1 and 2, mark columns 3 and 5, cut; paste at line 3, column 2, and at
    // column 2 of another corefile.
    KelProc k(dir, "fein.txt\n\n~{EKE}~~{XX}~" + second("~{E}~") + "~{XX}~" + second("~{E}~") +
                       second("~{D}~") + "~{K}~~{[}~D~{X}~" + second("~{T}~") +
                       "~{C}~saout1.txt\nco2\nfeother.txt\n\n~{X}~" + second("~{T}~") +
                       "~{C}~saout2.txt\ngo\n");
    ExitStatus st = k.pty.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
    EXPECT_EQ(dir.read("out1.txt"), "abfgh\nijnop\nqcderstuvwx\n klm\n");
    // Pasting into another corefile inserts the same rectangle again: "1" + "cde" + "2345".
    EXPECT_EQ(dir.read("out2.txt"), "1cde2345\n6klm7\n");
}

TEST(Rectangles, NoMarksSaysSoAndWaits) {
    TempDir dir;
    dir.write("in.txt", "abc\n");
    KelProc k(dir, "fein.txt\n\n" + second("~{D}~"));
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_TRUE(k.pty.contains("No rectangle defined")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    EXPECT_FALSE(k.pty.contains("No rectangle defined")) << k.pty.text();
    EXPECT_TRUE(k.leave(1).exitedWith(0)) << "the refused operation counts as an edit\n"
                                          << k.pty.text();
}

TEST(Alignment, FlushCentreAndAlignAgainstTheMargins) {
    TempDir dir;
    dir.write("in.txt", "abc\n  hello\nx = 1\ncentre me\n");
    // The right margin is set by key at column 20.
    KelProc k(dir, "fein.txt\npo1|20\n\n" + second("R") + second("r") + "~{K}~" + second("l") +
                       "~{K}~" + second("k") + "=~{K}~" + second("c") + "~{C}~saout.txt\ngo\n");
    ExitStatus st = k.pty.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
    // "abc" flushed right ends at column 20 after 17 spaces. "  hello" flushed left loses its two
    // spaces. Aligning on "=" puts it at column 20 (17 spaces + "x "). Centring "centre me" (9
    // columns) leaves 5 spaces, the rounded-down half of 20 − 9.
    EXPECT_EQ(dir.read("out.txt"), std::string(17, ' ') + "abc\n" + "hello\n" +
                                       std::string(17, ' ') + "x = 1\n" + std::string(5, ' ') +
                                       "centre me\n");
}

// With the right margin left unchanged, the "=" lands at column 72: 69 spaces, then "x ".
TEST(Alignment, AlignWaitsForItsCharacterPastTheProcedure) {
    TempDir dir;
    dir.write("in.txt", "x = 1\n");
    // The procedure ends while align waits for its character: the keyboard then gives it.
    KelProc k(dir, "fein.txt\n\n" + second("k"));
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("=" + ctrl('c') + "saout.txt\r"));
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
    EXPECT_EQ(dir.read("out.txt"), std::string(69, ' ') + "x = 1\n");
}

TEST(LineDrawing, ABoxDrawnSavedAndErased) {
    TempDir dir;
    const std::string right = second("C"), left = second("D"), up = second("A"), down = second("B");
    std::string loop;
    // The moves go 3 right, 2 down, 3 left and 2 up, ten in all, ending where the box started.
    for (const auto &[key, n] : {std::pair{right, 3}, {down, 2}, {left, 3}, {up, 2}})
        for (int i = 0; i < n; i++)
            loop += key;
    // Draw the box (typing in the drawing view does nothing), leave with return and save;
    // then erase it along the same path.
    KelProc k(dir, "nabox.txt\n\n" + second("g") + "xy" + loop + "\n~{C}~sabox.txt\n\n" +
                       second("g") + "~{H}~" + loop + "\n~{C}~saerased.txt\n\n");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_TRUE(k.pty.contains("TEXT")) << "return leaves the drawing view\n" << k.pty.text();
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
    // The "xy" typed in the drawing view leaves no trace in the box.
    EXPECT_EQ(dir.read("box.txt"), "\x1a\x14\x14\x19\n\x15  \x15\n\x18\x14\x14\x17\n");
    // Erasing along the same path keeps the three lines but leaves them empty.
    EXPECT_EQ(dir.read("erased.txt"), "\n\n\n");
}

} // namespace
