// The search for plain patterns (no wild cards, no codes) against the general matcher:
// the same places for the find, the count and CHANGE.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core_lines.h"
#include "corutils.h"
#include "getparam.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "linutils.h"
#include "scan.h"
#include "store_check.h"
#include "utilptr.h"

namespace {

const std::vector<std::string> sample = {
    "the cat sat on the mat",
    "",
    "thethe  the",
    "t",
    "   th",
    "e start of a line that ends with the",
    "caf\xe9 na\xefve \xe9t\xe9",
    "aaaa",
    "x",
};

// Every place from the cursor on, in order, where match() says the pattern matches: the
// general matcher tried at each position the character cursor reaches.
std::vector<std::pair<int, int>> generalplaces(const char *pat) {
    std::vector<std::pair<int, int>> out;
    setptr();
    while (lp != cc().header) {
        if (match(pat)) out.emplace_back(linenum(lp), cp);
        nextc();
    }
    return out;
}

// The places fastsearch() stops at from the cursor on, stepping one byte after each.
std::vector<std::pair<int, int>> fastplaces() {
    std::vector<std::pair<int, int>> out;
    for (setptr(); fastsearch(); nextc())
        out.emplace_back(linenum(lp), cp);
    return out;
}

class PlainFind : public ::testing::Test {
  protected:
    void SetUp() override {
        resetstore();
        resetkeys(std::string(8, '\r'));
        corenum = 1;
        scanunit = U_CHAR;
        scanpattern[0] = targetstring[0] = 0;
        settext(sample);
    }
    void TearDown() override {
        EXPECT_EQ(checkstore(), "");
        resetkeys();
    }
};

TEST_F(PlainFind, SamePlacesAsTheGeneralMatcher) {
    struct findcase {
        const char *pattern;
        int line, col; // where the cursor starts
    };
    const findcase cases[] = {
        {"the", 1, 1},       {"the", 1, 2},       {"the", 3, 4}, {"e", 1, 1},
        {"th", 5, 1},        {"t h", 1, 1},       {"aa", 1, 1},  {"aaaaa", 1, 1},
        {"\xe9t\xe9", 1, 1}, {"the mat", 1, 1},   {"x", 9, 1},   {"x", 9, 2},
        {"the", 1, 80},      {"line that", 6, 1}, {"zzz", 1, 1}, {"the cat sat on the mat!", 1, 1},
        {"  ", 1, 1},        {" ", 3, 1},
    };
    for (const findcase &c : cases) {
        go(c.line, c.col);
        auto want = generalplaces(c.pattern);
        snprintf(scanpattern, sizeof scanpattern, "%s", c.pattern);
        EXPECT_EQ(fastplaces(), want) << c.pattern << " from " << c.line << "," << c.col;
        setptr();
        EXPECT_EQ(countmatches(), int(want.size())) << c.pattern;
    }
}

// Patterns with wild cards or codes keep to the general matcher.
TEST_F(PlainFind, PatternsWithCodesAreNotPlain) {
    const char *const patterns[] = {"t\x03"
                                    "e",
                                    "\x01"
                                    "at",
                                    "the\x05",
                                    "\x0e"
                                    "t"};
    for (const char *p : patterns) {
        go(1, 1);
        auto want = generalplaces(p);
        snprintf(scanpattern, sizeof scanpattern, "%s", p);
        EXPECT_EQ(fastplaces(), want) << int(p[0]);
    }
}

// CHANGE with a plain pattern gives each line what a left-to-right replacement gives.
TEST_F(PlainFind, ChangeReplacesAsAPlainReplacement) {
    struct changecase {
        const char *from, *to;
    };
    const changecase cases[] = {
        {"the", "THE"}, {"the", "a"}, {"a", "aa"}, {"aa", "b"}, {"t", "the"}, {" ", ""},
    };
    for (const changecase &c : cases) {
        SetUp();
        std::vector<std::string> want = sample;
        for (std::string &s : want)
            for (size_t at = 0; (at = s.find(c.from, at)) != std::string::npos;) {
                s.replace(at, strlen(c.from), c.to);
                at += strlen(c.to);
            }
        snprintf(scanpattern, sizeof scanpattern, "%s", c.from);
        snprintf(targetstring, sizeof targetstring, "%s", c.to);
        go(1, 1);
        change();
        EXPECT_EQ(curlines(), want) << c.from << " -> " << c.to;
    }
}

} // namespace
