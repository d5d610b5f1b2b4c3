// Sort: the key comparison, the range, the order after SORT and the comparison tables.
#include <algorithm>
#include <random>

#include "core_lines.h"
#include "sort.h"
#include "window_fixture.h"

namespace {

class SortTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        sorttable = 0;
    }
    void TearDown() override {
        sorttable = 0;
        release();
        WindowTest::TearDown();
    }

    // The fixture's lines are made one by one; free them before making the next set.
    bool owned = false;
    void release() {
        if (!owned) return;
        LINE *h = core[1].header;
        for (LINE *l = h->down; l != h;) {
            LINE *nx = l->down;
            delete l;
            l = nx;
        }
        delete h;
        core[1] = COREFILE{};
        firstphys.nextphys = nullptr;
        lastphys = &firstphys;
        avail = 0;
        owned = false;
    }
    void build(const std::vector<Row> &rows) {
        release();
        lines(rows);
        owned = true;
    }

    // SORT with these parameters, the cursor at column col of line 1.
    void run(int dir, int klen, int col = 1, int from = 1, int to = 200000) {
        core[1].lnptr = line(1);
        core[1].curcol = col;
        param[1] = dir, param[2] = klen, param[3] = from, param[4] = to;
        sortchk();
        sort();
    }

    // The texts of corefile 1, top to bottom.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (LINE *l = core[1].header->down; l != core[1].header; l = l->down)
            out.push_back(linetext(l));
        return out;
    }

    void textlines(const std::vector<std::string> &t, int kind = K_TEXT) {
        std::vector<Row> rows;
        for (const std::string &s : t)
            rows.push_back({kind, s});
        build(rows);
    }
};

using Texts = std::vector<std::string>;

// linecmp on two lines, keys at column col (text view) or field col (record views).
TEST_F(SortTest, LineComparisonTable) {
    struct {
        int view, klen, col, table;
        const char *a, *b;
        int want;
    } const rows[] = {
        {0, 15, 1, 0, "abc", "abd", -1},
        {0, 15, 1, 0, "abd", "abc", 1},
        {0, 3, 1, 0, "abcX", "abcA", 0},       // equal over the whole key
        {0, 15, 1, 0, "abc", "abcd", -1},      // a prefix: the longer line is larger
        {0, 15, 1, 0, "abc", "abc", 0},        //
        {0, 15, 3, 0, "a", "xyz", -1},         // no character at the key: smaller
        {0, 15, 3, 0, "xyz", "a", 1},          //
        {0, 15, 3, 0, "a", "b", 0},            // neither reaches the key
        {0, 15, 1, 0, "\xe9", "z", 1},         // bytes compare unsigned
        {0, 15, 1, 0, "\x01", "\xff", -1},     //
        {0, 15, 1, 1, "\xc9t\xe9", "ete", 0},  // folded: capital and small e acute
        {0, 15, 1, 1, "Zebra", "apple", 1},    //
        {0, 15, 1, 1, "a_b", "a b", 0},        // "_" reads as a space
        {0, 15, 1, 2, "\xe9", "\xe8", -1},     // acute before grave
        {0, 15, 1, 2, "A", "a", -1},           // capitals first
        {0, 15, 1, 2, "b", "c", 0},            // small letters share a class
        {0, -2, 3, 0, "xab", "yab", -1},       // leftwards: "b", "a", then "x" and "y"
        {0, -1, 3, 0, "xab", "yab", 0},        // only "b" and "a"
        {0, -5, 3, 0, "ab", "zzz", -1},        // short line: no character at the key
        {0, -5, 3, 0, "abc", "zz", 1},         //
        {0, -2147483647, 2, 0, "ab", "ab", 0}, // a key far left stops at column 1
        {1, 15, 2, 0, "x|b|", "y|a|", 1},      // field 2
        {1, 15, 2, 0, "x||", "y|a|", -1},      // an empty field comes first
        {1, 15, 2, 0, "x|ab|", "y|ab|", 0},    //
        {1, 15, 2, 0, "x|ab|", "y|abc|", -1},  //
        {1, 15, 3, 0, "x|", "a|b|c|", -1},     // fewer fields: an empty key
        {1, 15, 2, 0, "x|abc", "y|abd|", -1},  // no closing "|": the line's end ends it
        {1, 15, 2, 0, "x|abd", "y|abc", 1},    //
        {2, 15, 2, 1, "x|\xc9", "y|e|", 0},    // template view, folded
    };
    for (const auto &r : rows) {
        build({{r.view ? K_RECORD : K_TEXT, r.view ? "|" + std::string(r.col - 1, '|') : "x"},
               {r.view ? K_RECORD : K_TEXT, r.a},
               {r.view ? K_RECORD : K_TEXT, r.b}});
        core[1].viewtype = r.view;
        core[1].lnptr = line(1);
        core[1].curcol = r.view ? r.col : 1;
        keylength = r.klen;
        sortpos = r.col;
        sorttable = r.table;
        sortln1 = 2, sortln2 = 3;
        ASSERT_EQ(getnumptr(), 2);
        EXPECT_EQ(linecmp(line(2), line(3)), r.want) << r.a << " : " << r.b;
        EXPECT_EQ(linecmp(line(3), line(2)), -r.want) << r.b << " : " << r.a;
    }
}

