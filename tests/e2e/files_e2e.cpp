// Files end to end: `kel file` opens the file, typed file commands with line ranges
// read and write real files in a temporary folder, failing writes leave files whole,
// and a terminating signal writes edited corefiles aside.
#include "kel_session.h"

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Joined to the two letters of a command name, such as "ov" or "sa", this key enters command mode
// and starts that command from typing mode.
const std::string CMD = ctrl('c'); // the command key

TEST(Files, OpenEditOverwriteAndSaveRangeByteForByte) {
    TempDir dir;
    // CRLF line ends, a tab, and lines opening with a backslash, all with no line feed after the
    // last line.
    dir.write("notes.txt", "first\r\nsecond\tx\r\n\\rName|\r\n\\label{eq}\r\nlast");
    Kel k(dir, {"notes.txt"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_TRUE(k.pty.contains("notes.txt")) << "the corefile is named after the file";
    // The tab is shown as two spaces, and the written file below keeps those spaces.
    EXPECT_TRUE(k.pty.contains("second  x")) << k.pty.text();
    // Return on the empty command line enters typing mode, and "abc" replaces the first three
    // characters, so "first" becomes "abcst".
    ASSERT_TRUE(k.keys("\rabc")); // leave command mode, type over "fir"
    ASSERT_TRUE(k.keys(CMD + "ov*\r"));
    // Each CRLF comes back as a plain line feed, and the last line gains one.
    EXPECT_EQ(dir.read("notes.txt"), "abcst\nsecond  x\n\\rName|\n\\label{eq}\nlast\n");
    ASSERT_TRUE(k.keys("sa"
                       "part.txt|2|3\r"));
    EXPECT_EQ(dir.read("part.txt"), "second  x\n\\rName|\n");
    ASSERT_TRUE(k.keys("sa"
                       "part.txt\r")); // SAVE never replaces a file
    EXPECT_TRUE(k.pty.contains("File already exists (or no write permission)")) << k.pty.text();
    // Return dismisses the message before the next command.
    ASSERT_TRUE(k.keys("\r"));
    EXPECT_EQ(dir.read("part.txt"), "second  x\n\\rName|\n");
    ASSERT_TRUE(k.keys("go\r"));
    ExitStatus st = k.pty.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text() << " (no unsaved warning after OVERWRITE)";
}

TEST(Files, FetchInsertAppendAndJoinTakeTypedLineRanges) {
    TempDir dir;
    dir.write("a.txt", "a1\na2\na3\na4\na5\n");
    dir.write("b.txt", "b1\nb2\nb3\n");
    Kel k(dir, {});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("fe"
                       "a.txt|2|4\r"));
    // After this the corefile is a2 b2 a3 a4.
    ASSERT_TRUE(k.keys("in"
                       "b.txt|2|2\r")); // after line 1, which stays current
    // This adds b3 at the end, giving a2 b2 a3 a4 b3.
    ASSERT_TRUE(k.keys("ap"
                       "b.txt|3\r"));
    ASSERT_TRUE(k.keys("jo"
                       "b.txt|1|2\r"));
    ASSERT_TRUE(k.keys("sa"
                       "out.txt\r"));
    EXPECT_EQ(dir.read("out.txt"), "a2\nb2\na3\na4\nb3\n");
    EXPECT_EQ(dir.read("b.txt"), "b1\nb2\nb3\na2\nb2\n");
    EXPECT_EQ(dir.read("a.txt"), "a1\na2\na3\na4\na5\n");
    ASSERT_TRUE(k.keys("fe"
                       "a.txt|9\r")); // beyond the end: one empty line
    EXPECT_TRUE(k.pty.contains("Lines: 1")) << k.pty.text();
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

TEST(Files, AFailingWriteKeepsTheFileAndTheUnsavedMark) {
    TempDir dir;
    std::string big;
    // 400 lines of about 50 bytes each, roughly 20 KB, are far past the 4096-byte limit.
    for (int n = 0; n < 400; n++)
        big += "line " + std::to_string(n) + " of a file bigger than the write limit\n";
    dir.write("doc.txt", big);
    // The program may write no file beyond 4 KB, as on a full disk.
    struct rlimit was;
    getrlimit(RLIMIT_FSIZE, &was);
    struct rlimit small = was;
    small.rlim_cur = 4096;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // editor.
    auto oldsig = signal(SIGXFSZ, SIG_IGN);
    // The child started by Kel inherits the limit, and the next two lines restore it for the test
    // process.
    setrlimit(RLIMIT_FSIZE, &small);
    Kel k(dir, {"doc.txt"});
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, oldsig);
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("\rX"));
    ASSERT_TRUE(k.keys(CMD + "ov*\r"));
    EXPECT_TRUE(k.pty.contains(" Write Failed ")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    // The failed OVERWRITE leaves every byte of the original.
    EXPECT_EQ(dir.read("doc.txt"), big);
    ASSERT_TRUE(k.keys("go\r"));
    // The failed write keeps the corefile marked unsaved, so exiting warns, and the next return
    // confirms the exit.
    EXPECT_TRUE(k.pty.contains("WARNING: corefile 1 not saved")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0));
    EXPECT_EQ(dir.read("doc.txt"), big);
}

