// Key translation: prefixes, decimal codes, the keystroke stack and the readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "keyfeed.h"
#include "sys_linux.h"

namespace {

struct op {
    int type;
    int ch; // holdch as a byte, for the typing codes; -1 when not compared
    bool operator==(const op &o) const {
        return type == o.type && (ch == -1 || o.ch == -1 || ch == o.ch);
    }
};

void PrintTo(const op &o, std::ostream *os) { *os << "{" << o.type << "," << o.ch << "}"; }

// Every operation fetchchar hands out until the keyboard ends.
std::vector<op> drain() {
    std::vector<op> got;
    for (int i = 0; i < 100; i++) {
        fetchchar();
        if (kbdeof) break;
        int ch = (type >= 2 && type <= 4) ? static_cast<unsigned char>(holdch) : -1;
        got.push_back({type, ch});
    }
    return got;
}

struct Keys : ::testing::Test {
    void SetUp() override { resetkeys(); }
    void TearDown() override { resetkeys(); }
};

struct translation {
    const char *name;
    std::string keyboard; // bytes typed
    std::string pushed;   // a keystroke string read before the keyboard
    std::vector<op> want;
};

TEST_F(Keys, PrefixesAndDecimalCodes) {
    const std::string nines(50, '9');
    const std::vector<translation> cases = {
        {"ESC n is find", "\x1bn", "", {{31, -1}}},
        {"byte 238 from a string is find", "", "\xee", {{31, -1}}},
        {"ESC [ 3 ~ rubs out and drops the ~", "\x1b[3~", "", {{5, -1}}},
        {"ESC [ 2 ~ is decimal code 2", "\x1b[2~", "", {{22, -1}}},
        {"ESC [ A is cursor up", "\x1b[A", "", {{20, -1}}},
        {"ESC ESC is the second prefix",
         "\x1b\x1b"
         "A",
         "",
         {{20, -1}}},
        {"ESC [ 9 9 9 z is code 239, unbound", "\x1b[999zq", "", {{4, 'q'}}},
        {"50 digits saturate at 239", "\x1b[" + nines + "zq", "", {{4, 'q'}}},
        {"a large code never wraps to a bound one", "\x1b[4294967298~q", "", {{4, 'q'}}},
        {"ESC then a high string byte reaches the second range", "", "\x1b\xee", {{81, -1}}},
        {"accented typing keys",
         "\x1b"
         "a\x1bI\x1b[N",
         "",
         {{2, 225}, {2, 238}, {2, 241}}},
        {"plain keys type themselves",
         "a5,-\r",
         "",
         {{4, 'a'}, {3, '5'}, {2, ','}, {4, '-'}, {1, -1}}},
        {"keyboard procedure control is ignored", "\x1bYx", "", {{4, 'x'}}},
        {"string bytes then the keyboard", "z", "ab", {{4, 'a'}, {4, 'b'}, {4, 'z'}}},
        {"a prefix at the end of a string carries on", "n", "\x1b", {{31, -1}}},
    };
    for (const auto &c : cases) {
        resetkeys(c.keyboard);
        if (!c.pushed.empty()) pushfn(c.pushed.c_str());
        EXPECT_EQ(drain(), c.want) << c.name;
        EXPECT_EQ(escflg, 0) << c.name;
    }
}

TEST_F(Keys, UpperCaseSwitch) {
    resetkeys("q-7\x1b"
              "a");
    uclcsw();
    EXPECT_EQ(drain(), (std::vector<op>{{4, 'Q'}, {4, '-'}, {3, '7'}, {2, 225}}));
    uclcsw();
    EXPECT_EQ(transb, 0);
}

TEST_F(Keys, OddBindingsStayInRange) {
    struct rebind {
        const char *name;
        int index, code;
        std::string keyboard;
        std::vector<op> want;
    };
    const std::vector<rebind> cases = {
        // code 8 on "#": the number starts at 0, so "#5z" is decimal code 5
        {"decimal code started away from the digits", '#', 8, "#5zq", {{28, -1}, {4, 'q'}}},
        // a typing code at a decimal index past the character map is unbound
        {"typing code above the character map", 384 + 116, 4, "\x1b[116zq", {{4, 'q'}}},
        {"typing code inside the map types its byte", 384 + 1, 2, "\x1b[1z", {{2, 129}}},
    };
    for (const auto &c : cases) {
        resetkeys(c.keyboard);
        intran[c.index] = c.code;
        EXPECT_EQ(drain(), c.want) << c.name;
    }
}

TEST_F(Keys, FunctionKeyNestsTenDeep) {
    resetkeys("\x1b"
              "5");
    strcpy(fn[5], "a\x1b"
                  "5"); // plays itself again
    std::vector<op> got = drain();
    EXPECT_EQ(got, std::vector<op>(10, op{4, 'a'}));
    EXPECT_EQ(fnptr, 0);
}

TEST_F(Keys, DecimalFunctionKey) {
    resetkeys("\x1b[224z");
    strcpy(fn[1], "xy");
    EXPECT_EQ(drain(), (std::vector<op>{{4, 'x'}, {4, 'y'}}));
}

TEST_F(Keys, SuspendCodePausesTheStringForTheKeyboard) {
    resetkeys("x\x1b\x17"); // x, then the resume key (first prefix, ^W)
    pushfn("ab\x99"
           "cd"); // 0x99: the suspend code
    EXPECT_EQ(drain(), (std::vector<op>{{4, 'a'}, {4, 'b'}, {4, 'x'}, {4, 'c'}, {4, 'd'}}));
}

TEST_F(Keys, PushCopiesTheStringAndStopsAtTen) {
    char buf[8] = "ab";
    pushfn(buf);
    strcpy(buf, "zz"); // the owner changes its buffer while the string is stacked
    EXPECT_EQ(drain(), (std::vector<op>{{4, 'a'}, {4, 'b'}}));

    resetkeys();
    for (int i = 0; i < FNSTACK + 3; i++)
        pushfn("k");
    EXPECT_EQ(fnptr, FNSTACK);
    EXPECT_EQ(drain().size(), size_t(FNSTACK));
}

TEST_F(Keys, Gnum) {
    resetkeys("12xy");
    EXPECT_EQ(gnum(), 12);
    fetchchar(); // the x ended the number and was not handed on
    EXPECT_EQ(type, 4);
    EXPECT_EQ(holdch, 'y');

    resetkeys("q");
    EXPECT_EQ(gnum(), 0);

    resetkeys(std::string(40, '9') + "\r");
    EXPECT_EQ(gnum(), GNUMMAX);
}

TEST_F(Keys, GcrAndGlett) {
    resetkeys("a\x1b[A\x0b\r");
    gcr();
    EXPECT_EQ(del, 1);
    EXPECT_FALSE(kbdeof);

    resetkeys("b\x1b[B\x7f");
    gcr();
    EXPECT_EQ(del, 2);
    EXPECT_FALSE(kbdeof);

    resetkeys("\x1b[A\rq");
    glett();
    EXPECT_EQ(holdch, 'q');
}

// The keyboard ending answers every wait with rub-out and ends the editor,
// instead of reading the end-of-input value for ever.
TEST_F(Keys, EndOfKeyboardEndsEveryWait) {
    resetkeys("ab");
    gcr();
    EXPECT_EQ(del, 2);
    EXPECT_EQ(kbdeof, 1);
    EXPECT_EQ(overflg, 1);

    resetkeys("12");
    EXPECT_EQ(gnum(), 12);
    EXPECT_EQ(kbdeof, 1);

    resetkeys("\x1b[A");
    glett();
    EXPECT_EQ(del, 2);

    resetkeys("\x1b[12"); // inside a decimal code
    fetchchar();
    EXPECT_EQ(type, 5);
    EXPECT_EQ(escflg, 0);
    fetchchar(); // later reads answer at once
    EXPECT_EQ(type, 5);
}

// A driver's pipe ending hands input back to the terminal; it does not end the editor.
TEST_F(Keys, EndOfDriverPipeReturnsToTheKeyboard) {
    static int calls;
    calls = 0;
    keysource = [] { return ++calls == 2 ? int('q') : -1; }; // pipe ends, then 'q' typed
    inptr = 99;                                              // reading a driver's pipe
    fetchchar();
    EXPECT_EQ(inptr, 0);
    EXPECT_EQ(kbdeof, 0);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(holdch, 'q');
    inptr = 0;
}

} // namespace

