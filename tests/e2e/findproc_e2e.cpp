// Find, change, statistics and starred blocks driven by procedures played with
// `kel -p`: the cursor and the result on the screen, the saved files byte for byte.
#include "kel_session.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// The status line's cursor field for line l, column c.
std::string position(int l, int c) {
    char s[32];
    snprintf(s, sizeof s, "(%5d,%5d)", l, c);
    return s;
}

TEST(FindByProcedure, EachUnitFindsAcrossLineEnds) {
    struct Case {
        const char *text;   // in.txt
        const char *keys;   // after FETCH, in command mode
        int line, col, res; // the cursor afterwards and the result
    };
    const Case cases[] = {
        // characters: separators then "dog" on the next line; a gap over the line end
        {"a cat\ndog\n", "fi0|cat{E}dog\n", 1, 3, 1},
        {"a cap\ndog\n", "fi0|p{A}g\n", 1, 5, 1},
        // a gap inside a word stops at the line end, so only the second "c" passes
        {"a cat\ndog cog\n", "fi0|c{W}g\n", 2, 5, 1},
        {"one two\nthree the\n", "fi1|th\n", 2, 1, 1},                     // word
        {"one. The two\nThe three\n", "fi2|The\n", 2, 1, 1},               // line
        {"One two. Three\nfour. Three a.\n", "fi3|Three a\n", 2, 7, 1},    // sentence
        {"x one\ntwo x\nthree\n", "po3|1\nfi4|x\n", 2, 5, 1},              // up, from line 3
        {"plain\n\\rred|apple\n\\rgreen|pear\n", "fi5|$#2=pe\n", 3, 1, 1}, // record
        {"a car\nbar\ncart\n", "fi7|b*\n", 2, 1, 1},                       // pattern
        {"a car\nbar\ncart\n", "po2|2\nfi1|zz\n", 2, 2, 0}, // nothing: the cursor stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.keys);
        TempDir dir;
        dir.write("in.txt", c.text);
        // The result saves found.txt, or not.
        KelProc k(dir, std::string("fein.txt\n") + c.keys + "~{?C}~safound.txt\n~{.}~");
        ASSERT_TRUE(k.ready()) << k.pty.text();
        EXPECT_TRUE(k.pty.contains(position(c.line, c.col))) << k.pty.text();
        EXPECT_EQ(dir.exists("found.txt"), c.res == 1);
        EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
    }
}

TEST(FindByProcedure, MatchesCountedIntoTheResultDriveBranchesAndLoops) {
    struct Case {
        const char *scan; // SCANSET unit and pattern
        const char *want; // inserted before line 1: the branch taken, a "#" per match
    };
    const char *text = "the cat\nthe dog then\nother\n";
    const Case cases[] = {
        {"1|the", "three ###"}, // words: the cursor's own is counted, "other" is not
        {"0|o", "some ##"},     // characters, over the line ends
        {"2|x", "none "},       // lines
        {"7|*e*", "three ###"}, // whole lines by wild cards
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scan);
        TempDir dir;
        dir.write("in.txt", text);
        // Count into the result; exactly 3, else at least 1, else none; then a loop
        // that counts the result down types one "#" per match.
        KelProc k(dir, std::string("fein.txt\nsc") + c.scan +
                           "\n\n"
                           "~{[}P{W=}3 ~three~{:?}~some~{:}~none~{..}~ ~{<^}~#~{>C}~"
                           "saout.txt\ngo\n");
        ExitStatus st = k.pty.finish();
        EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
        EXPECT_EQ(dir.read("out.txt"), c.want + std::string(text));
    }
}

