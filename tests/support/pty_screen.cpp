// Runs a program in a pseudo-terminal and reads its screen through libvterm.
#include "pty_screen.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

namespace {

constexpr const char *kBaseEnv[] = {
    "TERM=xterm",
    "PATH=/usr/local/bin:/usr/bin:/bin",
};
constexpr size_t kReadChunk = 4096;
constexpr size_t kPumpLimit = 64 * 1024; // bytes read per pump, so a flood cannot starve waits
constexpr PtyScreen::Ms kTypeCap(5000);
constexpr PtyScreen::Ms kHangupCap(1000);

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The environment: the fixed base, then each extra "NAME=value" (or "NAME" to remove one).
std::vector<std::string> buildEnv(const std::vector<std::string> &extra) {
    std::vector<std::string> env(std::begin(kBaseEnv), std::end(kBaseEnv));
    for (const std::string &e : extra) {
        std::string name = e.substr(0, e.find('='));
        std::erase_if(env, [&](const std::string &v) { return v.substr(0, v.find('=')) == name; });
        if (e.find('=') != std::string::npos) env.push_back(e);
    }
    return env;
}

std::vector<char *> pointers(std::vector<std::string> &strings) {
    std::vector<char *> out;
    for (std::string &s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Child side after fork: default signals, the pty as controlling terminal, then exec.
[[noreturn]] void execChild(int slave, const std::string &cwd, uid_t uid, char **argv,
                            char **envp) {
    for (int sig = 1; sig < NSIG; sig++)
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (login_tty(slave) < 0) _exit(127);
    if (uid != 0 && geteuid() == 0 && (setgroups(0, nullptr) < 0 || setgid(uid) < 0 || setuid(uid) < 0)) {
        dprintf(2, "pty_screen: cannot become user %d: %s\r\n", int(uid), strerror(errno));
        _exit(127);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) < 0) {
        dprintf(2, "pty_screen: cannot enter %s: %s\r\n", cwd.c_str(), strerror(errno));
        _exit(127);
    }
    execve(argv[0], argv, envp);
    dprintf(2, "pty_screen: cannot run %s: %s\r\n", argv[0], strerror(errno));
    _exit(127);
}

// Appends code point cp in the program's encoding.
void appendChar(std::string &out, uint32_t cp, bool utf8) {
    if (cp < 0x80 || (cp < 0x100 && !utf8)) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

} // namespace

// libvterm's hooks into a PtyScreen.
struct PtyCallbacks {
    // Terminal answers (cursor reports, device attributes) go back to the program.
    static void output(const char *s, size_t len, void *user) {
        auto *p = static_cast<PtyScreen *>(user);
        if (p->master_ >= 0 && write(p->master_, s, len) < 0) {
            // The program is gone or not reading; the answer is dropped like on a real line.
        }
    }
    static int termProp(VTermProp prop, VTermValue *val, void *user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<PtyScreen *>(user)->cursorVisible_ = val->boolean;
        return 1;
    }
    static int bell(void *user) {
        static_cast<PtyScreen *>(user)->bells_++;
        return 1;
    }
    static constexpr VTermScreenCallbacks screen = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = termProp,
        .bell = bell,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
};

PtyScreen::PtyScreen(const Options &opts) : rows_(opts.rows), cols_(opts.cols) {
    std::vector<std::string> args{opts.program};
    args.insert(args.end(), opts.args.begin(), opts.args.end());
    std::vector<std::string> env = buildEnv(opts.env);
    std::vector<char *> argv = pointers(args), envp = pointers(env);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) < 0) fail("openpty");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    tcgetattr(slave_, &startModes_);
    exitModes_ = startModes_;

    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1); // Latin-1 output is widened to UTF-8 by feed()
    utf8_ = opts.utf8;
    vterm_output_set_callback(vt_, PtyCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &PtyCallbacks::screen, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    // Orphans of the program come back to this process, so reapGroup() can collect them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_ = fork();
    if (pid_ < 0) {
        closeFds();
        fail("fork");
    }
    if (pid_ == 0) {
        close(master_);
        execChild(slave_, opts.cwd, opts.uid, argv.data(), envp.data());
    }
    pgid_ = pid_; // login_tty() makes the program lead its own session and group
}

