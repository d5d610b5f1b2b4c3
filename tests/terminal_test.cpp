// The terminal: geometry, identification, restoring the terminal, and key input with signals.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <pty.h>
#include <unistd.h>

#include "fake_term.h"
#include "sys_linux.h"
#include "globals.h"
#include "scrin.h"
#include "syshandler.h"

namespace {

TEST(Geometry, ClampedForTinyAndHugeWindows) {
    const struct {
        int lines, cols;
        int swidth, depth, windowend, helpline, cmdline, shiftc;
    } rows[] = {
        // lines cols   swidth depth end help cmd shiftc
        {24, 80, 78, 20, 21, 22, 23, 59}, {30, 100, 98, 26, 27, 28, 29, 79},
        {1, 1, 20, 1, 2, 3, 4, 1},        {3, 5, 20, 1, 2, 3, 4, 1},
        {0, -7, 20, 1, 2, 3, 4, 1},       {2000, 5000, 398, 296, 297, 298, 299, 379},
    };
    overlap = 19;
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.lines) + "x" + std::to_string(r.cols));
        setgeometry(r.lines, r.cols);
        EXPECT_EQ(swidth, r.swidth);
        EXPECT_EQ(depth, r.depth);
        EXPECT_EQ(windowend, r.windowend);
        EXPECT_EQ(helpline, r.helpline);
        EXPECT_EQ(cmdline, r.cmdline);
        EXPECT_EQ(shiftc, r.shiftc);
        EXPECT_EQ(rightcol, r.swidth);
        EXPECT_EQ(pshift, 0);
    }
    overlap = 70; // a wide overlap still leaves a shift step of one column
    setgeometry(10, 10);
    EXPECT_EQ(shiftc, 1);
    overlap = 19;
    setgeometry(24, 80);
}

TEST(Geometry, ReportsOnlyRealChanges) {
    setgeometry(24, 80);
    EXPECT_EQ(setgeometry(24, 80), 0);
    EXPECT_EQ(setgeometry(30, 80), 1);
    EXPECT_EQ(setgeometry(30, 100), 1);
    EXPECT_EQ(setgeometry(2, 2), 1);
    EXPECT_EQ(setgeometry(1, 1), 0); // clamped to the same size
    setgeometry(24, 80);
}

// Runs stermpars in a child with TERM set as given (null: unset).
void stermparswith(const char *term) {
    if (term)
        setenv("TERM", term, 1);
    else
        unsetenv("TERM");
    stermpars();
    fprintf(stderr, "terminal ready");
    exit(7);
}

// A terminal kel cannot drive is a failure: status 1 and the reason on standard error.
TEST(TerminalDeath, UnusableTerminalEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(stermparswith(nullptr), ::testing::ExitedWithCode(1), "TERM variable not found");
    EXPECT_EXIT(stermparswith(""), ::testing::ExitedWithCode(1), "TERM variable not found");
    EXPECT_EXIT(stermparswith("no-such-terminal-kind"), ::testing::ExitedWithCode(1),
                "TERM no-such-terminal-kind not found");
    EXPECT_EXIT(stermparswith("dumb"), ::testing::ExitedWithCode(1),
                "TERM dumb cannot address the cursor");
    EXPECT_EXIT(stermparswith("xterm"), ::testing::ExitedWithCode(7), "terminal ready");
}

// In a child: TERM as given, standard output to a file, the set-up and the reset; ends
// with bit 1 when automatic wrap went off at set-up and bit 2 when the auto-repeat reset
// and then automatic wrap on came at the reset.
void wrapsequences(const char *term) {
    setenv("TERM", term, 1);
    FILE *f = tmpfile();
    if (f == nullptr) _exit(99);
    dup2(fileno(f), STDOUT_FILENO);
    stermpars();
    fflush(stdout);
    off_t setup = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    physterm();
    fflush(stdout);
    off_t reset = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    reseterm();
    fflush(stdout);
    std::string out(size_t(lseek(STDOUT_FILENO, 0, SEEK_CUR)), '\0');
    if (pread(STDOUT_FILENO, out.data(), out.size(), 0) != ssize_t(out.size())) _exit(98);
    int bits = 0;
    if (out.substr(size_t(setup), size_t(reset - setup)).find("\033[?7l") != std::string::npos)
        bits |= 1;
    if (out.substr(size_t(reset)).find("\033[?8l\033[?7h") != std::string::npos) bits |= 2;
    if (out.find("\033[?7h") != std::string::npos && !(bits & 2)) bits |= 4; // wrap on alone
    _exit(bits);
}

TEST(TerminalDeath, OnlyAVt100GetsTheWrapSequences) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(wrapsequences("vt100"), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(wrapsequences("xterm"), ::testing::ExitedWithCode(0), "");
}

