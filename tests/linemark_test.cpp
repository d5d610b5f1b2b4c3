// The kept line number: the line mark that numbers lines without a count from the top,
// checked against a recount after every step of seeded random editing sessions.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core_lines.h"
#include "corutils.h"
#include "editor.h"
#include "globals.h"
#include "kelutils.h"
#include "keyfeed.h"
#include "linutils.h"
#include "ops.h"
#include "scrout.h"
#include "stars.h"
#include "store_check.h"

namespace {

// Lines of words, "the" among them, with an empty line now and then between paragraphs.
std::vector<std::string> sampletext(int n, std::mt19937 &gen) {
    static const char *const words[] = {"the", "cat", "sat", "on",  "mat",
                                        "and", "a",   "dog", "then"};
    std::vector<std::string> v;
    for (int k = 0; k < n; k++) {
        std::string s;
        if (gen() % 9 != 0)
            for (int w = int(gen() % 12); w >= 0; w--)
                s += std::string(s.empty() ? "" : " ") + words[gen() % 9];
        v.push_back(s);
    }
    return v;
}

class LineMark : public ::testing::Test {
  protected:
    void SetUp() override {
        resetkeys();
        resetstore();
        corenum = 1;
        visible = 0;
        repflag = 1;
        cureditmask = editmask[0];
    }
    void TearDown() override {
        keytaken = nullptr;
        visible = 1;
        resetkeys();
        resetstore();
    }
};

// Every line's number, whichever line the mark stands on, is its distance from the head.
TEST_F(LineMark, NumbersAgreeWithARecountFromEveryMark) {
    std::mt19937 gen(5);
    settext(sampletext(40, gen));
    for (int m = 1; m <= cc().lncount; m++)
        for (int n = 0; n <= cc().lncount; n++) {
            linenum(lineat(m)); // the mark goes to line m
            ASSERT_EQ(linenum(lineat(n)), n) << "mark " << m;
        }
    LINE stray{};
    EXPECT_EQ(linenum(&stray), DISTFAR);
    EXPECT_EQ(checkstore(), "");
}

// A list change moves the mark by what it did, whichever side of the change the mark lies
// on, near it or beyond the walk's reach.
TEST_F(LineMark, ListChangesKeepTheMarkTrue) {
    struct changecase {
        const char *name;
        int mark, at; // the mark's line and the line the change happens at
        int op;       // 0 insert after at, 1 remove at, 2 block of 5 from at to corefile 0
    };
    const int far = MARKREACH + 50;
    const changecase cases[] = {
        {"insert below the mark", 10, 12, 0},  {"insert just above", 10, 9, 0},
        {"insert after the mark", 10, 10, 0},  {"insert at the end", 10, far * 2, 0},
        {"insert far above", far + 20, 3, 0},  {"remove the mark's line", 10, 10, 1},
        {"remove just above", 10, 9, 1},       {"remove below", 10, 11, 1},
        {"remove far above", far + 20, 3, 1},  {"block holding the mark", 10, 8, 2},
        {"block above the mark", 10, 2, 2},    {"block below the mark", 10, 11, 2},
        {"block of the first lines", 3, 1, 2},
    };
    for (const changecase &c : cases) {
        SetUp();
        std::vector<std::string> v(size_t(far * 2), "x");
        settext(v);
        linenum(lineat(c.mark));
        go(c.at, 1);
        if (c.op == 0) {
            allocln(K_EMPTY, 0);
        } else if (c.op == 1) {
            removeline();
            cc().lnptr = cc().header->down;
        } else {
            cc().starA = lineat(c.at);
            cc().starB = lineat(c.at + 4);
            cc().starcount = 2;
            deleteblock();
        }
        EXPECT_EQ(checkstore(), "") << c.name;
        EXPECT_EQ(linenum(cc().lnptr), distance(cc().header, cc().lnptr)) << c.name;
    }
}

// The keys of a session: edits, motions, finds, block moves, reformat and commands.
// clang-format off
const char *const sessionkeys[] = {
    "a", "the ", " ",                       // typing
    "\r", "\x06",                           // return, new line
    "\x7f", "\x7f\x7f",                     // rub-out
    "\x1a", "\x1a\x1a", "\x0b", "\x0b\x0b",  // up, down
    "\x18", "\x1b[D",                       // right, left
    "\x10", "\x11",                         // page up, page down
    "\x1b" "D", "\x1b" "C",                  // start, end of line
    "\x1b[n", "\x1b[p",                     // next, previous word
    "\x1b\x04", "\x1b[W", "\x1b[\x08",      // delete word, to the word's end, to the line's end
    "\x15",                                 // recover deleted text
    "\x1b[s", "\x1b[j",                     // split, join
    "\x05", "\x04", "\x02", "\x14",           // star, delete, copy, recover a block
    "\x12",                                 // reformat
    "\x0e", "\x0e\x0e", "\x1bn",             // find next, find
    "\x03" "FI0|the\r\r", "\x03" "FI2|a\r\r",  // FIND
    "\x03" "CHthe|THE\r\r", "\x03" "CHe|ee\r\r", "\x03" "CHee|e\r\r", // CHANGE
    "\x03" "BE\r\r", "\x03" "EN\r\r",         // BEGIN, END
    "\x03" "CO0\r\r", "\x03" "CO1\r\r",       // CORE
};
// clang-format on

std::mt19937 *sessiongen; // the session's generator, for the watcher
long lastops;             // opsrun when the watcher last ran
std::string fault;        // the first fault found, with the step

// After every key: the store is sound and every mark true; after a finished operation that
// keeps the line number, the number is the recount; between operations now and then a
// collection, or a number asked for a random line, which moves the mark there.
void watchstep(bool) {
    if (!fault.empty()) return;
    std::string bad = checkstore();
    if (!bad.empty()) {
        fault = bad;
        return;
    }
    if (opsrun == lastops) return; // inside an operation: it may hold line pointers
    lastops = opsrun;
    COREFILE &c = cc();
    int recount = distance(c.header, c.lnptr);
    if (mode != 0 && (edittable[prevtype].sideffects & SE_L) && c.curline != recount) {
        fault = "curline " + std::to_string(c.curline) + " after code " + std::to_string(prevtype) +
                ", recount " + std::to_string(recount);
        return;
    }
    std::mt19937 &gen = *sessiongen;
    if (gen() % 40 == 0) garbage();
    if (gen() % 5 == 0) {
        int n = int(gen() % unsigned(c.lncount)) + 1;
        LINE *l = lineat(n);
        if (linenum(l) != n) fault = "line " + std::to_string(n) + " numbered wrongly";
    }
}

TEST_F(LineMark, RandomSessionsKeepTheNumberAndTheStore) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SetUp();
        std::mt19937 gen(seed);
        settext(sampletext(300, gen));
        std::string keys;
        for (int k = 0; k < 3000; k++)
            keys += sessionkeys[gen() % std::size(sessionkeys)];
        resetkeys(keys);
        sessiongen = &gen;
        lastops = opsrun;
        fault.clear();
        keytaken = watchstep;
        editor();
        keytaken = nullptr;
        EXPECT_EQ(fault, "") << "seed " << seed;
        EXPECT_EQ(checkstore(), "") << "seed " << seed;
    }
}

} // namespace
