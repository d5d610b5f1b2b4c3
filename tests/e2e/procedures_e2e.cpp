// Procedures that edit real files: `kel -p proc` plays a keystroke file that fetches
// text, loops, tests results and captures, calls other procedures and saves; the
// saved files are checked byte for byte. Each procedure ends with GOODBYE, so a
// procedure that stops early or leaves a corefile unsaved shows as a timeout.
#include "kel_session.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Play `proc` with `kel -p` in dir; it must end the editor (GOODBYE) with status 0.
void play(const TempDir &dir, const std::string &proc) {
    KelProc k(dir, proc);
    ExitStatus st = k.pty.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
}

TEST(ProcedureFiles, CountedLoopWithAConditionalEditsEachLine) {
    TempDir dir;
    dir.write("in.txt", "line one\nTODO two\nthree\nTODO four\n");
    // SCANSET line mode "TODO", then for each of the 4 lines: a level of its own for
    // the test at the cursor, "DONE" over a TODO line, " ok" after any other, the
    // level popped, down and to the line start. The last move down opens a fifth
    // line, which the SAVE range leaves out.
    play(dir, "fein.txt\n"
              "sc2|TODO\n"
              "\n"
              "~{$}4{<^}{$}0{[}R{?}~DONE~{:}{[}C~ ok~{.%}{K}{[}D{>%}{C}~"
              "saout.txt|1|4\n"
              "go\n");
    EXPECT_EQ(dir.read("out.txt"), "line one ok\nDONE two\nthree ok\nDONE four\n");
    EXPECT_EQ(dir.read("in.txt"), "line one\nTODO two\nthree\nTODO four\n");
}

TEST(ProcedureFiles, ALoopEndsWhenTheFindInItsBodyFails) {
    TempDir dir;
    dir.write("in.txt", "the cat\nsat on\nthe mat, then\nleft\n");
    // Find words beginning "the"; the loop marks each and finds the next one; the
    // find's result ends the loop once nothing more is found.
    play(dir, "fein.txt\n"
              "fi1|the\n"
              "~{W}{<}~*~{N^>W}{C}~"
              "saout.txt\n"
              "go\n");
    EXPECT_EQ(dir.read("out.txt"), "*the cat\nsat on\n*the mat, *then\nleft\n");
}