PtyScreen::~PtyScreen() {
    if (pid_ > 0) {
        killChild();
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    reapGroup();
    closeFds();
    if (vt_) vterm_free(vt_);
}

// Kills and reaps what is left of the program's process group once the program is reaped.
// Members still waiting to be reaped are our children, so the group id cannot be reused.
void PtyScreen::reapGroup() {
    while (pgid_ > 0) {
        pid_t r = waitpid(-pgid_, nullptr, WNOHANG);
        if (r > 0 || (r < 0 && errno == EINTR)) continue;
        if (r < 0) break; // none left
        kill(-pgid_, SIGKILL);
        waitpid(-pgid_, nullptr, 0);
    }
    pgid_ = -1;
}

// Kills the program and anything left in its process group.
void PtyScreen::killChild() {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
}

void PtyScreen::closeFds() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    slave_ = master_ = -1;
}

void PtyScreen::type(std::string_view bytes) {
    if (master_ < 0) throw std::logic_error("type() after finish()");
    auto deadline = Clock::now() + kTypeCap;
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) fail("write to the pty");
        if (Clock::now() >= deadline) throw std::runtime_error("the program stopped reading keys");
        pump(Ms(10)); // the program may be blocked writing output we have not read
    }
}

void PtyScreen::resize(int rows, int cols) {
    while (pump(Ms(0))) {
    }
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0 && ioctl(master_, TIOCSWINSZ, &ws) < 0) fail("TIOCSWINSZ");
    vterm_set_size(vt_, rows, cols);
    rows_ = rows;
    cols_ = cols;
}

void PtyScreen::sendSignal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

// Records bytes the program wrote and hands them to the screen (each Latin-1 byte as UTF-8).
void PtyScreen::feed(const char *bytes, size_t len) {
    output_.append(bytes, len);
    if (utf8_) {
        vterm_input_write(vt_, bytes, len);
        return;
    }
    std::string wide;
    for (size_t i = 0; i < len; i++)
        appendChar(wide, uint8_t(bytes[i]), true);
    vterm_input_write(vt_, wide.data(), wide.size());
}

// Reads what the program wrote, waiting up to `wait` for the first byte; true if any came.
bool PtyScreen::pump(Ms wait) {
    if (master_ < 0) return false;
    pollfd pfd{master_, POLLIN, 0};
    if (poll(&pfd, 1, int(wait.count())) <= 0) return false;
    char buf[kReadChunk];
    size_t total = 0;
    while (total < kPumpLimit) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break; // EAGAIN: all read for now; EIO: the slave side is closed
        feed(buf, size_t(n));
        total += size_t(n);
    }
    return total > 0;
}

// True when the program has read every key typed and is not running on a processor.
bool PtyScreen::childIdle() const {
    int pending = 0;
    if (slave_ >= 0 && ioctl(slave_, FIONREAD, &pending) == 0 && pending > 0) return false;
    if (pid_ <= 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t paren = line.rfind(')');
    if (paren == std::string::npos || paren + 2 >= line.size()) return true;
    char state = line[paren + 2];
    return state != 'R' && state != 'D';
}

bool PtyScreen::settle(Ms quiet, Ms cap) {
    auto start = Clock::now(), last = start;
    for (;;) {
        if (pump(Ms(10)) || !childIdle()) last = Clock::now();
        auto now = Clock::now();
        if (now - last >= quiet) return true;
        if (now - start >= cap) return false;
    }
}

bool PtyScreen::waitUntil(const std::function<bool()> &cond, Ms timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cond()) return true;
        if (Clock::now() >= deadline) return false;
        pump(Ms(20));
    }
}

