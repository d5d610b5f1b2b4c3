// The file management commands. Names reach the system calls as they are:
// nothing here is ever handed to a shell.
#include "sysutils.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corutils.h"
#include "dxio.h"
#include "file.h"
#include "getparam.h"
#include "globals.h"
#include "scrout.h"

int listpid = 0;

static const char renamefail[] = "Couldn't exec command to rename file";
static const char listfail[] = "Error in executing LIST: command not found?";

void deletefile() {
    if (unlink(target(curfile)) != 0) { // the corefile's name: the file it was read from
        diserr("Unable to delete file");
        del = 2;
    }
}

// Copy every byte of descriptor in to descriptor out; 0 when all went.
static int copybytes(int in, int out) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return -1;
            done += w;
        }
    }
}

// A copy of the regular file from, with its mode, under the name to: written beside
// to and renamed there, so that to is either untouched or whole. 0, or -1 with errno.
static int copyfile(const char *from, const char *to) {
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat st;
    char tmp[PATH_MAX];
    int n = snprintf(tmp, sizeof tmp, "%s.XXXXXX", to);
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || n < 0 || size_t(n) >= sizeof tmp) {
        close(in);
        errno = EINVAL;
        return -1;
    }
    int out = mkostemp(tmp, O_CLOEXEC); // beside the target, so the last step is a rename
    if (out < 0) {
        int e = errno;
        close(in);
        errno = e;
        return -1;
    }
    int ok = copybytes(in, out) == 0 && fchmod(out, st.st_mode & 07777) == 0;
    int e = errno;
    ok = close(out) == 0 && ok;
    close(in);
    if (ok) ok = rename(tmp, to) == 0;
    if (!ok) {
        e = errno ? errno : e;
        unlink(tmp); // the target, if there was one, is untouched
        errno = e;
        return -1;
    }
    return 0;
}

int copyrename(const char *from, const char *to) {
    if (copyfile(from, to) != 0) return -1;
    unlink(from);
    return 0;
}

int movename(const char *from, const char *to) {
    if (rename(from, to) == 0) return 0;
    if (errno != EXDEV) return -1;
    return copyrename(from, to);
}

void newname() {
    if (curfile[0] == '\0') {
        diserr("Empty current file name");
        del = 2;
        return;
    }
    if (targetstring[0] == '\0') {
        diserr("Empty destination file name");
        del = 2;
        return;
    }
    char old[PATHLEN];
    snprintf(old, sizeof old, "%s", target(curfile));
    snprintf(curfile, sizeof curfile, "%s", targetstring);
    int fd = open(curfile, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        char ask[sizeof curfile + 32];
        snprintf(ask, sizeof ask, " Overwrite file:%s?", curfile);
        if (diserr(ask) == 2) return;
    }
    if (movename(old, curfile) != 0) {
        diserr(renamefail);
        del = 2;
    }
}

// UPDATE: the file (through any link) is copied to name.bak beside it, then the
// corefile is written over it the safe way; a failed write leaves the file as it was.
void update() {
    COREFILE &c = cc();
    if (c.filname[0] == '\0') {
        diserr("Empty filename");
        del = 2;
        return;
    }
    snprintf(curfile, sizeof curfile, "%s", c.filname);
    char bak[sizeof curfile + 4];
    snprintf(bak, sizeof bak, "%s.bak", curfile);
    if (strlen(bak) < sizeof targetstring) snprintf(targetstring, sizeof targetstring, "%s", bak);
    char path[PATH_MAX], bakpath[PATH_MAX + 8];
    int fd = realpath(filepath(), path) ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        diserr("File not saved, do the SAve command first");
        del = 2;
        return;
    }
    close(fd);
    if (!mayoverwrite(path)) {
        del = 2;
        return;
    }
    snprintf(bakpath, sizeof bakpath, "%s.bak", path);
    if (copyfile(path, bakpath) != 0) {
        char msg[80];
        snprintf(msg, sizeof msg, "Unable to create .bak file:errno=%d. Update cancelled.", errno);
        diserr(msg);
        del = 2;
        return;
    }
    param[2] = param[3] = 0; // the whole corefile
    ioerr = 0;
    putfile();
    if (ioerr == 1) del = 2;
}

#ifndef KEL_LISTDIR
#define KEL_LISTDIR "../libexec/kel"
#endif

void findlister(char *path, size_t size) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        char *slash = strrchr(self, '/');
        if (slash) {
            *slash = '\0';
            // Beside kel in the build folder, then where an installation puts it.
            static const char *const dirs[] = {"", "/" KEL_LISTDIR};
            for (const char *dir : dirs) {
                int w = snprintf(path, size, "%s%s/list", self, dir);
                if (w > 0 && size_t(w) < size && access(path, X_OK) == 0) return;
            }
        }
    }
    snprintf(path, size, "list"); // through the search path
}

// In the listing child: descriptors 0 to 9 closed (0 to 2 reopened on the null
// device), the program started; on failure one byte on `status`, then the end.
[[noreturn]] static void listchild(const char *prog, char *const argv[], int status) {
    for (int fd = 0; fd < 10; fd++)
        close(fd);
    int nul = open("/dev/null", O_RDWR); // descriptor 0
    if (nul == 0) {
        dup2(0, 1);
        dup2(0, 2);
    }
    execvp(prog, argv);
    char b = 1;
    ssize_t r = write(status, &b, 1);
    (void)r;
    _exit(1);
}

// Start the listing program; 1 when it is running.
static int startlister(char *const argv[]) {
    char prog[PATH_MAX];
    findlister(prog, sizeof prog);
    int st[2];
    if (pipe2(st, O_CLOEXEC) != 0) return 0;
    int wr = fcntl(st[1], F_DUPFD_CLOEXEC, 10); // out of the range the child closes
    close(st[1]);
    if (wr < 0) {
        close(st[0]);
        return 0;
    }
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) listchild(prog, argv, wr);
    close(wr);
    int started = 0;
    if (pid > 0) {
        char b;
        ssize_t r;
        while ((r = read(st[0], &b, 1)) < 0 && errno == EINTR) {
        }
        started = r == 0; // the end of the pipe without a byte: the program image runs
        listpid = pid;
        watchchild(pid);
    }
    close(st[0]);
    return started;
}

void list() {
    reapchildren();
    const char *file = listfile[0] ? listfile : cc().filname;
    if (file[0] == '\0') {
        diserr("Input file name not specified and No Work file name");
        del = 2;
        return;
    }
    char first[16], last[16], copies[16];
    snprintf(first, sizeof first, "%d", param[2]);
    snprintf(last, sizeof last, "%d", param[3]);
    snprintf(copies, sizeof copies, "%d", param[4]);
    char name[sizeof curfile], init[sizeof listinitfile];
    snprintf(name, sizeof name, "%s", file);
    snprintf(init, sizeof init, "%s", listinitfile[0] ? listinitfile : "list.init");
    char arg0[] = "list";
    char *argv[] = {arg0, name, first, last, copies, init, nullptr};
    if (!startlister(argv)) {
        diserr(listfail);
        del = 2;
    }
}