TEST(ProcedureFiles, PatternFindCapturesAreTypedBackAndTested) {
    const std::string longtail(250, 'y');
    struct Case {
        const char *what;
        std::string text; // in.txt
        std::string body; // the procedure between FETCH and SAVE
        std::string want; // out.txt
    };
    const Case cases[] = {
        {"two captures, one test holds and one fails", "From: Ada Lovelace\nTo: Charles Babbage\n",
         "fi7|To: * *\n"
         "~{[}C~ <~{[}X2 ~>~{-}1 Charles\n~=yes~{:}~=no~{.-}2 Lovelace\n~+yes~{:}~+no~{.}~",
         "From: Ada Lovelace\nTo: Charles Babbage <Babbage>=yes+no\n"},
        {"each star takes its own part of the line", "abxde\n",
         "fi7|a*x*e\n~{[}C{[}X1 {[}X2 {-}2 d\n~!~{.}~", "abxdebd!\n"},
        {"a capture longer than its entry is cut, not overrun", "L:" + longtail + "\n",
         "fi7|L:*\n~{[}C{F}{[}X1 ~", "L:" + longtail + "\n" + std::string(199, 'y') + "\n"},
        {"capture numbers outside 1 to 21 type nothing", "abxde\n",
         "fi7|a*x*e\n~{[}C{[}X22 {[}X0 {[}X99999999999999 ~.", "abxde.\n"},
        {"a later find empties the captures it does not fill", "abxde\n",
         "fi7|a*x*e\n~{C}~fi7|*xde\n~{[}C{[}X1 {-}2 d\n~=stale~{:}~=empty~{.}~", "abxdeab=empty\n"},
        {"a failed find keeps the captures of the last one", "abxde\n",
         "fi7|a*x*e\n~{C}~fi7|q*\n~{[}C{[}X2 {[}X1 ~", "abxdedb\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("in.txt", c.text);
        play(dir, "fein.txt\n" + c.body + "~{C}~saout.txt\ngo\n");
        EXPECT_EQ(dir.read("out.txt"), c.want);
    }
}

TEST(ProcedureFiles, ACalledProcedureKeepsItsCommandsOffTheCallersLoop) {
    TempDir dir;
    dir.write("in.txt", "alpha\nbeta\ngamma\n");
    // The inner procedure runs a command, which sets the result of the current level:
    // it pushes a level of its own for that, so the outer loop's count survives.
    dir.write("inner", "~{$}0~sc1|x\n"
                       "\n"
                       "~{%W}{[}D~> ~{W}{K}~");
    play(dir, "fein.txt\n"
              "\n"
              "~{$}3{<^C}~prinner\n"
              "~{>%}{C}~saout.txt|1|3\n"
              "go\n");
    EXPECT_EQ(dir.read("out.txt"), "> alpha\n> beta\n> gamma\n");
}

TEST(ProcedureFiles, FetchInsertAppendJoinAndOverwriteTakeLineRanges) {
    TempDir dir;
    dir.write("a.txt", "a1\na2\na3\na4\na5\n");
    dir.write("b.txt", "b1\r\nb\t2\r\nb3"); // CR-LF, a tab, no line feed at the end
    dir.write("c.txt", "c1\n");
    play(dir, "fea.txt|2|4\n"
              "inb.txt|2|2\n" // after line 1, which stays current
              "apb.txt|3\n"
              "joc.txt|1|2\n"
              "saout.txt\n"
              "co2\n"
              "fea.txt|4\n"
              "\n"
              "~{W}~new ~{C}~ov*\n"
              "co3\n"
              "fea.txt|9\n" // past the end: one empty line
              "saempty.txt\n"
              "go\n");
    EXPECT_EQ(dir.read("out.txt"), "a2\nb       2\na3\na4\nb3\n");
    EXPECT_EQ(dir.read("c.txt"), "c1\na2\nb       2\n");
    EXPECT_EQ(dir.read("b.txt"), "b1\r\nb\t2\r\nb3");
    EXPECT_EQ(dir.read("a.txt"), "new a4\na5\n");
    EXPECT_EQ(dir.read("empty.txt"), "\n");
}

TEST(ProcedureFiles, ALongProcedureFilePlaysToItsEnd) {
    TempDir dir;
    // Some 13 KB of keystrokes, well past a small working buffer.
    std::string proc = "\n", want;
    for (int n = 0; n < 300; n++) {
        std::string line = "line " + std::to_string(n) + " typed by a long procedure file";
        proc += line + "~{F}~";
        want += line + "\n";
    }
    proc += "~{C}~saout.txt|1|300\ngo\n";
    ASSERT_GT(proc.size(), 10000u);
    play(dir, proc);
    EXPECT_EQ(dir.read("out.txt"), want);
}

TEST(ProcedureFiles, LevelsPushedPastTheTopAreIgnored) {
    TempDir dir;
    dir.write("in.txt", "\n");
    // FETCH leaves 1 at level 0. Levels 1 to 19 hold 1 to 19; the pushes of 20 to 25
    // are ignored, so the top holds 19; 25 pops come back to level 0 and stop there.
    std::string proc = "fein.txt\n\n~";
    for (int n = 1; n <= 25; n++)
        proc += "{$}" + std::to_string(n);
    proc += "{=}19 ~top~{.}";
    for (int n = 1; n <= 25; n++)
        proc += "{%}";
    proc += "{=}1 ~base~{.C}~saout.txt\ngo\n";
    play(dir, proc);
    EXPECT_EQ(dir.read("out.txt"), "topbase\n");
}

} // namespace
