// The engine's set-up commands end to end: procedures played by `kel -p` load attribute
// files, seed and print the generator, list tokens, remove file kinds, and save the
// engine log (corefile 7) to a file that is then checked line by line.
#include "pty_screen.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An attribute file with comments, valences, a value hierarchy and an ignored tail.
const char *const ATTRS = "{ features of words }\n"
                          "GENDER (masc, fem, neut)\n"
                          "TENSE (past < anytime, present < anytime, future)\n"
                          "NUMBER (2 sing, plur)\n"
                          "%\n"
                          "ignored ) ( tail\n";

// A rule file with a comment, a macro and an inclusion.
const char *const RULES = "{a comment}\n"
                          "%define greet hello world\n"
                          "RULE %greet (x, 12)\n"
                          "%INCLUDE \"inc.txt\"\n"
                          "end\n";
const char *const INCLUDED = "\"q\" _is_\n";

// The lines of a saved file, without their line feeds.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The message line (above the command line) without its frame of dashes.
std::string message(const PtyScreen &kel) {
    std::string m = kel.row(kel.rows() - 2);
    size_t a = m.find_first_not_of('-'), b = m.find_last_not_of('-');
    return a == std::string::npos ? "" : m.substr(a, b - a + 1);
}

// Wait until the message line shows `text` (a command waiting for return).
bool showsmessage(PtyScreen &kel, const std::string &text) {
    return kel.waitUntil([&] { return message(kel) == text; }) && kel.settle();
}

// The engine log as saved (writing a file trims trailing blanks): an empty first line (the
// corefile's own), then the clock seed of start-up, then `rest`. The start-up seed depends on the
// clock; it is odd.
void expectlog(const std::string &saved, const std::vector<std::string> &rest) {
    std::vector<std::string> got = lines(saved);
    ASSERT_GE(got.size(), 2u) << saved;
    EXPECT_EQ(got[0], "");
    EXPECT_TRUE(std::regex_match(got[1], std::regex("Setting random seed: [0-9]*[13579]")))
        << got[1];
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()), rest) << saved;
    EXPECT_EQ(saved.back(), '\n');
}

TEST(EngineE2E, AProcedureLoadsSeedsListsRemovesAndSavesTheLog) {
    TempDir dir;
    dir.write("attr.txt", ATTRS);
    dir.write("rules.txt", RULES);
    dir.write("inc.txt", INCLUDED);
    // The command result picks the seed: 1 after a load, 0 after a refused one (the
    // missing file's message is passed with an empty line). PSEED with no number and
    // with 19 writes to the log, with 3 to corefile 3. VDISPLAY 0 waits on its message.
    dir.write("setup", "atattr.txt\n"
                       "~{?}~ra12344~{:}~ra99~{.}~\n"
                       "ps\n"
                       "ps3\n"
                       "ps19\n"
                       "atmissing.txt\n"
                       "\n"
                       "~{?}~ra5~{:}~ra7~{.}~\n"
                       "vd0\n");
    // Unknown kinds are logged and skipped; a bad character refuses the whole text;
    // kind names take either case; nothing happens for an empty text or VDISPLAY 9.
    dir.write("remove", "tsrules.txt\n"
                        "rmxy\n"
                        "rmat;\n"
                        "\n"
                        "rm\n"
                        "vd9\n"
                        "rmAt\n"
                        "vd0\n");
    dir.write("finish", "co3\r\nsaseed.txt\r\nco7\r\nsalog.txt\r\ngo\r\n"); // CR LF line ends
    PtyScreen kel({.args = {"-p", "setup"}, .cwd = dir.path()});
    ASSERT_TRUE(showsmessage(kel, "AT")) << kel.text();
    EXPECT_FALSE(kel.contains("attr.txt")) << "recorded file names are not drawn\n" << kel.text();
    kel.type("\rprremove\r");
    ASSERT_TRUE(showsmessage(kel, "none")) << kel.text();
    EXPECT_NE(kel.output().find("improper character in parameter"), std::string::npos);
    kel.type("\rprfinish\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
    EXPECT_EQ(dir.read("seed.txt"), "\nCurrent random seed: 12345\n");
    expectlog(dir.read("log.txt"),
              {
                  "uninstalled: none",
                  "Finished reading attribute input from file 'attr.txt' [6 lines.]",
                  "Setting random seed: 12345",
                  "Current random seed: 12345",
                  "Current random seed: 12345",
                  "Setting random seed: 7",
                  "linefeed", // after the comment; %define takes its own line end
                  "token: RULE",
                  "identifier: hello",
                  "identifier: world",
                  "char '('",
                  "identifier: x",
                  "char ','",
                  "identifier: 12",
                  "char ')'",
                  "linefeed",
                  "quote", // the included file, read where the directive stands
                  "char 'q'",
                  "quote",
                  "token: _is_",
                  "linefeed",
                  "Finished reading test input from file 'inc.txt' [1 lines.]",
                  "linefeed",
                  "identifier: end",
                  "linefeed",
                  "Finished reading test input from file 'rules.txt' [5 lines.]",
                  "end of input",
                  "XY not a file kind",
                  "uninstalled: AT",
              });
}

TEST(EngineE2E, ErrorsInAttributeAndRuleFilesReachTheSavedLog) {
    TempDir dir;
    dir.write("bad.txt", "{ errors }\n"
                         "GENDER (masc fem, neut)\n"
                         "CASE nom, acc)\n"
                         "MOOD (2 imp, 1 ind) masc\n"
                         "%\n");
    dir.write("badrules.txt", "a } b\n"
                              "%INCLUDE \"nothere.txt\" c\n");
    dir.write("proc", "atbad.txt\n"
                      "tsbadrules.txt\n"
                      "co7\n"
                      "salog.txt\n"
                      "go\n");
    PtyScreen kel({.args = {"-p", "proc"}, .cwd = dir.path()});
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
    ASSERT_TRUE(dir.exists("log.txt")) << kel.text();
    expectlog(dir.read("log.txt"),
              {
                  "uninstalled: none",
                  "ERROR attribute input  Inappropriate identifier: fem",
                  "  at bad.txt line 2",
                  "ERROR attribute input  Inappropriate identifier: nom",
                  "  at bad.txt line 3",
                  "ERROR attribute input  Inappropriate token: %", // a type name was due
                  "  at bad.txt line 5",
                  "Finished reading attribute input from file 'bad.txt' [5 lines.]",
                  "ERROR attribute input  Warning: attribute value  masc  duplicated",
                  "  at bad.txt line 5", // found when the file has ended
                  "identifier: a",
                  "test input warning: } outside quotes/comments",
                  "  at badrules.txt line 1",
                  "char '}'",
                  "identifier: b",
                  "linefeed",
                  "ERROR test input  unable to open file:  nothere.txt",
                  "  at badrules.txt line 2",
                  "identifier: c",
                  "linefeed",
                  "Finished reading test input from file 'badrules.txt' [2 lines.]",
                  "end of input",
              });
}

TEST(EngineE2E, LinesIntoTheCurrentCorefileMoveItsLineNumberAlong) {
    TempDir dir;
    dir.write("proc", "co7\nps\n"); // the log holds an empty line and the start-up seed
    PtyScreen kel({.args = {"-p", "proc"}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitFor("Lines: 3")) << kel.text();
    ASSERT_TRUE(kel.settle());
    EXPECT_NE(kel.row(0).find("Core: 7 (    3,    1)"), std::string::npos) << kel.row(0);
    EXPECT_EQ(kel.row(4).rfind("  Current random seed: ", 0), 0u) << kel.text();
    kel.type("go\r");
    EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
}

} // namespace
