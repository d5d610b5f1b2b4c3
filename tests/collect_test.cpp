// The collection over arena layouts: runs of live lines moved as one, dead lines and dead
// runs, trailing blanks, empty lines, gaps with no dead header, lines of the lengths at
// which the copy changes its way, moves that overlap, headers out of address order.
#include <gtest/gtest.h>
#include "core_lines.h"
#include "corutils.h"
#include "kelutils.h"
#include "linutils.h"
#include "store_check.h"
#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One step on the lines of a layout, numbered from 1 (the first line appended).
struct Step {
    char what; // 'r' remove line n, 'x' take k bytes out at column col,
               // 'a' append text to line n (moves it when followed by text),
               // 'e' insert an empty unplaced line after n, 'p' append a new line
               // holding text after n, 'g' collect now
    int n, col, k;
    std::string text;
    Step(char w, int line = 0, int c = 0, int count = 0, std::string t = {})
        : what(w), n(line), col(c), k(count), text(std::move(t)) {}
};

struct Layout {
    const char *name;
    std::vector<std::string> lines; // appended in order, each just above the last
    std::vector<Step> steps;        // then these, in order
    std::vector<std::string> after; // the lines after the collection, in list order
    std::vector<std::string> arena; // the live lines' texts in chain order
};

// A failing case is named, not dumped.
void PrintTo(const Layout &c, std::ostream *os) { *os << c.name; }

std::string rep(char c, int n) { return std::string(size_t(n), c); }

// A line of n bytes that says which it is: its mark, then letters.
std::string line(char mark, int n) {
    std::string s(size_t(n), 'a');
    for (int i = 0; i < n; i++)
        s[size_t(i)] = char('a' + (i * 7 + mark) % 26);
    s[0] = mark;
    return s;
}

void apply(const Step &s) {
    switch (s.what) {
    case 'r':
        go(s.n + 1, 1);
        removeline();
        break;
    case 'x':
        go(s.n + 1, s.col);
        cremove(s.k);
        break;
    case 'a':
        go(s.n + 1, 1);
        for (char c : s.text)
            cadd(static_cast<unsigned char>(c));
        break;
    case 'e':
        go(s.n + 1, 1);
        allocln(K_EMPTY, 0);
        break;
    case 'p':
        go(s.n + 1, 1);
        ASSERT_TRUE(topwrite(0, reinterpret_cast<const unsigned char *>(s.text.data()),
                             int64_t(s.text.size())));
        ASSERT_TRUE(adoptline(K_TEXT, int32_t(s.text.size())));
        break;
    case 'g':
        garbage();
        break;
    }
}

void build(const Layout &c) {
    resetstore();
    go(1, 1);
    for (const std::string &s : c.lines) {
        ASSERT_TRUE(
            topwrite(0, reinterpret_cast<const unsigned char *>(s.data()), int64_t(s.size())));
        ASSERT_TRUE(adoptline(K_TEXT, int32_t(s.size())));
    }
    for (const Step &s : c.steps)
        apply(s);
    go(1, 1);
}

// The dead headers on the chain, in chain order.
std::vector<LINE *> deadheaders() {
    std::vector<LINE *> v;
    for (LINE *h = firstphys.nextphys; h; h = h->nextphys)
        if (h->object == K_DEAD) v.push_back(h);
    return v;
}

const std::string L63 = line('A', 63), L64 = line('B', 64), L65 = line('C', 65),
                  L100 = line('D', 100), L128 = line('E', 128), L129 = line('F', 129),
                  L300 = line('G', 300);

