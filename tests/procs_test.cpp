// Procedures: control codes, result levels and loops, the wild-card matcher and
// its captures, ASK, the silent switch and keystroke files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cursors.h"
#include "display.h"
#include "fake_term.h"
#include "getparam.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "linutils.h"
#include "prcmnd.h"
#include "dxio.h"
#include "proc.h"
#include "charset.h"
#include "store_check.h"
#include "tabs.h"

namespace {

// Stored bytes for a text written in the brace notation, as a keystroke file
// between two "~" gives them.
std::string braces(const std::string &typed) {
    // xlate is forced to 1 for the walk and put back afterwards, and ctrlmode is cleared before
    // and after, so brace state left by one call cannot leak into the next call or into the
    // translation setting a test relies on.
    int oldxlate = xlate;
    xlate = 1;
    ctrlmode = 0;
    std::string out;
    for (char c : typed) {
        char b;
        // A character adds a byte only when transchar returns nonzero and fills b, so characters
        // that only open or continue a brace group add nothing until the group is complete.
        if (transchar(static_cast<unsigned char>(c), &b)) out += b;
    }
    xlate = oldxlate;
    ctrlmode = 0;
    return out;
}

// A prompt word without its padding blanks.
std::string trimmed(const char *word) {
    std::string s(word);
    // Only trailing blanks are removed: leading blanks stay, and an all-blank word becomes the
    // empty string.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string text(const LINE *l) {
    // The text is read straight from the arena at the line's index for exactly its length, so no
    // terminating byte is needed.
    return std::string(reinterpret_cast<const char *>(textbase + l->index), size_t(l->length));
}

// Fill the current corefile with the given lines and stand on the first.
void settext(const std::vector<std::string> &v) {
    // The first string goes into the line the corefile already has, and each later one gets a
    // fresh line from allocln first: {"a","b"} makes one allocln call.
    for (size_t k = 0; k < v.size(); k++) {
        if (k > 0) allocln(K_EMPTY, 0);
        for (char c : v[k])
            cadd(static_cast<unsigned char>(c));
    }
    cc().lnptr = cc().header->down;
    cc().curcol = 1;
    cc().curline = 1;
}

// A folder of its own for the files of one test.
struct Folder {
    std::string path;
    Folder() {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/kel-procs-XXXXXX";
        path = mkdtemp(tmpl);
    }
    // Removing the folder and everything in it when the object leaves scope lets each test write
    // files freely.
    ~Folder() { std::filesystem::remove_all(path); }
    std::string file(const std::string &name) const { return path + "/" + name; }
    void write(const std::string &name, const std::string &bytes) const {
        // The temporary stream is flushed and closed at the end of the statement; binary mode
        // keeps bytes such as \r as written.
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string &name) const {
        std::ifstream f(file(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

// Editor state lives in globals shared by all tests, so each test starts and ends from the same
// reset, and TearDown checks the store only after that reset.
class Procs : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        EXPECT_EQ(checkstore(), "");
    }
    // Clears the key stack, the store, the result levels, the loop counters and the captures, and
    // sets corefile 1, mode 1, progtrans 1, the real ASK output, param[1] 0 and an empty current
    // file name.
    static void reset() {
        resetkeys();
        resetstore();
        corenum = 1;
        mode = 1;
        redisplay = 0;
        memset(vl_result, 0, sizeof vl_result);
        loopdepth = 0;
        loopptr = 0;
        memset(unified, 0, sizeof unified);
        progtrans = 1;
        askout = askreply;
        param[1] = 0;
        curfile[0] = 0;
    }
    // The characters a keystroke string types when played with result `result`.
    static std::string play(const std::string &keys, int result = 0) {
        // The result is set before the string is pushed, so its first test reads that value; at
        // most 100000 characters are fetched, which ends a string that never stops.
        setresult(result);
        pushfn(keys.c_str());
        std::string typed;
        for (int i = 0; i < 100000; i++) {
            fetchchar();
            if (kbdeof) break;
            // Only characters whose type is 2 to 4 count as typed text; control codes are consumed
            // without showing up in the result.
            if (type >= 2 && type <= 4) typed += holdch;
        }
        return typed;
    }
};

// One keystroke string for play(): its name for the trace, the keys, the starting result and the
// text it should type.
struct played {
    const char *name;
    std::string keys; // brace notation
    int result;       // the current result when the string starts
    std::string want; // the characters it types
};

TEST_F(Procs, ConditionalsSkipToElseAndEnd) {
    const played cases[] = {
        {"positive test passes", "{?}yes{.}after", 1, "yesafter"},
        {"positive test fails without else", "{?}yes{.}after", 0, "after"},
        {"then-part passes over the else", "{?}yes{:}no{.}end", 1, "yesend"},
        {"failing test runs the else", "{?}yes{:}no{.}end", 0, "noend"},
        {"nested, both pass", "{?}a{?}b{:}c{.}d{:}e{.}f", 1, "abdf"},
        {"nested, outer fails", "{?}a{?}b{:}c{.}d{:}e{.}f", 0, "ef"},
        {"equality holds", "{=}2 two{:}other{.}", 2, "two"},
        {"equality fails", "{=}2 two{:}other{.}", 3, "other"},
        {"nested equality opened by &", "{?}x{&=}5 five{:}nf{.}y{:}z{.}", 5, "xfivey"},
        {"& counts for the skipping", "{?}x{&=}5 five{:}nf{.}y{:}z{.}", 0, "z"},
        {"no end: the procedure ends", "{?}never", 0, ""},
        {"30 digits saturate", "{=}" + std::string(30, '9') + " a{:}b{.}", FETCHMAX, "a"},
        {"109 and the end byte do nothing", "a{&}b{.}c", 0, "abc"},
    };
    // Each case gets a fresh key stack; fnptr back at 0 shows the string was read to its end and
    // popped. For example, "{?}yes{:}no{.}end" with result 0 skips to the else part and types
    // "noend".
    for (const played &c : cases) {
        SCOPED_TRACE(c.name);
        resetkeys();
        EXPECT_EQ(play(braces(c.keys), c.result), c.want);
        EXPECT_EQ(fnptr, 0);
    }
}

TEST_F(Procs, PatternTestComparesWithACapture) {
    // Capture 2 holds "d" for the plain comparisons, and capture 1 holds 199 p's, so a 300-p
    // pattern can only compare equal if it is cut to 199 bytes.
    strcpy(unified[2], "d");
    strcpy(unified[1], std::string(199, 'p').c_str());
    const played cases[] = {
        {"equal", "{-}2 d{M}same{:}differ{.}", 0, "same"},
        {"different", "{-}2 e{M}same{:}differ{.}", 0, "differ"},
        {"capture out of range", "{-}30 {M}same{:}differ{.}", 0, "differ"},
        {"a long pattern keeps 199 bytes and skips the rest",
         "{-}1 " + std::string(300, 'p') + "{M}same{:}differ{.}", 0, "same"},
    };
    for (const played &c : cases) {
        SCOPED_TRACE(c.name);
        resetkeys();
        EXPECT_EQ(play(braces(c.keys), c.result), c.want);
    }
}

TEST_F(Procs, CountedLoopsAndLevels) {
    // With 3 pushed as the level's result, the body "ab" plays three times before "end", and both
    // counters are back at 0 afterwards.
    EXPECT_EQ(play(braces("{$}3{<^}ab{>%}end")), "abababend");
    EXPECT_EQ(loopdepth, 0);
    EXPECT_EQ(loopptr, 0);
    resetkeys();
    // Nested loops: the outer loop runs twice, and each time the inner loop types x three times
    // before y, giving "xxxyxxxy".
    EXPECT_EQ(play(braces("{$}2{<^}{$}3{<^}x{>%}y{>%}")), "xxxyxxxy");
    EXPECT_EQ(loopptr, 0);
    resetkeys();
    EXPECT_EQ(play(braces("{$}0{<^}never{>%}done")), "done");
    resetkeys();
    EXPECT_EQ(play(braces("a{>}b")), "ab") << "a loop end without a loop does nothing";
}

// Push i lands on level i, so the last level ends up holding NLEVELS-1 and every later push is
// dropped; setresult still writes to that last level.
TEST_F(Procs, ResultLevelsAndLoopsStopAtTheirLast) {
    std::string pushes;
    for (int i = 1; i <= 25; i++)
        pushes += "{$}" + std::to_string(i);
    play(braces(pushes));
    EXPECT_EQ(loopdepth, NLEVELS - 1);
    EXPECT_EQ(vl_result[NLEVELS - 1], NLEVELS - 1) << "pushes beyond the last level are dropped";
    setresult(42);
    EXPECT_EQ(vl_result[NLEVELS - 1], 42);
    resetkeys();
    // A brace group of 40 '%' is played at level 0 and must leave the depth and level 0's result
    // untouched.
    play(braces(std::string(40, '%').insert(0, "{").append("}")));
    EXPECT_EQ(loopdepth, 0) << "a pop at level 0 does nothing";
    EXPECT_EQ(vl_result[0], 0);

    resetkeys();
    std::string starts;
    for (int i = 0; i < 25; i++)
        starts += "{<}";
    // Twenty-five loop starts push loopptr no higher than NLOOPS-1.
    play(braces(starts));
    EXPECT_EQ(loopptr, NLOOPS - 1);
}

TEST_F(Procs, LoopEndOnlyJumpsInItsOwnString) {
    // Function key 1 holds a loop end: pressed inside a procedure's loop, it must
    // not move its own reading position, and the procedure's loop still works.
    strcpy(fn[1], braces("k{>}m").c_str());
    // "\x1b" and "1" are separate literals because a hex escape takes every hex digit that
    // follows, so "\x1b1" would be one escape. The key types k, its loop end does nothing in its
    // own string, then m, and the outer loop runs twice.
    EXPECT_EQ(play(braces("{$}2{<^}a\x1b"
                          "1{>%}z")),
              "akmakmz");
    EXPECT_EQ(loopptr, 0);
}

TEST_F(Procs, FunctionKeysSetByTheFunctionCommand) {
    // FUNCTION takes the brace notation; the key then plays a loop of its own.
    const std::string keys = "fu4|{$}2{<^}q{>%}\r\r"
                             "\x1b"
                             "4";
    pushfn(keys.c_str());
    prcmnd();
    EXPECT_EQ(std::string(fn[4]), braces("{$}2{<^}q{>%}"));
    std::string typed;
    for (int i = 0; i < 100; i++) {
        fetchchar();
        if (kbdeof) break;
        if (type >= 2 && type <= 4) typed += holdch;
    }
    // The key's loop with 2 pushed types q twice.
    EXPECT_EQ(typed, "qq");
}

TEST_F(Procs, CommandsSetTheResultOfTheCurrentLevel) {
    struct Case {
        const char *name;
        std::string keys;
        int want;
    } cases[] = {
        {"a command that runs", "co3\r\r", 1},
        {"a refused command", "fe/no/such/file\r\r\r", 0},
        {"ASK sets its own", "as4\r\r", 7},
    };
    // Level 1 is current and level 0 holds 55. With the cursor at column 7, "as4" sets 7, so ASK 4
    // answers with the column, as the ASK test also shows with column 4.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        settext({"abcdefgh"});
        cc().curcol = 7;
        loopdepth = 1;
        vl_result[0] = 55;
        vl_result[1] = 5;
        pushfn(c.keys.c_str());
        prcmnd();
        EXPECT_EQ(vl_result[1], c.want);
        EXPECT_EQ(vl_result[0], 55) << "only the current level changes";
    }
}

// ---- the wild-card matcher ----

class Matcher : public Procs {
  protected:
    // The pattern text is copied this far into the arena so that it never lands on a real line.
    static constexpr int64_t AT = ARENASIZE - 5000; // a place far above every line
    std::vector<unsigned char> saved;
    void SetUp() override {
        Procs::SetUp();
        // match() writes over these 2000 arena bytes; they are saved here and copied back in
        // TearDown so the store check still passes.
        saved.assign(textbase + AT, textbase + AT + 2000);
    }
    void TearDown() override {
        memcpy(textbase + AT, saved.data(), saved.size());
        Procs::TearDown();
    }
    // Match pattern against text; `after` lies in the arena just past the text.
    static int match(const std::string &pattern, const std::string &txt,
                     const std::string &after = "") {
        // unify is given only txt's length, so the after bytes lie in memory past the end but must
        // never be matched: "abx" against "ab" followed by "x" gives 0.
        std::string all = txt + after;
        memcpy(textbase + AT, all.data(), all.size());
        return unify(pattern.c_str(), AT, 0, int(txt.size()));
    }
};

TEST_F(Matcher, StarsMatchAnyRunAndThePatternCoversTheLine) {
    struct Case {
        const char *pattern, *text, *after;
        int want;
    } cases[] = {
        {"ab", "ab", "", 1},      {"ab", "abx", "", 0},      {"abx", "ab", "x", 0},
        {"ab*", "ab", "", 1},     {"ab*", "abcd", "", 1},    {"*ab", "xyab", "", 1},
        {"*ab", "ab", "", 1},     {"a*b", "ab", "", 1},      {"a*c", "abcbc", "", 1},
        {"a*c", "abcb", "c", 0},  {"a*x*e", "abxde", "", 1}, {"", "", "", 1},
        {"", "a", "", 0},         {"*", "", "", 1},          {"*", "anything", "", 1},
        {"a*b*c", "acb", "c", 0}, {"**", "xy", "", 1},       {"x", "", "x", 0},
    };
    // The pattern has to cover the whole text: "a*c" matches "abcbc", where the star takes "bcb",
    // but not "abcb" when the only later c lies past the length.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.text);
        EXPECT_EQ(match(c.pattern, c.text, c.after), c.want);
    }
}

TEST_F(Matcher, CapturesFollowTheStars) {
    // The stale value in capture 21 shows that copywild empties every capture before filling them.
    strcpy(unified[21], "stale");
    ASSERT_EQ(match("a*x*e", "abxde"), 1);
    copywild();
    EXPECT_STREQ(unified[1], "b");
    EXPECT_STREQ(unified[2], "d");
    EXPECT_STREQ(unified[21], "") << "every capture is emptied first";
    // The capture just made is what the {-}2 comparison reads, so "d" tests equal.
    EXPECT_EQ(play(braces("{-}2 d{M}yes{:}no{.}")), "yes");

    ASSERT_EQ(match("a*c", "abcbc"), 1);
    copywild();
    EXPECT_STREQ(unified[1], "bcb");
}

TEST_F(Matcher, OverlongCapturesAndPatternsAreCutOrRefused) {
    // Three hundred z's between the angle brackets are cut to CAPTURELEN-1 bytes in capture 1.
    ASSERT_EQ(match("<*>", "<" + std::string(300, 'z') + ">"), 1);
    copywild();
    EXPECT_EQ(std::string(unified[1]), std::string(CAPTURELEN - 1, 'z'));

    // 25 stars: captures 1 to 20 each take one, the rest all land in 21.
    std::string pattern, line;
    // The pattern "*-*-…" with 25 stars is matched against "1-2-…-25"; stars after the twentieth
    // all write capture 21, so it ends up holding the last number, "25", and capture 0 stays
    // empty.
    for (int i = 1; i <= 25; i++) {
        pattern += i > 1 ? "-*" : "*";
        line += (i > 1 ? "-" : "") + std::to_string(i);
    }
    ASSERT_EQ(match(pattern, line), 1);
    copywild();
    EXPECT_STREQ(unified[20], "20");
    EXPECT_STREQ(unified[21], "25");
    EXPECT_STREQ(unified[0], "");

    // A pattern of PATTLEN-1 bytes still matches; one of PATTLEN bytes, or 500 stars, gives 0 even
    // though the text would fit.
    EXPECT_EQ(match(std::string(PATTLEN - 1, 'a'), std::string(PATTLEN - 1, 'a')), 1);
    EXPECT_EQ(match(std::string(PATTLEN, 'a'), std::string(PATTLEN, 'a')), 0);
    EXPECT_EQ(match(std::string(500, '*'), "x"), 0);
}

TEST_F(Procs, WildTypesACaptureIntoTheText) {
    struct Case {
        const char *keys, *want; // the line after typing over "..."
    } cases[] = {
        {"1x", "hey"}, {"21x", "last"}, {"0x", "..."}, {"22x", "..."}, {"999999999x", "..."},
    };
    // wildtxt reads a capture number and the byte after it from the keys. "1x" types "hey" over
    // "...", while 0, 22 and 999999999 leave the line as it was.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        reset();
        strcpy(unified[1], "hey");
        strcpy(unified[21], "last");
        settext({"..."});
        resetkeys(c.keys);
        wildtxt();
        EXPECT_EQ(text(cc().lnptr), c.want);
        EXPECT_EQ(fnptr, 0);
        // keyfeedpos equal to the key length shows that the byte after the number, here x, is
        // consumed as well.
        EXPECT_EQ(keyfeedpos, strlen(c.keys)) << "the byte after the number is taken";
    }
}

