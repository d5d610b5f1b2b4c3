// Semantic expressions end to end: a procedure loads attributes with valences and a
// semantic transformation file, types expressions, analyses each with the key and saves
// the semantic corefile (14) and the engine log, whose lines are checked.
#include "pty_screen.h"

#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Three expressions are analysed in typing order: a nested one that matches, a GIVE with too few
// arguments, and one that ends in no match. All three land in corefile 14.
TEST(SemanticE2E, ExpressionsBecomePreselectClauses) {
    TempDir dir;
    // SAY has valence 2 and GIVE valence 3, so GIVE(mary) below gives one argument where three are
    // expected.
    dir.write("at", "VERB (2 SAY, 3 GIVE)\nNAME (john, mary, paul, book)\n");
    dir.write("sem", "{ what the verbs preselect }\n"
                     "$ SAY : #1.subj:NP[#2], &#3 %\n"
                     "? : x %\n"
                     "$ GIVE : #1.subj:NP[#2], #1.obj:NP[#4] %\n");
    dir.write("p", "ATat\nSMsem\n"
                   "\nSAY(john, GIVE(mary, paul, book))~{[}~H"
                   "\nGIVE(mary)~{[}~H"
                   "\nSAY(john, mary)~{[}~H~{C}~CO14\nSAout.txt\nCO7\nSAlog.txt\n");
    PtyScreen kel({.args = {"-p", "p"}, .cwd = dir.path()});
    // The log is saved last, so its file appearing means every earlier step of the procedure has
    // run.
    ASSERT_TRUE(
        kel.waitUntil([&] { return dir.exists("log.txt"); }, std::chrono::milliseconds(10000)))
        << kel.text();
    ASSERT_TRUE(kel.settle());
    // The short GIVE call writes only the problem line. SAY(john, mary) writes its subject clause,
    // then the no-match line, and no closing %.
    EXPECT_EQ(dir.read("out.txt"), "\n"
                                   "PRESELECT =\n" // saving trims the trailing blank
                                   "SAY.subj:NP[john],\n"
                                   "GIVE.subj:NP[mary],\n"
                                   "GIVE.obj:NP[book]\n"
                                   "%\n"
                                   "There was a problem processing the semantic expression\n"
                                   "PRESELECT =\n"
                                   "SAY.subj:NP[john],\n"
                                   "No match found for semantic expression\n");
    std::string log = dir.read("log.txt");
    // Each string is searched for anywhere in the log, so other lines may come before, between or
    // after them.
    for (const char *line : {"\nuninstalled: none\nERROR Semantic Transformation Input  "
                             "Encountered  char '?'  instead of semantic transformation.\n"
                             "  at sem line 3\n"
                             "Finished reading Semantic Transformation Input from file 'sem' "
                             "[4 lines.]\n",
                             "\nERROR   Attribute not recognized or invalid valence\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

// The French example's semantic transformations over its attributes.
TEST(SemanticE2E, TheFrenchExampleMakesClausesForItsActions) {
    TempDir dir;
    // The test stops at once if the link cannot be made, since every load in the procedure goes
    // through it.
    ASSERT_EQ(symlink(KEL_EXAMPLES, dir.file("ex").c_str()), 0); // names that fit anywhere
    dir.write("p", "ATex/french/attributes.txt\nSMex/french/semantics.txt\n"
                   "\ndonner(jean, marie, livre)~{[}~H"
                   "\ndire(marie, voir(jean, chat))~{[}~H"
                   "\ndormir(chat)~{[}~H~{C}~CO14\nSAout.txt\nCO7\nSAlog.txt\n");
    PtyScreen kel({.args = {"-p", "p"}, .cwd = dir.path()});
    ASSERT_TRUE(
        kel.waitUntil([&] { return dir.exists("log.txt"); }, std::chrono::milliseconds(10000)))
        << kel.text();
    ASSERT_TRUE(kel.settle());
    // Donner puts its topic clause before subject and object. Dire lists its own subject before
    // the clauses of the nested voir.
    EXPECT_EQ(dir.read("out.txt"), "\n"
                                   "PRESELECT =\n"
                                   "topic:N[livre],\n"
                                   "donner.sujet:N[jean],\n"
                                   "donner.objet:N[marie]\n"
                                   "%\n"
                                   "PRESELECT =\n"
                                   "dire.sujet:N[marie],\n"
                                   "voir.sujet:N[jean],\n"
                                   "voir.objet:N[chat]\n"
                                   "%\n"
                                   "PRESELECT =\n"
                                   "dormir.sujet:N[chat]\n"
                                   "%\n");
    // Any ERROR in the log fails the test, so neither the loads nor the three analyses may report
    // one.
    EXPECT_EQ(dir.read("log.txt").find("ERROR"), std::string::npos) << dir.read("log.txt");
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

} // namespace
