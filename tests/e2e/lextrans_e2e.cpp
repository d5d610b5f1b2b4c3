// Lexical transformations end to end: a procedure loads a tiny grammar and a rules
// file, selects a rule with RXTRANSF and runs it with the resume key into the corefile
// in view, then another rule; a generation chooses an in-lexicon transformation entry
// whose sentence is appended too. The corefile and the engine log are saved.
#include "pty_screen.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Splits on newlines. A last line without a newline is still kept, and an empty text gives no
// lines.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(LexTransE2E, RulesRunIntoTheCorefileAndAnInLexiconEntryIsGenerated) {
    TempDir dir;
    // These are the attribute, terminal, lexicon and syntax files, loaded by AT, TM, LE and SY in
    // the same way as the French example's files.
    dir.write("at", "GENDER (masc, fem) NUMBER (sing, plur)\n");
    dir.write("tm", "N ADJ NC\n");
    // The _ilt_ entry is the in-lexicon transformation. Its right side joins "maison" with an
    // adjective whose gender is fem, which yields the generated "maison petite".
    dir.write("le", "\"chat\"|N|masc, sing|20|#1|\n"
                    "\"chats\"|N|masc, plur|10|#1|\n"
                    "\"maison\"|N|fem, sing|15|#1|\n"
                    "\"maisons\"|N|fem, plur|7|#1|\n"
                    "\"petit\"|ADJ|masc, sing|5|#1|\n"
                    "\"petite\"|ADJ|fem, sing|5|#1|\n"
                    "_ilt_|NC||5|_lsp_ \"maison\"|N|fem, sing|_lsp_ ?|ADJ|fem|"
                    "_rhs_ [#1.1 \" \" #1.2]|NC|fem|0001|#1|\n");
    dir.write("sy", "ROOT = NC %\n");
    // RULE 2 appears twice, and the log must report the second one as a discarded duplicate. Rule
    // 1 keeps the gender G shared by the noun and the adjective in the NP it builds.
    dir.write("lx", "{ agreeing pairs, and plurals without their number }\n"
                    "RULE 1 (G:GENDER) ?|N|G, sing _and_ ?|ADJ|G\n"
                    "  _makes_ [#1.1 \" \" #1.2]|NP|G|0001| %\n"
                    "RULE 2 ?|N|plur _makes_ !1|N|!3-plur|!4 %\n"
                    "RULE 2 ?|N _makes_ !1 %\n");
    // RX9 names a rule that was never loaded and must leave a log error. Saving log.txt is the
    // procedure's last step.
    dir.write("p", "ATat\nTMtm\nLEle\nSYsy\nLXlx\nRA7\nRX1\nCO1\n"
                   "\n~{[}~g~{[}~m0 ~{[}~l~{C}~RX2\n\n~{[}~l~{C}~RX9\nSAout.txt\nCO7\nSAlog.txt\n");
    PtyScreen kel({.args = {"-p", "p"}, .cwd = dir.path()});
    // The wait is on log.txt because it is written last, so out.txt is already complete when it
    // appears.
    ASSERT_TRUE(
        kel.waitUntil([&] { return dir.exists("log.txt"); }, std::chrono::milliseconds(10000)))
        << kel.text();
    ASSERT_TRUE(kel.settle());
    // The corefile holds the generated sentence, then rule 1's two agreeing pairs, then rule 2's
    // plural nouns with "plur" removed from their attributes.
    EXPECT_EQ(lines(dir.read("out.txt")), (std::vector<std::string>{
                                              "",
                                              "maison petite",
                                              "\\r\"maison petite\"|NP|fem|0001|",
                                              "\\r\"chat petit\"|NP|masc|0001|",
                                              "\\r\"maisons\"|N|fem,|0007",
                                              "\\r\"chats\"|N|masc,|0010",
                                          }));
    std::vector<std::string> log = lines(dir.read("log.txt"));
    // The match is by prefix (rfind at 0), so a log line may carry more text after the expected
    // start.
    auto has = [&](const std::string &l) {
        for (const std::string &g : log)
            if (g.rfind(l, 0) == 0) return true;
        return false;
    };
    for (const char *l : {"ERROR LT Rules  Rule discarded -- duplicate rule  2",
                          "LT rule selected: 1.", "LT rule selected: 2.",
                          "Total Words Generated: 2.", "Transformed Sentence : maison petite",
                          "ERROR Init LT Rule  Rule has not been loaded yet -  9"})
        EXPECT_TRUE(has(l)) << l << "\n" << dir.read("log.txt");
    // GO and the returns end the program, which must then exit with status 0.
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

} // namespace
