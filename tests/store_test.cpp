// The text store: lines in the arena, growth and moves, the collection, the character
// cursor, the arena's end and header failures, and a randomized run against a model.
#include <gtest/gtest.h>
#include "corutils.h"
#include "display.h"
#include "kelutils.h"
#include "core_lines.h"
#include "linutils.h"
#include "pending.h"
#include "templates.h"
#include "store_check.h"
#include "utilptr.h"
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

int chainlength() {
    int n = 0;
    for (LINE *h = firstphys.nextphys; h; h = h->nextphys)
        n++;
    return n;
}

bool onchain(const LINE *l) {
    for (LINE *h = firstphys.nextphys; h; h = h->nextphys)
        if (h == l) return true;
    return false;
}

void type(const std::string &s) {
    for (char c : s)
        cadd(static_cast<unsigned char>(c));
}

// Make line n (from 1) of the current corefile current, cursor at column col.
LINE *go(int n, int col = 1) {
    LINE *l = cc().header;
    for (int k = 0; k < n; k++)
        l = l->down;
    cc().lnptr = l;
    cc().curcol = col;
    return l;
}

// A new line after the current one holding s, placed by typing.
LINE *typed(const std::string &s) {
    allocln(K_EMPTY, 0);
    type(s);
    return cc().lnptr;
}

// A new line after the current one holding s, placed by direct append.
LINE *appended(const std::string &s, int32_t kind = K_TEXT) {
    EXPECT_TRUE(topwrite(0, reinterpret_cast<const unsigned char *>(s.data()), int64_t(s.size())));
    EXPECT_TRUE(adoptline(kind, int32_t(s.size())));
    return cc().lnptr;
}

class Store : public ::testing::Test {
  protected:
    void SetUp() override { resetstore(); }
    void TearDown() override {
        hdrfails = 0;
        EXPECT_EQ(checkstore(), "");
    }
};

TEST_F(Store, StartUpGivesEveryCorefileOneUnplacedLine) {
    EXPECT_EQ(corenum, 1);
    EXPECT_EQ(avail, 0);
    EXPECT_EQ(full, 0);
    EXPECT_NE(reserve, nullptr);
    EXPECT_EQ(firstphys.nextphys, nullptr);
    EXPECT_EQ(lastphys, &firstphys);
    for (const COREFILE &f : core) {
        EXPECT_EQ(f.lncount, 1);
        EXPECT_EQ(f.charcount, 0);
        EXPECT_EQ(f.lnptr, f.header->down);
        EXPECT_EQ(f.lnptr->object, K_EMPTY);
        EXPECT_EQ(f.disln, f.lnptr);
        EXPECT_EQ(f.viewtype, 0);
        EXPECT_EQ(f.curcol, 1);
    }
}

TEST_F(Store, FirstByteOfALinePlacesItAtTheTop) {
    appended("hello");
    int64_t top = avail;
    LINE *l = typed("x");
    EXPECT_EQ(l->index, top);
    EXPECT_EQ(l->object, K_TEXT);
    EXPECT_EQ(lastphys, l);
    EXPECT_EQ(avail, top + 1);
    EXPECT_EQ(cc().charcount, 6);
}

TEST_F(Store, LineFollowedByTextMovesToTheTopAndMarksFollow) {
    LINE *a = typed("abc");
    typed("de");
    go(2);
    cc().disln = cc().starA = cc().starB = a;
    int64_t old = a->index;
    int64_t top = avail;
    cadd('x');
    LINE *n = cc().lnptr;
    ASSERT_NE(n, a);
    EXPECT_EQ(a->object, K_DEAD);
    EXPECT_TRUE(onchain(a));
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(textbase[old + k], FREEBYTE);
    EXPECT_EQ(n->index, top);
    EXPECT_EQ(linetext(n), "abcx");
    EXPECT_EQ(lastphys, n);
    EXPECT_EQ(cc().disln, n);
    EXPECT_EQ(cc().starA, n);
    EXPECT_EQ(cc().starB, n);
    EXPECT_EQ(curlines(), (std::vector<std::string>{"", "abcx", "de"}));
}

