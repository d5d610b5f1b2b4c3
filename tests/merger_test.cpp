// Merge: fields collected from the cursor, "#n" replaced, the merged text evaluated,
// appended to corefile 16 or evaluated into the fields of a record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "build.h"
#include "core_lines.h"
#include "corutils.h"
#include "display.h"
#include "float.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "merger.h"
#include "ops.h"
#include "proc.h"
#include "store_check.h"
#include "templates.h"
#include "terminal.h"
#include "unit_env.h"

namespace {

class Merger : public ::testing::Test {
  protected:
    void SetUp() override {
        // Terminal calls made during merges go to null primitives.
        termio = nullprims();
        start({"x"});
        lmargin = 1;
        mode = 1;
        // The register stack index starts at oldindex; every test checks it is back there
        // afterwards.
        ni = oldindex;
        numstack[oldindex] = 0;
        fperror = 0;
        // A merge template left by an earlier test would make mrgrec act; freeing it restores the
        // no-template case.
        free(mrgbufptr);
        mrgbufptr = nullptr;
    }
    void TearDown() override {
        core[1].viewtype = 0;
        free(mrgbufptr);
        mrgbufptr = nullptr;
    }
    // Corefile 1 holds these lines in the given view, cursor on line 1 at col;
    // record lines are those that end with "|".
    static void start(const std::vector<std::string> &lines, int view = 0, int col = 1) {
        resetstore();
        writetemplate(0);
        corenum = 1;
        core[1].viewtype = view;
        settext(lines);
        // Lines ending in | become records, so merges in views 1 and 2 split them into fields.
        for (LINE *l = cc().header->down; l != cc().header; l = l->down)
            if (l->length > 0 && textbase[l->index + l->length - 1] == '|') l->object = K_RECORD;
        // Columns count from 1: column 3 of "1 2 3" is the word "2".
        cc().curcol = col;
    }
    // Corefile n holds these text lines; the current corefile stays.
    static void fill(int n, const std::vector<std::string> &lines) {
        // settext writes the current corefile, so n is made current for the call and the previous
        // one restored.
        int keep = corenum;
        corenum = n;
        settext(lines);
        corenum = keep;
    }
    static void setexpr(const std::string &e) {
        // snprintf cuts an over-long expression to the buffer instead of overrunning it.
        snprintf(expression, sizeof expression, "%s", e.c_str());
    }
};

TEST_F(Merger, ExpressionsTakeTheWordsOrFieldsAtTheCursor) {
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        int view, col;
        const char *expr;
        int err;
        double value;
    };
    // In "apple 12 pear 30", #2 is 12 and #4 is 30, summing to 42; in "a|3||7|" the empty field
    // still counts, so #4 is 7 and #4*2 is 14.
    const Case cases[] = {
        {"words of a text line", {"apple 12 pear 30"}, 0, 1, "#2+#4", 0, 42},
        {"fields of a record, one empty", {"a|3||7|"}, 1, 5, "#4*2", 0, 14},
        {"from the cursor's word on", {"1 2 3"}, 0, 3, "#1", 0, 2},
        {"the paragraph continues in view 0", {"10 20", "30"}, 0, 1, "#3", 0, 30},
        {"an indented line ends the paragraph", {"10 20", "  30"}, 0, 1, "#3", 3, 0},
        {"other views stop at the line end", {"10 20", "30"}, 1, 1, "#3", 3, 0},
        {"a field beyond those found", {"a|3||7|"}, 1, 1, "#9", 3, 0},
        {"field 0", {"1 2"}, 0, 1, "#0", 3, 0},
        {"an overflowing field number", {"1 2"}, 0, 1, "#99999999999", 3, 0},
        {"a # without digits is empty", {"1 2"}, 0, 1, "#1+#2#", 0, 3},
        {"a back quote is dropped", {"1 2"}, 0, 1, "1`2", 0, 12},
    };
    for (const Case &c : cases) {
        start(c.lines, c.view, c.col);
        // A value already in the register shows that a failed merge leaves it untouched.
        numstack[oldindex] = 5;
        setexpr(c.expr);
        int64_t before = avail;
        mrgexp();
        EXPECT_EQ(redisplay, RD_FLOAT) << c.what;
        EXPECT_EQ(fperror, c.err) << c.what;
        EXPECT_EQ(ni, oldindex) << c.what;
        // An error keeps the 5; otherwise the evaluated result replaces it.
        EXPECT_DOUBLE_EQ(numstack[oldindex], c.err ? 5 : c.value) << c.what;
        EXPECT_EQ(avail, before) << c.what << ": the merged text is scratch";
        fperror = 0;
    }
}

