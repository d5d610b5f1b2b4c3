// Runs a program in a pseudo-terminal and reads its screen through libvterm.
//
// A typical end-to-end test of the editor:
//
//     TempDir dir;
//     dir.write("notes.txt", "first line\n");
//     PtyScreen kel({.args = {"notes.txt"}, .cwd = dir.path(), .rows = 24, .cols = 80});
//     ASSERT_TRUE(kel.waitFor("Core: ")) << kel.text();   // start-up screen drawn
//     kel.type("abc");                                     // raw bytes, as keys
//     ASSERT_TRUE(kel.settle());                           // program idle, output drawn
//     EXPECT_EQ(kel.row(2), "abcfirst line") << kel.text();
//     EXPECT_EQ(kel.cursor(), (ScreenPos{2, 3}));
//     kel.type(ctrl('d'));                                 // a control key: ctrl('x') is "\x18"
//     ExitStatus st = kel.finish();                        // wait for the end (5 s, then kill)
//     EXPECT_TRUE(st.exitedWith(0)) << st;
//     EXPECT_EQ(termiosDiff(kel.startModes(), kel.exitModes()), "");  // terminal restored
//     kel.output().size();                                 // bytes sent to the terminal
//
// Rows and columns count from 0. The program gets a clean environment (TERM=xterm,
// a fixed PATH, plus Options::env) and the kernel's default terminal modes.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#ifndef KEL_BINARY
#define KEL_BINARY "kel"
#endif

struct VTerm;
struct VTermScreen;

// A position on the screen.
struct ScreenPos {
    int row = 0;
    int col = 0;
    bool operator==(const ScreenPos &) const = default;
};

// One screen cell: its character (' ' when blank) and the attributes tests look at.
struct ScreenCell {
    char32_t ch = U' ';
    bool bold = false;
    bool underline = false;
    bool reverse = false;
};

// How a program ended.
struct ExitStatus {
    bool timedOut = false; // still running at the deadline; the harness killed it
    int code = -1;         // exit code when it exited, else -1
    int signal = 0;        // signal that ended it, else 0
    bool exitedWith(int c) const { return !timedOut && signal == 0 && code == c; }
};

inline std::ostream &operator<<(std::ostream &o, const ScreenPos &p) {
    return o << "(" << p.row << "," << p.col << ")";
}
inline std::ostream &operator<<(std::ostream &o, const ExitStatus &s) {
    if (s.timedOut) return o << "killed at the timeout";
    if (s.signal) return o << "ended by signal " << s.signal;
    return o << "exit " << s.code;
}

// Whether row() keeps the blanks at the end of a row.
enum class Blanks { trim, keep };

class PtyScreen {
  public:
    struct Options {
        std::string program = KEL_BINARY; // path of the program (no PATH search)
        std::vector<std::string> args{};  // arguments after the program name
        std::string cwd{};                // working folder; empty keeps the current one
        int rows = 24;
        int cols = 80;
        std::vector<std::string> env{}; // extra "NAME=value" entries; "NAME" alone removes one
        bool utf8 = false;              // decode output as UTF-8 instead of Latin-1 bytes
        uid_t uid = 0; // when started as root, run the program as this user (and group)
    };
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;

    explicit PtyScreen(const Options &opts);
    ~PtyScreen();
    PtyScreen(const PtyScreen &) = delete;
    PtyScreen &operator=(const PtyScreen &) = delete;

    // Input.
    void type(std::string_view bytes);
    void resize(int rows, int cols);
    void sendSignal(int sig);

    // Waiting. settle() waits until the program has read every typed byte, is not running,
    // and has written nothing for `quiet`; false when `cap` ran out first. waitFor() and
    // waitUntil() return false on timeout. finish() waits for the end, killing the program
    // (and its process group) at the timeout; the screen stays readable afterwards.
    bool settle(Ms quiet = Ms(150), Ms cap = Ms(5000));
    bool waitFor(std::string_view text, Ms timeout = Ms(5000));
    bool waitUntil(const std::function<bool()> &cond, Ms timeout = Ms(5000));
    ExitStatus finish(Ms timeout = Ms(5000));

    // The screen.
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::string row(int n, Blanks blanks = Blanks::trim) const;
    ScreenCell cell(int row, int col) const;
    ScreenPos cursor() const;
    bool cursorVisible() const { return cursorVisible_; }
    int bells() const { return bells_; }
    std::string text() const;
    bool contains(std::string_view s) const { return text().find(s) != std::string::npos; }

    // Everything the program wrote, byte for byte.
    const std::string &output() const { return output_; }
    void clearOutput() { output_.clear(); }

    // Terminal modes when the program started, and after it ended (valid after finish()).
    const termios &startModes() const { return startModes_; }
    const termios &exitModes() const { return exitModes_; }

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

  private:
    bool pump(Ms wait);
    bool childIdle() const;
    void feed(const char *bytes, size_t len);
    void drain();
    void closeFds();
    void killChild();
    void reapGroup();
    friend struct PtyCallbacks;

    int master_ = -1;
    int slave_ = -1; // held open so the modes outlive the program and input can be watched
    pid_t pid_ = -1;
    pid_t pgid_ = -1; // the program's process group, until its members are reaped
    int rows_ = 0;
    int cols_ = 0;
    VTerm *vt_ = nullptr;
    VTermScreen *screen_ = nullptr;
    std::string output_;
    termios startModes_{};
    termios exitModes_{};
    ExitStatus status_{};
    bool utf8_ = false;
    bool cursorVisible_ = true;
    int bells_ = 0;
};

// Names every difference between two sets of terminal modes; empty when they match.
std::string termiosDiff(const termios &a, const termios &b);

// The byte a control key sends: ctrl('x') is "\x18".
inline std::string ctrl(char c) { return std::string(1, char(c & 0x1f)); }

// A temporary folder removed with everything in it when the test ends.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;

  private:
    std::string path_;
};