TEST_F(Store, LineFollowedByAFreedByteGrowsInPlace) {
    LINE *a = typed("abc");
    typed("de");
    typed("f");
    go(3);
    removeline(); // "de" dies: its bytes are free and its dead header does not block
    go(2);
    int64_t top = avail;
    cadd('x');
    EXPECT_EQ(cc().lnptr, a);
    EXPECT_EQ(linetext(a), "abcx");
    EXPECT_EQ(avail, top);
}

// An emptied line keeps its place at the byte just after its neighbour's text: the
// neighbour must not grow over it, however the line was emptied.
TEST_F(Store, EmptiedLineIsNotOverrunByTheLineBefore) {
    struct Case {
        const char *name;
        const char *second;
        void (*empty)();
    };
    const Case cases[] = {
        {"deleted", "de", [] { cremove(2); }},
        {"trimmed", "   ", [] { detrline(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetstore();
        LINE *a = typed("abc");
        LINE *b = typed(c.second);
        typed("f");
        go(3);
        c.empty();
        ASSERT_EQ(b->length, 0);
        go(2);
        cadd('x');
        EXPECT_NE(cc().lnptr, a) << "grew over the emptied line";
        go(3);
        type("yz"); // the emptied line grows in place into its freed bytes
        EXPECT_EQ(cc().lnptr, b);
        EXPECT_EQ(checkstore(), "");
        EXPECT_EQ(curlines(), (std::vector<std::string>{"", "abcx", "yz", "f"}));
        garbage();
        EXPECT_EQ(curlines(), (std::vector<std::string>{"", "abcx", "yz", "f"}));
    }
}

TEST_F(Store, CollectionOfATightChainMovesNothing) {
    LINE *a = typed("abc");
    LINE *b = appended("defg", K_RECORD);
    int64_t top = avail;
    garbage();
    EXPECT_EQ(avail, top);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 3);
    EXPECT_EQ(full, 0);
}

TEST_F(Store, CollectionFreesDeadHeadersAndClosesGaps) {
    typed("one");
    typed("two");
    typed("three");
    typed("four");
    go(4);
    removeline(); // "three" dies
    go(2);
    cadd('!'); // "one" is followed by live text: it moves, leaving a dead header
    ASSERT_EQ(chainlength(), 5);
    garbage();
    EXPECT_EQ(chainlength(), 3);
    EXPECT_EQ(avail, 3 + 4 + 4);
    EXPECT_EQ(curlines(), (std::vector<std::string>{"", "one!", "two", "four"}));
    int64_t at = 0;
    for (LINE *h = firstphys.nextphys; h; h = h->nextphys) {
        EXPECT_EQ(h->index, at);
        at += h->length;
    }
}

TEST_F(Store, CollectionTrimsBlanksInEveryCorefile) {
    const int files[] = {0, 5, 19};
    for (int n : files) {
        corenum = n;
        typed("   ");
        typed("ab  ");
    }
    corenum = 1;
    garbage();
    EXPECT_EQ(corenum, 1);
    for (int n : files) {
        corenum = n;
        EXPECT_EQ(curlines(), (std::vector<std::string>{"", "", "ab"}));
        EXPECT_EQ(go(2)->object, K_TEXT);
        EXPECT_EQ(cc().charcount, 2);
    }
    EXPECT_EQ(avail, 6);
}

TEST_F(Store, CharacterCursorAtTheEnds) {
    LINE *h = cc().header;
    LINE *first = go(1);
    type("a\xE9");
    cc().curcol = 9; // beyond the text: the walk starts at the line's end
    setptr();
    EXPECT_EQ(cp, 3);
    cc().curcol = 2;
    setptr();
    EXPECT_EQ(peepc(), -23);
    nextc();
    EXPECT_EQ(peepc(), 10);
    nextc();
    EXPECT_EQ(lp, h);
    EXPECT_EQ(dist, 1);
    EXPECT_EQ(peepc(), 4);
    nextc();
    EXPECT_EQ(lp, h);
    EXPECT_EQ(dist, 1);
    lp = first;
    cp = 1;
    prevc();
    EXPECT_EQ(lp, h);
    EXPECT_EQ(dist, 0);
    prevc();
    EXPECT_EQ(lp, h);
    EXPECT_EQ(distance(first, first), 0);
    EXPECT_EQ(distance(h, first), 1);
    EXPECT_EQ(distance(first, h), 1);
}

// A window top that no longer lies in the current list (here: a line of another
// corefile, as a stale pointer may be) must not hang the walk.
TEST_F(Store, StaleWindowTopCountsAsOutsideTheWindow) {
    corenum = 3;
    LINE *gone = typed("elsewhere");
    corenum = 1;
    typed("abc");
    LINE *cur = typed("de");
    cc().disln = gone;
    EXPECT_EQ(distance(gone, cur), DISTFAR);
    redisplay = RD_NONE;
    setptr();
    setcur();
    EXPECT_EQ(cc().disln, cur);
    EXPECT_EQ(redisplay, RD_ALL);
}

TEST_F(Store, SetcurKeepsTheWindowWhenTheLineStaysInside) {
    LINE *top = go(1);
    for (int k = 0; k < 5; k++)
        typed("x");
    go(1);
    setptr();
    for (int k = 0; k < 4; k++)
        nextc(), nextc(); // down four lines
    redisplay = RD_NONE;
    setcur();
    EXPECT_EQ(cc().disln, top);
    EXPECT_EQ(redisplay, RD_NONE);
    EXPECT_EQ(cc().lnptr, go(5));
    EXPECT_EQ(cc().curcol, 1);
}

TEST_F(Store, RemovingAnUnplacedLineFreesItAtOnceATextLineLeavesADeadHeader) {
    allocln(K_EMPTY, 0);
    removeline();
    EXPECT_EQ(chainlength(), 0);
    EXPECT_EQ(cc().lncount, 1);
    go(1);
    LINE *t = typed("text");
    int64_t at = t->index;
    removeline();
    go(1);
    EXPECT_EQ(t->object, K_DEAD);
    EXPECT_TRUE(onchain(t));
    EXPECT_EQ(textbase[at], FREEBYTE);
    EXPECT_EQ(cc().lncount, 1);
    EXPECT_EQ(cc().charcount, 0);
    garbage();
    EXPECT_EQ(chainlength(), 0);
    EXPECT_EQ(avail, 0);
}

TEST_F(Store, ByteEditsWithinALine) {
    LINE *l = typed("  hello world");
    EXPECT_EQ(findnb(), 3);
    cc().curcol = 3;
    type("XY"); // room for two bytes, then open them at the cursor
    cinsert(2);
    textbase[curptr()] = 'A';
    textbase[curptr() + 1] = 'B';
    EXPECT_EQ(linetext(l), "  ABhello world");
    cc().curcol = 5;
    cremove(6);
    EXPECT_EQ(linetext(l), "  ABworld");
    EXPECT_EQ(textbase[endptr()], FREEBYTE);
    cc().curcol = 7;
    cremove(100); // clamped to the line's end
    EXPECT_EQ(linetext(l), "  ABwo");
    EXPECT_EQ(cc().charcount, 6);
    cc().curcol = 10;
    extline();
    EXPECT_EQ(linetext(l), "  ABwo    ");
    detrline();
    EXPECT_EQ(linetext(l), "  ABwo");
    cc().curcol = 1;
    cremove(6);
    EXPECT_EQ(findnb(), 0);
}

TEST_F(Store, RecordFields) {
    LINE *r = appended("ab|cde|f|", K_RECORD);
    struct Row {
        int field, offset;
    };
    const Row rows[] = {{1, 0}, {2, 3}, {3, 7}, {4, 9}, {9, 9}};
    for (const Row &row : rows)
        EXPECT_EQ(locatefield(r, row.field), row.offset) << row.field;
    cc().curcol = 4; // "cde": the field's last byte is lost, the cursor byte stays
    rctrunc();
    EXPECT_EQ(linetext(r), "ab|ccd|f|");
    erasefield();
    EXPECT_EQ(linetext(r), "ab||f|");
    cc().viewtype = 2;
    numfields = 3;
    insline();
    EXPECT_EQ(linetext(cc().lnptr), "|||");
    EXPECT_EQ(cc().lnptr->object, K_RECORD);
    numfields = 1;
}

TEST_F(Store, ByteTwoFiftyFiveNeverEntersText) {
    LINE *l = typed("a\xFF");
    EXPECT_EQ(linetext(l), std::string("a") + char(SUBBYTE));
    const unsigned char raw[] = {'x', 0xFF, 0xFF, 'y'};
    ASSERT_TRUE(topwrite(0, raw, 4));
    ASSERT_TRUE(topput(4, 0xFF));
    ASSERT_TRUE(adoptline(K_TEXT, 5));
    std::string sub(1, char(SUBBYTE));
    EXPECT_EQ(linetext(cc().lnptr), "x" + sub + sub + "y" + sub);
}

// Fill the arena with one line of `size` bytes in corefile 2; corefile 1 stays current.
void fillarena(int64_t size) {
    corenum = 2;
    std::vector<unsigned char> big(size_t(size), 'z');
    ASSERT_TRUE(topwrite(0, big.data(), size));
    ASSERT_TRUE(adoptline(K_TEXT, int32_t(size)));
    corenum = 1;
}

TEST_F(Store, NoWritePassesTheArenaEnd) {
    fillarena(ARENASIZE - 3);
    LINE *l = go(1);
    type("abcdef");
    EXPECT_EQ(linetext(l), "abc");
    EXPECT_EQ(avail, ARENASIZE);
    EXPECT_EQ(full, 1);
    full = 0;
    EXPECT_FALSE(topput(0, 'q'));
    EXPECT_FALSE(topwrite(0, reinterpret_cast<const unsigned char *>("q"), 1));
    EXPECT_FALSE(adoptline(K_TEXT, 1));
    EXPECT_EQ(full, 1);
    EXPECT_EQ(cc().lncount, 1);
}

TEST_F(Store, ALineThatCannotMoveToTheTopStaysIntact) {
    LINE *a = typed("abc");
    typed("de");
    fillarena(ARENASIZE - avail - 3); // room for three bytes: not for "abc" plus one
    go(2);
    cadd('x');
    EXPECT_EQ(full, 1);
    EXPECT_EQ(cc().lnptr, a);
    EXPECT_EQ(a->object, K_TEXT);
    EXPECT_EQ(curlines(), (std::vector<std::string>{"", "abc", "de"}));
}

TEST_F(Store, ClearingALargeCorefileClearsFull) {
    fillarena(HIADDR + 10);
    garbage();
    EXPECT_EQ(full, 1);
    corenum = 2;
    clrfile();
    EXPECT_EQ(full, 0);
    EXPECT_EQ(avail, 0);
    EXPECT_EQ(cc().lncount, 1);
    EXPECT_EQ(cc().lnptr->object, K_EMPTY);
}

TEST_F(Store, HeaderRequestsWithoutAReserve) {
    freehdr(reserve); // a heap failure has used it up
    reserve = nullptr;
    LINE *h = allochdr();
    ASSERT_NE(h, nullptr); // the heap is asked directly
    freehdr(h);
    EXPECT_EQ(full, 0);

    hdrfails = 1;
    EXPECT_EQ(allochdr(), nullptr);
    EXPECT_EQ(full, 1);

    full = 0;
    LINE *a = typed("abc");
    typed("de");
    go(2);
    hdrfails = 2;
    insline(); // abandoned: no line was added
    EXPECT_EQ(cc().lncount, 3);
    EXPECT_EQ(cc().lnptr, a);
    cadd('x'); // the move to the top needs a header: abandoned, text intact
    EXPECT_EQ(cc().lnptr, a);
    EXPECT_EQ(linetext(a), "abc");
    EXPECT_EQ(full, 1);

    hdrfails = 1;
    garbage(); // cannot refill the reserve: stays full
    EXPECT_EQ(reserve, nullptr);
    EXPECT_EQ(full, 1);
    garbage();
    EXPECT_NE(reserve, nullptr);
    EXPECT_EQ(full, 0);
}

// A model of one corefile: its lines' texts and the current line's position.
struct Model {
    std::vector<std::string> text;
    size_t cur = 0;
};

// Thousands of random primitives over several corefiles, checked against the model
// and the store's invariants after every step.
TEST_F(Store, RandomPrimitivesKeepTheStoreSound) {
    constexpr int FILES = 4;
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Model m[FILES];
    for (Model &f : m)
        f.text = {""};
    for (int step = 0; step < 20000; step++) {
        int fi = pick(FILES);
        corenum = fi + 1;
        Model &f = m[fi];
        go(int(f.cur) + 1, 1 + pick(40));
        std::string &t = f.text[f.cur];
        int col = cc().curcol;
        int op = pick(100);
        std::string what;
        if (op < 35) {
            what = "cadd";
            unsigned char c = static_cast<unsigned char>(pick(256));
            cadd(c);
            t += char(c == FREEBYTE ? SUBBYTE : c);
        } else if (op < 45) {
            what = "insert";
            if (col <= int(t.size())) {
                cadd(' ');
                cinsert(1);
                textbase[curptr()] = 'I';
                t.insert(size_t(col - 1), 1, 'I');
            }
        } else if (op < 57) {
            what = "cremove";
            int n = 1 + pick(6);
            cremove(n);
            if (col <= int(t.size())) t.erase(size_t(col - 1), size_t(n));
        } else if (op < 62) {
            what = "extline";
            extline();
            if (int(t.size()) < col) t.resize(size_t(col), ' ');
        } else if (op < 67) {
            what = "detrline";
            detrline();
            while (!t.empty() && t.back() == ' ')
                t.pop_back();
        } else if (op < 75) {
            what = "allocln";
            allocln(K_EMPTY, 0);
            f.text.insert(f.text.begin() + long(f.cur) + 1, "");
            f.cur++;
        } else if (op < 83) {
            what = "append";
            std::string s(size_t(pick(30)), char('a' + pick(26)));
            appended(s);
            f.text.insert(f.text.begin() + long(f.cur) + 1, s);
            f.cur++;
        } else if (op < 91) {
            what = "removeline";
            if (f.text.size() > 1) {
                removeline();
                f.text.erase(f.text.begin() + long(f.cur));
                if (f.cur == f.text.size()) f.cur--;
            }
        } else if (op < 95) {
            what = "shiftline";
            shiftline();
        } else {
            what = op < 98 ? "garbage" : "clrfile";
            if (op < 98)
                garbage();
            else
                clrfile(); // runs a collection too
            for (Model &g : m)
                for (std::string &s : g.text)
                    while (!s.empty() && s.back() == ' ')
                        s.pop_back();
            if (op >= 98) f = Model{{""}, 0};
        }
        if (op < 98) go(int(f.cur) + 1); // removeline leaves lnptr to the caller
        ASSERT_EQ(full, 0) << "step " << step;
        std::string err = checkstore();
        ASSERT_EQ(err, "") << "step " << step << " after " << what;
        ASSERT_EQ(curlines(), f.text) << "step " << step << " after " << what;
    }
}

} // namespace