// In a child: an xterm of 24 by 80 on a file, and each short move, save and restore of
// the table below with the bytes it sends. Ends with status 0 when all are as expected;
// otherwise the first that is not goes to standard error.
void movesonxterm() {
    struct {
        const char *what;
        char prim; // 'n': near, 's': save, 'r': restore, 'S': rows 2 to 21 scrolled up one
        int fromrow, fromcol, row, col;
        int result;
        const char *bytes;
        bool region;       // rows 2 to 21 are a scrolling region
        const char *cells; // what the row moved to shows, 0 where not known; or null
    } cases[] = {
        {"along the status row by a count", 'n', 0, 16, 0, 20, 1, "\033[4C", false, nullptr},
        {"far along the row", 'n', 0, 22, 0, 56, 1, "\033[34C", false, nullptr},
        {"back two by backspaces", 'n', 2, 10, 2, 8, 1, "\b\b", false, nullptr},
        {"far back by a count", 'n', 0, 57, 0, 16, 1, "\033[41D", false, nullptr},
        {"to the next row's start", 'n', 5, 40, 6, 0, 1, "\r\n", false, nullptr},
        {"to the row's start", 'n', 4, 30, 4, 0, 1, "\r", false, nullptr},
        {"four rows down", 'n', 3, 5, 7, 5, 1, "\033[4B", false, nullptr},
        {"eight rows up", 'n', 10, 5, 2, 5, 1, "\033[8A", false, nullptr},
        {"over two cells shown", 'n', 21, 0, 21, 2, 1, "  ", false, "  row"},
        {"to the next row over its flags", 'n', 5, 40, 6, 2, 1, "\r\n  ", false, "  row"},
        {"cells not known are not written", 'n', 21, 0, 21, 2, 1, "\033[2C", false, "\0 row"},
        {"an absolute move is as short", 'n', 2, 3, 0, 21, 0, "", false, nullptr},
        {"saved: the move back is longer", 's', 2, 11, 0, 21, 1, "\0337", false, nullptr},
        {"not saved: two line feeds lead back", 's', 2, 21, 0, 21, 0, "", false, nullptr},
        {"restored instead of a long move", 'r', 0, 22, 2, 11, 1, "\0338", false, nullptr},
        {"not restored: a line feed is shorter", 'r', 0, 11, 1, 11, 0, "", false, nullptr},
        {"restored from anywhere", 'r', -1, -1, 2, 11, 1, "\0338", false, nullptr},
        {"no line feed past the region's foot", 'n', 21, 5, 22, 5, 1, "\033[23d", true, nullptr},
        {"no count up past the region's top", 'n', 22, 5, 0, 5, 1, "\033[1d", true, nullptr},
        {"line feeds inside the region", 'n', 5, 5, 7, 5, 1, "\n\n", true, nullptr},
        {"a scroll starts from where the cursor is", 'S', 21, 5, 0, 0, 1, "\r\n", true, nullptr},
    };
    setenv("TERM", "xterm", 1);
    FILE *f = tmpfile();
    if (f == nullptr) _exit(99);
    dup2(fileno(f), STDOUT_FILENO);
    stermpars();
    setgeometry(24, 80);
    bool region = false;
    int row = -1, col = -1;
    for (const auto &c : cases) {
        if (c.region && !region) region = ttyprims.scroll(2, 21, 1, row, col);
        fflush(stdout);
        off_t before = lseek(STDOUT_FILENO, 0, SEEK_CUR);
        row = c.fromrow;
        col = c.fromcol;
        int r = c.prim == 'n'   ? ttyprims.near(c.fromrow, c.fromcol, c.row, c.col, c.cells)
                : c.prim == 's' ? ttyprims.save(c.fromrow, c.fromcol, c.row, c.col)
                : c.prim == 'r' ? ttyprims.restore(c.fromrow, c.fromcol, c.row, c.col)
                                : ttyprims.scroll(2, 21, 1, row, col);
        fflush(stdout);
        std::string sent(size_t(lseek(STDOUT_FILENO, 0, SEEK_CUR) - before), '\0');
        if (pread(STDOUT_FILENO, sent.data(), sent.size(), before) != ssize_t(sent.size()))
            _exit(98);
        if (r != c.result || sent != c.bytes) {
            fprintf(stderr, "%s: result %d, %zu bytes\n", c.what, r, sent.size());
            _exit(1);
        }
    }
    _exit(0);
}

// The shortest way to move the cursor: relative moves with or without a count, absolute
// rows and columns, and the saved cursor, none of them past a margin of the region.
TEST(TerminalDeath, ShortMovesOnAnXterm) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(movesonxterm(), ::testing::ExitedWithCode(0), "");
}

