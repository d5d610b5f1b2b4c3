// The calculator's edit operations on the number at the cursor and the register.
#include <climits>
#include <cmath>

#include "compute.h"
#include "core_lines.h"
#include "float.h"
#include "proc.h"
#include "window_fixture.h"

namespace {

class ComputeTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ni = oldindex;
        opindex = 0;
        fperror = 0;
    }
    void TearDown() override {
        numstack[oldindex] = 0;
        fperror = 0;
        WindowTest::TearDown();
    }
};

// Each operation code on "5" at the cursor with the register at 10, and the faults
// that leave the register alone.
TEST_F(ComputeTest, OperationsCombineTheNumberAtTheCursor) {
    struct {
        int code;
        const char *line;
        int col;
        double reg;
        int error;
    } const rows[] = {
        {42, "5", 1, 5, 0},       {43, "5", 1, 15, 0},  {44, "5", 1, 5, 0},
        {45, "5", 1, 50, 0},      {46, "5", 1, 2, 0},   {43, "x 2*3+1", 3, 17, 0},
        {43, "2 junk", 1, 12, 0}, {46, "0", 1, 10, 2},  {43, "(5", 1, 10, 1},
        {43, "", 1, 10, 1},       {43, "12", 9, 10, 1}, {45, "1'30", 1, 10, 2},
        {43, "5|7|", 1, 15, 0},
    };
    for (const auto &r : rows) {
        lines({{K_TEXT, r.line}});
        core[1].curcol = r.col;
        numstack[oldindex] = r.code == 45 && r.error ? 1e300 : 10;
        type = r.code;
        compute0();
        EXPECT_EQ(fperror, r.error) << r.code << " " << r.line;
        if (r.error == 0) {
            EXPECT_DOUBLE_EQ(numstack[oldindex], r.reg) << r.code << " " << r.line;
        } else {
            EXPECT_EQ(numstack[oldindex], r.code == 45 ? 1e300 : 10) << r.line;
        }
        EXPECT_EQ(ni, oldindex);
        EXPECT_EQ(redisplay, RD_FLOAT);
        fperror = 0;
    }
}

TEST_F(ComputeTest, IncrementAndClear) {
    numstack[oldindex] = 2.5;
    reginc();
    EXPECT_EQ(numstack[oldindex], 3.5);
    regclear();
    EXPECT_EQ(numstack[oldindex], 0);
    EXPECT_EQ(ni, oldindex);
}

// The procedure result is the register's integer part, clamped to the int range.
TEST_F(ComputeTest, ShowGivesTheIntegerPart) {
    struct {
        double reg;
        int result;
    } const rows[] = {
        {15.9, 15}, {-2.7, -2}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {NAN, 0}, {INFINITY, INT_MAX},
    };
    for (const auto &r : rows) {
        numstack[oldindex] = r.reg;
        regshow();
        EXPECT_EQ(curresult(), r.result) << r.reg;
        EXPECT_EQ(redisplay, RD_FLOAT);
    }
}

// The register's shown text goes in at the cursor as if typed.
TEST_F(ComputeTest, DisplayTypesTheShownRegister) {
    NEED_STORE();
    lines({{K_TEXT, "ab"}});
    core[1].curcol = 2;
    mode = 2; // insert
    snprintf(fpresult, sizeof fpresult, "%s", "1'+10");
    regdis();
    EXPECT_EQ(linetext(line(1)), "a1'+10b");
    EXPECT_EQ(core[1].curcol, 7);
    snprintf(fpresult, sizeof fpresult, "%s", "0");
}

} // namespace
