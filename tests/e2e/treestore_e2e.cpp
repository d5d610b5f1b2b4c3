// Tree storage end to end: the French object-pronoun grammar transforms its answer and
// VDISPLAY 1 lists both trees; STORE, SAVE, RECOVER and STORE again give the same text
// and sentences; STORE and VTALK talk to a driver program.
#include "driver_script.h"
#include "pty_screen.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
const fs::path SOURCE = KEL_SOURCE_DIR;

// The commands that load the French example with the object-pronoun grammar and seed it.
const std::string LOAD = "ATexamples/french/attributes.txt\n"
                         "TMexamples/french/terminals.txt\n"
                         "LEexamples/french/lexicon.txt\n"
                         "SYexamples/french/pronouns.txt\n"
                         "MOexamples/french/morphology.txt\n"
                         "TBexamples/french/tables.txt\n"
                         "RA7\n";

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// A folder with the examples, where a procedure runs until it has saved `last`.
struct Session {
    TempDir dir;
    Session() {
        fs::create_directory_symlink(SOURCE / "examples", fs::path(dir.path()) / "examples");
    }
    void play(const std::string &proc, const std::string &last) {
        dir.write("p", proc);
        PtyScreen kel({.args = {"-p", "p"}, .cwd = dir.path()});
        ASSERT_TRUE(kel.waitUntil([&] { return dir.exists(last); }, PtyScreen::Ms(30000)))
            << kel.text();
        ASSERT_TRUE(kel.settle());
        kel.type("GO\r\r\r\r");
        ExitStatus st = kel.finish();
        EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
    }
};

TEST(TreeStoreE2E, FrenchAnswerTakesAnObjectPronoun) {
    Session s;
    s.play(LOAD + "CO1\n\n~{[}~g~{[}~m1 ~{[}~m2 ~{C}~VD1\nSAout.txt\n", "out.txt");
    EXPECT_EQ(lines(s.dir.read("out.txt")),
              (std::vector<std::string>{
                  "",
                  "Je regarde la fleur.",
                  "Je la regarde.",
                  "$u",
                  "$t 1",
                  "QUESTION||0|\"\"||",
                  "  ROOT||0|\"\"||",
                  "    PRON|first, sing|0|\"`je\"|LEX_0|",
                  "    VP|first, sing|0|\"\"||",
                  "      V|first, sing, present|0|\"regarde\"|LEX_1|",
                  "      NP||0|\"\"||",
                  "        DET|fem, sing, definite|0|\"la\"|LEX_2|",
                  "        N|fem, sing|0|\"fleur^.\"|LEX_3|",
                  "$t 2",
                  "ANSWER||0|\"\"||",
                  "  ROOT||0|\"\"||",
                  "    PRON|first, sing|0|\"`je\"|LEX_0|",
                  "    DET|fem, sing|0|\"la\"|LEX_4|",
                  "    V|first, sing, present|0|\"regarde^.\"|LEX_1|",
                  "$L",
                  "{LEX_0} \"je\"|PRON|GENDER, sing, first|0010|#1|$CAP$ELIDE$STOP|#5|je|",
                  "{LEX_1} \"regarder\"|V|NUMBER, PERSON, TENSE|0009|#9ER(TENSE,NUMBER,PERSON)|"
                  "$CAP!$STOP|\"(\"#1\")\"|regarder,obj,futur|\"regard\"|",
                  "{LEX_2} \"la\"|DET|fem, sing, definite|0020|#1|$CAP$ELIDE$STOP|#5|la|",
                  "{LEX_3} \"fleur\"|N|fem, sing|0008|#1|$CAP!$STOP|#5|fleur|",
                  "{LEX_4} \"la\"|DET|fem, sing, definite|0020|#1|$CAP$ELIDE$STOP|#5|la|",
                  "%",
              }));
}

// STORE 1 0 into an empty corefile, SAVE, RECOVER in another, STORE 1 0 again: the same
// text; the recovered sentences equal the generated ones. STORE 1 1 without a driver
// writes into the corefile and no "=" line; so does VDISPLAY 2.
TEST(TreeStoreE2E, RecoverGivesBackWhatStoreWrote) {
    Session s;
    s.play(LOAD + "CO1\n\n~{[}~g~{[}~m1 ~{[}~m2 ~{C}~SAfirst.txt\n"
                  "CO2\nST1|0\nSAstored.txt\n"
                  "CO3\nREstored.txt\nST1|0\nSAagain.txt\n"
                  "CO4\nST1|1\nSAnodriver.txt\n"
                  "CO5\nVD2\nSAlisted.txt\n"
                  "CO6\n\n~{[}~m1 ~{[}~m2 ~{C}~SAsentences.txt\n",
           "sentences.txt");
    std::string stored = s.dir.read("stored.txt");
    std::vector<std::string> l = lines(stored);
    ASSERT_GT(l.size(), 10u);
    EXPECT_EQ(l[1], "$u");
    EXPECT_EQ(l[2], "$t 1");
    EXPECT_EQ(l[3], "N|G|QUESTION||0|\"\"||");
    EXPECT_EQ(l[4], "S|G|ROOT||0|\"\"||");
    EXPECT_EQ(l.back(), "%");
    EXPECT_EQ(s.dir.read("again.txt"), stored);
    EXPECT_EQ(s.dir.read("nodriver.txt"), stored);
    EXPECT_EQ(s.dir.read("listed.txt"), stored);
    EXPECT_EQ(s.dir.read("sentences.txt"), s.dir.read("first.txt"));
    EXPECT_EQ(lines(s.dir.read("first.txt")),
              (std::vector<std::string>{"", "Je regarde la fleur.", "Je la regarde."}));
}

// A driver loads the grammar, generates, asks for the answer with VTALK and for the full
// trees with STORE 1 1, and keeps what it hears.
TEST(TreeStoreE2E, DriverHearsTheSentenceAndTheTrees) {
    Session s;
    std::string load;
    for (const std::string &l : lines(LOAD))
        load += l + "\r";
    const std::string CMD = "\x03", KILLKEYS = "\x1b\x16";
    script(s.dir, "drv",
           keys(load + "\r\x1bg" + CMD + "VT2\r") + "\n" +
               "IFS= read -r talk; printf '%s\\n' \"$talk\" > talk\n" + keys(CMD + "ST1|1\r") +
               "\n" +
               "while IFS= read -r l; do printf '%s\\n' \"$l\" >> trees; "
               "[ \"$l\" = \"=\" ] && break; done\n" +
               keys(CMD + "VT0\r" + CMD + "VT9\r" + CMD + "VT1\r") + "\n" +
               "IFS= read -r q; printf '%s\\n' \"$q\" >> talk\n" + keys(KILLKEYS));
    PtyScreen kel({.args = {"-d", "drv"}, .cwd = s.dir.path()});
    ASSERT_TRUE(
        kel.waitUntil([&] { return s.dir.exists("talk") && lines(s.dir.read("talk")).size() == 2; },
                      PtyScreen::Ms(30000)))
        << kel.text();
    ASSERT_TRUE(kel.settle());
    // VT0 and VT9 name roots without a sentence: an empty one, so a driver never waits.
    EXPECT_EQ(lines(s.dir.read("talk")),
              (std::vector<std::string>{"STARTJe la regarde.END", "STARTEND"}));
    std::vector<std::string> t = lines(s.dir.read("trees"));
    ASSERT_GT(t.size(), 5u);
    EXPECT_EQ(t[0], "$u");
    EXPECT_EQ(t[1], "$t 1");
    EXPECT_EQ(t[t.size() - 2], "%");
    EXPECT_EQ(t.back(), "=");
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

} // namespace
