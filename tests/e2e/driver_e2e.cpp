// The editor driven by a program: kel -d runs a shell script whose output is the
// keyboard and whose input receives acknowledgements and EMIT blocks.
#include "driver_script.h"
#include "pty_screen.h"

#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Keys as the driver writes them.
const std::string CMD = "\x03";          // the command key
const std::string ACK = "\x1b\x18";      // escape, control-X: acknowledge
const std::string SUSPEND = "\x1b\x19";  // escape, control-Y: suspend the driver
const std::string KILLKEYS = "\x1b\x16"; // escape, control-V: end the driver

// The processes the editor has started and not yet collected, as "pid state" lines.
std::string children(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::string list, id, out;
    std::getline(f, list);
    std::istringstream ids(list);
    while (ids >> id) {
        std::ifstream st("/proc/" + id + "/stat");
        std::string line;
        std::getline(st, line);
        out += line + "\n";
    }
    return out;
}

// A whole session: typed text, an acknowledgement, NAME and UPDATE, an EMIT block,
// the answer to ASK 4 (the cursor's column), a voluntary suspension ended by SWITCH 1 from the
// terminal, then the kill keys.
TEST(Driver, DrivesTheEditorAndHearsBack) {
    TempDir dir;
    dir.write("notes", "old text\n");
    script(dir, "drv",
           keys("\r" + std::string("typed by the driver") + ACK) + "\n" +
               "read a; echo \"ack[$a]\" >> log\n" +
               keys(CMD + "NAnotes\r" + "UP\r" + "EM0|1|200000|1\r" + "AS4\r") + "\n" +
               "while IFS= read -r l; do printf '%s\\n' \"$l\" >> emitted; "
               "case $l in '$$$'*) break;; esac; done\n" +
               "read col; echo \"column[$col]\" >> log\n" + keys(SUSPEND + "SW0\r") + "\n" +
               "read b; echo \"resumed[$b]\" >> log\n" +
               keys("\r" + std::string(" and after") + KILLKEYS) + "\n" +
               "read c && echo \"never[$c]\" >> log");
    PtyScreen kel({.args = {"-d", "drv"}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitUntil([&] {
        return dir.exists("log") && dir.read("log").find("column") != std::string::npos;
    })) << kel.text();
    ASSERT_TRUE(kel.waitUntil([&] {
        return children(kel.pid()).find(") T ") != std::string::npos;
    })) << children(kel.pid());
    ASSERT_TRUE(kel.settle()); // SWITCH 0: the driver stopped, keys from the terminal
    EXPECT_TRUE(kel.contains("Expecting Command")) << kel.text();
    EXPECT_EQ(dir.read("log"), "ack[]\ncolumn[20]\n");
    EXPECT_EQ(dir.read("notes.bak"), "old text\n");
    EXPECT_EQ(dir.read("notes"), "typed by the driver\n");
    EXPECT_EQ(dir.read("emitted"), "typed by the driver\n$$$\r\n");

    kel.type("SW1\r"); // the driver continues, is acknowledged and ends itself
    ASSERT_TRUE(kel.waitFor("and after")) << kel.text();
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(dir.read("log"), "ack[]\ncolumn[20]\nresumed[]\n");
    EXPECT_EQ(children(kel.pid()), "") << "the driver was collected";

    kel.type("!"); // the terminal is the keyboard again
    ASSERT_TRUE(kel.waitFor("typed by the driver and after!")) << kel.text();
    kel.type(CMD + "GO\r\r");
    EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
}

// The terminal's suspend character stops the driver, not the editor, and its
// resumption is not acknowledged; a resumption after SWITCH 0 is.
TEST(Driver, OnlyAVoluntarySuspensionIsAcknowledged) {
    TempDir dir;
    script(dir, "drv",
           "exec 3<&0\ncat <&3 >received &\n" + keys("SW0\r") + "\nsleep 0.3\n" + keys("SW0\r") +
               "\nsleep 0.3\n" + keys("\rtwo" + KILLKEYS) + "\nwait");
    PtyScreen kel({.args = {"-d", "drv"}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitFor("Expecting Command")) << kel.text();
    auto stopped = [&] { return children(kel.pid()).find(") T ") != std::string::npos; };
    ASSERT_TRUE(kel.waitUntil(stopped)) << children(kel.pid());
    kel.type("SW1\r"); // after SWITCH 0: continued and acknowledged
    ASSERT_TRUE(kel.waitUntil([&] {
        return dir.exists("received") && dir.read("received") == "\n";
    })) << kel.text()
        << children(kel.pid());
    ASSERT_TRUE(kel.waitUntil(stopped)) << children(kel.pid()); // the second SWITCH 0

    kel.sendSignal(SIGTSTP);
    ASSERT_TRUE(kel.settle());
    kel.type("SW1\r"); // the editor still reads the terminal
    ASSERT_TRUE(kel.waitFor("two")) << kel.text();
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(dir.read("received"), "\n") << "one acknowledgement only";
    EXPECT_EQ(children(kel.pid()), "");
    kel.type(CMD + "GO\r\r");
    EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
}

// kel -d with the driver's full path runs that program whatever the current folder is;
// a name without a leading "/" is taken from the current folder.
TEST(Driver, StartedByItsFullPathOrFromTheCurrentFolder) {
    TempDir home, work;
    script(home, "drv", keys("\rdriven" + KILLKEYS) + "\nexec cat >/dev/null");
    for (const std::string &name : {home.file("drv"), std::string("drv")}) {
        SCOPED_TRACE(name);
        PtyScreen kel({.args = {"-d", name}, .cwd = name[0] == '/' ? work.path() : home.path()});
        ASSERT_TRUE(kel.waitFor("driven")) << kel.text();
        kel.type(CMD + "GO\r\r");
        EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
    }
}

// With a driver running, SHELL runs its command and goes straight back, asking for no key.
TEST(Driver, ShellForADriverDoesNotPause) {
    TempDir dir;
    script(dir, "drv", keys("SHecho from-shell >out\r\rback" + KILLKEYS) + "\nexec cat >/dev/null");
    PtyScreen kel({.args = {"-d", "drv"}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitFor("back")) << kel.text();
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(dir.read("out"), "from-shell\n");
    EXPECT_FALSE(kel.contains("Type [return] to continue"));
    kel.type(CMD + "GO\r\r");
    EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
}

// A driver stopped by SWITCH 0 leaves the terminal to the user: SHELL with no command
// then starts an interactive shell and asks for return afterwards.
TEST(Driver, ShellForTheUserOfAStoppedDriverIsInteractive) {
    TempDir dir;
    script(dir, "drv", keys("SW0\r") + "\nexec cat >/dev/null");
    PtyScreen kel({.args = {"-d", "drv"}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitUntil([&] {
        return children(kel.pid()).find(") T ") != std::string::npos;
    })) << children(kel.pid());
    ASSERT_TRUE(kel.settle());
    kel.type("SH\r");
    ASSERT_TRUE(kel.settle());
    kel.type("echo typed-in-shell >out; exit\r");
    ASSERT_TRUE(kel.waitFor("Type [return] to continue")) << kel.text();
    EXPECT_EQ(dir.read("out"), "typed-in-shell\n");
    kel.type("\r");
    ASSERT_TRUE(kel.waitFor("Core: ")) << kel.text();
    kel.type("GO\r\r");
    EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
}

// DIRECTORY lists through the shell, pauses for return, then redraws.
TEST(Driver, DirectoryListsAndWaitsForReturn) {
    TempDir dir;
    dir.write("somefile.txt", "x\n");
    PtyScreen kel({.args = {}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitFor("Expecting Command")) << kel.text();
    kel.type("DIb\r");
    ASSERT_TRUE(kel.waitFor("Type [return] to continue")) << kel.text();
    EXPECT_TRUE(kel.contains("somefile.txt")) << kel.text();
    kel.type("\r");
    ASSERT_TRUE(kel.waitFor("Core: ")) << kel.text();
    EXPECT_FALSE(kel.contains("somefile.txt")) << kel.text();
    kel.type("GO\r");
    EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
}

// A driver that dies in the middle of what it types, or cannot be started, hands
// the keyboard back.
TEST(Driver, TheEndOfTheDriverReturnsTheKeyboard) {
    struct Case {
        const char *what, *body, *shown;
    } cases[] = {
        {"dies mid-line", "printf '\\rhalf a li'; kill -9 $$", "half a li"},
        {"exits at once", "exit 3", ""},
        {"not a program", nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.body)
            script(dir, "drv", c.body);
        else
            dir.write("drv", "#!/no/such/interpreter\n"); // passes the check, cannot start
        chmod(dir.file("drv").c_str(), 0755);
        PtyScreen kel({.args = {"-d", "drv"}, .cwd = dir.path()});
        ASSERT_TRUE(kel.waitFor("Core: ")) << kel.text();
        ASSERT_TRUE(kel.settle());
        if (c.shown[0] == '\0') kel.type("\r"); // still on the command line
        kel.type("ne");
        ASSERT_TRUE(kel.waitFor(std::string(c.shown) + "ne")) << kel.text();
        EXPECT_EQ(children(kel.pid()), "");
        kel.type(CMD + "GO\r\r");
        EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
    }
}

} // namespace

// ASK answers go back to the driver, one line each: the cursor's line and column and
// the corefile's line count after the driver typed a line of text.
TEST(Driver, HearsAskAnswers) {
    TempDir dir;
    script(dir, "drv",
           keys("\r" + std::string("hello world") + CMD + "AS3\r" + "AS4\r" + "AS16\r") + "\n" +
               "read a; read b; read c; echo \"$a $b $c\" > answers\n" + keys(KILLKEYS));
    PtyScreen kel({.args = {"-d", "drv"}, .cwd = dir.path()});
    ASSERT_TRUE(kel.waitUntil([&] {
        return dir.exists("answers") && !dir.read("answers").empty();
    })) << kel.text();
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(dir.read("answers"), "1 12 1\n");
    EXPECT_EQ(children(kel.pid()), "") << "the driver was collected";
    kel.type(CMD + "GO\r\r");
    EXPECT_TRUE(kel.finish().exitedWith(0)) << kel.text();
}