// ---- ASK ----

TEST_F(Procs, AskAnswersIntoTheResultAndToTheDriver) {
    // The sink is a static because askout takes a lambda without captures, which converts to a
    // plain function pointer, and a static can be reached without capturing it.
    static std::string sent;
    sent.clear();
    askout = [](const char *t) { sent += t; };
    settext({"   first word", "second", "third"});
    COREFILE &c = cc();
    c.lnptr = c.header->down;
    c.curline = 1;
    c.curcol = 4;
    c.starA = c.header->down;
    c.starB = c.header->down->down->down;
    c.starcount = 2;
    struct Case {
        int question;
        int result;       // -1: the result is not changed
        const char *sent; // what the driver hears
    } cases[] = {
        {3, 1, "1\n"},
        {4, 4, "4\n"},
        {5, 3, "3\n"},
        {6, 4, "4\n"},
        {7, 'f', "f\n"},
        {12, -1, "first\n"},
        {13, -1, "first word\n"},
        {15, 1, "1\n"},
        {16, 3, "3\n"},
        {2, -1, "77\n"},
        {17, -1, ""},
        {-3, -1, ""},
    };
    // Each question starts from result 77, so a row marked -1 must leave 77 in place: questions 12
    // and 13 only send words, and 17 and -3 send nothing.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.question);
        sent.clear();
        setresult(77);
        param[1] = k.question;
        ask();
        EXPECT_EQ(curresult(), k.result < 0 ? 77 : k.result);
        EXPECT_EQ(sent, k.sent);
    }
    // Past the end of the text, question 7 answers with a blank.
    c.curcol = 40; // beyond the text: a blank
    param[1] = 7;
    ask();
    EXPECT_EQ(curresult(), ' ');

    // After ASK 0 nothing reaches the sink, yet question 4 still sets the result to the column,
    // 40.
    param[1] = 0;
    ask();
    sent.clear();
    param[1] = 4;
    ask();
    EXPECT_EQ(sent, "") << "ASK 0 stops the answers";
    EXPECT_EQ(curresult(), 40);
    param[1] = 1;
    ask();
    EXPECT_EQ(progtrans, 1);
}

