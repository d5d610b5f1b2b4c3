// Sort and the calculator through the real program: SORT and SKEY played by procedures
// on files with accented names, the calculator keys on numbers at the cursor, and
// EVALUATE on the command line.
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

// Each procedure fetches in.txt, sorts it and saves out.txt. The names are Latin-1.
TEST(SortE2E, ProceduresSortFiles) {
    struct Case {
        const char *what;
        std::string in, body, out;
    };
    const Case cases[] = {
        {"two keys, folded: the secondary key first, then the primary",
         "\xc9lise 2\nbob   1\nAna   2\n\xe9mile 1\nana   1\n",
         // SKEY 1; to column 7 (six cursor-right keys), sort by one character there;
         // the sort leaves the cursor in column 1, sort by the name
         "sk1\n\n~{X}{X}{X}{X}{X}{X}{C}~so0|1\n"
         "so0|5\n",
         "ana   1\nAna   2\nbob   1\n\xc9lise 2\n\xe9mile 1\n"},
        {"accent classes, descending, equal classes in their order",
         "\xe8t\xe9\nEte\n\xe9t\xe9\nete\n\xeate\nEst\n", "sk2\nso1|1\n",
         "\xeate\n\xe8t\xe9\n\xe9t\xe9\nete\nEte\nEst\n"},
        {"byte codes, unsigned: accented bytes after every ASCII letter",
         "\xe9t\xe9\nzoo\nZoo\n~tilde\n", "sk0\nso0\n", "Zoo\nzoo\n~tilde\n\xe9t\xe9\n"},
        {"a range of lines 2 to 4 by a key read leftwards from column 3",
         "keep\nxzb\nyab\nwbc\nlast\n", "\n~{X}{X}{C}~so0|-2|2|4\n", "keep\nyab\nxzb\nwbc\nlast\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("in.txt", c.in);
        play(dir, "fein.txt\n" + c.body + "saout.txt\ngo\n");
        EXPECT_EQ(dir.read("out.txt"), c.out);
    }
}

// The register keys on the numbers at the cursor: store 10, add 5 ("FP 15"), an error on
// "(2" that leaves the register alone, + 1, divide by 8, and the register typed over the 8.
TEST(CalculatorE2E, RegisterKeysOnTheNumbersAtTheCursor) {
    TempDir dir;
    dir.write("in.txt", "10\n5\n(2\n8\n");
    KelProc k(dir, "fein.txt\n\n"
                   "~{[}~#~{K}{[}~+");
    ASSERT_TRUE(k.pty.waitFor("FP 15")) << k.pty.text();
    ASSERT_TRUE(k.keys(ctrl('k') + "\x1b*")); // ESC * on "(2"
    EXPECT_TRUE(k.pty.contains("FP Syntax Error")) << k.pty.text();
    ASSERT_TRUE(k.keys("\x1b&" + ctrl('k') + "\x1b/")); // + 1, then / 8 on line 4
    EXPECT_TRUE(k.pty.contains("FP 2")) << k.pty.text();
    ASSERT_TRUE(k.keys("\x1b=")); // ESC =: "2" typed over the "8"
    ASSERT_TRUE(k.keys(ctrl('c') + "saout.txt\r"));
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
    EXPECT_EQ(dir.read("out.txt"), "10\n5\n(2\n2\n");
}

// EVALUATE shows the value after the typed expression and waits; an error is a message.
TEST(CalculatorE2E, EvaluateOnTheCommandLine) {
    TempDir dir;
    Kel k(dir, {"notes.txt"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("ev2+3*4\r"));
    EXPECT_TRUE(k.pty.contains("2+3*4 = 14")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    ASSERT_TRUE(k.keys("ev(1+2\r"));
    EXPECT_TRUE(k.pty.contains("Syntax Error")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    ASSERT_TRUE(k.keys("ev1/0\r"));
    EXPECT_TRUE(k.pty.contains("Overflow Error")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    EXPECT_TRUE(k.leave().exitedWith(0)) << k.pty.text();
}

} // namespace
