// Error analysis end to end: a procedure loads a grammar, sets the weights and the
// seed, generates, types a learner's answers, analyses each with a key and saves (after
// the empty line a corefile starts with) the error report corefile, whose lines are
// checked, and the engine log, which holds the variant listing.
#include "pty_screen.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

const fs::path SOURCE = KEL_SOURCE_DIR;

V lines(const std::string &text) {
    V out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(ErrorsE2E, ReportOfTheBestRootIsSaved) {
    TempDir dir;
    dir.write("at", "NUMBER (sing, plur)\n");
    dir.write("tm", "DET N V\n");
    dir.write("le", "\"le\"|DET|sing|10|#1|\n\"chat\"|N|sing|10|#1|\n\"dort\"|V|sing|10|#1|\n");
    dir.write("sy", "ROOT = DET N V %\nANSWER = ROOT %\n");
    dir.write("p", "ATat\nTMtm\nLEle\nSYsy\nES100|10|7|5|3|2\nRA7\n"
                   "\n~{[}~gle chot dort dort~{[}~D~{[}~K~{C}~CO15\nSAreport.txt\n");
    PtyScreen kel({.args = {"-p", "p"}, .cwd = dir.path()});
    ASSERT_TRUE(
        kel.waitUntil([&] { return dir.exists("report.txt"); }, std::chrono::milliseconds(10000)))
        << kel.text();
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(dir.read("report.txt"),
              "\nBEST ROOT : R2\nSCORE     : 102\nEXPECTED : le chat dort\n"
              "RESPONSE : le chot dort dort\n-- S4  EXTRA    dort\nC1 S1   EXACT   le/le\n"
              "C2 S2   APPROX   chat/chot\nC3 S3   EXACT   dort/dort\n***\n");
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

// The French example's files, the weights and the seed, then command mode ends.
const std::string FRENCH = "ATexamples/french/attributes.txt\nTMexamples/french/terminals.txt\n"
                           "LEexamples/french/lexicon.txt\nSYexamples/french/syntax.txt\n"
                           "MOexamples/french/morphology.txt\nTBexamples/french/tables.txt\n"
                           "USexamples/french/answers.txt\nIPexamples/french/phonology.txt\n"
                           "MRexamples/french/merrors.txt\nTGexamples/french/tags.txt\n"
                           "ES100|10|7|5|3|2\nRA865\n";

// The French example's first answer from seed 865 is "Je regarderai le petit chien
// tranquillement."; R_3 and R_4 say it with the adverb first or after the verb.
const std::string ROOTS[] = {"", "", "Je regarderai le petit chien tranquillement.",
                             "Tranquillement je regarderai le petit chien.",
                             "Je regarderai tranquillement le petit chien."};

// The report lines of an answer that differs from root 2 in word i only (0: none).
V allExactBut(int i, const std::string &line) {
    const char *words[] = {"Je", "regarderai", "le", "petit", "chien", "tranquillement."};
    V out;
    for (int k = 1; k <= 6; k++)
        out.push_back(k == i ? line
                             : "C" + std::to_string(k) + " S" + std::to_string(k) + "   EXACT   " +
                                   words[k - 1] + "/" + words[k - 1]);
    return out;
}

TEST(ErrorsE2E, FrenchAnswersAreClassedWordByWord) {
    struct Case {
        const char *response;
        const char *key; // after ESC: K the root set, Ctrl-K and a root number
        int root, score;
        V report; // the lines after RESPONSE, without the closing ***
    } cases[] = {
        {"Je regarderai le petit chien tranquillement.", "~K", 2, 0, {"CORRECT"}},
        {"Tranquillement je regarderai le petit chien.", "~K", 3, 0, {"CORRECT"}},
        {"Je regarderas le petit chien tranquillement.", "~K", 2, 5,
         allExactBut(2, "C2 S2   MORPH    regarderai/regarderas first/second")},
        {"Je regarderai le petits chien tranquillement.", "~K", 2, 5,
         allExactBut(4, "C4 S4   MORPH    petit/petits sing/plur")},
        {"Je regarderai le chien tranquillement.",
         "~K",
         2,
         120,
         {"C4 --  MISSING  petit", "C1 S1   EXACT   Je/Je", "C2 S2   EXACT   regarderai/regarderai",
          "C3 S3   EXACT   le/le", "C5 S4   EXACT   chien/chien",
          "C6 S5   EXACT   tranquillement./tranquillement."}},
        {"Je regarderai le petit chien noir tranquillement.", "~K", 2, 110,
         [] {
             V r = allExactBut(6, "C6 S7   EXACT   tranquillement./tranquillement.");
             r.insert(r.begin(), "-- S6  EXTRA    noir");
             return r;
         }()},
        {"Je regarderai le petit chien tranquilement.", "~K", 2, 2,
         allExactBut(6, "C6 S6   APPROX   tranquillement./tranquilement.")},
        {"Je regarderai le ptit chien tranquillement.", "~K", 2, 3,
         allExactBut(4, "C4 S4   PHONO petit/ptit   e/")},
        {"Je regarderai le grand chien tranquillement.", "~K", 2, 7,
         allExactBut(4, "C4 S4   LEX petit/grand  10:ANTONYME")},
        {"Je regarderai tranquillement le petit chien.", "{K}~4 ", 4, 0, {"CORRECT"}},
        {"Je regarderai tranquillement le petit chien.",
         "{K}~2 ",
         2,
         40,
         {"C1 S1   EXACT   Je/Je", "C2 S2   EXACT   regarderai/regarderai", "C3 S4   EXACT   le/le",
          "C4 S5   EXACT   petit/petit", "C5 S6   EXACT   chien/chien.",
          "C6 S3   EXACT   tranquillement./tranquillement"}},
        {"Je", "{K}~9 ", 0, 0, {}}, // no root 9: nothing in the report
    };
    TempDir dir;
    fs::create_directory_symlink(SOURCE / "examples", fs::path(dir.path()) / "examples");
    std::string keys = FRENCH + "\n~{[}~g";
    for (const Case &c : cases)
        keys += std::string(c.response) + "~{[}~D~{[}" + c.key + "~{[}~C~{M}~";
    keys += "~{[}~L~{C}~CO15\nSAreport.txt\nCO7\nSAlog.txt\n";
    dir.write("p", keys);
    PtyScreen kel({.args = {"-p", "p"}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitUntil([&] { return dir.exists("log.txt"); }, PtyScreen::Ms(30000)))
        << kel.text();
    ASSERT_TRUE(kel.settle());

    // One block per analysis, each begun by its BEST ROOT line.
    V report = lines(dir.read("report.txt"));
    std::vector<V> blocks;
    for (const std::string &l : report)
        if (l.rfind("BEST ROOT", 0) == 0)
            blocks.push_back({l});
        else if (!blocks.empty())
            blocks.back().push_back(l);
    size_t b = 0;
    for (const Case &c : cases) {
        if (c.root == 0) continue;
        ASSERT_LT(b, blocks.size()) << c.response;
        V want = {"BEST ROOT : R" + std::to_string(c.root),
                  "SCORE     : " + std::to_string(c.score), "EXPECTED : " + ROOTS[c.root],
                  std::string("RESPONSE : ") + c.response};
        want.insert(want.end(), c.report.begin(), c.report.end());
        want.push_back("***");
        EXPECT_EQ(blocks[b++], want) << c.response;
    }
    EXPECT_EQ(b, blocks.size());

    // The engine log: no reader errors, the answer to root 9 refused, and the variants of
    // every tree of the root set (R_3's adverb comes first, with its capital mark).
    V log = lines(dir.read("log.txt"));
    auto has = [&](const std::string &l) {
        return std::find(log.begin(), log.end(), l) != log.end();
    };
    for (const std::string &l : log)
        EXPECT_NE(l.rfind("ERROR ", 0), 0u) << l;
    EXPECT_TRUE(has("No roots found in ROOTSET to perform error testing"));
    EXPECT_TRUE(has("ORIGINAL WORD: `tranquillement"));
    auto verb = std::find(log.begin(), log.end(), "ORIGINAL WORD: regarderai");
    ASSERT_GE(std::distance(verb, log.end()), std::ptrdiff_t(14));
    EXPECT_EQ(V(verb + 1, verb + 14),
              (V{"", "Morphological variations:     Attribute list:", "plur, third;regarderont",
                 "plur, second;regarderez", "plur, first;regarderons", "plur;regarderons",
                 "sing, third;regardera", "sing, second;regarderas", "sing, first;regarderai",
                 "sing;regarderai", "third;regardera", "second;regarderas", "first;regarderai"}));
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

// The second answer from seed 865 holds an elided article: "Ma maison parle sur
// l'histoire." A right answer typed as a person types it (with or without the capital
// and the stop, other punctuation, the typographic apostrophe, byte 0x92) is correct;
// wrong words are still caught. The answers are fetched from a file, one a line.
TEST(ErrorsE2E, FrenchAnswerTypedAsAPersonTypesIt) {
    const std::string expected = "Ma maison parle sur l'histoire.";
    struct Case {
        const char *response;
        int score;
        V report; // the lines after RESPONSE, without the closing ***
    } cases[] = {
        {"Ma maison parle sur l'histoire.", 0, {"CORRECT"}},
        {"ma maison parle sur l'histoire", 0, {"CORRECT"}},
        {"Ma maison parle sur l'histoire ?", 0, {"CORRECT"}},
        {"Ma maison parle, sur l'histoire !", 0, {"CORRECT"}},
        {"Ma maison parle sur l\x92histoire.", 0, {"CORRECT"}},
        {"Ma maison parle sur le histoire.",
         10,
         {"C5 --  MISSING  l'", "-- S5  EXTRA    le", "C1 S1   EXACT   Ma/Ma",
          "C2 S2   EXACT   maison/maison", "C3 S3   EXACT   parle/parle", "C4 S4   EXACT   sur/sur",
          "C6 S6   EXACT   histoire./histoire."}},
        {"Ma maison parlent sur l'histoire.",
         5,
         {"C1 S1   EXACT   Ma/Ma", "C2 S2   EXACT   maison/maison",
          "C3 S3   MORPH    parle/parlent sing/plur", "C4 S4   EXACT   sur/sur",
          "C5 S5   EXACT   l'/l'", "C6 S6   EXACT   histoire./histoire."}},
        {"Ma maison parle sur l'histoir.",
         2,
         {"C1 S1   EXACT   Ma/Ma", "C2 S2   EXACT   maison/maison", "C3 S3   EXACT   parle/parle",
          "C4 S4   EXACT   sur/sur", "C5 S5   EXACT   l'/l'",
          "C6 S6   APPROX   histoire./histoir."}},
    };
    TempDir dir;
    fs::create_directory_symlink(SOURCE / "examples", fs::path(dir.path()) / "examples");
    std::string answers, keys = FRENCH + "\n~{[}~g~{[}~g";
    int k = 1;
    for (const Case &c : cases) {
        answers += std::string(c.response) + "\n";
        keys += "~{C}~CO2\nCL\nFEanswers.txt|" + std::to_string(k) + "|" + std::to_string(k) +
                "\n\n~{[}~D~{[}~K";
        k++;
    }
    keys += "~{C}~CO15\nSAreport.txt\n";
    dir.write("answers.txt", answers);
    dir.write("p", keys);
    PtyScreen kel({.args = {"-p", "p"}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitUntil([&] { return dir.exists("report.txt"); }, PtyScreen::Ms(30000)))
        << kel.text();
    ASSERT_TRUE(kel.settle());
    std::vector<V> blocks;
    for (const std::string &l : lines(dir.read("report.txt")))
        if (l.rfind("BEST ROOT", 0) == 0)
            blocks.push_back({l});
        else if (!blocks.empty())
            blocks.back().push_back(l);
    ASSERT_EQ(blocks.size(), std::size(cases));
    for (size_t b = 0; b < blocks.size(); b++) {
        const Case &c = cases[b];
        V want = {"BEST ROOT : R2", "SCORE     : " + std::to_string(c.score),
                  "EXPECTED : " + expected, std::string("RESPONSE : ") + c.response};
        want.insert(want.end(), c.report.begin(), c.report.end());
        want.push_back("***");
        EXPECT_EQ(blocks[b], want) << c.response;
    }
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

} // namespace