TEST_F(Procs, AskSendsTheErrorReportTrimmed) {
    static std::string sent;
    sent.clear();
    askout = [](const char *t) { sent += t; };
    // settext fills corefile 15 as the error report, then corefile 1 becomes current again before
    // the question is asked.
    corenum = 15;
    std::vector<std::string> report;
    for (int i = 0; i < ASKLINES + 5; i++)
        report.push_back("line " + std::to_string(i) + "   ");
    settext(report);
    corenum = 1;
    param[1] = 14;
    ask();
    // Only ASKLINES of the ASKLINES+5 lines are sent, after their count and without trailing
    // blanks.
    std::string want = std::to_string(ASKLINES) + "\n";
    for (int i = 0; i < ASKLINES; i++)
        want += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(sent, want) << "the count says exactly how many lines follow";
    EXPECT_EQ(text(core[15].header->down), "line 0   ") << "the corefile is untouched";
}

TEST_F(Procs, AskFileChecksNeverEmptyAFile) {
    Folder dir;
    dir.write("old", "keep me");
    struct Case {
        int question;
        const char *name;
        int want;
        bool exists; // the file exists afterwards
    } cases[] = {
        {10, "old", 1, true}, {10, "missing", 0, false}, {11, "old", 0, true},
        {11, "new", 1, true}, {11, "", 0, false},        {10, "", 0, false},
    };
    // Question 10 gives 1 only for an existing file and never creates one; 11 gives 1 only for a
    // name that does not exist yet and leaves it as an empty file; an empty name gives 0 for both.
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.question) + " " + k.name);
        snprintf(curfile, sizeof curfile, "%s", k.name[0] ? dir.file(k.name).c_str() : "");
        param[1] = k.question;
        setresult(-1);
        ask();
        EXPECT_EQ(curresult(), k.want);
        if (k.name[0]) {
            EXPECT_EQ(access(dir.file(k.name).c_str(), F_OK) == 0, k.exists);
        }
    }
    EXPECT_EQ(dir.read("old"), "keep me");
    EXPECT_EQ(dir.read("new"), "");
    chmod(dir.file("old").c_str(), 0444);
    snprintf(curfile, sizeof curfile, "%s", dir.file("old").c_str());
    param[1] = 10;
    ask();
    // Root is skipped because it can write despite mode 0444; either way, the old contents must
    // survive.
    if (geteuid() != 0) {
        EXPECT_EQ(curresult(), 0) << "a read-only file cannot be written";
    }
    EXPECT_EQ(dir.read("old"), "keep me");
}