TEST_F(SortTest, AscendingAndDescending) {
    textlines({"b", "a", "c"});
    run(0, 15);
    EXPECT_EQ(texts(), (Texts{"a", "b", "c"}));
    run(1, 15);
    EXPECT_EQ(texts(), (Texts{"c", "b", "a"}));
}

// Equal keys keep their order in both directions, and the state after the sort.
TEST_F(SortTest, StableAndLeavesTheCursorOnTheRange) {
    textlines({"top", "abcX 2", "b", "abcA 1", "abcX 3", "a"});
    core[1].starA = line(2);
    core[1].starcount = 1;
    run(0, 3, 1, 2, 6);
    EXPECT_EQ(texts(), (Texts{"top", "a", "abcX 2", "abcA 1", "abcX 3", "b"}));
    EXPECT_EQ(core[1].lnptr, line(2));
    EXPECT_EQ(core[1].disln, line(2));
    EXPECT_EQ(core[1].curline, 2);
    EXPECT_EQ(core[1].curcol, 1);
    EXPECT_EQ(core[1].starcount, 0);
    EXPECT_EQ(core[1].edited, 1);
    EXPECT_EQ(redisplay, RD_ALL);
    run(1, 3, 1, 2, 6);
    EXPECT_EQ(texts(), (Texts{"top", "b", "abcX 2", "abcA 1", "abcX 3", "a"}));
}

// A range meeting a line of another kind stops before it; a wrong first line, an empty
// range or key length 0 change nothing.
TEST_F(SortTest, RangeAndSilentRefusals) {
    build({{K_TEXT, "c"}, {K_TEXT, "b"}, {K_RECORD, "a|"}, {K_TEXT, "a"}});
    run(0, 15);
    EXPECT_EQ(texts(), (Texts{"b", "c", "a|", "a"}));
    struct {
        int klen, from, to, view;
    } const refused[] = {{0, 1, 200000, 0}, {15, 3, 4, 0}, {15, 9, 12, 0},
                         {15, 2, 1, 0},     {15, 0, 4, 0}, {15, 1, 4, 1}};
    for (const auto &r : refused) {
        build({{K_TEXT, "c"}, {K_TEXT, "b"}, {K_RECORD, "a|"}, {K_TEXT, "a"}});
        core[1].viewtype = r.view;
        core[1].curline = 4;
        redisplay = RD_NONE;
        run(0, r.klen, 1, r.from, r.to);
        EXPECT_EQ(texts(), (Texts{"c", "b", "a|", "a"}));
        EXPECT_EQ(core[1].edited, 0);
        EXPECT_EQ(redisplay, RD_NONE);
    }
}

// In a record view the key is the field the cursor is in; empty lines come along.
TEST_F(SortTest, RecordsByTheCursorsField) {
    build({{K_RECORD, "Zoe|b|"},
           {K_RECORD, "Ann||"},
           {K_EMPTY, ""},
           {K_RECORD, "Bob|a|"},
           {K_RECORD, "Cy"}});
    core[1].viewtype = 2;
    run(0, 15, 5);
    EXPECT_EQ(texts(), (Texts{"Ann||", "", "Cy", "Bob|a|", "Zoe|b|"}));
}

// A cursor beyond every line makes every key missing: nothing moves.
TEST_F(SortTest, CursorPastEveryLine) {
    textlines({"b", "a", "c"});
    run(0, 15, 1000000);
    EXPECT_EQ(texts(), (Texts{"b", "a", "c"}));
    run(0, -1000, 1000000);
    EXPECT_EQ(texts(), (Texts{"b", "a", "c"}));
}

