// Semantic expressions: the transformation reader and its messages, the top-level form,
// the choice of a transformation, the clauses written into corefile 14, and runaway or
// malformed expressions.
#include "engine_fixture.h"
#include <string>
#include "attr_data.h"
#include "attr_list.h"
#include "core_lines.h"
#include "ops.h"
#include "semantic.h"
#include "uninstall.h"

using V = std::vector<std::string>;

class Semantic : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        cleargrammar();
        readattr(write("attr", "VERB (2 SAY, 3 GIVE, 1 SLEEP) OTHER (2 TELL)\n"
                               "NAME (john, mary, paul, book)")
                     .c_str());
        lines.clear();
    }
    void TearDown() override {
        clear_sem_trans();
        clearattributes();
        EngineTest::TearDown();
    }
    // Read a transformation file; the error lines it logged.
    V transformations(const std::string &text) {
        lines.clear();
        read_sem_trans(write("sem", text).c_str());
        V out;
        for (const std::string &l : log())
            if (l.rfind("ERROR", 0) == 0) out.push_back(l);
        lines.clear();
        return out;
    }
    // The error line of the reader for the three pieces.
    static std::string err(const std::string &a, const std::string &b, const std::string &c) {
        return "ERROR Semantic Transformation Input  " + a + " " + b + " " + c;
    }
    // The list read, newest first: "$" for form 2, the shape, then each prototype
    // after " : " or ", ", with its '&'.
    static V listed() {
        V out;
        for (const sem_trans *t = sem_trans_list; t; t = t->next) {
            std::string s = std::string(t->form == 2 ? "$" : "") + t->name;
            for (const sem_prot *p = t->first; p; p = p->next)
                s += std::string(p == t->first ? " : " : ", ") + (p->reanalyse ? "&" : "") +
                     p->prototype;
            out.push_back(s);
        }
        return out;
    }
    // Analyse an expression; the lines of corefile 14.
    static V analysed(const std::string &expr) {
        lines.clear();
        analyse_sem_expr(expr.c_str());
        return log(SEMCORE);
    }
};

TEST_F(Semantic, TheReaderBuildsTheListNewestFirst) {
    struct {
        const char *file;
        V list, errors;
    } cases[] = {
        {"GIVE.NAME.NAME.NAME : #1.subj:NP[#2] %\n$ SAY : &#3, #1.x %",
         {"$SAY : &#3, #1.x", "GIVE.NAME.NAME.NAME : #1.subj:NP[#2]"},
         {}},
        // a comma inside brackets belongs to the list; a missing last "%" is the end
        {"GIVE : x:NP[#2, #3], @2.y", {"GIVE : x:NP[#2,#3], @2.y"}, {}},
        {": x % GIVE : #1 %",
         {"GIVE : #1"},
         {err("Encountered ", "char ':'", " instead of semantic transformation.")}},
        {"GIVE : , x % SAY : #1 %",
         {"SAY : #1"},
         {err("Encountered ", "char ','", " instead of preselection prototype.")}},
        // a bad later prototype ends the entry, which keeps the ones before it
        {"GIVE : #1, (x) % SAY : #2 %",
         {"SAY : #2", "GIVE : #1"},
         {err("Encountered ", "char '('", " instead of preselection prototype.")}},
        {"GIVE : & ( % SAY : #2 %",
         {"SAY : #2"},
         {err("Encountered ", "char '('", " instead of preselection prototype.")}},
        // a shape without ":" ends at its "%"
        {"GIVE NAME % SAY : #2 %",
         {"SAY : #2"},
         {err("Encountered ", "token: %", " instead of preselection prototype.")}},
        {"GIVE", {}, {err("Encountered ", "EOF", " instead of preselection prototype.")}},
        {"", {}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(transformations(c.file), c.errors) << c.file;
        EXPECT_EQ(listed(), c.list) << c.file;
    }
}

TEST_F(Semantic, OverlongShapesAndPrototypesAreSkipped) {
    std::string shape = "A", proto = "x";
    while (shape.size() < 2100)
        shape += ".NAME";
    while (proto.size() < 2100)
        proto += ".y";
    V errors = transformations(shape + " : #1 % GIVE : #1, " + proto + " % SAY : #1 %");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              err("Semantic Transformation name ", shape.substr(0, 100) + "...", " is too long"));
    EXPECT_EQ(errors[1], err("Semantic Transformation prototype ", proto.substr(0, 100) + "...",
                             " is too long"));
    EXPECT_EQ(listed(), (V{"SAY : #1", "GIVE : #1"}));
    // just below the bound is read whole
    shape = "A";
    while (shape.size() < 1995)
        shape += ".0";
    EXPECT_EQ(transformations(shape + " : #1 %"), V{});
    ASSERT_NE(sem_trans_list, nullptr);
    EXPECT_EQ(strlen(sem_trans_list->name), shape.size());
}

