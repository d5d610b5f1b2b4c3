// Signal handling. A handler records its signal in a flag and writes one byte
// into a pipe, so that a wait for a key wakes up; `handlesignals`, called from
// the main flow, then does the work. Output of a redraw therefore never lands in
// the middle of a display command being formatted or written.
#include "syshandler.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "corutils.h"
#include "display.h"
#include "file.h"
#include "linutils.h"
#include "scrin.h"
#include "scrout.h"
#include "terminal.h"
#include "dxio.h"
#include "syn_cf.h"

static volatile sig_atomic_t gotwinch, gotcont, gottstp, gotint, gotpipe, gotquit;
static volatile sig_atomic_t woken; // a handler wrote into the wake-up pipe
static int wakepipe[2] = {-1, -1};
static int busy; // handlesignals is at work: a redraw that waits for a key must not start another

static const char nojobmsg[] = " No job-control shell can continue kel: suspend refused ";

int sigwakefd() { return wakepipe[0]; }

// Every handled signal: remember it and wake the key wait.
static void recordsig(int sig) {
    int saved = errno;
    switch (sig) {
    case SIGWINCH:
        gotwinch = 1;
        break;
    case SIGCONT:
        gotcont = 1;
        break;
    case SIGTSTP:
        gottstp = 1;
        break;
    case SIGINT: // without a screen nobody types at the command line: it ends the run
        if (batch)
            gotquit = sig;
        else
            gotint = 1;
        abortreq = 1; // a generation under way stops expanding
        break;
    case SIGPIPE:
        gotpipe = 1;
        break;
    default:
        gotquit = sig;
        break; // SIGTERM, SIGHUP
    }
    if (wakepipe[1] >= 0) {
        woken = 1;
        char b = 0;
        ssize_t r = write(wakepipe[1], &b, 1); // a full pipe already wakes the wait
        (void)r;
    }
    errno = saved;
}

static const int handled[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGINT, SIGPIPE, SIGTERM, SIGHUP};

void setsig() {
    if (wakepipe[0] < 0 && pipe2(wakepipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakepipe[0] = wakepipe[1] = -1;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = recordsig;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int s : handled)
        sigaddset(&sa.sa_mask, s);
    for (int s : handled)
        sigaction(s, &sa, nullptr);
    signal(SIGXFSZ, SIG_IGN); // a write past the file-size limit fails; it does not end kel
}

void setfpehook(void (*hook)(int)) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = hook ? hook : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGFPE, &sa, nullptr);
}

int takeinterrupt() {
    if (!gotint) return 0;
    gotint = 0;
    return 1;
}

// Empties the wake-up pipe, when a handler wrote into it. The mark is taken down first:
// a signal after that marks it again, so its byte is never left unread.
static void drainwake() {
    if (!woken) return;
    woken = 0;
    char buf[64];
    if (wakepipe[0] >= 0)
        while (read(wakepipe[0], buf, sizeof buf) > 0) {
        }
}

// A full redraw whatever the silent switch says, then the cursor back where it was
// and, when asked, the bell.
void forcedredraw(bool bell) {
    int wasvisible = visible;
    visible = 1;
    gendis();
    restorecursor();
    if (bell) ibeep();
    termio.flush();
    visible = wasvisible;
}

// After a size change the current line, if now below the window, becomes its first line.
static void keepline() {
    COREFILE &c = cc();
    if (c.disln && c.lnptr && distance(c.disln, c.lnptr) >= depth) c.disln = c.lnptr;
}

// The window size changed (or may have): new geometry and a redraw.
static void windowchange() {
    if (getwindsize()) {
        keepline();
        forcedredraw(true);
    } else {
        txtcur();
        gendis();
    }
    putstats();
    discur();
    restorecursor();
    termio.flush();
}

// The parent of process pid, from /proc; 0 when it cannot be read.
static pid_t parentof(pid_t pid) {
    if (pid == getpid()) return getppid();
    char path[64], buf[512];
    snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return 0;
    buf[n] = 0;
    const char *p = strrchr(buf, ')'); // the name may hold blanks and brackets
    int ppid = 0;
    if (!p || sscanf(p + 1, " %*c %d", &ppid) != 1) return 0;
    return ppid;
}

// 1 when a job-control shell can continue kel once stopped: some ancestor in kel's
// process group has its parent in the same session but in another group (a shell
// that runs jobs in groups of their own). Under "sh -c", or as a session's leader,
// nobody could.
int jobcontrol() {
    pid_t group = getpgrp(), session = getsid(0);
    pid_t pid = getpid();
    for (int depth = 0; depth < 64; depth++) {
        pid_t parent = parentof(pid);
        if (parent <= 1 || getsid(parent) != session) return 0;
        if (getpgid(parent) != group) return 1;
        pid = parent;
    }
    return 0;
}

// The suspend key: stop the driver program, or hand the terminal back and stop
// when a shell can continue kel; otherwise say why nothing happens.
static void suspend() {
    if (childpid) {
        voluntary = 0;
        suspendprog();
        return;
    }
    if (!jobcontrol()) {
        progress(nojobmsg);
        termio.flush();
        return;
    }
    scrclear();
    reseterm();
    raise(SIGSTOP); // SIGCONT then asks for the redraw
}

// Continued after a stop: working modes again and a full redraw.
static void resume() {
    physterm();
    initerm();
    getwindsize();
    keepline();
    forcedredraw();
}

// SIGTERM or SIGHUP: edited corefiles written aside, the terminal back as it was
// found, where the copies are, then the end the signal asks for.
static void terminate(int sig) {
    const char *where = saveaside();
    endprog();
    reseterm();
    if (where) {
        ssize_t r = write(batch ? STDERR_FILENO : STDOUT_FILENO, where, strlen(where));
        (void)r;
    }
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

// For waits outside the key wait (a file being read, a question to the person): the
// wake-up pipe is emptied, and a terminating signal is acted on at once; the other
// signals stay recorded for the next key wait.
void takequit() {
    drainwake();
    if (gotquit) terminate(gotquit);
}

// 1 while a recorded signal waits to be acted on.
static int pending() { return gotwinch || gotcont || gottstp || gotint || gotpipe || gotquit; }

int signalled() { return !busy && pending(); }

void handlesignals() {
    drainwake(); // the flags stay set for the outer call
    if (busy || !pending()) return;
    busy = 1;
    char saved[DUMSGLEN]; // a message being formatted in the shared buffer survives
    memcpy(saved, dumsg, sizeof saved);
    while (pending()) {
        if (gotquit) terminate(gotquit);
        if (gottstp) {
            gottstp = 0;
            suspend();
        }
        if (gotcont) {
            gotcont = 0;
            gotwinch = 0; // the redraw reads the size anew
            resume();
        }
        if (gotwinch) {
            gotwinch = 0;
            windowchange();
        }
        if (takeinterrupt()) interruptkey();
        if (gotpipe) {
            gotpipe = 0;
            killprog();
        }
    }
    memcpy(dumsg, saved, sizeof saved);
    busy = 0;
}
