// The pseudo-terminal harness itself, checked against small standard programs.
#include "pty_screen.h"

#include <csignal>
#include <cerrno>
#include <filesystem>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

// Options running `sh -c script` in a window of the given size.
PtyScreen::Options shell(std::string script, int rows = 24, int cols = 80) {
    // Fields not named here keep the defaults that PtyScreen::Options gives them.
    return {.program = "/bin/sh", .args = {"-c", std::move(script)}, .rows = rows, .cols = cols};
}

} // namespace

TEST(PtyScreen, ReadsCellsRowsAndCursorOfAddressedOutput) {
    // Escape positions are 1-based and row() and cell() are 0-based. So \033[3;5H puts "xy" at row
    // 2, column 4, and \033[10;20H puts Z in the last cell of the 10 by 20 window. The final
    // \033[2;1H then writes byte 0xE9 (octal 351) at row 1, column 0.
    const std::string script =
        "printf 'ab\\033[3;5Hxy\\033[1mB\\033[0m\\033[10;20HZ\\033[2;1H\\351'";
    PtyScreen s(shell(script, 10, 20));
    ASSERT_TRUE(s.finish().exitedWith(0)) << s.text();

    EXPECT_EQ(s.row(0), "ab");
    // By default row() drops trailing blanks. With Blanks::keep it returns the full width: 7
    // written characters plus 13 spaces make 20 columns.
    EXPECT_EQ(s.row(2), "    xyB");
    EXPECT_EQ(s.row(2, Blanks::keep), "    xyB" + std::string(13, ' '));
    EXPECT_EQ(s.row(9), std::string(19, ' ') + "Z");
    EXPECT_EQ(s.row(1), "\xe9") << "bytes above 127 read back as Latin-1";
    EXPECT_EQ(s.cell(2, 4).ch, U'x');
    EXPECT_FALSE(s.cell(2, 4).bold);
    EXPECT_EQ(s.cell(2, 6).ch, U'B');
    EXPECT_TRUE(s.cell(2, 6).bold);
    EXPECT_EQ(s.cell(5, 5).ch, U' ');
    // After the 0xE9 byte is written at row 1, column 0, the cursor stands one cell to the right.
    EXPECT_EQ(s.cursor(), (ScreenPos{1, 1}));
    // text() joins the rows with newlines, so its first 8 bytes are "ab", the newline, 0xE9, the
    // newline, and three of row 2's four leading spaces.
    EXPECT_EQ(s.text().substr(0, 8), "ab\n\xe9\n   ");
    // Valid indices are rows 0 to 9 and columns 0 to 19, so an index one past either end must
    // throw.
    EXPECT_THROW(s.row(10), std::out_of_range);
    EXPECT_THROW(s.cell(0, 20), std::out_of_range);
}

TEST(PtyScreen, Utf8OptionDecodesOutputAsUtf8) {
    // Octal 303 251 are the two UTF-8 bytes of é. Decoded, they fill one cell, so the cursor ends
    // at column 4, not 5, and row() encodes the cell back to UTF-8.
    PtyScreen::Options o = shell("printf 'caf\\303\\251'");
    o.utf8 = true;
    PtyScreen s(o);
    ASSERT_TRUE(s.finish().exitedWith(0));
    EXPECT_EQ(s.cell(0, 3).ch, U'\u00e9');
    EXPECT_EQ(s.row(0), "caf\xc3\xa9");
    EXPECT_EQ(s.cursor(), (ScreenPos{0, 4}));
}

TEST(PtyScreen, FollowsTheAlternateScreenAndCursorVisibility) {
    // The script switches to the alternate screen (1049h), hides the cursor (25l), homes it and
    // writes "alt". It then blocks on read until the test types return, and finally leaves the
    // alternate screen and shows the cursor again.
    PtyScreen s(shell("printf 'main\\033[?1049h\\033[?25l\\033[Halt'; read x; "
                      "printf '\\033[?1049l\\033[?25h'"));
    ASSERT_TRUE(s.waitFor("alt")) << s.text();
    EXPECT_EQ(s.row(0), "alt");
    EXPECT_FALSE(s.cursorVisible());
    s.type("\r");
    ASSERT_TRUE(s.finish().exitedWith(0));
    EXPECT_EQ(s.row(0), "main") << "leaving the alternate screen shows the main one again";
    EXPECT_TRUE(s.cursorVisible());
}

TEST(PtyScreen, RecordsEveryByteTheProgramWrote) {
    PtyScreen s(shell("printf '\\033[2J\\033[5;5Hhi\\007'"));
    ASSERT_TRUE(s.finish().exitedWith(0));
    // output() keeps escape sequences and the bell byte exactly as written. The single \007 is
    // counted by bells().
    EXPECT_EQ(s.output(), "\033[2J\033[5;5Hhi\007");
    EXPECT_EQ(s.bells(), 1);
    s.clearOutput();
    EXPECT_EQ(s.output(), "");
    // \033[5;5H is row 4, column 4, hence the four leading spaces.
    EXPECT_EQ(s.row(4), "    hi") << "clearing the record keeps the screen";
}

