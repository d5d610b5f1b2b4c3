// Text files and corefiles: file checks, the line reader and writer, and the file
// commands. See file.h.
#include "file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corutils.h"
#include "cursors.h"
#include "display.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "pending.h"
#include "scan.h"
#include "scrout.h"
#include "tabs.h"

FILE *fptr = nullptr;
int ioerr = 0;
int linetype = K_EMPTY;
int fetchstyle = 1;
int octflag = 0;
int lfonly = 1;
struct stat fstat_buf;
int f_mode = 0;
int (*recordcheck)(int first) = recchk;

constexpr int LASTLINE = 200000; // the last line when a range gives none
constexpr size_t IOBUF = 1 << 16;

static int32_t linelen;           // length of the line gline stored last
static int lineread;              // 1 when gline read a line to keep (possibly without a line feed)
static int replaced;              // bytes 255 replaced during the current read
static LINE *chainbefore;         // the chain's last header before the line just stored
static char created[NAMELEN + 1]; // the file faw has just created, empty
static long linesput;             // lines the last pfile wrote

// ---- File checks ----------------------------------------------------------------

// An empty name fails every check, with its own message.
static int emptyname() {
    if (curfile[0]) return 0;
    diserr("Empty filename");
    del = 2;
    return 1;
}

static void refuse(const char *msg) {
    diserr(msg);
    del = 2;
}

