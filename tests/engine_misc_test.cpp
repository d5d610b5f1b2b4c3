// The engine's generator, error line and line output.
#include "engine_fixture.h"
#include <climits>
#include <cstring>
#include "corutils.h"
#include "display.h"
#include "linutils.h"
#include "misc.h"
#include "getparam.h"

using EngineMisc = EngineTest;

// Each state is the previous one times 3125 modulo 2^32, so 5^15 = 30517578125 leaves 452807053.
// The draws agree with the top 32 bits of state times 10: 452807053 × 10 = 4528070530 is just over
// 2^32 and gives 1, while the two smaller states give 0.
TEST_F(EngineMisc, SeedOneGivesTheFirstStepsAndDraws) {
    reseed(1);
    EXPECT_EQ(log(), std::vector<std::string>{"Setting random seed: 1"});
    struct {
        uint64_t state;
        int draw;
    } steps[] = {{3125, 0}, {9765625, 0}, {452807053, 1}};
    for (auto &s : steps) {
        EXPECT_EQ(getrandom(10), s.draw);
        EXPECT_EQ(seed, s.state);
    }
}

// An even seed is made odd (4 becomes 5), and the log shows the adjusted value. A seed of -1 is
// logged as 2^64 - 1, but one step brings the state back below 2^32.
TEST_F(EngineMisc, SeedIsMadeOddAndNegativeSeedsWiden) {
    reseed(4);
    EXPECT_EQ(seed, 5u);
    reseed(-1);
    EXPECT_EQ(log(), (std::vector<std::string>{"Setting random seed: 5",
                                               "Setting random seed: 18446744073709551615"}));
    getrandom(10);
    EXPECT_LT(seed, 1ull << 32);
}

// The same seed gives the same 50 draws, and a range of 1 always gives 0.
TEST_F(EngineMisc, SameSeedRepeatsEveryDrawAndRangesAreKept) {
    reseed(12345);
    std::vector<int> first;
    for (int i = 0; i < 50; i++)
        first.push_back(getrandom(7));
    reseed(12345);
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(getrandom(7), first[size_t(i)]);
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(getrandom(1), 0);
    // An empty range never gives -1, and still consumes a step.
    uint64_t before = seed;
    // Ranges of zero and below return 0 but still advance the state, so the next draw shifts as it
    // would after a real draw.
    EXPECT_EQ(getrandom(0), 0);
    EXPECT_EQ(getrandom(-3), 0);
    EXPECT_NE(seed, before);
}

TEST_F(EngineMisc, PseedWritesIntoTheNamedCorefileOrTheLog) {
    reseed(9);
    lines.clear();
    struct {
        int param;
        int corefile;
    } cases[] = {{0, 7}, {3, 3}, {18, 18}, {19, 7}, {-2, 7}};
    for (auto &c : cases) {
        lines.clear();
        param[1] = c.param;
        rnprint();
        ASSERT_EQ(lines.size(), 1u) << c.param;
        EXPECT_EQ(lines[0].corefile, c.corefile) << c.param;
        EXPECT_EQ(lines[0].text, "Current random seed: 9");
    }
    param[1] = 7;
    rnset();
    EXPECT_EQ(seed, 7u);
}

// The fields are joined by single spaces, and empty ones still take their space. That is why the
// first line has three blanks after ERROR. The operation and position set here carry over to later
// calls.
TEST_F(EngineMisc, ErrorLineCarriesOperationAndPosition) {
    v_err("Table full", "GENDER", "");
    file_operation = "attribute input";
    v_err("Table full", "GENDER", "");
    strcpy(file_position, "chat");
    v_err("a", "b", "c");
    EXPECT_EQ(log(), (std::vector<std::string>{"ERROR   Table full GENDER ",
                                               "ERROR attribute input  Table full GENDER ",
                                               "ERROR attribute input chat a b c"}));
}

// A line longer than VLINEMAX is cut to exactly VLINEMAX, and each byte 255 comes out as '?'.
TEST_F(EngineMisc, LineOutputIsCutAndNeverCarriesByte255) {
    std::string longtext(VLINEMAX + 500, 'x');
    v_printf(LOGCORE, "%s", longtext.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.size(), size_t(VLINEMAX));

    lines.clear();
    v_printf(LOGCORE, "a%cb%cc", 0xFF, 0xFF);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "a?b?c");

    // Text prepared by hand ends at its NUL.
    lines.clear();
    memcpy(textbase + avail, "ab\0cd", 5);
    // v_line takes its text from textbase + avail, returns 1 when a line is added, and returns 0
    // for an out-of-range corefile.
    EXPECT_EQ(v_line(LOGCORE, 0), 1);
    EXPECT_EQ(log(), std::vector<std::string>{"ab"});
    EXPECT_EQ(v_line(NCORE, 0), 0); // no such corefile
}