// True when every folder above the editor's binary lets other users through.
static bool othersreachbinary() {
    std::string path = KEL_BINARY;
    // Each folder prefix is checked from the longest upward: for "/a/b/kel" that is "/a/b" and
    // then "/a", and the root is never checked.
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        struct stat st;
        if (stat(path.substr(0, slash).c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    }
    return true;
}

TEST(Files, SaveIntoAReadOnlyFolderFailsAndLeavesTheFile) {
    // Root writes into read-only folders, so as root the editor runs as an ordinary user.
    const uid_t nobody = 65534;
    const bool asroot = geteuid() == 0;
    if (asroot && !othersreachbinary()) GTEST_SKIP() << "an ordinary user cannot reach the binary";
    TempDir dir;
    dir.write("doc.txt", "original\n");
    if (asroot) {
        // Giving nobody the folder and the file shows that the refusal comes from the modes set
        // below, not from ownership.
        ASSERT_EQ(chown(dir.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(dir.file("doc.txt").c_str(), nobody, nobody), 0);
    }
    chmod(dir.file("doc.txt").c_str(), 0444);
    chmod(dir.path().c_str(), 0555);
    // If this user can still write despite mode 0555, the test is skipped, and mode 0700 is put
    // back first so the folder can be removed.
    if (!asroot && access(dir.path().c_str(), W_OK) == 0) {
        chmod(dir.path().c_str(), 0700);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    Kel k(dir, {"doc.txt"}, asroot ? nobody : 0);
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("\rchanged"));
    ASSERT_TRUE(k.keys(CMD + "sa"
                             "copy.txt\r"));
    EXPECT_TRUE(k.pty.contains("File already exists (or no write permission)")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    ASSERT_TRUE(k.keys("ov*\r"));
    EXPECT_TRUE(k.pty.contains("File not found (or no write permission)")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"
                       "\r"));
    // SIGKILL ends the editor with its corefile still edited, so no exit handling writes anything.
    k.pty.sendSignal(SIGKILL);
    k.pty.finish();
    // The folder is made writable again so it can be read and removed.
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(dir.read("doc.txt"), "original\n");
    EXPECT_FALSE(dir.exists("copy.txt"));
}

TEST(Files, TerminatingSignalsWriteEditedCorefilesAside) {
    struct Case {
        int sig;
        std::vector<std::string> args;
        const char *aside;
        const char *want;
    };
    // "ab" typed over "text" gives "abxt"; with no file, corefile 1 holds just "ab" and its copy
    // is named after the corefile.
    const Case cases[] = {
        {SIGTERM, {"notes.txt"}, "notes.txt.save", "abxt\n"},
        {SIGHUP, {}, "kel-core1.save", "ab\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write("notes.txt", "text\n");
        Kel k(dir, c.args);
        ASSERT_TRUE(k.ready()) << k.pty.text();
        ASSERT_TRUE(k.keys("\rab"));
        k.pty.sendSignal(c.sig);
        ExitStatus st = k.pty.finish();
        EXPECT_EQ(st.signal, c.sig) << st;
        EXPECT_EQ(dir.read("notes.txt"), "text\n") << "the original is never written";
        ASSERT_TRUE(dir.exists(c.aside)) << c.aside;
        EXPECT_EQ(dir.read(c.aside), c.want);
        EXPECT_TRUE(k.pty.contains(c.aside)) << "the exit message names the copy\n" << k.pty.text();
        // The terminal modes at exit must match those at start.
        EXPECT_EQ(termiosDiff(k.pty.startModes(), k.pty.exitModes()), "");
    }
}

// A corefile with no edits produces no copy when the editor is sent SIGTERM.
TEST(Files, ASignalWithNothingEditedWritesNothing) {
    TempDir dir;
    dir.write("notes.txt", "text\n");
    Kel k(dir, {"notes.txt"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    k.pty.sendSignal(SIGTERM);
    EXPECT_EQ(k.pty.finish().signal, SIGTERM);
    EXPECT_FALSE(dir.exists("notes.txt.save"));
}

} // namespace