namespace {

// Spot checks of the default key table in each index range, and the rules of
// the character map.
TEST(KeyTable, DefaultBindings) {
    struct entry {
        int index, code, ch;
    };
    const entry cases[] = {
        {0, 13, 0},    {1, 0, 0},     {3, 21, 0},     {27, 6, 0},    {28, 38, 0},   {32, 2, 32},
        {44, 2, 44},   {45, 4, 45},   {47, 4, 47},    {48, 3, 48},   {57, 3, 57},   {58, 2, 58},
        {64, 2, 64},   {65, 4, 65},   {91, 2, 91},    {95, 4, 95},   {96, 2, 96},   {123, 2, 123},
        {125, 2, 125}, {126, 4, 126}, {127, 5, 0},    {128, 0, 0},   {155, 7, 0},   {176, 118, 0},
        {185, 127, 0}, {193, 2, 226}, {213, 2, 251},  {217, 107, 0}, {238, 31, 0},  {255, 15, 0},
        {256, 0, 0},   {283, 7, 0},   {304, 8, 0},    {313, 8, 0},   {334, 2, 241}, {373, 2, 249},
        {383, 69, 0},  {384, 0, 128}, {386, 22, 130}, {423, 0, 167}, {427, 20, 0},  {616, 127, 0},
        {617, 0, 0},   {623, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(defintran[c.index], c.code) << "index " << c.index;
        if (c.index < NCHARMAP) {
            EXPECT_EQ(char_map[c.index], c.ch) << "index " << c.index;
        }
    }
    int bound = 0;
    for (int i = 0; i < NINTRAN; i++)
        bound += defintran[i] != 0;
    EXPECT_EQ(bound, 95 + 26 + 83 + 56 + 30); // printable, control, the three upper ranges
    EXPECT_EQ(char_map[9], 9);
    EXPECT_EQ(char_map[12], 12);
    EXPECT_EQ(char_map[23], 23);
    EXPECT_EQ(char_map[10], 0);
}

} // namespace
