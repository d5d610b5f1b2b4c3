// Messages written while a rule file is read name their place: each is followed in the
// log by "  at <file> line <n>"; every fault of a syntax file is reported on its own, and
// the reader says what it skipped.
#include "engine_fixture.h"
#include "lex_read.h"
#include "misc.h"

using V = std::vector<std::string>;

class Places : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        cleargrammar();
        readattr(write("attr", "GENDER (masc, fem) NUMBER (sing, plur)").c_str());
        read_terminals(write("tm", "DET N V").c_str());
        lines.clear();
    }
    void TearDown() override {
        clearlexicon();
        cleargrammar();
        EngineTest::TearDown();
    }
    // The messages of the log with their place lines, without the closing lines.
    static V messages() {
        V out;
        for (const std::string &l : log(LOGCORE, true))
            if (l.rfind("Finished reading", 0) != 0 && l.rfind("Total Words", 0) != 0)
                out.push_back(l);
        return out;
    }
    static std::string rule(const char *name) {
        const char *r = getrule(name);
        return r ? r : "(none)";
    }
};

static std::string syn(const char *rule, const std::string &msg) {
    return std::string("ERROR Syntax Input ") + rule + " " + msg;
}

// Four faults of different kinds, one line each, each at its line; the rules around them
// are kept.
TEST_F(Places, FourFaultsOfASyntaxFileEachGetTheirLine) {
    std::string f = write("syn", "{ four faults }\n"
                                 "ROOT = SUBJ VP %\n"
                                 "SUBJ = DET[sing N[sing] %\n"
                                 "OBJ = DET[sing] N[blue] %\n"
                                 "S2 = SUBJ V\n"
                                 "S3 = SUBJ V %\n");
    read_syntax(f.c_str());
    EXPECT_EQ(messages(),
              (V{syn("SUBJ", "Missing ] after attribute list, before identifier: N "),
                 "  at " + f + " line 3", syn("OBJ", "Unknown attribute blue "),
                 "  at " + f + " line 4", "  skipped to the next rule after line 4",
                 syn("S2", "Missing % before rule S3 "), "  at " + f + " line 6",
                 syn("ROOT", "Undefined symbol VP (neither a rule nor a word category)"),
                 "  at " + f + " line 2"}));
    EXPECT_EQ(rule("SUBJ"), "\x07 DET[sing N[sing]");
    EXPECT_EQ(rule("OBJ"), "(none)");
    EXPECT_EQ(rule("S2"), "\x07 SUBJ V");
    EXPECT_EQ(rule("S3"), "\x07 SUBJ V");
    EXPECT_EQ(v_errors, 4);
    EXPECT_STREQ(read_what, "4 rules");
}

// A symbol is checked against the rules of the whole read (a later rule defines it) and
// the rules below it; without word categories nothing is checked.
TEST_F(Places, UndefinedSymbolsAreCheckedWhenTheFileEnds) {
    read_syntax(write("syn", "A = B X % B = N %").c_str());
    EXPECT_EQ(messages(), (V{syn("A", "Undefined symbol X (neither a rule nor a word category)"),
                             "  at " + (dir / "syn").string() + " line 1"}));
    lines.clear();
    read_syntax(write("user", "C = A B N %").c_str()); // a second read on top
    EXPECT_EQ(messages(), V{});
    clear_terminals();
    read_syntax(write("syn2", "D = Y %").c_str());
    EXPECT_EQ(messages(), V{});
}

// A dropped rule's symbols are not checked; a rule dropped at the end of the file says so.
TEST_F(Places, SkippedTextIsNamed) {
    std::string f = write("syn", "A = N[blue]\n  Q %\nB = (N\n V\n");
    read_syntax(f.c_str());
    EXPECT_EQ(messages(), (V{syn("A", "Unknown attribute blue "), "  at " + f + " line 1",
                             "  skipped to the next rule after line 2",
                             syn("B", "There are unmatched ('s  "), "  at " + f + " line 4"}));
}

// In an included file the place is that file's, and the including file's lines go on
// after it.
TEST_F(Places, IncludedFilesNameThemselves) {
    std::string inc = write("inc", "\nI = N[blue] %\n");
    std::string f = write("syn", "A = N %\n%INCLUDE \"" + inc + "\"\nB = N[red] %\n");
    read_syntax(f.c_str());
    EXPECT_EQ(messages(),
              (V{syn("I", "Unknown attribute blue "), "  at " + inc + " line 2",
                 "  skipped to the next rule after line 2", syn("B", "Unknown attribute red "),
                 "  at " + f + " line 3", "  skipped to the next rule after line 3"}));
}

// The lexicon names the line of the entry, whatever the reader had reached; the
// tokenizer's own warnings name the character's line.
TEST_F(Places, LexiconEntriesAndTokenizerWarnings) {
    std::string f = write("lex", "\"a\"|N|\n\n\"b\"|X|\n\"c\tc\"|N|\n\"d\"|N|fem.blue|\n");
    initdict();
    readdict(f.c_str());
    EXPECT_EQ(messages(),
              (V{"ERROR lexicon input \"b\" Terminal not found: X ", "  at " + f + " line 3",
                 "lexicon input warning: tab within quotes", "  at " + f + " line 4",
                 "ERROR lexicon input \"d\" Unknown attribute blue ", "  at " + f + " line 5"}));
    EXPECT_EQ(v_errors, 2);
    EXPECT_EQ(v_warnings, 1);
    EXPECT_STREQ(read_what, "2 words");
}

// What each reader found, for the load summary.
TEST_F(Places, ReadersSayWhatTheyRead) {
    EXPECT_STREQ(read_what, "3 word categories");
    clearattributes();
    readattr(write("attr", "GENDER (masc, fem) NUMBER (sing, plur, dual)").c_str());
    EXPECT_STREQ(read_what, "2 attributes, 5 values");
    EXPECT_EQ(v_errors, 0);
    list_tokens(write("t", "a\nb\nc\n").c_str());
    EXPECT_STREQ(read_what, "");
    EXPECT_EQ(read_lines, 3);
}

// Outside a read, an error line has no place.
TEST_F(Places, NoPlaceOutsideARead) {
    v_err("cf expansion terminated", "X", "");
    EXPECT_EQ(log(LOGCORE, true), V{"ERROR   cf expansion terminated X "});
}