TEST_F(Semantic, TopLevelFormsFollowTheValences) {
    struct {
        const char *expr, *flat, *top; // top null: the analysis fails
    } cases[] = {
        {"SAY(john, GIVE(mary, paul, book))", "SAY.john.GIVE.mary.paul.book",
         "SAY|john|GIVE.mary.paul.book|"},
        {"GIVE(mary[a, b], paul, book)", "GIVE.mary[a, b].paul.book", "GIVE|mary[a, b]|paul|book|"},
        {"TELL(SLEEP(john), 0)", "TELL.SLEEP.john.0", "TELL|SLEEP.john|0|"},
        {"0(john)", "0.john", "0|"},
        {"SAY(john, mary, paul)", "SAY.john.mary.paul", "SAY|john|mary|"}, // extras ignored
        {"SAY(john, mary))", "SAY.john.mary", "SAY|john|mary|"},
        {"SAY(john)", "SAY.john", nullptr},              // too few arguments
        {"SAY(john, SLEEP)", "SAY.john.SLEEP", nullptr}, // SLEEP lacks its argument
        {"SAY(john, NAME)", "SAY.john.NAME", nullptr},   // a type is no value
        {"SAY((john, mary", "SAY..john.mary", nullptr},  // an empty word
        {"SAY(jon, mary)", "SAY.jon.mary", nullptr},
        {"", "", nullptr},
        {"[x", "[x", nullptr},
    };
    for (const auto &c : cases) {
        lines.clear();
        sem_expr e = {v_strdup(c.expr), nullptr, 0};
        int ok = top_level(&e);
        EXPECT_STREQ(e.original, c.flat) << c.expr;
        EXPECT_EQ(ok, c.top != nullptr) << c.expr;
        if (c.top) {
            EXPECT_STREQ(e.top_level_orig, c.top) << c.expr;
        } else {
            EXPECT_EQ(count("ERROR   Attribute not recognized or invalid valence  "), 1) << c.expr;
        }
        free(e.original);
        free(e.top_level_orig);
    }
}

TEST_F(Semantic, ShapesMatchWordByWordOrOnThePredicate) {
    ASSERT_EQ(transformations("GIVE.NAME.NAME.NAME : a %\n"
                              "GIVE.0.0.john : b %\n"
                              "$ VERB : c %\n"
                              "$ GIVE : d %\n"
                              "SAY.john.NAME : e %\n"),
              V{});
    struct {
        const char *expr, *chosen; // null: no match
    } cases[] = {
        {"SAY(john, mary)", "SAY.john.NAME"},
        {"SAY(mary, john)", "VERB"},           // a type in a form-2 shape
        {"GIVE(mary, paul, book)", "GIVE"},    // form 2 before the older form 1
        {"GIVE[x](mary, paul, book)", "GIVE"}, // the predicate without its bracketed part
        {"TELL(john, mary)", nullptr},
    };
    for (const auto &c : cases) {
        sem_expr e = {v_strdup(c.expr), nullptr, 0};
        ASSERT_TRUE(top_level(&e)) << c.expr;
        int before = delayptr;
        sem_trans *t = sem_match(&e);
        EXPECT_EQ(delayptr, before) << "the comparisons give their instances back";
        if (c.chosen) {
            ASSERT_NE(t, nullptr) << c.expr;
            EXPECT_STREQ(t->name, c.chosen) << c.expr;
        } else {
            EXPECT_EQ(t, nullptr) << c.expr;
        }
        free(e.original);
        free(e.top_level_orig);
    }
    // Form 1 alone: the same number of words, "0" matching any, a value only itself.
    ASSERT_EQ(transformations("GIVE.NAME.NAME.NAME : a %\nGIVE.0.0.john : b %\n"), V{});
    for (auto [expr, chosen] : {std::pair{"GIVE(mary, paul, john)", "GIVE.0.0.john"},
                                {"GIVE(mary, paul, book)", "GIVE.NAME.NAME.NAME"},
                                {"GIVE(mary, paul, book, john)", ""}}) {
        sem_expr e = {v_strdup(expr), nullptr, 0};
        ASSERT_TRUE(top_level(&e));
        sem_trans *t = sem_match(&e);
        EXPECT_STREQ(t ? t->name : "", chosen) << expr;
        free(e.original);
        free(e.top_level_orig);
    }
}

