// Morphology end to end: a procedure played by `kel -p` loads a rules file and a tables
// file with faults in them, lists both, sets the morphology passes (each refusal and the
// phonology confirmation on the message line), removes the rules and saves the engine
// log, which is then checked line by line.
#include "pty_screen.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const char *const RULES = "{ morphology rules }\n"
                          "RULE plural\n"
                          "  plur : #5 \"s\" ;\n"
                          "  * : #5 ;\n"
                          "RULE plural\n"
                          "  * : \"x\" ;\n"
                          "RULE\n"
                          "RULE broken\n"
                          "  * : \"a\" : \"b\" ;\n"
                          "  \"c\" ;\n"
                          "  * : \"d\"\n";

const char *const TABLES = "NUMBER_T (\"\", \"s\")\n"
                           "GEN (\"e\", \"\") )\n";

// std::getline drops a final line feed without adding an empty entry, and keeps a last line that
// has none: "a\n\nb" gives {"a", "", "b"}.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Of the five MPASSES lines, four are each followed by an empty line that passes their message;
// "mp2|7|8" has none.
TEST(MorphologyE2E, RulesAndTablesAreLoadedListedAndRemoved) {
    TempDir dir;
    dir.write("morph.txt", RULES);
    dir.write("tables.txt", TABLES);
    // Each refused MPASSES (and the phonology confirmation) waits on its message,
    // passed with an empty line.
    dir.write("proc", "momorph.txt\n"
                      "tbtables.txt\n"
                      "vd6\n"
                      "vd5\n"
                      "mp22|5\n"
                      "\n"
                      "mp999999999999999999999999999999|5\n"
                      "\n"
                      "mp3|0|4\n"
                      "\n"
                      "mp21|30|31\n"
                      "\n"
                      "mp2|7|8\n"
                      "rmmo\n"
                      "vd6\n"
                      "co7\n"
                      "salog.txt\n"
                      "go\n");
    // finish() waits for the procedure's closing GOODBYE, so a procedure that stops early fails
    // here rather than later in the log check.
    PtyScreen kel({.args = {"-p", "proc"}, .cwd = dir.path()});
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
    const std::string out = kel.output();
    // The messages are searched in the whole output in any order, not on one screen row.
    for (const char *msg :
         {"tree number too large", "first pass cannot be null", "phonology passes have been set"})
        EXPECT_NE(out.find(msg), std::string::npos) << msg;
    ASSERT_TRUE(dir.exists("log.txt")) << kel.text();
    std::vector<std::string> got = lines(dir.read("log.txt"));
    // At least the empty first line and the seed line must exist before they are indexed.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "");
    // The seed changes from run to run, so only its form is checked; the pattern requires the
    // number to end in an odd digit.
    EXPECT_TRUE(std::regex_match(got[1], std::regex("Setting random seed: [0-9]*[13579]")))
        << got[1];
    // The rest is compared exactly and in order. The nameless rule leaves two spaces where its
    // name would go, and the last-subrule error comes after the "Finished reading" line for
    // morph.txt.
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()),
              (std::vector<std::string>{
                  "uninstalled: none",
                  "ERROR morphology input rule plural rule name repeated",
                  "  at morph.txt line 6",
                  "ERROR morphology input  rule has no name",
                  "  at morph.txt line 8",
                  "ERROR morphology input rule broken second COLON in subrule",
                  "  at morph.txt line 9",
                  "ERROR morphology input rule broken incomplete subrule",
                  "  at morph.txt line 10",
                  "Finished reading morphology input from file 'morph.txt' [11 lines.]",
                  "ERROR morphology input rule broken last subrule incomplete",
                  "  at morph.txt line 11",
                  "uninstalled: none",
                  "ERROR table input table GEN ')' with no table open char ')'",
                  "  at tables.txt line 2",
                  "Finished reading table input from file 'tables.txt' [2 lines.]",
                  "rule: 0 name: plural guard: plur: mexp: #5\"s\"|",
                  "rule: 0 name: plural guard: *: mexp: #5|",
                  "rule: 1 name: broken guard: *: mexp: \"b\"|",
                  "table NUMBER_T, 2 elements: \"\"|\"s\"|",
                  "table GEN, 2 elements: \"e\"|\"\"|",
                  "uninstalled: MO",
              }));
}

} // namespace