TEST(PtyScreen, WindowSizeFollowsStartAndResize) {
    // The trap answers each SIGWINCH with the new size; the loop keeps the shell alive.
    PtyScreen s(shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.02; done", 24, 80));
    ASSERT_TRUE(s.waitFor("ready")) << s.text();
    struct Step {
        int rows, cols;
        const char *size;
    };
    const Step steps[] = {
        {30, 100, "30 100"},
        {24, 80, "24 80"},
        {5, 20, "5 20"},
    };
    // The record is cleared before each resize, so the search only finds the trap's answer to this
    // resize.
    for (const Step &st : steps) {
        s.clearOutput();
        s.resize(st.rows, st.cols);
        EXPECT_TRUE(s.waitUntil([&] { return s.output().find(st.size) != std::string::npos; }))
            << st.size << "\n"
            << s.output();
        EXPECT_EQ(s.rows(), st.rows);
        EXPECT_EQ(s.cols(), st.cols);
        // The screen buffer's row width follows the new column count.
        EXPECT_EQ(s.row(0, Blanks::keep).size(), size_t(st.cols));
    }
    // The loop never ends, so a 100 ms finish reports a timeout.
    EXPECT_TRUE(s.finish(PtyScreen::Ms(100)).timedOut);
}

TEST(PtyScreen, StartSizeIsTheTerminalSize) {
    // stty size prints the rows first, then the columns.
    PtyScreen s(shell("stty size", 7, 33));
    ASSERT_TRUE(s.finish().exitedWith(0));
    EXPECT_EQ(s.row(0), "7 33");
}

TEST(PtyScreen, TypedBytesReachTheProgramAndSettleShowsTheEcho) {
    // With no arguments, cat copies what is typed back to the terminal, so every typed line
    // appears twice.
    PtyScreen s({.program = "/bin/cat"});
    s.type("hello\r");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.row(0), "hello") << s.text(); // the terminal's echo
    EXPECT_EQ(s.row(1), "hello") << s.text(); // cat's copy
    s.type("x y\r");
    ASSERT_TRUE(s.settle());
    // Row 2 holds the echo of "x y" and row 3 cat's copy. The final newline leaves the cursor at
    // the start of row 4.
    EXPECT_EQ(s.row(3), "x y") << s.text();
    EXPECT_EQ(s.cursor(), (ScreenPos{4, 0}));
    // Typed at the start of a line, this control byte makes cat's read see end of input, so cat
    // exits 0.
    s.type(ctrl('d'));
    EXPECT_TRUE(s.finish().exitedWith(0)) << s.text();
}

TEST(PtyScreen, SettleGivesUpOnAProgramThatNeverGoesQuiet) {
    PtyScreen s(shell("while :; do echo tick; sleep 0.02; done"));
    // The ticks come every 20 ms, shorter than either duration given, so settle never sees quiet
    // and returns false.
    EXPECT_FALSE(s.settle(PtyScreen::Ms(300), PtyScreen::Ms(600)));
    EXPECT_TRUE(s.contains("tick"));
}

TEST(PtyScreen, WaitForTimesOutWhenTextNeverAppears) {
    // exec replaces the shell with sleep, so the program stays alive but writes nothing more.
    PtyScreen s(shell("echo something; exec sleep 5"));
    EXPECT_TRUE(s.waitFor("something"));
    EXPECT_FALSE(s.waitFor("nothing", PtyScreen::Ms(200)));
}

TEST(PtyScreen, FinishReportsHowTheProgramEnded) {
    struct Case {
        const char *script;
        int code, signal;
    };
    // A code of -1 means the program did not exit normally, and a signal of 0 means no signal
    // ended it. $$ is the shell's own pid, so kill ends the shell itself.
    const Case cases[] = {
        {"exit 0", 0, 0},
        {"exit 3", 3, 0},
        {"kill -TERM $$", -1, SIGTERM},
        {"kill -HUP $$", -1, SIGHUP},
    };
    for (const Case &c : cases) {
        PtyScreen s(shell(c.script));
        ExitStatus st = s.finish();
        EXPECT_FALSE(st.timedOut) << c.script;
        EXPECT_EQ(st.code, c.code) << c.script;
        EXPECT_EQ(st.signal, c.signal) << c.script;
        // This checks the second call only by its exit code.
        EXPECT_EQ(s.finish().code, c.code) << "a second finish() repeats the answer";
    }
}

// After the harness is done no process of the program's group is left, not even a zombie.
bool groupGone(pid_t pgid) { return kill(-pgid, 0) < 0 && errno == ESRCH; }

