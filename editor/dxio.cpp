// The driver program on two pipes, and the shell escape.
//
// A driver is a child whose standard output is the editor's keyboard (read
// through `kelinput` by kelgetc once `inptr` points at it) and whose standard
// input receives acknowledgements, EMIT blocks and ASK answers through
// `keloutput`. The driver runs in its own process group, so the terminal's
// interrupt and suspend characters reach only the editor, which decides.
//
// Writes never block the editor for good: the editor's end of the driver's
// input is non-blocking, a write waits at most `progstall` milliseconds for a
// driver that does not read, and a failed write (the driver gone, or stuck)
// only raises `progbroken`. The stream is never closed under a writer: the
// main flow ends the driver at its next check (`progcheck`). Writes to the
// driver raise no broken-pipe signal.
#include "dxio.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corutils.h"
#include "editor_seam.h"
#include "file.h"
#include "getparam.h"
#include "globals.h"
#include "scrin.h"
#include "scrout.h"
#include "sys_linux.h"
#include "syshandler.h"
#include "termutils.h"
#include "terminal.h"

int progstate = 0;
int childpid = 0;
int voluntary = 1; // a suspension counts as voluntary unless the suspend key's signal says not
int progtrans = 1;
int kelinput = -1;
FILE *keloutput = nullptr;
int progstall = 5000;
int progbroken = 0;

constexpr int NWATCHED = 32; // listing programs and other children not yet collected
static pid_t watched[NWATCHED];

constexpr int CWDSHOWN = 200; // longest working directory shown on the help line
static const char backmsg[] = " Keyboard back from the driver (SWITCH 1 hands it over again) ";
static const char nodirmsg[] = "Directory not found (or no permission)";

// Milliseconds of a steady clock.
static int64_t nowms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// One write to the driver with the broken-pipe signal held back: a driver that
// has gone shows as EPIPE, and the signal that write raised is taken away again.
static ssize_t quietwrite(int fd, const char *buf, size_t n) {
    sigset_t pipeset, old, pending;
    sigemptyset(&pipeset);
    sigaddset(&pipeset, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeset, &old);
    sigpending(&pending);
    bool wasdue = sigismember(&pending, SIGPIPE); // one already due stays due
    ssize_t w = write(fd, buf, n);
    int err = errno;
    if (w < 0 && err == EPIPE && !wasdue) {
        struct timespec none = {0, 0};
        sigtimedwait(&pipeset, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return w;
}

// Write of the stream `keloutput`: every byte goes out, or `progbroken` is set
// and the rest is dropped. Waits for a full pipe at most `progstall` ms without
// progress.
static ssize_t pipewrite(void *cookie, const char *buf, size_t n) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
    size_t done = 0;
    int64_t deadline = nowms() + progstall;
    while (done < n && !progbroken) {
        ssize_t w = quietwrite(fd, buf + done, n - done);
        if (w > 0) {
            done += size_t(w);
            deadline = nowms() + progstall;
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN && nowms() < deadline) {
            struct pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, 50);
        } else {
            progbroken = 1; // the driver has gone (EPIPE) or stopped reading
        }
    }
    return ssize_t(n);
}

// Close of the stream `keloutput`.
static int pipeclose(void *cookie) {
    return close(static_cast<int>(reinterpret_cast<intptr_t>(cookie)));
}

// Give descriptor fd the number target in a child, without close-on-exec.
static void movefd(int fd, int target) {
    if (fd == target)
        fcntl(fd, F_SETFD, 0);
    else
        dup2(fd, target);
}

void watchchild(int pid) {
    reapchildren();
    for (pid_t &w : watched)
        if (w == 0) {
            w = pid;
            return;
        }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void reapchildren() {
    for (pid_t &w : watched)
        if (w > 0 && waitpid(w, nullptr, WNOHANG) != 0) w = 0;
}

// Wait for one child and return its status (-1 when it cannot be had).
static int waitfor(pid_t pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0)
        if (errno != EINTR) return -1;
    return st;
}

// In a child: start the file named by curfile, through the search path when
// the name has no "/". Returns only on failure.
static void call_execlp() { execlp(curfile, curfile, static_cast<char *>(nullptr)); }