TEST_F(Semantic, PrototypesBecomeClausesInCorefile14) {
    struct {
        const char *file, *expr;
        V out;
    } cases[] = {
        {"GIVE.NAME.NAME.NAME : #1.subj:NP[#2] %",
         "GIVE(mary, paul, book)",
         {"PRESELECT = ", "GIVE.subj:NP[mary]", "%"}},
        {"$ GIVE : #1.subj:NP[#2], obj.#4:NP[#3,#4.x] %",
         "GIVE(mary[a], paul, book)",
         {"PRESELECT = ", "GIVE.subj:NP[mary[a]],", "obj.book:NP[paul,book.x]", "%"}},
        // a reanalysed last prototype ends the list with its own clauses
        {"$ SAY : #1.subj:NP[#2], &#3 %\n$ GIVE : #1.obj:NP[#4] %",
         "SAY(john, GIVE(mary, paul, book))",
         {"PRESELECT = ", "SAY.subj:NP[john],", "GIVE.obj:NP[book]", "%"}},
        // one before the last goes a level deeper: its clauses do not end the list
        {"$ SAY : &#3, #1.subj:NP[#2] %\n$ GIVE : #1.obj:NP[#4] %",
         "SAY(john, GIVE(mary, paul, book))",
         {"PRESELECT = ", "GIVE.obj:NP[book],", "SAY.subj:NP[john]", "%"}},
        // an attachment field: one line per item of its list, spaces removed
        {"$ GIVE : #1.@2.obj:NP[#3] %",
         "GIVE(mary[a, b c], paul, book)",
         {"PRESELECT = ", "GIVE.a.obj:NP[paul],", "GIVE.bc.obj:NP[paul],"}},
        {"$ GIVE : @2.obj %", "GIVE(mary, paul, book)", {"PRESELECT = "}},
        {"$ GIVE : #1.x%y, #9.#0.z %", // absent fields are empty; '%' is plain text
         "GIVE(mary, paul, book)",
         {"PRESELECT = ", "GIVE.x%y,", "..z", "%"}},
        {"$ SAY : #1 %", "GIVE(mary, paul, book)", {"No match found for semantic expression"}},
        {"$ GIVE : #1 %",
         "GIVE(mary, paul)",
         {"There was a problem processing the semantic expression"}},
        {"$ SAY : #1, &#3 %", // the sub-expression matches nothing
         "SAY(john, GIVE(mary, paul, book))",
         {"PRESELECT = ", "SAY,", "No match found for semantic expression"}},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(transformations(c.file), V{}) << c.file;
        EXPECT_EQ(analysed(c.expr), c.out) << c.file << " / " << c.expr;
    }
}

TEST_F(Semantic, SelfFeedingReanalysisStopsAtTwentyLevels) {
    ASSERT_EQ(transformations("NAME : x.#1, &#1 %"), V{});
    V out = analysed("john");
    ASSERT_EQ(out.size(), 23u);
    EXPECT_EQ(out[0], "PRESELECT = ");
    for (size_t i = 1; i <= 21; i++)
        EXPECT_EQ(out[i], "x.john,") << i;
    EXPECT_EQ(out[22], "There was a problem processing the semantic expression");
    // a prototype that is only the reanalysis (valence 0, "&#1")
    ASSERT_EQ(transformations("$ NAME : &#1, y %"), V{});
    EXPECT_EQ(analysed("mary"),
              (V{"PRESELECT = ", "There was a problem processing the semantic expression"}));
    EXPECT_EQ(depthStack, 0);
}

TEST_F(Semantic, LongClausesAndExpressionsStayBounded) {
    std::string word = "GIVE(mary, paul, book)", proto = "x";
    while (proto.size() < 1900)
        proto += ".#1#2#3";
    ASSERT_EQ(transformations("$ GIVE : " + proto + " %"), V{});
    V out = analysed(word);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].size(), size_t(SEMBUFLEN - 1));
    EXPECT_EQ(out[1].substr(0, 20), "x.GIVEmarypaul.GIVEm");
    // a reanalysed text longer than the buffer is cut, then analysed
    ASSERT_EQ(transformations("$ GIVE : &" + proto + " %"), V{});
    out = analysed(word);
    EXPECT_EQ(out, (V{"PRESELECT = ", "There was a problem processing the semantic expression"}));
}

TEST_F(Semantic, TheOperationTakesTheCurrentLineCutToFit) {
    ASSERT_EQ(transformations("$ GIVE : #1.subj:NP[#2] %"), V{});
    std::string longline = "GIVE(mary, paul, book" + std::string(2500, ' ') + "  )";
    settext({"SAY(john, mary)", "  GIVE (mary, paul, book)", longline});
    lines.clear();
    go(2, 1);
    vmakepre();
    EXPECT_EQ(log(SEMCORE), (V{"PRESELECT = ", "GIVE.subj:NP[mary]", "%"}));
    EXPECT_STREQ(semexpr, "  GIVE (mary, paul, book)");
    lines.clear();
    go(3, 1);
    vmakepre(); // the closing parenthesis is cut off, which changes nothing
    EXPECT_EQ(strlen(semexpr), size_t(SEMEXPRLEN - 1));
    EXPECT_EQ(log(SEMCORE), (V{"PRESELECT = ", "GIVE.subj:NP[mary]", "%"}));
    EXPECT_EQ(textof(SEMCORE).back(), "%");
}

TEST_F(Semantic, RemovingTheKindDropsTheTransformations) {
    ASSERT_EQ(transformations("$ GIVE : #1 %"), V{});
    installed |= 1 << 10;
    uninstall(1 << 10);
    EXPECT_EQ(sem_trans_list, nullptr);
    EXPECT_EQ(analysed("GIVE(mary, paul, book)"), V{"No match found for semantic expression"});
}