const Layout layouts[] = {
    {"one run, nothing dead", {"ab", "cde", "f"}, {}, {"ab", "cde", "f"}, {"ab", "cde", "f"}},
    {"single dead lines between live runs",
     {"l1", "l2", "l3", "l4", "l5", "l6"},
     {{'r', 4}, {'r', 2}},
     {"l1", "l3", "l5", "l6"},
     {"l1", "l3", "l5", "l6"}},
    {"dead run at the start",
     {"d1", "d2", "d3", "k1", "k2"},
     {{'r', 1}, {'r', 1}, {'r', 1}},
     {"k1", "k2"},
     {"k1", "k2"}},
    {"dead run at the end",
     {"k1", "k2", "d1", "d2"},
     {{'r', 3}, {'r', 3}},
     {"k1", "k2"},
     {"k1", "k2"}},
    {"every line dead", {"d1", "d2", "d3"}, {{'r', 1}, {'r', 1}, {'r', 1}}, {}, {}},
    {"trailing blanks inside a run",
     {"ab  ", "cd", "   ", "e f ", "g"},
     {},
     {"ab", "cd", "", "e f", "g"},
     {"ab", "cd", "", "e f", "g"}},
    {"trailing blanks after a dead line", {"x", "ab ", "c "}, {{'r', 1}}, {"ab", "c"}, {"ab", "c"}},
    {"empty lines: unplaced, and emptied in place",
     {"ab", "cd", "ef"},
     {{'e', 1}, {'x', 3, 1, 2}, {'r', 1}},
     {"", "", "ef"},
     {"", "ef"}},
    {"gap with no dead header, left by a deletion",
     {"abcdef", "gh", "ij"},
     {{'x', 1, 3, 2}},
     {"abef", "gh", "ij"},
     {"abef", "gh", "ij"}},
    {"gaps in a row of lines",
     {"abc", "def", "ghi", "jkl"},
     {{'x', 1, 1, 1}, {'x', 3, 2, 2}, {'x', 4, 3, 1}},
     {"bc", "def", "g", "jk"},
     {"bc", "def", "g", "jk"}},
    {"a grown line moves to the top and leaves a dead header",
     {"one", "two", "three"},
     {{'a', 1, 0, 0, "!"}},
     {"one!", "two", "three"},
     {"two", "three", "one!"}},
    {"copy lengths around the inline sizes, each after a dead line",
     {"x", L63, "x", L64, "x", L65, "x", L100, "x", L128, "x", L129, "x", L300},
     {{'r', 13}, {'r', 11}, {'r', 9}, {'r', 7}, {'r', 5}, {'r', 3}, {'r', 1}},
     {L63, L64, L65, L100, L128, L129, L300},
     {L63, L64, L65, L100, L128, L129, L300}},
    {"moves by one byte that overlap their own text",
     {"y", L64, "z", L100, "w", L129},
     {{'r', 5}, {'r', 3}, {'r', 1}},
     {L64, L100, L129},
     {L64, L100, L129}},
    {"short lines after dead ones",
     {"q", "", "r", "a", "s", "abcdefghijklmnop", "t", rep('k', 31), "u", rep('m', 33)},
     {{'r', 9}, {'r', 7}, {'r', 5}, {'r', 3}, {'r', 1}},
     {"", "a", "abcdefghijklmnop", rep('k', 31), rep('m', 33)},
     {"", "a", "abcdefghijklmnop", rep('k', 31), rep('m', 33)}},
    {"headers reused out of address order after a collection",
     {"a1", "a2", "a3", "a4", "a5", "a6"},
     {{'r', 2},
      {'r', 3},
      {'r', 4},
      {'g'},
      {'p', 1, 0, 0, "n1"},
      {'p', 2, 0, 0, "n2"},
      {'p', 3, 0, 0, "n3"},
      {'r', 1}},
     {"n1", "n2", "n3", "a3", "a5"},
     {"a3", "a5", "n1", "n2", "n3"}},
};

class Collect : public ::testing::TestWithParam<Layout> {
  protected:
    void SetUp() override { resetstore(); }
};

TEST_P(Collect, LeavesTheLiveTextPackedInChainOrder) {
    const Layout &c = GetParam();
    build(c);
    ASSERT_EQ(checkstore(), "");
    std::vector<LINE *> dead = deadheaders();
    LINE *spare = reserve;
    garbage();

    std::vector<std::string> after = curlines();
    after.erase(after.begin()); // the line every corefile starts with
    EXPECT_EQ(after, c.after);
    std::string packed;
    for (const std::string &s : c.arena)
        packed += s;
    EXPECT_EQ(avail, int64_t(packed.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(textbase), size_t(avail)), packed);
    std::vector<std::string> chain;
    int64_t at = 0;
    LINE *last = &firstphys;
    for (LINE *h = firstphys.nextphys; h; h = h->nextphys) {
        EXPECT_NE(h->object, K_DEAD);
        EXPECT_EQ(h->index, at);
        at += h->length;
        chain.push_back(linetext(h));
        last = h;
    }
    EXPECT_EQ(chain, c.arena);
    EXPECT_EQ(lastphys, last);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(checkstore(), "");

    // The freed headers come back, the last freed first, after the spare.
    EXPECT_EQ(reserve, spare);
    std::vector<LINE *> back;
    for (size_t k = 0; k <= dead.size(); k++)
        back.push_back(allochdr());
    EXPECT_EQ(back[0], spare);
    for (size_t k = 0; k < dead.size(); k++)
        EXPECT_EQ(back[k + 1], dead[dead.size() - 1 - k]) << "freed header " << k;
    for (LINE *h : back)
        freehdr(h);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Collect, ::testing::ValuesIn(layouts),
                         [](const ::testing::TestParamInfo<Layout> &i) {
                             std::string s;
                             for (const char *p = i.param.name; *p; p++)
                                 s += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return s;
                         });

// The collection's counts stay true in every corefile when blanks are cut from lines
// spread over several of them, and a second collection changes nothing.
TEST(CollectCounts, BlanksCutInSeveralCorefilesAreRecounted) {
    resetstore();
    for (int n : {0, 3, 19}) {
        corenum = n;
        settext({"ab ", "x", "   "});
    }
    corenum = 1;
    settext({"keep", "me  "});
    garbage();
    EXPECT_EQ(checkstore(), "");
    EXPECT_EQ(textof(3), (std::vector<std::string>{"ab", "x", ""}));
    EXPECT_EQ(core[3].charcount, 3);
    EXPECT_EQ(core[1].charcount, 6);
    int64_t top = avail;
    std::vector<unsigned char> before(textbase, textbase + top);
    garbage();
    EXPECT_EQ(avail, top);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), textbase));
    EXPECT_EQ(checkstore(), "");
}

} // namespace