// In a child: the shell with the flags and, unless null, the command.
static void call_execl(const char *flags, const char *command) {
    execl("/bin/sh", "sh", flags, command, static_cast<char *>(nullptr));
}

int setpipe() {
    int kelpipe[2], progpipe[2];
    if (pipe2(kelpipe, O_CLOEXEC) != 0) return 0;
    if (pipe2(progpipe, O_CLOEXEC) != 0) {
        close(kelpipe[0]);
        close(kelpipe[1]);
        return 0;
    }
    fflush(stdout); // nothing buffered is written twice
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        movefd(progpipe[0], STDIN_FILENO);
        movefd(kelpipe[1], STDOUT_FILENO);
        call_execlp(); // the pipes' own descriptors close on exec
        _exit(1);
    }
    close(kelpipe[1]);
    close(progpipe[0]);
    FILE *out = nullptr;
    if (pid > 0) {
        setpgid(pid, pid);
        fcntl(progpipe[1], F_SETFL, O_NONBLOCK);
        cookie_io_functions_t io = {nullptr, pipewrite, nullptr, pipeclose};
        out = fopencookie(reinterpret_cast<void *>(intptr_t(progpipe[1])), "w", io);
    }
    if (!out) {
        close(progpipe[1]);
        close(kelpipe[0]);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitfor(pid);
        }
        return 0;
    }
    keloutput = out;
    kelinput = kelpipe[0];
    childpid = pid;
    progbroken = 0;
    return 1;
}

void runprog() {
    reapchildren();
    if (progstate != 0) {
        diserr("Program already running");
        return;
    }
    if (!setpipe()) {
        diserr("Can't set up pipes");
        return;
    }
    progstate = 1;
    progtrans = 1;
    voluntary = 1;
    inptr = kelinput;
}

void suspendprog() {
    if (progstate == 0 || childpid <= 0) return; // never a signal to a whole process group
    progstate = 2;
    kill(childpid, SIGSTOP);
}

void resumeprog() {
    if (progstate != 2 || childpid <= 0) {
        diserr(" No suspended program! ");
        return;
    }
    progstate = 1;
    kill(childpid, SIGCONT);
    if (voluntary) acknowledge();
    voluntary = 1;
}

void acknowledge() {
    if (progstate == 1) progsend("\n", 1);
}

void ackprog() { acknowledge(); }

int progsend(const char *bytes, size_t n) {
    if (progstate == 0 || !keloutput) return 0;
    fwrite(bytes, 1, n, keloutput);
    fflush(keloutput);
    return !progcheck();
}

// The engine's way to the driver: its listings and sentences.
int driver_running() { return progstate == 1 && keloutput != nullptr; }

int driver_send(const char *bytes, int len) {
    return len > 0 && driver_running() && progsend(bytes, size_t(len));
}

int progcheck() {
    if (!progbroken || progstate == 0) return 0;
    killprog();
    return 1;
}

// The editor's ends of the pipes closed, input back to the keyboard, no driver.
static void closeprog() {
    if (keloutput) {
        progbroken = 1; // anything still buffered is dropped, not written
        fclose(keloutput);
        keloutput = nullptr;
    }
    if (kelinput >= 0) {
        if (inptr == kelinput) inptr = STDIN_FILENO;
        close(kelinput);
        kelinput = -1;
    }
    progstate = 0;
    progbroken = 0;
    voluntary = 1;
}

void killprog() {
    reapchildren();
    closeprog();
    if (childpid > 0) {
        kill(childpid, SIGKILL);
        waitfor(childpid);
    }
    childpid = 0;
}

// 1 once the driver has ended (it is then collected); waits at most ms for it.
static int ended(pid_t pid, int ms) {
    int64_t deadline = nowms() + ms;
    for (;;) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return 1;
        if (nowms() >= deadline) return 0;
        struct timespec nap = {0, 10 * 1000 * 1000};
        nanosleep(&nap, nullptr);
    }
}

void endprog() {
    reapchildren();
    closeprog(); // the driver reads the end of its input
    pid_t pid = childpid;
    childpid = 0;
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    kill(pid, SIGCONT); // a stopped driver could not act on SIGTERM
    if (ended(pid, ENDWAIT)) return;
    kill(pid, SIGKILL);
    waitfor(pid);
}