TEST(FindByProcedure, ChangeReplacesFromTheCursorOn) {
    struct Case {
        const char *text, *change, *want;
    };
    const Case cases[] = {
        {"ab ab\nab\n", "ab|xyz", "xyz xyz\nxyz\n"},
        {"ab cab\nab\n", "ab|", " c\n\n"},
        {"ab\n", "b|xyz", "axyz\n"},                       // longer, at the line end
        {"cat cut\ncot\n", "c{C}t|dog", "dog dog\ndog\n"}, // any one character
        // a gap: the pattern's length in bytes is replaced, however long the match
        {"xabbcx\n", "a{A}c|X", "xXcx\n"},
        // a match over the line end takes no more than the line holds
        {"a cat\ndog\n", "cat{E}dog|pet", "a pet\ndog\n"},
        // an empty match with an empty replacement still moves on, and ends
        {"ab\ncd\n", "{B}|", "\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        TempDir dir;
        dir.write("in.txt", c.text);
        KelProc k(dir, std::string("fein.txt\nch") + c.change + "\nsaout.txt\ngo\n");
        ExitStatus st = k.pty.finish();
        EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
        EXPECT_EQ(dir.read("out.txt"), c.want);
    }
}

TEST(FindByProcedure, ACaptureChoosesTheChangeMadeFromTheFoundLineOn) {
    struct Case {
        const char *text, *want;
    };
    const Case cases[] = {
        {"fast start\nmode=fast\nfast end\n", "fast start\nmode=slow\nslow end\n"},
        {"slow start\nmode=slow\nslow end\n", "slow start\nmode=fast\nfast end\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        dir.write("in.txt", c.text);
        KelProc k(dir, "fein.txt\n"
                       "fi7|mode=*\n"
                       "~{C-}1 fast\n"
                       "~chfast|slow\n"
                       "~{:}~chslow|fast\n"
                       "~{.}~saout.txt\ngo\n");
        ExitStatus st = k.pty.finish();
        EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
        EXPECT_EQ(dir.read("out.txt"), c.want);
    }
}

TEST(FindByProcedure, StatisticsGoToCorefile7) {
    TempDir dir;
    dir.write("in.txt", "One two. Three four five! Six\n");
    // Corefile 7 is cleared first: the engine's start-up note lands there.
    KelProc k(dir, "co7\ncl\nco1\nfein.txt\n\n~{[}N~");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_TRUE(k.pty.contains("Data written to corefile 7")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r" + ctrl('c') + "co7\rsastats.txt\r"));
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
    EXPECT_EQ(dir.read("stats.txt"), "\n"
                                     "Word length table\n"
                                     "  3     3\n"
                                     "  4     2\n"
                                     "  5     1\n"
                                     "***\n"
                                     "Sentence length table\n"
                                     "  2     1\n"
                                     "  3     1\n"
                                     "***\n");
}

TEST(FindByProcedure, BlocksMoveAndCopyAcrossCorefiles) {
    TempDir dir;
    dir.write("in.txt", "l1\nl2\nl3\nl4\nl5\n");
    dir.write("other.txt", "o1\no2\n");
    // Copy lines 2-3 of corefile 1 into corefile 2 after its line 1; delete line 4
    // of corefile 1 and recover it into corefile 3; a last recover finds no stars.
    KelProc k(dir, "fein.txt\n"
                   "\n~{KEKEBC}~co2\nfeother.txt\n\n~{TC}~saout2.txt\n"
                   "co1\npo4|1\n\n~{EDC}~co3\n\n~{TC}~saout3.txt\n"
                   "co1\nsaout1.txt\n\n~{T}~");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_TRUE(k.pty.contains("no stars set in source corefile!")) << k.pty.text();
    EXPECT_TRUE(k.keys("\r"));
    EXPECT_TRUE(k.leave(1).exitedWith(0)) << "the refused recover counts as an edit\n"
                                          << k.pty.text();
    EXPECT_EQ(dir.read("out1.txt"), "l1\nl2\nl3\nl5\n");
    EXPECT_EQ(dir.read("out2.txt"), "o1\nl2\nl3\no2\n");
    EXPECT_EQ(dir.read("out3.txt"), "\nl4\n");
}

} // namespace

TEST(StoreFull, CommandsAndTypingAreRefusedUntilACorefileIsCleared) {
    TempDir dir;
    std::string big;
    for (int n = 0; n < 20000; n++) {
        char line[64];
        snprintf(line, sizeof line, "line %05d of a file that fills a quarter of the arena\n", n);
        big += line;
    }
    ASSERT_GT(big.size(), 1000000u);
    dir.write("big.txt", big);
    // Three copies fit; the fourth is cut where the arena ends. Then typing, the
    // block copy (silently), CHANGE, INSERT and APPEND are refused.
    KelProc k(dir, "febig.txt\nco2\nfebig.txt\nco3\nfebig.txt\nco4\nfebig.txt\n"
                   "\n"
                   "sapart.txt\n"
                   "co5\n\nabc~{EBC}~ch\nin\nap");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_TRUE(k.pty.contains("files full; command ignored")) << k.pty.text();
    EXPECT_TRUE(k.pty.contains("View:  FULL")) << k.pty.text();
    const std::string part = dir.read("part.txt");
    EXPECT_GT(part.size(), 500000u);
    EXPECT_LT(part.size(), big.size());
    EXPECT_EQ(big.compare(0, part.size(), part), 0) << "the cut copy is the file's first lines";
    EXPECT_EQ(part.back(), '\n');

    // Clearing corefile 4 makes room: typing works again.
    ASSERT_TRUE(k.keys("\rco4\rcl\rco5\r\rxyz" + ctrl('c') + "saout.txt\r"));
    EXPECT_FALSE(k.pty.contains("FULL")) << k.pty.text();
    EXPECT_EQ(dir.read("out.txt"), "xyz\n");
    ASSERT_TRUE(k.keys("co6\r\r" + ctrl('t'))); // recover: the refused copy left nothing
    EXPECT_TRUE(k.pty.contains("no stars set in source corefile!")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    EXPECT_TRUE(k.leave(1).exitedWith(0)) << k.pty.text();
}