int openread() {
    int fd = open(curfile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void fpr() {
    if (emptyname()) return;
    int fd = openread();
    if (fd < 0) return refuse("File not found (or no read permission)");
    close(fd);
}

void fprs() {
    int fd = curfile[0] ? openread() : -1;
    if (fd < 0)
        del = 2;
    else
        close(fd);
}

// Opened for writing without truncating or creating: the test changes nothing.
void fpw() {
    if (emptyname()) return;
    int fd = open(curfile, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse("File not found (or no write permission)");
    close(fd);
}

void faw() {
    created[0] = '\0';
    if (emptyname()) return;
    int fd = open(curfile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return refuse("File already exists (or no write permission)");
    close(fd);
    memcpy(created, curfile, sizeof created);
}

int getfstat() {
    if (stat(curfile, &fstat_buf) != 0) return 0;
    f_mode = int(fstat_buf.st_mode);
    return 1;
}

void fpx() {
    if (emptyname()) return;
    if (getfstat() && S_ISREG(fstat_buf.st_mode) && (fstat_buf.st_mode & S_IXUSR) &&
        !S_ISDIR(fstat_buf.st_mode))
        return;
    refuse("Requested file cannot be located (or is not executable)!");
}

// ---- Reading ----------------------------------------------------------------------

// One byte of the line at position n above the top; ioerr 1 at the arena's end.
static bool store(int64_t n, int chr) {
    if (n < INT32_MAX && topput(n, static_cast<unsigned char>(chr))) return true;
    ioerr = 1;
    return false;
}

// A tab: spaces up to the next tab stop, each checked against the arena's end.
static bool tabfill(int64_t &n) {
    do {
        if (!store(n, ' ')) return false;
        n++;
    } while (!tabcol(n + 1 < INT_MAX ? int(n + 1) : INT_MAX));
    return true;
}

// Line-kind marker letter to kind; -1 when the letter marks nothing.
static int markerkind(unsigned char letter) {
    switch (letter) {
    case 'r':
        return K_RECORD;
    case 'm':
        return K_MATH;
    case 'h':
        return K_FILE4;
    case 'a':
        return K_FILE6;
    default:
        return -1;
    }
}

// The marker at the start of the n bytes at the top sets linetype; returns the length
// left once the marker is taken off.
static int64_t takemarker(int64_t n) {
    unsigned char *t = textbase + avail;
    if (fetchstyle != 1 || n < 2 || t[0] != '\\') return n;
    int kind = markerkind(t[1]);
    if (kind >= 0) {
        linetype = kind;
        memmove(t, t + 2, size_t(n - 2));
        return n - 2;
    }
    if (t[1] == 'l' && n == 2) {
        linetype = K_PICTURE; // pictures hold no text of their own
        return 0;
    }
    linetype = K_TEXT;
    return n;
}

int64_t gline() {
    linetype = K_EMPTY;
    lineread = 0;
    int64_t n = 0;
    int any = 0;
    for (;;) {
        int c = getc_unlocked(fptr);
        if (c == EOF) {
            ioerr = ferror(fptr) ? 1 : 2;
            break;
        }
        any = 1;
        if (c == '\n' || c == '\v') break;
        if (c == '\r') continue;
        if (c == '\t' && octflag == 0) {
            if (!tabfill(n)) break;
            continue;
        }
        if (c == FREEBYTE) replaced++;
        if (!store(n, c)) break;
        n++;
    }
    while (n > 0 && textbase[avail + n - 1] == ' ')
        n--;
    n = takemarker(n);
    if (n > 0 && linetype == K_EMPTY) linetype = K_TEXT;
    linelen = int32_t(n);
    lineread = ioerr == 0 || (ioerr == 2 && any);
    return avail + n;
}

void skipline() {
    for (;;) {
        int c = getc_unlocked(fptr);
        if (c == EOF) {
            ioerr = ferror(fptr) ? 1 : 2;
            return;
        }
        if (c == '\n' || c == '\v') return;
    }
}

// Take back the line just stored: it is the top of the arena and of the chain.
static void dropline() {
    COREFILE &f = cc();
    LINE *l = f.lnptr;
    LINE *prev = l->up;
    if (l == lastphys && avail == l->index + l->length) {
        chainbefore->nextphys = nullptr;
        lastphys = chainbefore;
        avail = l->index;
        l->object = K_EMPTY; // its bytes are above the top now: nothing to free
    }
    removeline();
    f.lnptr = prev;
}

// The line gline read becomes a line after lnptr; a record check keeps only the
// record lines that pass it.
static void storeline(int checking, int &firstrec) {
    if (checking && linetype != K_RECORD) return;
    if (!alloclnok(linetype, linelen)) {
        ioerr = 1;
        return;
    }
    chainbefore = lastphys;
    if (linetype != K_EMPTY) linkphys();
    if (!checking) return;
    int keep = recordcheck(firstrec);
    firstrec = 0;
    if (!keep) dropline();
}

void gfile() {
    int first = param[2], last = param[3];
    if (first == 0 && last == 0) {
        first = 1;
        last = LASTLINE;
    }
    int checking = recboolcheck[0] != '\0';
    int firstrec = 1;
    ioerr = 0;
    replaced = 0;
    int fd = openread();
    fptr = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!fptr) {
        if (fd >= 0) close(fd);
        diserr("File not found (or no read permission)");
        ioerr = 2;
        return;
    }
    static char buf[IOBUF];
    setvbuf(fptr, buf, _IOFBF, sizeof buf);
    while (last > 0 && ioerr == 0) {
        if (first < 2) {
            gline();
            if (lineread) storeline(checking, firstrec);
        } else {
            skipline();
        }
        first--;
        last--;
        if (!reserve) ioerr = 1;
    }
    fclose(fptr);
    fptr = nullptr;
}

void getfile() {
    gfile();
    if (ioerr == 1)
        diserr(" File Truncated ");
    else if (ioerr == 3)
        diserr(" Bad Picture Encountered ");
    else if (replaced)
        diserr(" Byte 255 Replaced ");
}

void fetchfile() {
    COREFILE &f = cc();
    removefile();
    initfile();
    garbage();
    getfile();
    if (f.lncount == 0) {
        allocln(K_EMPTY, 0);
        if (f.lnptr != f.header) makeobject();
    }
    nmeset();
    wrwholescreen();
}

// Read the file after lnptr, leaving the cursor's line where it was.
static void readafter(LINE *after) {
    COREFILE &f = cc();
    LINE *keep = f.lnptr;
    garbage();
    f.lnptr = after;
    getfile();
    f.lnptr = keep;
    f.edited = 1;
    redisplay = RD_ALL;
}

void insrtfile() { readafter(cc().lnptr); }

void appendfile() { readafter(cc().header->up); }

// ---- Writing ----------------------------------------------------------------------

// The marker written before a line, by kind 0 to 6 (pictures are written apart).
constexpr const char *markers[7] = {
    "",    // 0 text
    "\\r", // 1 record
    "\\l", // 2 picture
    "\\m", // 3 math
    "\\h", // 4
    "",    // 5 empty
    "\\a", // 6
};

void putl() {
    const LINE *l = cc().lnptr;
    size_t n = size_t(l->length);
    if (n > 0 && fwrite(textbase + l->index, 1, n, fptr) != n) ioerr = 1;
    if (!lfonly && putc_unlocked('\r', fptr) == EOF) ioerr = 1;
    if (putc_unlocked('\n', fptr) == EOF) ioerr = 1;
}

void pline() {
    int kind = cc().lnptr->object;
    if (kind < 0 || kind > 6) return;
    if (kind == K_PICTURE) {
        if (fputs("\\l\n", fptr) == EOF) ioerr = 1;
        return;
    }
    if (markers[kind][0] && fputs(markers[kind], fptr) == EOF) ioerr = 1;
    putl();
}

void pfile() {
    int first = param[2], last = param[3];
    if (first == 0 && last == 0) {
        first = 1;
        last = LASTLINE;
    }
    ioerr = 0;
    linesput = 0;
    detrfile();
    COREFILE &f = cc();
    LINE *keep = f.lnptr;
    for (f.lnptr = f.header->down; ioerr == 0 && f.lnptr != f.header && last > 0;
         f.lnptr = f.lnptr->down) {
        if (first <= 1) {
            pline();
            linesput++;
        }
        first--;
        last--;
    }
    f.lnptr = keep;
}

enum { W_REPLACE, W_APPEND };

// pfile into the open descriptor fd, which it closes; 1 when every write, the flush,
// the sync and the close succeeded.
static int writelines(int fd) {
    fptr = fdopen(fd, "w");
    if (!fptr) {
        close(fd);
        return 0;
    }
    setvbuf(fptr, nullptr, _IOFBF, IOBUF);
    pfile();
    int ok = ioerr == 0 && fflush(fptr) == 0;
    if (ok && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = 0; // devices
    if (fclose(fptr) != 0) ok = 0;
    fptr = nullptr;
    if (!ok) ioerr = 1;
    return ok;
}

// Copy the file at path to fd; 1 on success.
static int copyinto(const char *path, int fd) {
    int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    static char buf[IOBUF];
    ssize_t got;
    int ok = 1;
    while (ok && (got = read(in, buf, sizeof buf)) != 0) {
        if (got < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < got;) {
            ssize_t w = write(fd, buf + done, size_t(got - done));
            if (w > 0)
                done += w;
            else if (w == 0 || errno != EINTR)
                ok = 0;
        }
    }
    close(in);
    return ok;
}

// Write straight into the file: for devices, FIFOs, and folders where no temporary
// file can be made.
static int writeinplace(const char *path, int how) {
    int flags =
        O_WRONLY | O_NONBLOCK | O_CLOEXEC | (how == W_APPEND ? O_APPEND : O_TRUNC | O_CREAT);
    int fd = open(path, flags, 0666);
    if (fd < 0) return 0;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return writelines(fd);
}

// The folder part of path, "dir/" (or "" for the working folder), plus the temporary
// name pattern into temp; false when it does not fit.
static bool tempname(const char *path, char *temp, size_t size) {
    const char *slash = strrchr(path, '/');
    int dirlen = slash ? int(slash - path + 1) : 0;
    int n = snprintf(temp, size, "%.*s.kel-XXXXXX", dirlen, path);
    return n > 0 && size_t(n) < size;
}

// Write the line range of the current corefile to the file `name`: a temporary file
// in the same folder takes the text (after the old text when appending) and then
// replaces the file, keeping its mode and owner. 1 on success; the file is unchanged
// otherwise.
static int writeto(const char *name, int how) {
    char target[PATH_MAX];
    if (!realpath(name, target) && snprintf(target, sizeof target, "%s", name) >= PATH_MAX)
        return 0;
    struct stat st;
    int exists = stat(target, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return writeinplace(target, how);
    char temp[PATH_MAX + 16];
    int fd = tempname(target, temp, sizeof temp) ? mkostemp(temp, O_CLOEXEC) : -1;
    if (fd < 0) return writeinplace(target, how);
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = exists ? st.st_mode & 07777 : 0666 & ~mask;
    int ok = fchmod(fd, mode) == 0;
    if (exists && fchown(fd, st.st_uid, st.st_gid) != 0) {
        // another owner cannot always be kept: the copy stays ours
    }
    if (ok && how == W_APPEND && exists) ok = copyinto(target, fd);
    if (ok)
        ok = writelines(fd);
    else
        close(fd);
    if (ok) ok = rename(temp, target) == 0;
    if (!ok) unlink(temp);
    return ok;
}

// Report the end of a write: " Write Failed " and a failed command, or the corefile
// clean when asked and a note of what was written.
static void wrote(int ok, int clean) {
    if (!ok) {
        ioerr = 1;
        diserr(" Write Failed ");
        del = 2;
        return;
    }
    if (clean) cc().edited = 0;
    char note[NAMELEN + 48];
    snprintf(note, sizeof note, " Written: %.*s, %ld line%s ", NAMELEN, curfile, linesput,
             linesput == 1 ? "" : "s");
    lastingnote(note);
}

void savefile() {
    int ok = writeto(curfile, W_REPLACE);
    struct stat st;
    if (!ok && strcmp(created, curfile) == 0 && stat(curfile, &st) == 0 && st.st_size == 0)
        unlink(curfile); // the empty file faw made for this save
    created[0] = '\0';
    wrote(ok, 1);
}

void putfile() { wrote(writeto(curfile, W_REPLACE), 1); }

void ovrwritefile() {
    if (strcmp(curfile, cc().filname) != 0 && diserr(" Check name, not file fetched ") == 2) return;
    putfile();
}

void join() { wrote(writeto(curfile, W_APPEND), 0); }

// ---- Writing aside at a fatal signal ------------------------------------------------

constexpr size_t ASIDELEN = 2048;
static char asidemsg[ASIDELEN];

// Corefile n written aside in full; the name used goes to out, or "" on failure.
static void writeaside(int n, char *out, size_t size) {
    int p2 = param[2], p3 = param[3];
    param[2] = param[3] = 0;
    corenum = n;
    snprintf(out, size, "%s.save", core[n].filname);
    if (!core[n].filname[0] || !writeto(out, W_REPLACE)) {
        snprintf(out, size, "kel-core%d.save", n);
        if (!writeto(out, W_REPLACE)) out[0] = '\0';
    }
    param[2] = p2;
    param[3] = p3;
}

const char *saveaside() {
    int keep = corenum;
    size_t used = 0;
    int any = 0;
    asidemsg[0] = '\0';
    for (int n = 0; n < NCORE; n++) {
        if (!core[n].header || !core[n].edited) continue;
        char name[NAMELEN + 32];
        writeaside(n, name, sizeof name);
        int w = name[0]
                    ? snprintf(asidemsg + used, ASIDELEN - used, "%s '%s'", any ? "," : "", name)
                    : snprintf(asidemsg + used, ASIDELEN - used, "%s corefile %d NOT written",
                               any ? "," : "", n);
        if (w > 0) used = std::min(ASIDELEN - 1, used + size_t(w));
        any = 1;
    }
    corenum = keep;
    if (!any) return nullptr;
    static char exitmsg[ASIDELEN + 64];
    snprintf(exitmsg, sizeof exitmsg, "kel: edited corefiles written aside as%s\n", asidemsg);
    return exitmsg;
}
