// Text files: the checks, the line reader (ranges, tabs, line ends, markers, odd
// bytes, the arena's end), the record check while reading, the writer and its safe
// replacement of files, and the copies written aside at a fatal signal.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "build.h"
#include "charset.h"
#include "corutils.h"
#include "file.h"
#include "getparam.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "linutils.h"
#include "pending.h"
#include "scan.h"
#include "store_check.h"
#include "unit_env.h"

namespace {

using Line = std::pair<int, std::string>; // kind and text

// Collects every byte the code under test sends through termio.put, so said() can search it for a
// message; SetUp clears it, and so do tests that need a clean slate before a step.
std::string shown; // everything drawn on the (fake) terminal

// Reads the whole file in binary mode, so CR, NUL and byte 255 come back exactly as stored; tests
// compare this against what was written or expected.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream truncates any earlier content and flushes when the statement ends, so the
// file is complete before the next line runs.
void spit(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A line's bytes are `length` bytes starting at `index` in textbase; the explicit size keeps
// embedded NUL bytes such as those in the "NUL kept" case.
std::string text(const LINE *l) {
    return std::string(reinterpret_cast<const char *>(textbase + l->index), size_t(l->length));
}

// The current corefile's lines, kind and text.
std::vector<Line> lines() {
    // The chain is circular: it starts at header->down and stops on reaching header again. K_EMPTY
    // lines are never read from the arena and are reported as empty strings.
    std::vector<Line> v;
    for (LINE *l = cc().header->down; l != cc().header; l = l->down)
        v.emplace_back(l->object, l->object == K_EMPTY ? "" : text(l));
    return v;
}

// Fill the current corefile with text lines; the cursor ends on line `at`.
void settext(const std::vector<std::string> &v, int at = 1) {
    // The first string is typed into the current line with cadd; each later string first gets a
    // fresh line from allocln(K_EMPTY, 0). So {"A", "B", "C"} gives three lines.
    for (size_t k = 0; k < v.size(); k++) {
        if (k > 0) allocln(K_EMPTY, 0);
        for (char c : v[k])
            cadd(static_cast<unsigned char>(c));
    }
    // Steps `at` lines down from the header: at = 1 is the first line, at = 2 the second. For
    // example settext({"A", "B", "C"}, 2) leaves the cursor on "B".
    LINE *l = cc().header;
    for (int k = 0; k < at; k++)
        l = l->down;
    cc().lnptr = l;
}

// snprintf cuts an overlong path to curfile's size and always ends it with a NUL.
void name(const std::string &path) { snprintf(curfile, sizeof curfile, "%s", path.c_str()); }

// File name parameter and line range, as the command line leaves them.
void params(const std::string &path, int first = 1, int last = 200000) {
    name(path);
    param[2] = first;
    param[3] = last;
    recboolcheck[0] = '\0';
}

// Sorted, so a comparison with an expected list does not depend on the order the directory happens
// to list its entries in.
std::vector<std::string> folder(const std::string &dir) {
    std::vector<std::string> v;
    for (auto &e : std::filesystem::directory_iterator(dir))
        v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

class FileTest : public ::testing::Test {
  protected:
    std::string dir;

    // Each test gets its own mkdtemp folder, a fresh store, and the reading and writing settings
    // the cases below assume. With fetchstyle 1, markers are read; the "markers off" case uses 2.
    // With octflag 0, tabs are expanded. lfonly 1 makes lines end in LF, and the margins run from
    // 1 to 72.
    void SetUp() override {
        char tmpl[] = "/tmp/kf-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        resetstore();
        resetkeys(); // a message's wait for return ends at once (as rubout)
        termio = nullprims();
        // The lambda captures nothing and appends to the namespace-level shown, so output from
        // every call to put accumulates there.
        termio.put = [](const char *s, int n) { shown.append(s, size_t(n)); };
        shown.clear();
        fetchstyle = 1;
        octflag = 0;
        lfonly = 1;
        lmargin = 1;
        rmargin = 72;
        recordcheck = recchk;
        del = 0;
    }
    // askperson and termio go back to their neutral state so no stub leaks into the next test. The
    // folder is made writable again first because a test sets it to 0555, and remove_all could not
    // delete its entries otherwise.
    void TearDown() override {
        askperson = nullptr;
        termio = nullprims();
        chmod(dir.c_str(), 0700);
        std::filesystem::remove_all(dir);
    }
    std::string at(const std::string &n) const { return dir + "/" + n; }

    // FETCH of `bytes` written to a file, over the given range.
    std::vector<Line> fetch(const std::string &bytes, int first = 1, int last = 200000) {
        spit(at("in"), bytes);
        params(at("in"), first, last);
        fetchfile();
        return lines();
    }
    bool said(const std::string &msg) const { return shown.find(msg) != std::string::npos; }
};

// Each case gives the raw bytes, fetchstyle, octflag and the expected kind and text of every line.
TEST_F(FileTest, ReadsLinesWithTheirEndsTabsMarkersAndOddBytes) {
    struct Case {
        const char *what;
        std::string bytes;
        int style, oct;
        std::vector<Line> want;
    };
    // With tab stops every 8 columns from column 1, "a" fills column 1 and the tab pads columns 2
    // to 8, so "b" lands on column 9 after 7 blanks. A tab at column 1 needs 8 blanks. After
    // "abcdefgh", column 9 is itself a stop, so the tab moves on to column 17.
    const std::string sp7(7, ' ');
    // In the markers case, only a backslash followed by a known letter and then the end of the
    // line or more text becomes a marked line. "\\label{x}", "\\left", "\\x" and a lone "\\" stay
    // ordinary text. The final "\n" gives a blank line of the same kind as one made only of
    // blanks.
    const std::vector<Case> cases = {
        {"line feeds", "abc\ndef\n", 1, 0, {{0, "abc"}, {0, "def"}}},
        {"CR LF", "abc\r\ndef\r\n", 1, 0, {{0, "abc"}, {0, "def"}}},
        {"a lone CR is dropped", "ab\rcd\n", 1, 0, {{0, "abcd"}}},
        {"VT ends a line", "a\vb\n", 1, 0, {{0, "a"}, {0, "b"}}},
        {"last line without a line feed is kept", "one\nlast", 1, 0, {{0, "one"}, {0, "last"}}},
        {"tab to the next stop", "a\tb\n", 1, 0, {{0, "a" + sp7 + "b"}}},
        {"tab at column 1", "\tb", 1, 0, {{0, std::string(8, ' ') + "b"}}},
        {"a tab on a stop goes to the next",
         "abcdefgh\tb\n",
         1,
         0,
         {{0, "abcdefgh" + std::string(8, ' ') + "b"}}},
        {"tabs kept", "a\tb\n", 1, 1, {{0, "a\tb"}}},
        {"trailing blanks go", "a  \n   \n", 1, 0, {{0, "a"}, {5, ""}}},
        {"NUL kept", std::string("x\0y\n", 4), 1, 0, {{0, std::string("x\0y", 3)}}},
        {"byte 255 replaced", "x\xffy\n", 1, 0, {{0, std::string("x") + char(SUBBYTE) + "y"}}},
        {"markers",
         "\\rName|\n\\mM\n\\hH\n\\aA\n\\l\n\\label{x}\n\\left\n\\x\n\\\n\\r\n\n",
         1,
         0,
         {{1, "Name|"},
          {3, "M"},
          {4, "H"},
          {6, "A"},
          {2, ""},
          {0, "\\label{x}"},
          {0, "\\left"},
          {0, "\\x"},
          {0, "\\"},
          {1, ""},
          {5, ""}}},
        {"markers off", "\\rName\n\\l\n", 2, 0, {{0, "\\rName"}, {0, "\\l"}}},
        {"empty file leaves one empty line", "", 1, 0, {{5, ""}}},
    };
    // Each case starts from a fresh store. After a fetch the store must pass checkstore, the
    // corefile must not be marked edited, and it must take the name in curfile.
    for (const Case &c : cases) {
        resetstore();
        fetchstyle = c.style;
        octflag = c.oct;
        EXPECT_EQ(fetch(c.bytes), c.want) << c.what;
        EXPECT_EQ(checkstore(), "") << c.what;
        EXPECT_EQ(cc().edited, 0) << c.what;
        EXPECT_STREQ(cc().filname, curfile) << c.what;
    }
}

// Three 255 bytes are read here; the test checks only that the message appears. A clean fetch
// afterwards must not repeat it.
TEST_F(FileTest, ByteTwoFiftyFiveIsReportedOnce) {
    fetch("\xff\xff\n\xff\n");
    EXPECT_TRUE(said(" Byte 255 Replaced "));
    shown.clear();
    fetch("plain\n");
    EXPECT_FALSE(said("Replaced"));
}

TEST_F(FileTest, LineRangesPickTheLinesAskedFor) {
    std::string ten;
    for (int k = 1; k <= 10; k++)
        ten += "L" + std::to_string(k) + "\n";
    struct Case {
        int first, last;
        std::vector<std::string> want;
    };
    // 0..0 reads the whole file. A reversed range such as 5..3, or one past the last line such as
    // 11..20, reads nothing and leaves the single empty line the store always holds.
    const std::vector<Case> cases = {
        {0, 0, {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"}},
        {3, 5, {"L3", "L4", "L5"}},
        {8, 200000, {"L8", "L9", "L10"}},
        {1, 1, {"L1"}},
        {5, 3, {""}},
        {11, 20, {""}},
    };
    for (const Case &c : cases) {
        resetstore();
        std::vector<std::string> got;
        for (auto &l : fetch(ten, c.first, c.last))
            got.push_back(l.second);
        EXPECT_EQ(got, c.want) << c.first << ".." << c.last;
    }
}

// Insert puts the file's lines after the cursor line "B" and append puts them at the end. In both
// cases the cursor stays on B. The six one-letter lines give 6 lines and 6 characters.
TEST_F(FileTest, InsertAndAppendLeaveTheCursorLine) {
    spit(at("xy"), "x\ny\n");
    settext({"A", "B", "C"}, 2);
    LINE *b = cc().lnptr;
    params(at("xy"));
    insrtfile();
    EXPECT_EQ(lines(), (std::vector<Line>{{0, "A"}, {0, "B"}, {0, "x"}, {0, "y"}, {0, "C"}}));
    EXPECT_EQ(cc().lnptr, b);
    EXPECT_EQ(cc().edited, 1);
    params(at("xy"), 2, 2);
    appendfile();
    EXPECT_EQ(lines(),
              (std::vector<Line>{{0, "A"}, {0, "B"}, {0, "x"}, {0, "y"}, {0, "C"}, {0, "y"}}));
    EXPECT_EQ(cc().lnptr, b);
    EXPECT_EQ(cc().lncount, 6);
    EXPECT_EQ(cc().charcount, 6);
    EXPECT_EQ(checkstore(), "");
}

TEST_F(FileTest, RecordCheckKeepsOnlyPassingRecordLines) {
    // Static because the non-capturing lambda below can only reach objects that are not on the
    // stack.
    static std::vector<int> firsts;
    firsts.clear();
    // Records each call's argument and keeps a record only when the cursor line's text starts with
    // 'B'. Four record lines (A, B, C, B) give four calls, and only the first is passed 1.
    recordcheck = [](int first) {
        firsts.push_back(first);
        return int(textbase[cc().lnptr->index] == 'B');
    };
    // The plain line "text" follows record A and is dropped with it. The kept lines "B|2|" and
    // "B|4|" hold 4 + 4 = 8 characters, as charcount shows.
    spit(at("recs"), "\\rA|1|\ntext\n\\rB|2|\n\\rC|3|\n\\rB|4|\n");
    params(at("recs"));
    strcpy(recboolcheck, "1");
    fetchfile();
    EXPECT_EQ(lines(), (std::vector<Line>{{1, "B|2|"}, {1, "B|4|"}}));
    EXPECT_EQ(firsts, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(cc().charcount, 8);
    EXPECT_EQ(checkstore(), "");
    garbage(); // the kept lines are on the chain: their text survives the collection
    EXPECT_EQ(lines(), (std::vector<Line>{{1, "B|2|"}, {1, "B|4|"}}));
    EXPECT_EQ(checkstore(), "");
}

// Each line is 99 'x' bytes plus a line feed, repeated until the file is 500000 bytes beyond the
// arena. The reader stops at a line boundary, says the file was truncated, and records LOST_CUT.
TEST_F(FileTest, AFileBeyondTheArenaStopsCleanlyAsTruncated) {
    std::string big;
    const std::string line(99, 'x');
    while (big.size() < size_t(ARENASIZE) + 500000)
        big += line + "\n";
    std::vector<Line> got = fetch(big);
    EXPECT_TRUE(said(" File Truncated "));
    EXPECT_GT(got.size(), 30000u);
    for (const Line &l : got)
        ASSERT_EQ(l.second, line) << "only whole lines are stored";
    EXPECT_LE(avail, ARENASIZE);
    EXPECT_EQ(checkstore(), "");

    EXPECT_EQ(lostbytes(), LOST_CUT);

    shown.clear();
    resetstore();
    // A single line with no line feed cannot end on a line boundary, so the part that fits is
    // kept. It must hold only 'y' bytes and reach within 100000 bytes of HIADDR.
    got = fetch(std::string(5000000, 'y')); // one 5 MB line: as much as fits is kept
    EXPECT_TRUE(said(" File Truncated "));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, K_TEXT);
    EXPECT_GT(got[0].second.size(), size_t(HIADDR) - 100000);
    EXPECT_EQ(got[0].second.find_first_not_of('y'), std::string::npos);
    EXPECT_LE(avail, HIADDR);
    EXPECT_EQ(lostbytes(), LOST_CUT);
    EXPECT_EQ(checkstore(), "");
}

TEST_F(FileTest, ATabWithHugeMarginsStopsAtTheArenaEnd) {
    // Margins near INT_MAX put the next tab stop billions of columns away. The reader must give up
    // at the arena's end rather than pad or overflow, so only "ok" is kept.
    lmargin = INT_MAX - 1; // no tab stop before the margin
    rmargin = INT_MAX;
    std::vector<Line> got = fetch("ok\n\tnever\n");
    EXPECT_TRUE(said(" File Truncated "));
    EXPECT_EQ(got, (std::vector<Line>{{0, "ok"}}));
    EXPECT_EQ(checkstore(), "");
}

TEST_F(FileTest, AReadErrorIsATruncation) {
    // A folder can be opened but reading it fails, and that failure is reported the same way as a
    // truncated read.
    params(dir); // a folder opens but cannot be read
    fetchfile();
    EXPECT_TRUE(said(" File Truncated "));
    EXPECT_EQ(lines(), (std::vector<Line>{{5, ""}}));
}

TEST_F(FileTest, AFifoWithoutAWriterNeverBlocks) {
    // A FIFO with no writer: if fpr or fetchfile waited for a writer, this test would hang instead
    // of failing.
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    params(at("fifo"));
    fpr();
    EXPECT_NE(del, 2);
    fetchfile();
    EXPECT_EQ(lines(), (std::vector<Line>{{5, ""}}));
    // del == 2 is how every check in this file signals refusal.
    fpw(); // no reader: refused rather than waiting for one
    EXPECT_EQ(del, 2);
}

TEST_F(FileTest, SavedFilesMatchWhatWasReadByteForByte) {
    // Markers, a NUL byte, blank lines and bytes 1 and 0xE9 must all come back unchanged after a
    // FETCH followed by a SAVE to a fresh file.
    const std::vector<std::string> files = {
        "plain\n\\rrec|a|\n\\mmath\n\\hh\n\\aa\n\\l\n\\label{eq}\n\\x\n\\\n\n\x01\xe9 end\n",
        std::string("nul\0inside\n", 11),
        "\n\n\n",
    };
    for (size_t k = 0; k < files.size(); k++) {
        resetstore();
        fetch(files[k]);
        std::string out = at("out" + std::to_string(k));
        params(out);
        // faw creates the new file and refuses if it already exists (see the checks test), so each
        // case uses its own output name.
        faw();
        ASSERT_NE(del, 2);
        savefile();
        EXPECT_EQ(slurp(out), files[k]) << k;
    }
}

TEST_F(FileTest, WritingNormalisesLineEnds) {
    struct Case {
        std::string in;
        int lf;
        std::string out;
    };
    // A final line feed is added to the last line. With lfonly 0 every line ends in CR LF.
    // Trailing blanks dropped at read time, including after a record marker, are not written back.
    const std::vector<Case> cases = {
        {"no final newline", 1, "no final newline\n"},
        {"a\r\nb\r\n", 1, "a\nb\n"},
        {"a\nb\n", 0, "a\r\nb\r\n"},
        {"a  \n\\rr  \n", 1, "a\n\\rr\n"},
    };
    for (const Case &c : cases) {
        resetstore();
        fetch(c.in);
        lfonly = c.lf;
        params(at("in"));
        ovrwritefile();
        EXPECT_EQ(slurp(at("in")), c.out) << c.in;
        EXPECT_EQ(cc().edited, 0);
    }
}

TEST_F(FileTest, SaveOverwriteAndJoinWriteTheRangeAndKeepTheMode) {
    settext({"one", "two", "three", "four"});
    cc().edited = 1;
    params(at("new"), 2, 3);
    faw();
    savefile();
    EXPECT_EQ(slurp(at("new")), "two\nthree\n");
    EXPECT_EQ(cc().edited, 0);

    spit(at("old"), "previous\n");
    chmod(at("old").c_str(), 0640);
    params(at("old"), 4, 4);
    join();
    EXPECT_EQ(slurp(at("old")), "previous\nfour\n");
    cc().edited = 1;
    params(at("old"), 1, 1);
    join();
    EXPECT_EQ(cc().edited, 1) << "JOIN leaves the mark alone";
    EXPECT_EQ(slurp(at("old")), "previous\nfour\none\n");

    // filname is set to the file being overwritten so the overwrite does not ask, unlike the test
    // for another file's name further on. The mode set earlier, 0640, must survive, and no
    // temporary file may be left in the folder.
    snprintf(cc().filname, sizeof cc().filname, "%s", at("old").c_str());
    params(at("old"));
    ovrwritefile();
    EXPECT_EQ(slurp(at("old")), "one\ntwo\nthree\nfour\n");
    EXPECT_EQ(cc().edited, 0);
    struct stat st;
    ASSERT_EQ(stat(at("old").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folder(dir), (std::vector<std::string>{"new", "old"})) << "no temporary left";
}

TEST_F(FileTest, OverwriteThroughALinkKeepsTheLink) {
    spit(at("real"), "old\n");
    // A relative target: the link resolves to "real" in the same folder.
    ASSERT_EQ(symlink("real", at("link").c_str()), 0);
    settext({"new"});
    params(at("link"));
    snprintf(cc().filname, sizeof cc().filname, "%s", curfile);
    ovrwritefile();
    // The overwrite goes through the link to its target, and the link itself must still be a
    // symbolic link afterwards.
    EXPECT_EQ(slurp(at("real")), "new\n");
    struct stat st;
    ASSERT_EQ(lstat(at("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The corefile's own name is never set here, so "other" counts as a different file. With edited
// set, the overwrite warns, and the keyboard's rubout leaves both the file and the mark alone.
TEST_F(FileTest, OverwriteOfAnotherFileAsksAndRuboutLeavesItAlone) {
    spit(at("other"), "keep me\n");
    settext({"text"});
    cc().edited = 1;
    params(at("other"));
    ovrwritefile(); // the keyboard answers the warning with rubout
    EXPECT_TRUE(said(" Check name, not file fetched "));
    EXPECT_EQ(slurp(at("other")), "keep me\n");
    EXPECT_EQ(cc().edited, 1);
}

TEST_F(FileTest, AFailedWriteKeepsTheFileAndTheEditedMark) {
    // Writes past 4 KB fail, as on a full disk.
    const std::string old = "old text\n";
    spit(at("doc"), old);
    // 2000 lines of 15 bytes is 30000 bytes, well past the 4096-byte file size limit below.
    std::vector<std::string> many(2000, "a line of text");
    settext(many);
    cc().edited = 1;
    params(at("doc"));
    snprintf(cc().filname, sizeof cc().filname, "%s", curfile);
    struct rlimit was;
    getrlimit(RLIMIT_FSIZE, &was);
    struct rlimit small = was;
    small.rlim_cur = 4096;
    // SIGXFSZ is ignored so a write past the limit fails with an error instead of killing the test
    // process.
    auto oldsig = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    ovrwritefile();
    std::string after = slurp(at("doc"));
    params(at("doc"));
    join();
    std::string joined = slurp(at("doc"));
    // The limit and the signal are put back before any EXPECT, so a failure report runs with
    // normal limits.
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, oldsig);
    EXPECT_EQ(after, old);
    EXPECT_EQ(joined, old);
    EXPECT_TRUE(said(" Write Failed "));
    EXPECT_EQ(cc().edited, 1);
    EXPECT_EQ(del, 2) << "the command failed";
    EXPECT_EQ(folder(dir), (std::vector<std::string>{"doc"})) << "no temporary left";
}

TEST_F(FileTest, WritingToAFullDeviceFails) {
    settext({"text"});
    cc().edited = 1;
    // Writes to /dev/full always fail with "no space", while opening it for writing succeeds, so
    // fpw passes and only the write itself fails.
    params("/dev/full");
    snprintf(cc().filname, sizeof cc().filname, "/dev/full");
    fpw();
    ASSERT_NE(del, 2);
    ovrwritefile();
    EXPECT_TRUE(said(" Write Failed "));
    EXPECT_EQ(cc().edited, 1);
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    // Still a character device: the write went to the device itself rather than replacing its name
    // with a new regular file.
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "a device is written in place, never replaced";
}

TEST_F(FileTest, ReadOnlyFolderRefusesSaveAndKeepsTheFile) {
    spit(at("doc"), "original\n");
    chmod(at("doc").c_str(), 0444);
    chmod(dir.c_str(), 0555);
    // A user who can write into a 0555 folder, such as root, would make the refusals below
    // meaningless.
    if (access(dir.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders";
    settext({"changed"});
    cc().edited = 1;
    params(at("new"));
    faw();
    EXPECT_EQ(del, 2);
    EXPECT_TRUE(said("File already exists (or no write permission)"));
    del = 0;
    params(at("doc"));
    fpw();
    EXPECT_EQ(del, 2);
    snprintf(cc().filname, sizeof cc().filname, "%s", curfile);
    // ovrwritefile runs even though fpw refused; the failed write must leave "original" intact and
    // the edited mark set.
    ovrwritefile(); // even past the check
    EXPECT_TRUE(said(" Write Failed "));
    EXPECT_EQ(slurp(at("doc")), "original\n");
    EXPECT_EQ(cc().edited, 1);
}

TEST_F(FileTest, ChecksRefuseWithTheirMessagesAndNeverTruncate) {
    spit(at("data"), "precious\n");
    spit(at("tool"), "#!/bin/sh\n");
    chmod(at("tool").c_str(), 0755);
    struct Case {
        void (*check)();
        std::string file;
        bool refused;
        const char *msg;
    };
    // Each case names a check, the file name it sees, whether it must refuse, and the message
    // shown when it does. fpw on the folder and fpx on a plain or non-executable file both refuse.
    const std::vector<Case> cases = {
        {fpr, "", true, "Empty filename"},
        {fpr, at("data"), false, ""},
        {fpr, at("none"), true, "File not found (or no read permission)"},
        {fpw, at("data"), false, ""},
        {fpw, at("none"), true, "File not found (or no write permission)"},
        {fpw, dir, true, "File not found (or no write permission)"},
        {faw, at("data"), true, "File already exists (or no write permission)"},
        {faw, at("fresh"), false, ""},
        {fpx, at("tool"), false, ""},
        {fpx, at("data"), true, "Requested file cannot be located (or is not executable)!"},
        {fpx, dir, true, "Requested file cannot be located (or is not executable)!"},
        {fpw, "", true, "Empty filename"},
    };
    for (const Case &c : cases) {
        del = 0;
        shown.clear();
        name(c.file);
        c.check();
        EXPECT_EQ(del == 2, c.refused) << c.file;
        if (c.refused) {
            EXPECT_TRUE(said(c.msg)) << c.msg;
        }
    }
    // None of the checks may truncate an existing file. The earlier faw on "fresh" leaves a new
    // empty file behind.
    EXPECT_EQ(slurp(at("data")), "precious\n");
    EXPECT_TRUE(std::filesystem::exists(at("fresh"))) << "faw leaves the new file";
    del = 0;
    shown.clear();
    name(at("none"));
    // fprs refuses a missing file like fpr does, but prints nothing.
    fprs();
    EXPECT_EQ(del, 2);
    EXPECT_EQ(shown, "") << "fprs says nothing";
}

// Three corefiles: one edited with a file name, one edited without a name, and one unedited. Only
// the edited ones get copies, and the original file is left as it was.
TEST_F(FileTest, SaveAsideWritesEveryEditedCorefileBesideItsFile) {
    spit(at("a.txt"), "original\n");
    settext({"edited a"});
    snprintf(cc().filname, sizeof cc().filname, "%s", at("a.txt").c_str());
    cc().edited = 1;
    corenum = 3;
    settext({"unnamed", "text"});
    cc().edited = 1;
    corenum = 2;
    settext({"not edited"});
    corenum = 1;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The unnamed corefile's copy is written in the working folder, so the test switches into the
    // temporary folder for the call.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const char *msg = saveaside();
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(slurp(at("a.txt")), "original\n");
    EXPECT_EQ(slurp(at("a.txt.save")), "edited a\n");
    // A corefile without a name gets a file name built from its number.
    EXPECT_EQ(slurp(at("kel-core3.save")), "unnamed\ntext\n");
    EXPECT_EQ(folder(dir), (std::vector<std::string>{"a.txt", "a.txt.save", "kel-core3.save"}));
    EXPECT_NE(std::string(msg).find("a.txt.save"), std::string::npos) << msg;
    EXPECT_NE(std::string(msg).find("kel-core3.save"), std::string::npos) << msg;
    // saveaside leaves the current corefile number as it found it.
    EXPECT_EQ(corenum, 1);

    // With no corefile edited, there is nothing to write and saveaside returns nullptr.
    for (COREFILE &f : core)
        f.edited = 0;
    EXPECT_EQ(saveaside(), nullptr);
}

// Lines "1" to "n", each ended by a line feed.
std::string numbered(int n, int from = 1) {
    std::string s;
    for (int k = from; k < from + n; k++)
        s += std::to_string(k) + "\n";
    return s;
}

TEST_F(FileTest, TheDefaultLastLineMeansToTheEndAndTypedRangesAreKept) {
    // 200005 lines is more than the default last line of 200000, so the test shows whether that
    // default means "to the end".
    const int many = 200005; // beyond the default last line
    spit(at("many"), numbered(many));
    struct Case {
        int first, last;
        int from, count; // the lines read: from, from + 1, ...
    };
    // From, to, first line expected, count. 3..2 reads nothing. 5..200000 reads to the end, 200001
    // lines, because 200000 is the default. 1..199999 is kept as typed. 200003..200004 reads two
    // lines. 1..200000 reads all 200005.
    const Case cases[] = {
        {3, 2, 1, 0},
        {0, 0, 1, many},
        {5, 200000, 5, many - 4},
        {1, 199999, 1, 199999},
        {200003, 200004, 200003, 2},
        {1, 200000, 1, many},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "|" + std::to_string(c.last));
        resetstore();
        params(at("many"), c.first, c.last);
        fetchfile();
        EXPECT_EQ(cc().lncount, std::max(c.count, 1));
        EXPECT_FALSE(said(" File Truncated "));
        params(at("out")); // written back whole with the default range
        faw();
        savefile();
        // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing megabytes of text. An
        // empty corefile is written as one line feed.
        EXPECT_TRUE(slurp(at("out")) == (c.count ? numbered(c.count, c.from) : "\n"));
        unlink(at("out").c_str());
    }
    // The corefile still holds all 200005 lines from the last case, so 199999..200002 is a typed
    // range and writes exactly those four lines.
    params(at("out"), 199999, 200002); // a typed range of the corefile is written as typed
    faw();
    savefile();
    EXPECT_EQ(slurp(at("out")), "199999\n200000\n200001\n200002\n");
    // APPEND and INSERT of the default range take the whole file too
    resetstore();
    params(at("many"));
    appendfile();
    insrtfile();
    // 2 × 200005 + 1 = 400011: both whole copies plus the one line the fresh store started with.
    EXPECT_EQ(cc().lncount, 2 * many + 1);
}

// The corefile's file, fetched whole, written over after a read that lost bytes.
TEST_F(FileTest, AReadThatLostBytesIsNotWrittenBackWithoutAPersonsYes) {
    struct Case {
        const char *what;
        std::string bytes;
        int why;
        const char *question;
    };
    // A read that replaced byte 255, and one cut short by a 4100000-byte line, each record why
    // bytes were lost and which question an overwrite will ask.
    const Case cases[] = {
        {"byte 255", "caf\xff\n", LOST_255,
         " Byte 255 Replaced when read: overwrite it anyway? (y/n) "},
        {"a line longer than the store", std::string(4100000, 'z') + "\n", LOST_CUT,
         " File Truncated when read: overwrite it anyway? (y/n) "},
    };
    // Static so the non-capturing askperson lambda can read the answer and record the question.
    static std::string asked;
    static int answer;
    askperson = [](const char *q) {
        asked = q;
        return answer;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetstore();
        std::vector<Line> got = fetch(c.bytes);
        ASSERT_EQ(lostbytes(), c.why);
        // curfile takes the corefile's own name so the overwrite targets the file just read.
        snprintf(curfile, sizeof curfile, "%s", cc().filname);
        // Refusal comes first. The file must be untouched and del set to 2, yet SAVE to another
        // name still works and writes the first line plus a line feed.
        for (int yes : {0, 1}) {
            asked.clear();
            answer = yes;
            del = 0;
            ovrwritefile();
            EXPECT_EQ(asked, c.question);
            if (!yes) {
                EXPECT_EQ(del, 2);
                EXPECT_TRUE(slurp(at("in")) == c.bytes) << "refused: the file is untouched";
                params(at("other")); // SAVE under another name stays possible
                faw();
                savefile();
                EXPECT_EQ(slurp(at("other")).size(), got[0].second.size() + 1);
                unlink(at("other").c_str());
                params(at("in"));
            }
        }
        // After the yes, the file differs from what was read, the lost-bytes record is cleared,
        // and a further overwrite does not ask.
        EXPECT_NE(slurp(at("in")), c.bytes) << "a person's yes writes it";
        EXPECT_EQ(lostbytes(), 0);
        asked.clear();
        ovrwritefile();
        EXPECT_EQ(asked, "") << "once written, the file holds the corefile's text";
    }
    // a clean read, and a read of another file, never ask
    resetstore();
    fetch("fine\n");
    // Inserting a file that lost a byte marks the corefile with LOST_255. Overwriting the
    // corefile's own file "in" still does not ask, but once nmeset gives the corefile the name
    // "cut", overwriting cut asks and the answer 0 leaves it untouched.
    spit(at("cut"), "x\xff\n");
    params(at("cut"));
    insrtfile();
    EXPECT_EQ(lostbytes(), LOST_255);
    params(at("in"));
    asked.clear();
    ovrwritefile();
    EXPECT_EQ(asked, "");
    params(at("cut"));
    nmeset();
    answer = 0;
    ovrwritefile();
    EXPECT_NE(asked, "") << "the file whose read lost a byte asks";
    EXPECT_EQ(slurp(at("cut")), "x\xff\n");
}

// Writes that cannot go through a temporary file are made in place, undoably.
TEST_F(FileTest, InPlaceWritesKeepLinksAndAreUndoneOnFailure) {
    std::string old;
    for (int n = 0; n < 600; n++)
        old += "original line " + std::to_string(n) + " of a file that has another name\n";
    spit(at("doc"), old);
    // A second hard link gives the file another name. The test later requires the inode and the
    // link count to survive, so the text must go into the existing file.
    ASSERT_EQ(link(at("doc").c_str(), at("twin").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(at("doc").c_str(), &before), 0);
    settext(std::vector<std::string>(2000, "a new longer line of text"));
    params(at("doc"));
    snprintf(cc().filname, sizeof cc().filname, "%s", curfile);
    cc().edited = 1;
    struct rlimit was;
    getrlimit(RLIMIT_FSIZE, &was);
    struct rlimit small = was;
    // 600 lines of about 50 bytes and 2000 new lines of 26 bytes both exceed this 8192-byte limit,
    // so the overwrite and the join must fail partway. The test then expects the old bytes back
    // exactly.
    small.rlim_cur = 8192;
    auto oldsig = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    ovrwritefile();
    std::string failed = slurp(at("doc"));
    params(at("doc"));
    join();
    std::string joinfailed = slurp(at("doc"));
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, oldsig);
    EXPECT_TRUE(failed == old) << "a failed write leaves every byte";
    EXPECT_TRUE(joinfailed == old) << "a failed append is cut back";
    EXPECT_EQ(cc().edited, 1);

    // clrfile clears the corefile between the two settext calls, so it ends holding just the line
    // "short", far shorter than the old file.
    settext({"short"}, 1); // the new text is shorter than the old one
    clrfile();
    settext({"short"});
    params(at("doc"));
    snprintf(cc().filname, sizeof cc().filname, "%s", curfile);
    ovrwritefile();
    // Both names show the new text, the inode is unchanged, and the link count stays 2, so the
    // text went into the existing file in place.
    EXPECT_EQ(slurp(at("twin")), "short\n") << "both names see the new text";
    struct stat after;
    ASSERT_EQ(stat(at("doc").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(folder(dir), (std::vector<std::string>{"doc", "twin"})) << "no temporary left";
}

TEST_F(FileTest, DevicesAreRefusedAsInput) {
    settext({"kept"});
    cc().edited = 1;
    // Every reading command refuses each device. The refusal sets del to 2 and leaves the
    // corefile's single line "kept" untouched.
    for (const char *dev : {"/dev/null", "/dev/zero", "/dev/tty"}) {
        for (void (*read)() : {fetchfile, insrtfile, appendfile}) {
            SCOPED_TRACE(dev);
            shown.clear();
            del = 0;
            params(dev);
            read();
            EXPECT_TRUE(said(" Not read: a device, not a file "));
            EXPECT_EQ(del, 2);
            EXPECT_EQ(lines(), (std::vector<Line>{{0, "kept"}}));
        }
    }
}

// After the working folder changes, the corefile's name still means the file it was read from.
TEST_F(FileTest, TheCorefileKeepsItsFileAcrossAChangeOfFolder) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    mkdir("sub", 0700);
    spit("a.txt", "top\n");
    spit("sub/a.txt", "sub\n");
    // Fetches the top-level a.txt; the corefile then holds "top" with the cursor on it.
    params("a.txt");
    fetchfile();
    ASSERT_EQ(chdir("sub"), 0);
    // cadd types at the cursor, which follows "top", so the line becomes "topedited".
    settext({"edited"}); // after "top"
    // The same relative name, now typed from inside "sub", must still mean the top-level file for
    // fpw, the overwrite and the next fetch, while sub/a.txt stays "sub".
    params("a.txt");     // as "*" gives it
    fpw();
    EXPECT_NE(del, 2);
    ovrwritefile();
    params("a.txt");
    fetchfile(); // FETCH * too
    std::vector<Line> got = lines();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(slurp(at("a.txt")), "topedited\n");
    EXPECT_EQ(slurp(at("sub/a.txt")), "sub\n");
    EXPECT_EQ(got, (std::vector<Line>{{0, "topedited"}}));
    EXPECT_STREQ(cc().filname, "a.txt") << "the name shown stays as typed";
}

// Every edited corefile gets a copy of its own under a new name; existing files and
// links are never written through; a folder that fails passes the copy to the next.
TEST_F(FileTest, EmergencyCopiesNeverReplaceAFileAndFallBackFolderByFolder) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string home = dir + "/home", work = dir + "/work", files = dir + "/files";
    for (const std::string &d : {home, work, files})
        mkdir(d.c_str(), 0700);
    spit(files + "/a.txt", "original\n");
    spit(files + "/a.txt.save", "an older copy\n");
    spit(dir + "/victim", "not yours\n");
    // a.txt.save already exists and a.txt.save.1 is a link to a file outside, so the two copies of
    // a.txt must skip both names and land on .2 and .3.
    ASSERT_EQ(symlink((dir + "/victim").c_str(), (files + "/a.txt.save.1").c_str()), 0);
    const char *oldhome = getenv("HOME");
    std::string keephome = oldhome ? oldhome : "";
    setenv("HOME", home.c_str(), 1);
    ASSERT_EQ(chdir(work.c_str()), 0);
    for (int n : {1, 2}) { // two corefiles on the same file
        corenum = n;
        params(files + "/a.txt");
        fetchfile();
        settext({"edit " + std::to_string(n)});
        cc().edited = 1;
    }
    // Corefile 3's name points into a folder that does not exist, so its copy goes to the working
    // folder.
    corenum = 3; // its folder is gone: the working folder takes it
    params(dir + "/gone/b.txt");
    nmeset();
    settext({"b"});
    cc().edited = 1;
    std::string msg = saveaside();
    EXPECT_EQ(slurp(files + "/a.txt.save"), "an older copy\n");
    EXPECT_EQ(slurp(dir + "/victim"), "not yours\n");
    // Each copy starts with "original" because the edit was typed after the fetched line.
    EXPECT_EQ(slurp(files + "/a.txt.save.2"), "originaledit 1\n");
    EXPECT_EQ(slurp(files + "/a.txt.save.3"), "originaledit 2\n");
    EXPECT_EQ(slurp(work + "/b.txt.save"), "b\n");
    for (const char *name : {"a.txt.save.2", "a.txt.save.3", "'b.txt.save'"})
        EXPECT_NE(msg.find(name), std::string::npos) << msg;

    // no working folder either: $HOME; nothing anywhere: said, and nothing left behind
    for (int n = 1; n < NCORE; n++)
        core[n].edited = 0;
    corenum = 3;
    cc().edited = 1;
    // With the working folder removed, the next copy goes to $HOME.
    unlink((work + "/b.txt.save").c_str());
    ASSERT_EQ(rmdir(work.c_str()), 0);
    msg = saveaside();
    EXPECT_EQ(slurp(home + "/b.txt.save"), "b\n");
    struct rlimit was;
    getrlimit(RLIMIT_FSIZE, &was);
    struct rlimit none = was;
    // A file size limit of 0 makes every write fail, so no folder can take the copy. The message
    // says so, and $HOME must still hold only the earlier copy, with no empty or partial file.
    none.rlim_cur = 0;
    auto oldsig = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &none);
    msg = saveaside();
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, oldsig);
    ASSERT_EQ(chdir(cwd), 0);
    setenv("HOME", keephome.c_str(), 1);
    EXPECT_NE(msg.find("corefile 3 NOT written"), std::string::npos) << msg;
    EXPECT_EQ(folder(home), (std::vector<std::string>{"b.txt.save"}));
}

} // namespace

namespace {

// The current corefile saved to a new file; its bytes.
std::string savedas(const std::string &path) {
    // A refused faw returns a marker string so the comparison fails visibly instead of reading an
    // unrelated file.
    params(path);
    faw();
    if (del == 2) return "(refused)";
    savefile();
    return slurp(path);
}

} // namespace

TEST_F(FileTest, Utf8FilesOfTheSetAreDecodedAndComeBackEncoded) {
    // Always decoding UTF-8 on read; it is set back to DECODE_LOCALE after the loop for the tests
    // that follow.
    filedecoding = DECODE_ALWAYS;
    const struct {
        const char *what;
        std::string bytes;
        std::string line1; // the first line as stored
        int enc;
    } cases[] = {
        {"utf-8", "cœur l’été\tx\n\\rRégion|\n", "c\x9cur l\x92\xe9t\xe9      x", ENC_UTF8},
        {"cut at a line end", "é\xc3\n", "\xc3\xa9\xc3", ENC_BYTES},
        {"latin-1", "\xe9t\xe9\n", "\xe9t\xe9", ENC_BYTES},
        {"ascii", "plain\n", "plain", ENC_NONE},
        {"bom", "\xef\xbb\xbf\xc3\xa9\n", "\xef\xbb\xbf\xe9", ENC_UTF8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        resetstore();
        std::vector<Line> got = fetch(c.bytes);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].second, c.line1);
        EXPECT_EQ(coreenc[corenum], c.enc);
        std::string want = c.bytes;
        if (c.what == std::string("utf-8"))
            want = "cœur l’été      x\n\\rRégion|\n"; // a tab to column 17
        EXPECT_EQ(savedas(at("out")), want);
        unlink(at("out").c_str());
    }
    filedecoding = DECODE_LOCALE;
}

// A UTF-8 file larger than the arena whose decoded text fits: read whole, and its save,
// larger than the arena, is written in full.
TEST_F(FileTest, AUtf8FileLargerThanTheArenaIsReadWholeAndWrittenWhole) {
    filedecoding = DECODE_ALWAYS;
    // Each line is 31 characters plus a line feed, 32 bytes once decoded, so the assertion below
    // proves the decoded file fits even though the raw bytes exceed the arena.
    std::string line = "€€€€€€€€€€ été naïve ’’’’’’ «»\n"; // 32 characters, 69 bytes
    std::string big;
    while (big.size() < size_t(ARENASIZE) + 500000)
        big += line;
    size_t nlines = big.size() / line.size();
    ASSERT_LT(nlines * 32, size_t(hiaddr));
    std::vector<Line> got = fetch(big);
    EXPECT_EQ(got.size(), nlines);
    EXPECT_FALSE(said("Truncated"));
    EXPECT_EQ(coreenc[corenum], ENC_UTF8);
    // The save writes the re-encoded text, larger than the arena, in full and byte for byte.
    EXPECT_EQ(savedas(at("out")), big);
    filedecoding = DECODE_LOCALE;
}

// A regular file that fits is read straight into the arena and its lines adopted where
// they lie; a pipe is read through a buffer of its own. Both must give the same lines,
// and the lines read in place must take edits and a collection like any other.
TEST_F(FileTest, AFileReadInPlaceGivesWhatABufferedReadGives) {
    filedecoding = DECODE_ALWAYS;
    const struct {
        const char *what;
        std::string bytes;
        int oct, first, last;
    } cases[] = {
        {"plain", "one\ntwo\nthree\n", 0, 1, 200000},
        {"CR LF and lone CRs", "a\r\nb\rc\r\n\r\nd", 0, 1, 200000},
        {"VT, NUL and 255", std::string("a\vb\0c\xff\n\xff", 8), 0, 1, 200000},
        {"trailing blanks", "a   \n    \nb \n", 0, 1, 200000},
        {"markers", "\\rName|\n\\l\n\\mM  \n\\x\n", 0, 1, 200000},
        {"tabs kept", "a\tb\n\t\n", 1, 1, 200000},
        {"tabs expanded", "a\tb\n\tc\n", 0, 1, 200000},
        {"utf-8 with a bom", "\xef\xbb\xbf\xc3\xa9t\xc3\xa9\r\n\xc5\x93il\n", 0, 1, 200000},
        {"broken utf-8", "\xc3\n\xa9\n", 0, 1, 200000},
        {"a range", "L1\nL2\r\nL3  \nL4\nL5\nL6\n", 0, 2, 4},
        {"empty", "", 0, 1, 200000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        octflag = c.oct;
        resetstore();
        // Each input is only a few bytes, so the whole write fits in the pipe before anything
        // reads it. Fetching through /proc/self/fd reads the pipe like a file by name, taking the
        // buffered path.
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        ASSERT_EQ(write(pipefd[1], c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
        close(pipefd[1]);
        params("/proc/self/fd/" + std::to_string(pipefd[0]), c.first, c.last);
        fetchfile();
        close(pipefd[0]);
        std::vector<Line> buffered = lines();
        int enc = coreenc[corenum];

        resetstore();
        // The same bytes read from a regular file take the in-place path, and must give the same
        // lines and the same encoding.
        std::vector<Line> placed = fetch(c.bytes, c.first, c.last);
        EXPECT_EQ(placed, buffered);
        EXPECT_EQ(coreenc[corenum], enc);
        EXPECT_EQ(checkstore(), "");

        // An edit at the end of the first line, then a collection.
        cc().lnptr = cc().header->down;
        cc().curcol = cc().lnptr->length + 1;
        cadd('!');
        garbage();
        EXPECT_EQ(checkstore(), "");
        // A first line of K_EMPTY becomes K_TEXT once it holds the '!'.
        buffered[0] = {buffered[0].first == K_EMPTY ? K_TEXT : buffered[0].first,
                       buffered[0].second + "!"};
        EXPECT_EQ(lines(), buffered);
    }
    filedecoding = DECODE_LOCALE;
}

// A file larger than the free arena whose stored text fits (its blanks go) is read whole
// through a buffer; a file read in place after the corefile's own lines is inserted
// where asked.
TEST_F(FileTest, FilesThatDoNotFitInPlaceAndInsertionsReadInPlace) {
    // One line of ARENASIZE - 1200000 bytes in corefile 1 leaves about 1.2 MB free.
    std::string filler(ARENASIZE - 1200000, 'f');
    fetch(filler);
    // Each 101-byte line keeps only "words", 5 bytes, once its trailing blanks go. So the 1.3 MB
    // file does not fit in place, but its stored text does, and it is read whole through a buffer.
    const std::string line = "words" + std::string(95, ' ') + "\n"; // 101 bytes, 5 kept
    std::string blanks;
    while (blanks.size() < 1300000)
        blanks += line;
    corenum = 2;
    std::vector<Line> got = fetch(blanks);
    EXPECT_FALSE(said("Truncated"));
    EXPECT_EQ(got.size(), blanks.size() / line.size());
    EXPECT_EQ(got.back(), (Line{0, "words"}));
    EXPECT_EQ(checkstore(), "");
    corenum = 1;

    resetstore();
    // The cursor is on "first", so the inserted lines go between "first" and "last", without their
    // CR and trailing blanks. They must still be in place after a collection.
    settext({"first", "last"}, 1);
    spit(at("mid"), "m1\r\nm2  \n");
    params(at("mid"));
    insrtfile();
    EXPECT_EQ(lines(), (std::vector<Line>{{0, "first"}, {0, "m1"}, {0, "m2"}, {0, "last"}}));
    garbage();
    EXPECT_EQ(lines(), (std::vector<Line>{{0, "first"}, {0, "m1"}, {0, "m2"}, {0, "last"}}));
    EXPECT_EQ(checkstore(), "");
}