// Two sorts, the secondary key first: the order by both keys.
TEST_F(SortTest, TwoKeysByStability) {
    sorttable = 1;
    textlines({"\xc9lise 2", "bob   1", "Ana   2", "\xe9mile 1", "ana   1"});
    run(0, 1, 7); // secondary: the digit in column 7
    run(0, 5, 1); // primary: the name
    EXPECT_EQ(texts(), (Texts{"ana   1", "Ana   2", "bob   1", "\xc9lise 2", "\xe9mile 1"}));
}

// Large ranges, sorted, reversed, all equal and random, against a stable sort of the same
// keys; the recursion stays shallow whatever the order.
TEST_F(SortTest, LargeRangesMatchAStableSort) {
    std::vector<Texts> inputs(3);
    for (int i = 0; i < 200000; i++) {
        char buf[16];
        snprintf(buf, sizeof buf, "%06d", i);
        inputs[0].push_back(buf);
        inputs[2].push_back("same" + std::to_string(i % 10));
    }
    inputs[1].assign(inputs[0].rbegin(), inputs[0].rend());
    const struct { int input, dir; } runs[] = {{0, 0}, {0, 1}, {1, 0}, {2, 1}};
    for (auto [input, dir] : runs) {
        const Texts &in = inputs[input];
        {
            textlines(in);
            run(dir, 4);
            Texts want = in;
            std::stable_sort(want.begin(), want.end(),
                             [&](const std::string &a, const std::string &b) {
                                 int c = a.compare(0, 4, b, 0, 4);
                                 return dir == 0 ? c < 0 : c > 0;
                             });
            EXPECT_TRUE(texts() == want) << in[0] << " dir " << dir;
        }
    }
}

TEST_F(SortTest, RandomLinesAgainstAReferenceOrder) {
    std::mt19937 gen(11);
    Texts in;
    for (int i = 0; i < 5000; i++) {
        std::string s;
        int n = int(gen() % 6);
        for (int k = 0; k < n; k++)
            s += char("ab\xe9Z_"[gen() % 5]);
        in.push_back(s + "#" + std::to_string(i));
    }
    for (int table : {0, 1}) {
        sorttable = table;
        textlines(in);
        run(0, 3);
        Texts got = texts();
        // adjacent lines are in order by linecmp, and equal keys keep their input order
        build({});
        for (size_t i = 1; i < got.size(); i++) {
            textlines({got[i - 1], got[i]});
            sortln1 = 1, sortln2 = 2, sortpos = 1, keylength = 3;
            getnumptr();
            int c = linecmp(line(1), line(2));
            ASSERT_LE(c, 0) << got[i - 1] << " " << got[i];
            if (c == 0) {
                auto num = [](const std::string &s) {
                    return std::stoi(s.substr(s.find('#') + 1));
                };
                ASSERT_LT(num(got[i - 1]), num(got[i]));
            }
        }
    }
}

TEST_F(SortTest, SkeyTakesTheTable) {
    for (int t : {2, 0, 1}) {
        param[1] = t;
        skey();
        EXPECT_EQ(sorttable, t);
    }
}

// Spot checks of the comparison tables against their letter lists.
TEST(SortTables, FoldingAndAccentClasses) {
    const std::string a = "\xc0\xc1\xc2\xc3\xc4\xc5\xe0\xe1\xe2\xe3\xe4\xe5";
    for (unsigned char c : a)
        EXPECT_EQ(unaccented[c], 'a') << int(c);
    for (int c : {198, 208, 209, 215, 216, 221, 222, 223, 230, 240,
                  241, 247, 248, 253, 254, 255, 0,   31,  128, 191})
        EXPECT_EQ(unaccented[c], 127) << c;
    EXPECT_EQ(unaccented['Q'], 'q');
    EXPECT_EQ(unaccented['_'], ' ');
    EXPECT_EQ(unaccented['~'], '~');
    EXPECT_EQ(unaccented[0xc7], 'c');
    EXPECT_EQ(unaccented[0xdc], 'u');
    struct {
        int code, cls;
    } const classes[] = {{'A', 1}, {'Z', 1}, {'a', 2}, {201, 3},  {233, 4},  {200, 5},  {232, 6},
                         {202, 7}, {234, 8}, {199, 9}, {231, 10}, {203, 11}, {235, 12}, {197, 2}};
    for (const auto &c : classes)
        EXPECT_EQ(accents[c.code], c.cls) << c.code;
}

} // namespace
