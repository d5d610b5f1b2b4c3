// Faults the editor must survive end to end: floods of keys that raise messages, runaway
// procedures stopped by the interrupt key or ended by SIGTERM and SIGHUP, drivers that
// go quiet, stop or leave a child behind, closed standard descriptors, a window wider
// than the renderer draws, and the suspend key where nobody could continue the editor.
#include "driver_script.h"
#include "kel_session.h"

#include <csignal>
#include <cerrno>
#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

namespace {

const std::string CMD = "\x03";       // the command key
const std::string INTR = "\x1f";      // the interrupt character (control-underscore)
const std::string SUSPEND = "\x01";   // the suspend character (control-A)
const std::string RUNAWAY = "~{<>}~"; // a loop with no way out and no key to wait for

// 1 while process pid exists (a zombie counts: it has not been collected).
bool alive(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

// After the interrupt, the command line is open: a NAME typed there names the corefile.
void expectCommandLine(Kel &k, const std::string &name) {
    ASSERT_TRUE(k.pty.waitFor("Expecting Command")) << k.pty.text();
    ASSERT_TRUE(k.keys("NA" + name + "\r"));
    EXPECT_TRUE(k.pty.waitFor(name)) << k.pty.text();
}

// Messages raised while another one waits never nest: a flood of resume keys with no
// driver to resume, typed or played by a loop, neither crashes nor keeps the keyboard.
TEST(Robust, MessagesRaisedWhileOneWaitsDoNotNest) {
    {
        TempDir dir;
        Kel k(dir, {});
        ASSERT_TRUE(k.ready()) << k.pty.text();
        k.pty.type("\r");
        for (int i = 0; i < 26; i++) // in parts, each read within the harness's time
            k.pty.type(std::string(5000, '\0'));
        ASSERT_TRUE(k.pty.settle(PtyScreen::Ms(300), PtyScreen::Ms(30000))) << k.pty.text();
        EXPECT_TRUE(k.pty.contains("No suspended program!")) << k.pty.text();
        ASSERT_TRUE(k.keys("\r" + CMD));
        expectCommandLine(k, "afterflood");
        EXPECT_TRUE(k.leave().exitedWith(0));
    }
    {
        TempDir dir; // loop start, the first prefix with control-W (resume), loop end
        KelProc k(dir, "~{<[W>}~");
        ASSERT_TRUE(k.pty.waitFor("No suspended program!")) << k.pty.text();
        k.pty.type(INTR);
        expectCommandLine(k, "afterloop");
        EXPECT_TRUE(k.leave().exitedWith(0));
    }
}

// The interrupt key abandons a runaway procedure, whether it spins inside the key
// translation or types text for ever, and opens the command line.
TEST(Robust, InterruptAbandonsRunawayProcedures) {
    // spinning, typing, and spinning after the silent switch (ESC z) turned the screen off
    for (const std::string &proc : {RUNAWAY, std::string("\n~{<}~x~{>}~"), "\n~{[}~z" + RUNAWAY}) {
        TempDir dir;
        KelProc k(dir, proc);
        ASSERT_TRUE(k.pty.waitFor("Expecting")) << k.pty.text();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the loop runs
        k.pty.type(INTR);
        expectCommandLine(k, "stopped");
        EXPECT_TRUE(k.keys("BY\r"));
        for (int i = 0; i < 2; i++) // the typing loop left its corefile edited
            k.pty.type("\r");
        EXPECT_TRUE(k.pty.finish().exitedWith(0)) << proc << "\n" << k.pty.text();
    }
}

// SIGTERM and SIGHUP end a runaway procedure: edited corefiles written aside, then the
// end the signal asks for.
TEST(Robust, TerminatingSignalsEndRunawayProcedures) {
    for (int sig : {SIGTERM, SIGHUP}) {
        TempDir dir;
        dir.write("notes.txt", "text\n");
        KelProc k(dir, "FEnotes.txt\n\nedited" + RUNAWAY);
        ASSERT_TRUE(k.pty.waitFor("edited")) << k.pty.text();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the loop runs
        k.pty.sendSignal(sig);
        ExitStatus st = k.pty.finish();
        EXPECT_EQ(st.signal, sig) << st;
        ASSERT_TRUE(dir.exists("notes.txt.save")) << k.pty.text();
        EXPECT_EQ(dir.read("notes.txt.save"), "edited\n");
        EXPECT_EQ(termiosDiff(k.pty.startModes(), k.pty.exitModes()), "");
    }
}

// With standard input closed, the procedure plays and the end of input ends the editor;
// no descriptor the editor opens is taken for the keyboard.
TEST(Robust, ClosedStandardInputIsTheEndOfInput) {
    TempDir dir;
    dir.write("proc", "NAout.txt\n\ninput closed~{C}~SAout.txt\n");
    PtyScreen kel({.program = "/bin/sh",
                   .args = {"-c", std::string("exec '") + KEL_BINARY + "' -p proc <&-"},
                   .cwd = dir.path()});
    ExitStatus st = kel.finish(PtyScreen::Ms(10000));
    EXPECT_TRUE(st.exitedWith(0)) << st << "\n" << kel.text();
    EXPECT_EQ(dir.read("out.txt"), "input closed\n");
}

// WINDOW on a terminal wider and taller than the renderer draws keeps to its limits.
TEST(Robust, WindowOnAHugeTerminalKeepsToTheRenderersLimits) {
    TempDir dir;
    PtyScreen kel({.args = {}, .cwd = dir.path(), .rows = 320, .cols = 450});
    ASSERT_TRUE(kel.waitFor("Expecting") && kel.settle()) << kel.text();
    kel.type(CMD + "WI320|450\r\r");
    ASSERT_TRUE(kel.settle());
    kel.type("typed after WINDOW");
    ASSERT_TRUE(kel.settle());
    EXPECT_TRUE(kel.contains("typed after WINDOW")) << kel.text();
    kel.type(CMD + "BY\r\r");
    EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
}

// The suspend key stops the editor only where a job-control shell can continue it: under
// "sh -c" it keeps running and says why; in a job of a shell with job control it stops,
// and the shell's fg continues it.
TEST(Robust, SuspendOnlyUnderJobControl) {
    const struct {
        const char *shell;
        bool stops;
    } cases[] = {
        {"'KEL'; echo ended", false},
        {"set -m; 'KEL'; echo stopped here; fg >/dev/null; echo ended", true},
    };
    for (const auto &c : cases) {
        TempDir dir;
        std::string command = c.shell;
        command.replace(command.find("KEL"), 3, KEL_BINARY);
        PtyScreen kel({.program = "/bin/sh", .args = {"-c", command}, .cwd = dir.path()});
        ASSERT_TRUE(kel.waitFor("Expecting") && kel.settle()) << kel.text();
        if (c.stops) {
            kel.clearOutput();
            kel.type(SUSPEND); // the shell's words are soon drawn over: read from the output
            ASSERT_TRUE(kel.waitUntil([&] {
                return kel.output().find("stopped here") != std::string::npos;
            })) << kel.text();
            ASSERT_TRUE(kel.waitFor("Expecting")) << kel.text(); // continued and redrawn
        } else {
            kel.type(SUSPEND);
            ASSERT_TRUE(kel.waitFor("suspend refused")) << kel.text();
        }
        ASSERT_TRUE(kel.settle());
        kel.type(CMD + "NAstill\r");
        EXPECT_TRUE(kel.waitFor("still")) << c.shell << "\n" << kel.text();
        kel.type(CMD + "BY\r");
        EXPECT_TRUE(kel.finish().exitedWith(0)) << c.shell << "\n" << kel.text();
    }
}

// Drivers that lock the user out: one that sleeps, one that stops itself, and one that
// exits leaving a child on its pipe. The interrupt key (or, for the last, the driver's
// end) gives the keyboard back; BYE ends a driver that is still there, even one that
// ignores SIGTERM.
TEST(Robust, SilentDriversGiveTheKeyboardBack) {
    struct Case {
        const char *name;
        std::string body;
        bool interrupt; // the user must press the interrupt key
    };
    const Case cases[] = {
        {"sleeps", "trap '' TERM; echo $$ > pid; printf '\\rby the driver'; exec sleep 30", true},
        {"stops", "echo $$ > pid; printf '\\rby the driver'; kill -STOP $$; sleep 30", true},
        {"leaves a child", "echo $$ > pid; printf '\\rby the driver'; sleep 30 & exit 0", false},
    };
    for (const Case &c : cases) {
        TempDir dir;
        script(dir, "drv", c.body);
        Kel k(dir, {"-d", "drv"});
        ASSERT_TRUE(k.pty.waitFor("by the driver")) << c.name << "\n" << k.pty.text();
        ASSERT_TRUE(k.pty.waitUntil([&] { return dir.exists("pid"); }));
        pid_t pid = std::stoi(dir.read("pid"));
        if (c.interrupt) k.pty.type(INTR);
        k.pty.type(CMD + "NAkeyboard\r");
        EXPECT_TRUE(k.pty.waitFor("keyboard")) << c.name << "\n" << k.pty.text();
        k.pty.type(CMD + "BY\r\r");
        EXPECT_TRUE(k.pty.finish().exitedWith(0)) << c.name << "\n" << k.pty.text();
        EXPECT_FALSE(alive(pid)) << c.name << ": the driver outlived the editor";
        kill(-pid, SIGKILL); // what the driver left in its process group
    }
}

} // namespace