bool PtyScreen::waitFor(std::string_view text, Ms timeout) {
    return waitUntil([&] { return contains(text); }, timeout);
}

// Reads the rest of the output once the slave side is closed (EIO marks its end).
void PtyScreen::drain() {
    auto deadline = Clock::now() + kHangupCap;
    char buf[kReadChunk];
    while (Clock::now() < deadline) {
        pollfd pfd{master_, POLLIN, 0};
        if (poll(&pfd, 1, 20) <= 0) continue;
        ssize_t n = read(master_, buf, sizeof buf);
        if (n < 0 && errno == EIO) return;
        if (n == 0) return;
        if (n > 0) feed(buf, size_t(n));
    }
}

ExitStatus PtyScreen::finish(Ms timeout) {
    if (pid_ <= 0) return status_;
    auto deadline = Clock::now() + timeout;
    int st = 0;
    for (;;) {
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) break;
        if (r < 0 && errno != EINTR) fail("waitpid");
        if (Clock::now() >= deadline) {
            killChild();
            while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
            }
            status_.timedOut = true;
            pid_ = -1;
            reapGroup();
            break;
        }
        pump(Ms(10));
    }
    pid_ = -1;
    if (!status_.timedOut && WIFEXITED(st)) status_.code = WEXITSTATUS(st);
    if (!status_.timedOut && WIFSIGNALED(st)) status_.signal = WTERMSIG(st);
    tcgetattr(slave_, &exitModes_);
    close(slave_);
    slave_ = -1;
    drain();
    closeFds();
    return status_;
}

std::string PtyScreen::row(int n, Blanks blanks) const {
    if (n < 0 || n >= rows_) throw std::out_of_range("row " + std::to_string(n));
    std::string out;
    for (int c = 0; c < cols_; c++) {
        VTermScreenCell vc;
        vterm_screen_get_cell(screen_, VTermPos{n, c}, &vc);
        if (vc.chars[0] == uint32_t(-1)) continue; // right half of a wide character
        appendChar(out, vc.chars[0] ? vc.chars[0] : ' ', utf8_);
    }
    if (blanks == Blanks::trim) out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

ScreenCell PtyScreen::cell(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_)
        throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(col));
    VTermScreenCell vc;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &vc);
    ScreenCell out;
    if (vc.chars[0] != 0 && vc.chars[0] != uint32_t(-1)) out.ch = char32_t(vc.chars[0]);
    out.bold = vc.attrs.bold;
    out.underline = vc.attrs.underline != 0;
    out.reverse = vc.attrs.reverse;
    return out;
}

ScreenPos PtyScreen::cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

std::string PtyScreen::text() const {
    std::string out;
    for (int r = 0; r < rows_; r++)
        out += row(r) + "\n";
    return out;
}

std::string termiosDiff(const termios &a, const termios &b) {
    std::ostringstream out;
    auto flags = [&](const char *name, tcflag_t x, tcflag_t y) {
        if (x != y) out << name << " 0x" << std::hex << x << " -> 0x" << y << std::dec << "; ";
    };
    flags("c_iflag", a.c_iflag, b.c_iflag);
    flags("c_oflag", a.c_oflag, b.c_oflag);
    flags("c_cflag", a.c_cflag, b.c_cflag);
    flags("c_lflag", a.c_lflag, b.c_lflag);
    for (int i = 0; i < NCCS; i++)
        if (a.c_cc[i] != b.c_cc[i])
            out << "c_cc[" << i << "] " << int(a.c_cc[i]) << " -> " << int(b.c_cc[i]) << "; ";
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b))
        out << "speed changed; ";
    return out.str();
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kel-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) fail("mkdtemp");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
    std::filesystem::path p = file(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string TempDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file(name));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDir::exists(std::string_view name) const { return std::filesystem::exists(file(name)); }