TEST_F(Merger, AtMostFiftyFieldsAreCollected) {
    std::string r;
    for (int i = 1; i <= 60; i++)
        r += std::to_string(i) + "|";
    start({r}, 1);
    // merge() reads mrgptr and mrglen directly; the same length 3 also fits "#51" below.
    mrgptr = "#50";
    mrglen = 3;
    merge();
    EXPECT_EQ(mrgnumfields, 50);
    EXPECT_EQ(fperror, 0);
    // The merged text sits between avail and mrgavail, beyond the committed store.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(textbase + avail), size_t(mrgavail - avail)),
              "50");
    mrgptr = "#51";
    merge();
    // Field 51 lies past the 50 collected, so the merge fails.
    EXPECT_EQ(fperror, MRGERROR);
}

TEST_F(Merger, MergedTextBecomesLinesOfCorefileSixteen) {
    start({"Ann|Lee|"}, 2);
    strcpy(mrgstring, "Dear #1 #2,\rthank you");
    mrgtext();
    // Each \r in the merged text starts a new line of corefile 16.
    EXPECT_EQ(textof(MRGCORE), (std::vector<std::string>{"", "Dear Ann Lee,", "thank you"}));
    EXPECT_EQ(core[MRGCORE].lnptr, core[MRGCORE].header->up);
    EXPECT_EQ(core[MRGCORE].disln, core[MRGCORE].lnptr);
    EXPECT_EQ(corenum, 1);
    // Without a merge template nothing happens; with one, its line ends split it.
    mrgrec();
    EXPECT_EQ(core[MRGCORE].lncount, 3);
    // The template's two \r end "To Lee" and an empty line, and leave one more empty line after
    // them.
    mrgbufptr = strdup("To #2\r\r");
    mrgrec();
    EXPECT_EQ(textof(MRGCORE),
              (std::vector<std::string>{"", "Dear Ann Lee,", "thank you", "To Lee", "", ""}));
    // A failed merge adds nothing.
    strcpy(mrgstring, "#3");
    mrgtext();
    EXPECT_EQ(core[MRGCORE].lncount, 6);
    EXPECT_EQ(fperror, 0);
    // checkstore returns an empty string when every structural check on the store passes.
    EXPECT_EQ(checkstore(), "");
}

TEST_F(Merger, AMergePastTheArenaEndCommitsNothing) {
    start({std::string(1000000, 'x') + "|"}, 1);
    // Five copies of the million-byte field do not fit; nothing is added, and neither avail nor
    // full changes.
    strcpy(mrgstring, "#1#1#1#1#1");
    int64_t before = avail;
    mrgtext();
    EXPECT_EQ(core[MRGCORE].lncount, 1);
    EXPECT_EQ(avail, before);
    EXPECT_EQ(full, 0);
    // Two copies fit and become a single 2,000,000-byte line.
    strcpy(mrgstring, "#1#1");
    mrgtext();
    EXPECT_EQ(core[MRGCORE].lncount, 2);
    EXPECT_EQ(core[MRGCORE].lnptr->length, 2000000);
    EXPECT_EQ(checkstore(), "");
}

TEST_F(Merger, AssignmentLinesComputeRecordFields) {
    struct Case {
        const char *what;
        std::vector<std::string> assignments;
        std::string before, after;
    };
    // A space ends the expression, so "#3: #1 + #2" stores #1 alone, 2; in "lines run in order" #3
    // uses the 10 just written to #1, giving 11, and the text before "#2:" is skipped.
    const Case cases[] = {
        {"a sum into field 3", {"#3:#1+#2"}, "2|5|x|", "2|5|7|"},
        {"a space ends the expression", {"#3: #1 + #2"}, "2|5|x|", "2|5|2|"},
        {"an error types ****", {"#3:(#1"}, "2|5|x|", "2|5|****|"},
        {"without a target or a colon nothing happens",
         {"#3 #1+#2", ":#1", "3:4", ""},
         "2|5|x|",
         "2|5|x|"},
        {"a target beyond the fields is skipped", {"#9:1"}, "2|5|x|", "2|5|x|"},
        {"lines run in order", {"#1:#2*2", "#3:#1+1", "text #2: 8"}, "2|5|x|", "10|8|11|"},
        {"formatted with 8 digits", {"#1:2/3"}, "|", "0.66666667|"},
    };
    for (const Case &c : cases) {
        start({c.before}, 2);
        fill(ASSIGNCORE, c.assignments);
        // Width of the target fields, wide enough for "0.66666667".
        maxfieldlen[1] = maxfieldlen[3] = 20;
        numstack[oldindex] = 9;
        mrgassign();
        EXPECT_EQ(linetext(cc().lnptr), c.after) << c.what;
        EXPECT_EQ(ni, oldindex) << c.what;
        // Assignments write fields, not the register, which keeps its 9.
        EXPECT_DOUBLE_EQ(numstack[oldindex], 9) << c.what << ": the register stays";
        EXPECT_EQ(redisplay, RD_ALL) << c.what;
        // The assignment corefile's cursor is left back on its first line.
        EXPECT_EQ(core[ASSIGNCORE].lnptr, core[ASSIGNCORE].header->down) << c.what;
    }
}

} // namespace