TEST(PtyScreen, FinishKillsAProgramThatDoesNotEnd) {
    // The background sleep lives in the same process group. s.pid() is passed to groupGone as the
    // group id, so the test relies on the program leading its own group.
    PtyScreen s(shell("sleep 60 & echo up; sleep 60"));
    ASSERT_TRUE(s.waitFor("up"));
    pid_t pid = s.pid();
    ExitStatus st = s.finish(PtyScreen::Ms(100));
    EXPECT_TRUE(st.timedOut);
    EXPECT_FALSE(st.exitedWith(0));
    EXPECT_FALSE(s.running());
    EXPECT_TRUE(groupGone(pid)) << "the program and its background child are reaped";
}

TEST(PtyScreen, DestructorKillsAndReapsARunningProgram) {
    pid_t pid;
    {
        PtyScreen s(shell("sleep 60 & echo up; sleep 60"));
        ASSERT_TRUE(s.waitFor("up"));
        pid = s.pid();
    }
    EXPECT_TRUE(groupGone(pid)) << "no zombie left behind";
}

TEST(PtyScreen, ExitModesShowWhetherTheTerminalWasRestored) {
    struct Case {
        const char *script;
        bool restored;
    };
    // termiosDiff is empty when the modes at exit equal those at start. "stty raw -echo" alone
    // leaves them changed. Saving them with stty -g and setting them back restores them.
    const Case cases[] = {
        {"exit 0", true},
        {"stty raw -echo", false},
        {"saved=$(stty -g); stty raw -echo; stty \"$saved\"", true},
    };
    for (const Case &c : cases) {
        PtyScreen s(shell(c.script));
        ASSERT_TRUE(s.finish().exitedWith(0)) << c.script << "\n" << s.text();
        EXPECT_EQ(termiosDiff(s.startModes(), s.exitModes()).empty(), c.restored)
            << c.script << ": " << termiosDiff(s.startModes(), s.exitModes());
    }
}

TEST(PtyScreen, StartsInTheGivenFolderWithACleanEnvironment) {
    TempDir dir;
    dir.write("here.txt", "found");
    // The variable is set in the test's own environment just before the start, to show that it
    // does not reach the program. ${KEL_HARNESS_LEAK-none} prints "none" when it is unset.
    setenv("KEL_HARNESS_LEAK", "1", 1);
    PtyScreen s(
        {.program = "/bin/sh",
         .args = {"-c", "printf '%s|%s|%s|' \"$TERM\" \"$EXTRA\" \"${KEL_HARNESS_LEAK-none}\";"
                        " pwd -P; cat here.txt"},
         .cwd = dir.path(),
         .cols = 200,
         .env = {"EXTRA=on"}});
    unsetenv("KEL_HARNESS_LEAK");
    ASSERT_TRUE(s.finish().exitedWith(0)) << s.text();
    // pwd -P resolves symbolic links, so the folder is compared in canonical form. The 200 columns
    // keep a long path on row 0.
    std::string canonical = std::filesystem::canonical(dir.path()).string();
    EXPECT_EQ(s.row(0), "xterm|on|none|" + canonical);
    EXPECT_EQ(s.row(1), "found");
}

TEST(PtyScreen, EnvironmentEntriesReplaceOrRemoveVariables) {
    // An entry with "=" sets its variable. A bare name such as "TERM" removes it, which
    // ${TERM-unset} then shows.
    PtyScreen s({.program = "/bin/sh",
                 .args = {"-c", "printf '%s|%s' \"${TERM-unset}\" \"${PATH-unset}\""},
                 .env = {"TERM", "PATH=/bin"}});
    ASSERT_TRUE(s.finish().exitedWith(0));
    EXPECT_EQ(s.row(0), "unset|/bin");
}

TEST(PtyScreen, MissingProgramEndsWithStatus127) {
    // 127 is the shell's status for a command that cannot be run.
    PtyScreen s({.program = "/nonexistent/program"});
    EXPECT_TRUE(s.finish().exitedWith(127));
    EXPECT_TRUE(s.contains("cannot run /nonexistent/program")) << s.text();
}

TEST(TempDir, WritesReadsAndRemovesItsFiles) {
    std::string path;
    {
        TempDir dir;
        path = dir.path();
        // The length is given explicitly because the bytes contain a NUL, which would end a plain
        // C string.
        const std::string bytes("line\n\0\xff\xe9", 8);
        dir.write("a.txt", bytes);
        // Writing "sub/b.txt" must create the missing folder "sub".
        dir.write("sub/b.txt", "");
        EXPECT_EQ(dir.read("a.txt"), bytes);
        EXPECT_EQ(dir.read("sub/b.txt"), "");
        EXPECT_TRUE(dir.exists("sub/b.txt"));
        EXPECT_FALSE(dir.exists("c.txt"));
        EXPECT_THROW(dir.read("c.txt"), std::runtime_error);
        TempDir other;
        EXPECT_NE(other.path(), path);
    }
    // The folder's destructor removes it together with its files and subfolder.
    EXPECT_FALSE(std::filesystem::exists(path));
}