// ---- the silent switch ----

TEST_F(Procs, SilentSwitchTwiceRedrawsTheFrame) {
    // FakeTerm records the output, so the test can check that a silent editor draws nothing at
    // all.
    FakeTerm::install();
    strcpy(cc().filname, "notes.txt");
    silent();
    EXPECT_EQ(visible, 0);
    FakeTerm::log.clear();
    putfname();
    prtabs();
    EXPECT_EQ(FakeTerm::log, "") << "nothing is drawn while silent";
    redisplay = 0;
    // The second switch turns output back on and asks for a full redraw, after which the screen
    // shows the file name, up to 20 bytes of the ruler and the trimmed prompt word.
    silent();
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(redisplay, RD_ALL);
    char ruler[200];
    int n = rulertext(ruler, int(sizeof ruler));
    std::string screen;
    for (const std::string &row : FakeTerm::grid)
        screen += row + "\n";
    EXPECT_NE(screen.find("notes.txt"), std::string::npos);
    EXPECT_NE(screen.find(std::string(ruler, size_t(n > 20 ? 20 : n))), std::string::npos);
    EXPECT_NE(screen.find(trimmed(promptword(mode))), std::string::npos);
    FakeTerm::restore();
}

// ---- keystroke files ----

TEST_F(Procs, KeystrokeFilesOfAnySize) {
    Folder dir;
    std::string big;
    // Each "\r\n" loads as "\r", so 3000 lines become "ab\r" repeated. Byte 255 is dropped, the
    // brace groups between the two "~" become single bytes, and the "{" after the last "~" stays
    // as typed.
    for (int i = 0; i < 3000; i++)
        big += "ab\r\n"; // 12000 bytes: more than 5120
    big += "x\xff"
           "y~{M}{<}~z{"; // 255 dropped, braces only between two "~"
    dir.write("p", big);
    snprintf(curfile, sizeof curfile, "%s", dir.file("p").c_str());
    loadtype = 2;
    ASSERT_EQ(readfile(), 1);
    std::string want;
    for (int i = 0; i < 3000; i++)
        want += "ab\r";
    want += "xy\r\xfbz{";
    EXPECT_EQ(std::string(loadbufptr), want);
    EXPECT_EQ(std::string(loadbufptr).find('\xff'), std::string::npos);

    // With param[1] at 0, settemplate copies the loaded keys into the template buffer with a
    // closing 4; with 2 they go to the merge buffer without it.
    settemplate(); // param[1] 0: the record template, ended by 4
    EXPECT_EQ(std::string(tempbufptr), want + "\x04");
    param[1] = 2;
    settemplate();
    EXPECT_EQ(std::string(mrgbufptr), want);
}

