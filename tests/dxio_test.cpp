// The driver program on its two pipes, run in-process with small shell scripts.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corutils.h"
#include "dxio.h"
#include "scrin.h"
#include "fake_term.h"
#include "getparam.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "sys_linux.h"

namespace fs = std::filesystem;

namespace {

class Driver : public ::testing::Test {
  protected:
    fs::path oldcwd, dir;

    void SetUp() override {
        FakeTerm::install();
        resetkeys("");
        resetstore();
        initcore();
        corenum = 1;
        inptr = STDIN_FILENO;
        progstall = 5000;
        oldcwd = fs::current_path();
        char tmpl[] = "/tmp/kel-driver-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::current_path(dir);
    }
    void TearDown() override {
        killprog();
        fs::current_path(oldcwd);
        fs::remove_all(dir);
        FakeTerm::restore();
    }

    // Starts the shell script `body` as the driver.
    void run(const std::string &body) {
        std::ofstream("drv") << "#!/bin/sh\n" << body << "\n";
        chmod("drv", 0755);
        snprintf(curfile, sizeof curfile, "./drv");
        runprog();
        ASSERT_EQ(progstate, 1);
    }
    // The next byte the driver wrote, -1 at the end of its output.
    static int key() {
        unsigned char c;
        ssize_t n;
        while ((n = ::read(kelinput, &c, 1)) < 0 && errno == EINTR) {
        }
        return n == 1 ? c : -1;
    }
    static std::string read(const std::string &name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Waits until the driver has stopped.
    static bool stopped(pid_t pid) {
        int st = 0;
        return waitpid(pid, &st, WUNTRACED) == pid && WIFSTOPPED(st);
    }
    // 1 when the process was collected (no zombie is left).
    static bool reaped(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }
    static bool shown(const std::string &msg) {
        return FakeTerm::log.find(msg) != std::string::npos;
    }
    static void lines(int n, const std::string &text) {
        initfile();
        for (int i = 0; i < n; i++) {
            std::string l = text + std::to_string(i + 1);
            ASSERT_TRUE(topwrite(0, reinterpret_cast<const unsigned char *>(l.data()), l.size()));
            ASSERT_TRUE(adoptline(K_TEXT, int32_t(l.size())));
        }
    }
};

TEST_F(Driver, KeysComeFromTheDriverAndItsEndIsCollected) {
    run("printf 'ab'; read x; echo \"ack[$x]\" > got");
    EXPECT_EQ(inptr, kelinput);
    EXPECT_EQ(progtrans, 1);
    pid_t pid = childpid;
    EXPECT_EQ(key(), 'a');
    EXPECT_EQ(key(), 'b');
    acknowledge();
    EXPECT_EQ(key(), -1) << "the driver ended after the acknowledgement";
    EXPECT_EQ(read("got"), "ack[]\n");
    killprog();
    EXPECT_EQ(progstate, 0);
    EXPECT_EQ(childpid, 0);
    EXPECT_EQ(inptr, STDIN_FILENO);
    EXPECT_TRUE(reaped(pid));

    runprog();
    ASSERT_EQ(progstate, 1);
    resetkeys("\r");
    runprog();
    EXPECT_TRUE(shown("Program already running"));
}

TEST_F(Driver, StartFailureEndsTheOutputAtOnce) {
    snprintf(curfile, sizeof curfile, "./no-such-driver");
    runprog();
    ASSERT_EQ(progstate, 1);
    pid_t pid = childpid;
    EXPECT_EQ(key(), -1);
    killprog();
    EXPECT_TRUE(reaped(pid));
}

TEST_F(Driver, EmitSendsTheLineRangeEndedByDollars) {
    run("while IFS= read -r l; do printf '%s\\n' \"$l\" >> got; "
        "case $l in '$$$'*) printf x;; esac; done");
    corenum = 2;
    lines(4, "two ");
    corenum = 1;
    lines(2, "one ");
    struct Case {
        int core, first, last, target;
        const char *sent;
    } cases[] = {
        {2, 2, 3, 1, "two 2\ntwo 3\n$$$\r\n"},
        {19, 1, 200000, 1, "one 1\none 2\n$$$\r\n"}, // 19 keeps the current corefile
        {0, 1, 1, 1, "one 1\n$$$\r\n"},
        {2, 1, 1, 0, ""}, // output for the editor itself: nothing to the driver
    };
    std::string expect;
    for (const Case &c : cases) {
        param[1] = c.core, param[2] = c.first, param[3] = c.last, param[4] = c.target;
        emit();
        EXPECT_EQ(corenum, 1);
        expect += c.sent;
        if (c.target == 1) {
            EXPECT_EQ(key(), 'x');
        }
    }
    EXPECT_EQ(read("got"), expect);
}

TEST_F(Driver, OnlyAVoluntarySuspensionIsAcknowledged) {
    run("printf x; read a && echo a >> got; printf y; read b && echo b >> got; printf z; "
        "read c && echo c >> got");
    pid_t pid = childpid;
    EXPECT_EQ(key(), 'x');

    param[1] = 0; // SWITCH 0: keyboard, driver stopped
    swinput();
    EXPECT_EQ(progstate, 2);
    EXPECT_EQ(inptr, STDIN_FILENO);
    ASSERT_TRUE(stopped(pid));
    param[1] = 1; // SWITCH 1: continued, acknowledged, keys from the driver again
    swinput();
    EXPECT_EQ(progstate, 1);
    EXPECT_EQ(inptr, kelinput);
    EXPECT_EQ(key(), 'y');

    voluntary = 0; // the terminal's suspend character
    suspendprog();
    ASSERT_TRUE(stopped(pid));
    swinput();
    EXPECT_EQ(progstate, 1);
    acknowledge(); // the only line the driver gets after this resumption
    EXPECT_EQ(key(), 'z');
    param[1] = 2; // SWITCH 2: the driver ends
    swinput();
    EXPECT_EQ(progstate, 0);
    EXPECT_TRUE(reaped(pid));
    EXPECT_EQ(read("got"), "a\nb\n");

    resetkeys("\r");
    param[1] = 1;
    swinput();
    EXPECT_TRUE(shown(" No suspended program! "));
    EXPECT_EQ(inptr, STDIN_FILENO);
    suspendprog(); // no driver: nothing is stopped, the editor least of all
    EXPECT_EQ(progstate, 0);
}

// ASK answers reach a running driver only: one stopped by SWITCH 0 hears its
// acknowledgement first when it continues, not what was asked meanwhile.
// The suspend key makes the suspension voluntary even after the terminal's suspend
// character stopped the driver, so the resumption is acknowledged.
TEST_F(Driver, TheSuspendKeyMakesTheSuspensionVoluntary) {
    run("printf x; read a && echo a >> got; printf y; read b");
    pid_t pid = childpid;
    EXPECT_EQ(key(), 'x');
    voluntary = 0; // the terminal's suspend character
    suspendprog();
    ASSERT_TRUE(stopped(pid));
    suspendkey();
    EXPECT_EQ(voluntary, 1);
    param[1] = 1;
    swinput(); // continued and acknowledged
    EXPECT_EQ(key(), 'y');
    EXPECT_EQ(read("got"), "a\n");
    param[1] = 2;
    swinput();
    EXPECT_TRUE(reaped(pid));
}

TEST_F(Driver, AskAnswersGoToARunningDriverOnly) {
    run("printf x; read a; echo \"[$a]\" >> got; printf y; read b; echo \"[$b]\" >> got; "
        "printf z");
    EXPECT_EQ(key(), 'x');
    param[1] = 0;
    swinput();
    askreply("7\n");
    param[1] = 1;
    swinput();
    EXPECT_EQ(key(), 'y');
    askreply("8\n");
    EXPECT_EQ(key(), 'z');
    EXPECT_EQ(read("got"), "[]\n[8]\n");
}

// A driver that stops reading, or has gone, ends; the editor goes on. The broken
// pipe raises no signal (the default action would end this test program).
TEST_F(Driver, AWriteThatCannotGoThroughEndsTheDriver) {
    progstall = 200;
    run("exec sleep 30"); // never reads
    pid_t pid = childpid;
    lines(20000, std::string(60, 'w'));
    param[1] = 0, param[2] = 1, param[3] = 200000, param[4] = 1;
    emit();
    EXPECT_EQ(progstate, 0);
    EXPECT_EQ(inptr, STDIN_FILENO);
    EXPECT_TRUE(reaped(pid));

    run("exit 0");
    pid = childpid;
    EXPECT_EQ(key(), -1);
    siginfo_t info;
    waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT); // gone for good, not yet collected
    acknowledge();
    EXPECT_EQ(progstate, 0) << "the broken pipe ended the driver";
    EXPECT_TRUE(reaped(pid));
}

TEST_F(Driver, ChangeDirectoryAndShowIt) {
    fs::create_directory("sub");
    snprintf(sysstring, sizeof sysstring, "sub");
    changedir();
    EXPECT_EQ(fs::current_path(), dir / "sub");

    snprintf(sysstring, sizeof sysstring, "missing");
    resetkeys("\r");
    changedir();
    EXPECT_TRUE(shown("Directory not found (or no permission)"));
    EXPECT_EQ(del, 2);

    std::string part(100, 'd'); // a working directory far longer than the help line
    for (int i = 0; i < 12; i++) {
        fs::create_directory(part);
        fs::current_path(part);
    }
    std::string cwd = fs::current_path().string();
    sysstring[0] = '\0';
    FakeTerm::log.clear();
    resetkeys("\r");
    changedir();
    std::string tail = "..." + cwd.substr(cwd.size() - 197);
    EXPECT_TRUE(shown(tail.substr(0, 60))) << FakeTerm::log;
}

TEST_F(Driver, DirectoryWithAWrongLetterOffersItselfAgain) {
    param[1] = 3;
    resetkeys("\r");
    directory();
    EXPECT_TRUE(shown("Invalid Argument"));
    ASSERT_GT(fnptr, 0);
    EXPECT_EQ(fnstack[fnptr].text, "DI");
}

} // namespace