void progwatch() {
    if (childpid <= 0 || !ended(childpid, 0)) return;
    childpid = 0; // collected: its number may already belong to another process
    closeprog();
}

void keyboardback() {
    if (progstate == 1) {
        voluntary = 0; // the user's doing, as the terminal's suspend key
        suspendprog();
    }
    inptr = STDIN_FILENO;
    dutransmit("$mU###");
    progress(backmsg);
}

void swinput() {
    switch (param[1]) {
    case 0:
        voluntary = 1;
        suspendprog();
        inptr = STDIN_FILENO;
        dutransmit("$mU###");
        break;
    case 1:
        resumeprog();
        if (progstate == 1) inptr = kelinput;
        break;
    case 2:
        killprog();
        inptr = STDIN_FILENO;
        dutransmit("$mU###");
        break;
    default:
        break;
    }
}

void emit() {
    if (param[4] != 1 || progstate != 1 || !keloutput) return;
    int saved = corenum;
    FILE *savedf = fptr;
    if (param[1] >= 1 && param[1] <= 18) corenum = param[1];
    fptr = keloutput;
    pfile();
    fptr = savedf;
    corenum = saved;
    fputs("$$$\r\n", keloutput);
    fflush(keloutput);
    progcheck();
}

// Bytes straight to the terminal while the screen is handed over.
static void rawout(const char *s) {
    if (batch) return; // standard output is the script's, not a screen
    fputs(s, stdout);
    fflush(stdout);
}

// 1 when the keys come from the user at the terminal: there is a screen, no driver runs,
// and input is not left on the pipe of a stopped one. Only then may the shell escape wait
// for a key, as a driver or a script is never left waiting for a key only a user can give.
static bool keysfromuser() { return !batch && progstate != 1 && inptr == STDIN_FILENO; }

// Start the shell and wait for it; 0 when it could not be started.
static int runshell(const char *flags, const char *command) {
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        call_execl(flags, command);
        static const char failed[] = "System error: execl failed\r";
        ssize_t r = write(STDOUT_FILENO, failed, sizeof failed - 1);
        (void)r;
        _exit(1);
    }
    if (pid < 0) return 0;
    waitfor(pid);
    return 1;
}

void calsys() {
    reapchildren();
    termio.flush();
    reseterm();
    scrclear();
    rawout(sysstring);
    rawout("\r\n");
    bool user = keysfromuser();
    bool interactive = sysstring[0] == '\0' && user;
    if (!runshell(interactive ? "-i" : COMMANDFLAG, interactive ? nullptr : sysstring)) {
        rawout("System error: vfork failed.\r");
        del = 2;
    }
    initerm();
    if (user) {
        rawout("\r\n\nType [return] to continue\r");
        int keep = del;
        gcr();
        del = keep;
    }
    physterm();
    forcedredraw();
}

void changedir() {
    if (sysstring[0] != '\0') {
        if (chdir(sysstring) != 0) {
            diserr(nodirmsg);
            del = 2;
        }
        return;
    }
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) {
        diserr(nodirmsg);
        del = 2;
        return;
    }
    char shown[CWDSHOWN + 1];
    size_t len = strlen(cwd);
    if (len <= CWDSHOWN)
        snprintf(shown, sizeof shown, "%s", cwd);
    else // the deep end of the path is the part worth seeing
        snprintf(shown, sizeof shown, "...%s", cwd + len - (CWDSHOWN - 3));
    diserr(shown);
}

void directory() {
    const char *listing = nullptr;
    switch (param[1]) { // letter number: none 0, "b" 2, "f" 6, "t" 20
    case 0:
    case 2:
        listing = SHORTDIR;
        break;
    case 6:
        listing = LONGDIR;
        break;
    case 20:
        listing = TOPDIR;
        break;
    default:
        break;
    }
    if (!listing) {
        diserr("Invalid Argument");
        pushfn("DI");
        return;
    }
    snprintf(sysstring, sizeof sysstring, "%s", listing);
    calsys();
}

void askreply(const char *text) {
    if (progstate == 1) progsend(text, strlen(text)); // a stopped driver hears nothing
}
