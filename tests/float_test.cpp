// The expression evaluator: values, errors, the stacks after each, and the number reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "float.h"

namespace {

// Evaluate text; the value (or NAN on an error), the error code and the characters used.
struct Outcome {
    double value;
    int error;
    int used;
};

Outcome eval(const std::string &text) {
    numstack[oldindex] = 7; // the register must survive every evaluation
    int used = dijkstra(text.data(), int(text.size()));
    Outcome o{fperror == 0 ? numstack[ni] : NAN, fperror, used};
    EXPECT_EQ(numstack[oldindex], 7) << text;
    EXPECT_EQ(opindex, 0) << text;
    EXPECT_EQ(ni, fperror == 0 ? oldindex + 1 : oldindex) << text;
    return o;
}

struct Case {
    const char *text;
    double value; // ignored on an error
    int error;
};

constexpr Case cases[] = {
    {"2+3*4", 14, 0},
    {"(2+3)*4", 20, 0},
    {"-2*3", -6, 0},
    {"2*-3", -6, 0},
    {"--2", 2, 0},
    {"+-+2", -2, 0},
    {"10-4-3", 3, 0},
    {"24/4/3", 2, 0},
    {"1+2 junk", 3, 0},
    {"1 +2", 1, 0},
    {"  5", 5, 0},
    {"3>2&1<2", 1, 0},
    {"0!0", 0, 0},
    {"0!2", 1, 0},
    {"1=1.000000001", 1, 0},
    {"1=1.01", 0, 0},
    {"2<1", 0, 0},
    {"#3+#4", 7, 0},
    {"1+2|x", 3, 0},
    {"1'3", 1000, 0},
    {"'2", 100, 0},
    {"2.5'3", 2500, 0},
    {"(((((((((((((((((((((((1)))))))))))))))))))))))", 1, 0},
    {"(1+2", 0, 1},
    {"1+2)", 0, 1},
    {"", 0, 1},
    {"   ", 0, 1},
    {"1+)", 0, 1},
    {"1+", 0, 1},
    {"*2", 0, 1},
    {"2(3)", 0, 1},
    {"1/0", 0, 2},
    {"0/0", 0, 2},
    {"1'30*1'30*1'30*1'30*1'30*1'30*1'30*1'30*1'30*1'30*1'30", 0, 2},
    {"1'99999999999", 0, 2},
    {"1'40", 0, 2}, // beyond single precision
};

TEST(Evaluator, TableOfExpressions) {
    for (const Case &c : cases) {
        Outcome o = eval(c.text);
        EXPECT_EQ(o.error, c.error) << c.text;
        if (c.error == 0) {
            EXPECT_DOUBLE_EQ(o.value, c.value) << c.text;
        }
    }
}

// "'" alone reads as the number 1 with an empty exponent.
TEST(Evaluator, ExponentMarkAloneIsOne) {
    Outcome o = eval("'");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.value, 1);
}

// Nesting and chains past the 25 entries of either stack are syntax errors, never
// writes past them.
TEST(Evaluator, StackDepthIsBounded) {
    std::string deep = std::string(30, '(') + "1" + std::string(30, ')');
    EXPECT_EQ(eval(deep).error, 1);
    std::string nest;
    for (int i = 0; i < 30; i++)
        nest += "2*(";
    EXPECT_EQ(eval(nest + "1" + std::string(30, ')')).error, 1);
    std::string chain = "1";
    for (int i = 0; i < 30; i++)
        chain += "+1";
    EXPECT_EQ(eval(chain).value, 31); // a chain of equal priority never grows the stack
    std::string unary(30, '-');
    EXPECT_EQ(eval(unary + "3").error, 1);
    std::string within(20, '-');
    Outcome o = eval(within + "3");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.value, 3);
}

// The characters consumed: a number's own, and the character that ends the expression.
TEST(Evaluator, CharactersConsumed) {
    EXPECT_EQ(eval("12+3").used, 4);
    EXPECT_EQ(eval("12+3 x").used, 5);
    EXPECT_EQ(eval("  7").used, 3);
}

// Only elen bytes are read, and a NUL ends the text.
TEST(Evaluator, StopsAtLengthAndNul) {
    const char text[] = "12+30";
    EXPECT_EQ(dijkstra(text, 4), 4);
    EXPECT_EQ(numstack[ni], 15);
    const char nul[] = {'4', '+', '1', '\0', '9'};
    EXPECT_EQ(dijkstra(nul, 5), 4);
    EXPECT_EQ(numstack[ni], 5);
    EXPECT_EQ(dijkstra(nullptr, 3), 0);
    EXPECT_EQ(fperror, 1);
}

// The number reader: single precision, 9 digits, saturated exponents.
TEST(NumberReader, Values) {
    struct {
        const char *text;
        double value;
        int used;
        int error;
    } const rows[] = {
        {"1.5'-1", double(0.15f), 6, 0},
        {"123456789123", double(123456789123.0f), 12, 0},
        {"0.1234567891", double(0.123456789f), 12, 0},
        {"1.'3", 1, 2, 0},
        {"- 4", -4, 3, 0},
        {"+'+2", 100, 4, 0},
        {"3'2'1", 300, 3, 0},
        {"0'99999999999", 0, 13, 0},
        {"1'-99999999999", 0, 14, 0},
        {"9'99999999999", 0, 13, 2},
        {"x", 0, 0, 0},
    };
    for (const auto &r : rows) {
        fperror = 0;
        int used = -1;
        double v = flread(r.text, int(strlen(r.text)), &used);
        EXPECT_EQ(used, r.used) << r.text;
        EXPECT_EQ(fperror, r.error) << r.text;
        if (r.error == 0) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    fperror = 0;
}

// A long run of digits stays within the mantissa and the scale: no overflow, no hang.
TEST(NumberReader, LongDigitRuns) {
    std::string ones(100000, '1');
    int used = 0;
    fperror = 0;
    flread(ones.data(), int(ones.size()), &used);
    EXPECT_EQ(used, 100000);
    EXPECT_EQ(fperror, 2); // 10^99999 is past any double
    std::string zeros = "0." + std::string(100000, '0') + "5";
    fperror = 0;
    EXPECT_EQ(flread(zeros.data(), int(zeros.size()), &used), 0);
    EXPECT_EQ(fperror, 0);
    fperror = 0;
}

} // namespace