// A pseudo-terminal standing in for the user's terminal.
struct Pty {
    int master = -1, slave = -1;
    termios found{};
    Pty() {
        openpty(&master, &slave, nullptr, nullptr, nullptr);
        tcgetattr(slave, &found);
    }
    ~Pty() {
        close(master);
        close(slave);
    }
    // 1 when the terminal's mode is the one it was found in.
    int asfound() const {
        termios now{};
        tcgetattr(slave, &now);
        return now.c_lflag == found.c_lflag && now.c_iflag == found.c_iflag &&
               now.c_oflag == found.c_oflag && now.c_cc[VINTR] == found.c_cc[VINTR] &&
               now.c_cc[VSUSP] == found.c_cc[VSUSP];
    }
};

// In a child: the pty as standard output, working mode set, then the given ending.
void workthen(int slave, int ending) {
    dup2(slave, STDOUT_FILENO);
    initerm();
    termios now{};
    tcgetattr(STDOUT_FILENO, &now);
    if (now.c_cc[VINTR] != 0x1F || (now.c_lflag & ICANON)) _exit(3); // not in working mode
    if (ending == 0) exit(0);
    setsig();
    raise(ending);
    handlesignals();
    _exit(4);
}

TEST(TerminalDeath, TerminalRestoredHoweverTheEditorEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        Pty p;
        EXPECT_EXIT(workthen(p.slave, 0), ::testing::ExitedWithCode(0), "");
        EXPECT_TRUE(p.asfound());
    }
    for (int sig : {SIGTERM, SIGHUP}) {
        Pty p;
        EXPECT_EXIT(workthen(p.slave, sig), ::testing::KilledBySignal(sig), "");
        EXPECT_TRUE(p.asfound());
    }
}

TEST(Terminal, WorkingModeLetsControlKeysThrough) {
    Pty p;
    int saved = dup(STDOUT_FILENO);
    dup2(p.slave, STDOUT_FILENO);
    initerm();
    initerm(); // a second set-up must not take the working mode as the one to return to
    termios now{};
    tcgetattr(p.slave, &now);
    reseterm();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(now.c_cc[VINTR], 0x1F);
    EXPECT_EQ(now.c_cc[VSUSP], 0x01);
    EXPECT_EQ(now.c_cc[VSTOP], _POSIX_VDISABLE);
    EXPECT_EQ(now.c_cc[VLNEXT], _POSIX_VDISABLE);
    EXPECT_FALSE(now.c_lflag & (ICANON | ECHO));
    EXPECT_TRUE(now.c_lflag & ISIG);
    EXPECT_FALSE(now.c_iflag & ICRNL);
    EXPECT_TRUE(p.asfound());
}

class KeyInput : public ::testing::Test {
  protected:
    int fds[2] = {-1, -1};
    void SetUp() override {
        FakeTerm::install();
        ASSERT_EQ(pipe(fds), 0);
        inptr = fds[0];
        setsig();
        fnreset();
        keysource = kelgetc;
    }
    void TearDown() override {
        for (int s : {SIGWINCH, SIGCONT, SIGTSTP, SIGINT, SIGPIPE, SIGTERM, SIGHUP})
            signal(s, SIG_DFL);
        handlesignals(); // nothing left recorded
        inptr = 0;
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
        FakeTerm::restore();
        setgeometry(24, 80);
    }
};

TEST_F(KeyInput, BytesThenEndOfInput) {
    ASSERT_EQ(write(fds[1], "a\xff\x00", 3), 3);
    close(fds[1]);
    fds[1] = -1;
    EXPECT_EQ(kelgetc(), 'a');
    EXPECT_EQ(kelgetc(), 255);
    EXPECT_EQ(kelgetc(), 0);
    EXPECT_EQ(kelgetc(), -1);
    EXPECT_EQ(kelgetc(), -1);
}

TEST_F(KeyInput, SignalsWhileWaitingAreNotEndOfInput) {
    raise(SIGWINCH); // recorded: the wait hands it to the key translation first
    ASSERT_EQ(write(fds[1], "k", 1), 1);
    EXPECT_EQ(kelgetc(), KEY_NONE);
    fetchchar();
    EXPECT_EQ(holdch, 'k');
    EXPECT_EQ(FakeTerm::clears, 1); // the window was redrawn
}

TEST_F(KeyInput, InterruptGivesTheCommandKey) {
    raise(SIGINT);
    fetchchar();
    EXPECT_EQ(type, 21);
    ASSERT_EQ(write(fds[1], "z", 1), 1);
    fetchchar();
    EXPECT_EQ(holdch, 'z');
}

TEST_F(KeyInput, ContinueRedrawsEvenWhenSilent) {
    visible = 0;
    raise(SIGCONT);
    handlesignals();
    EXPECT_EQ(FakeTerm::clears, 1);
    EXPECT_EQ(visible, 0);
    visible = 1;
}

TEST_F(KeyInput, ResizeKeepsTheRedrawOutOfHandlers) {
    raise(SIGWINCH);
    raise(SIGWINCH);
    EXPECT_EQ(FakeTerm::clears, 0); // nothing drawn inside the handler
    handlesignals();
    EXPECT_EQ(FakeTerm::clears, 1); // a storm is one redraw
}

} // namespace