// The arena ends with no NUL. Either a collection makes room and the line is cut at most 5 bytes
// in, or v_full is set and nothing is logged.
TEST_F(EngineMisc, LineOutputNearTheArenaEndStaysInside) {
    int64_t saved = avail;
    avail = ARENASIZE - 5;
    memset(textbase + avail, 'z', 5); // no terminator before the end of the arena
    int added = v_line(LOGCORE, 0);
    if (added) { // a collection made room: the line was cut at the arena's end
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_LE(lines[0].text.size(), 5u);
    } else {
        EXPECT_EQ(v_full, 1);
        EXPECT_TRUE(lines.empty());
    }
    // avail is put back only if the call left it past hiaddr.
    if (avail > hiaddr) avail = saved;
}

TEST(EngineHelpers, CopiesAndNumbers) {
    EXPECT_EQ(v_strdup(nullptr), nullptr);
    char *c = v_strdup("abc");
    EXPECT_STREQ(c, "abc");
    free(c);
    struct {
        const char *text;
        int value;
    } nums[] = {{"12", 12},
                {"007x", 7},
                {"", 0},
                {"2147483647", INT_MAX},
                {"123456789012345678901234567890", INT_MAX}};
    // satatoi stops at the first non-digit, gives 0 for empty text and saturates at INT_MAX.
    for (auto &n : nums)
        EXPECT_EQ(satatoi(n.text), n.value) << n.text;
    char buf[4];
    // bcopy_str copies at most size - 1 bytes and terminates them.
    bcopy_str(buf, "abcdef", sizeof buf);
    EXPECT_STREQ(buf, "abc");
}

TEST_F(EngineMisc, LinesLandAtTheEndOfTheirCorefile) {
    corenum = 1;
    redisplay = RD_NONE;
    v_printf(LOGCORE, "one %d", 1);
    v_printf(LOGCORE, "two");
    // A corefile starts with one empty line, and new lines go after it.
    EXPECT_EQ(corelines(LOGCORE), (std::vector<std::string>{"", "one 1", "two"}));
    EXPECT_EQ(corenum, 1);
    EXPECT_EQ(core[LOGCORE].lnptr, core[LOGCORE].header->up);
    EXPECT_EQ(core[LOGCORE].curline, 3) << "the line number follows the line pointer";
    EXPECT_EQ(core[LOGCORE].curcol, 1);
    EXPECT_EQ(redisplay, RD_NONE);
    // Only output to corefile 1, the current corenum, asks for a redisplay.
    v_printf(1, "shown");
    EXPECT_EQ(redisplay, RD_ALL);
    // A long log scrolls the window to its newest line.
    for (int i = 0; i < 40; i++)
        v_printf(LOGCORE, "line %d", i);
    EXPECT_LE(distance(core[LOGCORE].disln, core[LOGCORE].lnptr), windowend - windowtop);
}

TEST_F(EngineMisc, FullStoreDropsLinesAndStopsBulkOutput) {
    std::string big(VLINEMAX - 1, 'b');
    int added = 0;
    while (added < 4000 && v_printf(5, "%s", big.c_str()))
        added++;
    EXPECT_LT(added, 4000);
    EXPECT_EQ(v_full, 1);
    EXPECT_LE(avail, hiaddr);
    // The +1 counts the corefile's initial empty line; lines written after the store filled are
    // dropped.
    EXPECT_EQ(int(corelines(5).size()), added + 1);
    EXPECT_EQ(full, 1);

    // While the store stays full no collection runs again: an error storm costs no
    // walk over every line per dropped line.
    int64_t top = avail;
    textbase[top] = 'x', textbase[top + 1] = 0;
    // If a collection ran here, avail would fall back to top. It stays at hiaddr, which shows that
    // none ran.
    avail = hiaddr; // a collection would bring avail back down to top
    EXPECT_EQ(v_line(5, 0), 0);
    EXPECT_EQ(avail, hiaddr);
    avail = top;

    // A token listing stops at the first dropped line instead of running on.
    std::string many;
    for (int i = 0; i < 1000; i++)
        many += "w ";
    strcpy(curfile, write("many", many).c_str());
    // Listing 1000 tokens stops once the store is full, leaving fsptr at -1 and fewer than 1000
    // log lines.
    testinput();
    EXPECT_EQ(fsptr, -1);
    EXPECT_LT(corelines(LOGCORE).size(), 1000u);
    EXPECT_LE(avail, hiaddr);
}