// A keystroke file in UTF-8 loads as the same file in the 8-bit set; one that is not
// UTF-8 of the set stays bytes.
TEST_F(Procs, KeystrokeFilesInUtf8LoadAsInTheEightBitSet) {
    // The UTF-8 name and the same name already in the 8-bit set load to the same bytes; the third
    // text has no 8-bit form and keeps its UTF-8 bytes, while each newline still becomes \r.
    filedecoding = DECODE_LOCALE;
    const struct {
        std::string file, want;
    } cases[] = {
        {"FEcœur–été.txt\n~{M}~", "FEc\x9c"
                                  "ur\x96\xe9t\xe9.txt\r\r"},
        {"FEc\x9c"
         "ur\x96\xe9t\xe9.txt\n",
         "FEc\x9c"
         "ur\x96\xe9t\xe9.txt\r"},
        {"你好\n", "你好\r"},
    };
    Folder dir;
    for (const auto &c : cases) {
        dir.write("p", c.file);
        snprintf(curfile, sizeof curfile, "%s", dir.file("p").c_str());
        loadtype = 2;
        ASSERT_EQ(readfile(), 1);
        EXPECT_EQ(std::string(loadbufptr), c.want) << c.file;
    }
}

TEST_F(Procs, AKeystrokeFifoWithoutAWriterNeverBlocks) {
    Folder dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    snprintf(curfile, sizeof curfile, "%s", dir.file("fifo").c_str());
    // If opening the FIFO waited for a writer, the alarm's signal would end the whole run after 10
    // seconds; alarm(0) cancels it once readfile returns.
    alarm(10); // a read that waits for a writer ends the test run here
    loadtype = 2;
    EXPECT_EQ(readfile(), 1);
    EXPECT_STREQ(loadbufptr, "");
    alarm(0);
}

