// Loading rule files: each load says on the help line what it read and how many errors
// it met, without waiting; without a screen every error also goes to standard error as
// "<file>:<line>: <the error line>" and the run ends with status 1.
#include "batch_run.h"
#include "kel_session.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A help line carrying a note from column 6.
std::string helpnote(const std::string &note) {
    std::string r(80, '-');
    return r.replace(6, note.size() + 2, " " + note + " ");
}

// A small grammar; syn.txt has two faults: an unknown attribute and an undefined symbol.
void grammar(const TempDir &dir) {
    dir.write("at.txt", "NUMBER (sing, plur)\n");
    dir.write("tm.txt", "DET N V\n");
    dir.write("lex.txt", "\"le\"|DET|sing|\n\"chat\"|N|sing|\n\"dort\"|V|sing|\n");
    dir.write("good.txt", "ROOT = DET N V %\n");
    dir.write("syn.txt", "ROOT = NP V %\n"
                         "NP = DET[sing] N[blue] %\n"
                         "ANSWER = ROOT %\n");
}

TEST(LoadNote, EachLoadSaysWhatItReadAndItsErrors) {
    TempDir dir;
    grammar(dir);
    Kel k(dir, {});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    const int help = 22;
    struct Step {
        std::string keys, note;
    } steps[] = {
        {"atat.txt\r", "at.txt: 1 attribute, 2 values, 0 errors"},
        {"tmtm.txt\r", "tm.txt: 3 word categories, 0 errors"},
        {"lelex.txt\r", "lex.txt: 3 words, 0 errors"},
        {"sygood.txt\r", "good.txt: 1 rule, 0 errors"},
        {"sysyn.txt\r", "syn.txt: 2 rules, 2 errors - CO7 shows the log"},
        {"tssyn.txt\r", "syn.txt: 3 lines, 0 errors"},
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(k.keys(s.keys)) << s.keys;
        EXPECT_EQ(k.pty.row(help), helpnote(s.note)) << s.keys << "\n" << k.pty.text();
        EXPECT_NE(k.pty.row(23).find("Expecting Command"), std::string::npos)
            << "the note waits for nothing";
    }
    ASSERT_TRUE(k.keys("co7\r")); // the next command clears it
    EXPECT_EQ(k.pty.row(help), std::string(80, '-'));
    ASSERT_TRUE(k.keys("salog.txt\r"));
    const std::string log = dir.read("log.txt");
    EXPECT_NE(log.find("ERROR Syntax Input NP Unknown attribute blue\n"
                       "  at syn.txt line 2\n"
                       "  skipped to the next rule after line 2\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR Syntax Input ROOT Undefined symbol NP (neither a rule nor a word "
                       "category)\n  at syn.txt line 1\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(k.leave().exitedWith(0));
}

// Without a screen: the errors in the form build tools read, the summaries as notes, and
// status 1 although GOODBYE ended the run.
TEST(LoadNote, BatchRunWritesFileAndLineOnStandardErrorAndExits1) {
    TempDir dir;
    grammar(dir);
    dir.write("proc", "ATat.txt\nTMtm.txt\nLElex.txt\nSYsyn.txt\nGO\n");
    BatchRun r = runBatch({.args = {"-p", "proc"}, .cwd = dir.path()});
    EXPECT_TRUE(r.status.exitedWith(1)) << r.status << "\n" << r.err;
    EXPECT_EQ(r.err, "kel: at.txt: 1 attribute, 2 values, 0 errors\n"
                     "kel: tm.txt: 3 word categories, 0 errors\n"
                     "kel: lex.txt: 3 words, 0 errors\n"
                     "syn.txt:2: ERROR Syntax Input NP Unknown attribute blue \n"
                     "syn.txt:1: ERROR Syntax Input ROOT Undefined symbol NP (neither a rule "
                     "nor a word category)\n"
                     "kel: syn.txt: 2 rules, 2 errors - CO7 shows the log\n"
                     "kel: ended by GOODBYE after 2 errors in rule files\n");
    EXPECT_EQ(r.out, "");

    dir.write("proc", "ATat.txt\nTMtm.txt\nLElex.txt\nSYgood.txt\nGO\n");
    r = runBatch({.args = {"-p", "proc"}, .cwd = dir.path()});
    EXPECT_TRUE(r.status.exitedWith(0)) << r.status << "\n" << r.err;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
}

} // namespace