// Play the keystroke stack as the main loop would, running the command loop on
// the command key; the characters typed.
std::string playeditor() {
    // Like play(), but a type 21 character runs the command loop, which is how a procedure's {C}
    // command reaches the pr command that calls another file. At most 10000 characters are
    // fetched.
    std::string typed;
    for (int i = 0; i < 10000; i++) {
        fetchchar();
        if (kbdeof) break;
        if (type >= 2 && type <= 4) typed += holdch;
        if (type == 21) prcmnd();
    }
    return typed;
}

// The outer file types "before", calls the inner one, which types "in" and then "i" twice, and
// then picks up again with "after".
TEST_F(Procs, ProcedureCallsAnotherAndContinues) {
    Folder dir;
    dir.write("inner", "~{M}~in~{$}2{<^}~i~{>%}~\n");
    dir.write("outer", "~{M}~before~{C}~pr" + dir.file("inner") + "~{M}~after");
    snprintf(curfile, sizeof curfile, "%s", dir.file("outer").c_str());
    settext({""});
    loadfile();
    EXPECT_EQ(playeditor(), "beforeiniiafter");
}

// Each copy types x before calling itself, so exactly FNSTACK x's come first; no y appears among
// them, and the stack is empty at the end.
TEST_F(Procs, ProcedureCallingItselfStopsWhenTheStackIsFull) {
    Folder dir;
    dir.write("self", "~{M}~x~{C}~pr" + dir.file("self") + "~{M}~y");
    snprintf(curfile, sizeof curfile, "%s", dir.file("self").c_str());
    settext({""});
    loadfile();
    std::string typed = playeditor();
    // Ten copies fit on the stack; the eleventh call is dropped, and the rest of
    // the caller is then read in command mode, as keys after any command are.
    EXPECT_EQ(std::count(typed.begin(), typed.end(), 'x'), FNSTACK) << typed;
    EXPECT_EQ(typed.substr(0, FNSTACK), std::string(FNSTACK, 'x'));
    EXPECT_EQ(fnptr, 0);
}

} // namespace
