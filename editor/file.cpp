// Text files and corefiles: file checks, the line reader and writer, and the file
// commands. See file.h.
#include "file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "charset.h"
#include "corutils.h"
#include "cursors.h"
#include "display.h"
#include "editor_seam.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "pending.h"
#include "scan.h"
#include "scrout.h"
#include "sys_linux.h"
#include "syshandler.h"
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

constexpr int LASTLINE = 200000; // the default last line: to the end of the file or corefile
constexpr size_t IOBUF = 1 << 16;

static int32_t linelen;       // length of the line gline stored last
static int lineread;          // 1 when gline read a line to keep (possibly without a line feed)
static int replaced;          // bytes 255 replaced during the current read
static LINE *chainbefore;     // the chain's last header before the line just stored
static char created[PATHLEN]; // the file faw has just created, empty
static long linesput;         // lines the last pfile wrote

int (*askperson)(const char *question) = nullptr;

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

const char *target(const char *name) { return strcmp(name, cc().filname) == 0 ? filepath() : name; }

int openread() {
    int fd = open(target(curfile), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
    int fd = open(target(curfile), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse("File not found (or no write permission)");
    close(fd);
}

void faw() {
    created[0] = '\0';
    if (emptyname()) return;
    const char *path = target(curfile);
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return refuse("File already exists (or no write permission)");
    close(fd);
    snprintf(created, sizeof created, "%s", path);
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

// The file being read, whole, in memory (decoded when it is UTF-8 of the set).
static unsigned char *rbuf;
static size_t rlen, rpos;
static int rfailed;   // 1 when reading the file failed before its end
static int rplaced;   // 1 while rbuf is the arena above the top: lines are adopted where they lie
static int64_t rbase; // arena offset of rbuf while rplaced
constexpr size_t READMAX = size_t(64) * ARENASIZE; // more than any line range can use

// One byte of the line at position n above the top; ioerr 1 at the arena's end.
static bool store(int64_t n, int chr) {
    if (n < INT32_MAX && topput(n, static_cast<unsigned char>(chr))) return true;
    ioerr = 1;
    return false;
}

// k ordinary bytes of the file at position n above the top, with one copy; as many as
// fit and ioerr 1 at the arena's end. Returns the bytes stored.
static int64_t storerun(int64_t n, const unsigned char *src, int64_t k) {
    int64_t room = ARENASIZE - avail - n;
    unsigned char *dst = textbase + avail + n;
    if (room >= k) {
        if (dst != src) memmove(dst, src, size_t(k)); // a file read in place moves only behind a CR
        return k;
    }
    if (room > 0) memcpy(textbase + avail + n, src, size_t(room));
    full = 1;
    ioerr = 1;
    return room > 0 ? room : 0;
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

// The bytes that end a run of ordinary ones: line ends, carriage return, tab (while
// tabs are expanded) and byte 255.
struct specialset {
    bool b[2][256]; // by octflag
};
static constexpr specialset makespecial() {
    specialset t{};
    for (int o = 0; o < 2; o++)
        for (int c : {int('\n'), int('\v'), int('\r'), int('\t'), int(FREEBYTE)})
            t.b[o][c] = !(o == 1 && c == '\t');
    return t;
}
static constexpr specialset special = makespecial();

// Where the next byte below 14 (line ends, CR, tab lie there) or 255 may be in the
// block of bytes at q: 16 bytes with SSE2, else 8; the block's size when none is.
#ifdef __SSE2__
constexpr int BLOCK = 16;
static int maybespecial(const unsigned char *q) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(13)), v);
    __m128i top = _mm_cmpeq_epi8(v, _mm_set1_epi8(-1));
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(low, top)));
    return mask ? std::countr_zero(mask) : BLOCK;
}
#else
constexpr int BLOCK = 8;
static int maybespecial(const unsigned char *q) {
    constexpr uint64_t ONES = 0x0101010101010101ULL, HIGH = ONES * 0x80;
    uint64_t w;
    memcpy(&w, q, 8);
    return ((w - ONES * 14) & ~w & HIGH) | ((~w - ONES) & w & HIGH) ? 0 : BLOCK;
}
#endif

// The first byte at or after q that `stop` marks, or end.
static const unsigned char *ordinaryrun(const unsigned char *q, const unsigned char *end,
                                        const bool *stop) {
    while (q + BLOCK <= end) {
        int k = maybespecial(q);
        q += k;
        if (k < BLOCK) {
            if (stop[*q]) return q;
            q++;
        }
    }
    for (; q < end; q++)
        if (stop[*q]) return q;
    return end;
}

// A file read in place: the next line starts where its bytes lie, and the bytes left
// behind the line before (its line end, blanks, carriage returns) become free.
static void placetop() {
    int64_t at = rbase + int64_t(rpos);
    if (at > avail) memset(textbase + avail, FREEBYTE, size_t(at - avail));
    avail = at;
}

int64_t gline() {
    linetype = K_EMPTY;
    lineread = 0;
    if (rplaced) placetop();
    int64_t n = 0;
    int any = 0;
    const bool *stop = special.b[octflag ? 1 : 0];
    for (;;) {
        if (rpos >= rlen) {
            ioerr = rfailed ? 1 : 2;
            break;
        }
        any = 1;
        const unsigned char *p = rbuf + rpos, *q = ordinaryrun(p, rbuf + rlen, stop);
        if (q > p) {
            int64_t k = storerun(n, p, q - p);
            n += k;
            rpos += size_t(k);
            if (ioerr) break;
            continue;
        }
        int c = rbuf[rpos++];
        if (c == '\n' || c == '\v') break;
        if (c == '\r') continue;
        if (c == '\t') {
            if (!tabfill(n)) break;
            continue;
        }
        replaced++; // byte 255, stored as SUBBYTE
        if (!store(n, c)) break;
        n++;
    }
    if (ioerr == 1) n = std::clamp<int64_t>(hiaddr - avail, 0, n); // keep what fits
    while (n > 0 && textbase[avail + n - 1] == ' ')
        n--;
    n = takemarker(n);
    if (n > 0 && linetype == K_EMPTY) linetype = K_TEXT;
    linelen = int32_t(n);
    lineread = ioerr == 0 || (ioerr == 2 && any) || (ioerr == 1 && n > 0);
    return avail + n;
}

void skipline() {
    if (rpos >= rlen) {
        ioerr = rfailed ? 1 : 2;
        return;
    }
    const unsigned char *p = rbuf + rpos, *end = rbuf + rlen;
    const unsigned char *lf = static_cast<const unsigned char *>(memchr(p, '\n', size_t(end - p)));
    const unsigned char *vt =
        static_cast<const unsigned char *>(memchr(p, '\v', size_t((lf ? lf : end) - p)));
    const unsigned char *e = vt ? vt : lf;
    rpos = e ? size_t(e - rbuf) + 1 : rlen;
    if (!e) ioerr = rfailed ? 1 : 2;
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

// The read of a transfer: the descriptor stays non-blocking and a wait for bytes is
// a poll together with the signals' wake-up pipe, so that SIGTERM or SIGHUP ends even
// a read that would wait for ever (a FIFO whose writer stays silent).
static ssize_t waitread(void *cookie, char *buf, size_t size) {
    int fd = int(intptr_t(cookie));
    for (;;) {
        ssize_t n = read(fd, buf, size);
        if (n >= 0) return n;
        if (errno != EAGAIN && errno != EINTR) return -1;
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {sigwakefd(), POLLIN, 0}};
        int nfds = fds[1].fd >= 0 ? 2 : 1;
        if (errno == EAGAIN && poll(fds, nfds, -1) < 0 && errno != EINTR) return -1;
        takequit();
    }
}

static int closeread(void *cookie) { return close(int(intptr_t(cookie))); }

FILE *openstream(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    cookie_io_functions_t io = {waitread, nullptr, nullptr, closeread};
    FILE *f = fopencookie(reinterpret_cast<void *>(intptr_t(fd)), "r", io);
    if (!f) close(fd);
    return f;
}

int refusedevice() {
    struct stat st;
    if (!curfile[0] || stat(target(curfile), &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    refuse(" Not read: a device, not a file ");
    return 1;
}

// The first and last line of a transfer: none given, or the default last line, is
// everything to the end.
static void linerange(int &first, int &last) {
    first = param[2];
    last = param[3];
    if (first == 0 && last == 0) first = 1;
    if (last == 0 || last == LASTLINE) last = INT_MAX;
}

static dev_t readdev; // the file of the last read
static ino_t readino;
static textscan readscan; // what the last file read turned out to be
static int readutf8;      // 1 when it was read decoded from UTF-8

int coreenc[NCORE];

unsigned char *readwhole(int fd, size_t *len, int *failed) {
    struct stat st;
    size_t cap = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? size_t(st.st_size) + 1 : IOBUF;
    if (cap > READMAX) cap = READMAX;
    auto *b = static_cast<unsigned char *>(malloc(cap));
    size_t got = 0;
    *failed = b == nullptr;
    while (b && got < READMAX) {
        if (got == cap) {
            size_t more = std::min(cap * 2, READMAX);
            auto *nb = static_cast<unsigned char *>(realloc(b, more));
            if (!nb) {
                *failed = 1;
                break;
            }
            b = nb;
            cap = more;
        }
        ssize_t n = waitread(reinterpret_cast<void *>(intptr_t(fd)),
                             reinterpret_cast<char *>(b + got), cap - got);
        if (n == 0) break;
        if (n < 0) {
            *failed = 1;
            break;
        }
        got += size_t(n);
    }
    if (got >= READMAX) *failed = 1; // cut: what was read is kept, and said to be truncated
    *len = got;
    return b;
}

// A text in memory read as a stream; the stream owns it.
struct memtext {
    unsigned char *text;
    size_t len, pos;
};

static ssize_t memread(void *cookie, char *buf, size_t size) {
    auto *m = static_cast<memtext *>(cookie);
    size_t n = std::min(size, m->len - m->pos);
    memcpy(buf, m->text + m->pos, n);
    m->pos += n;
    return ssize_t(n);
}

static int memclose(void *cookie) {
    auto *m = static_cast<memtext *>(cookie);
    free(m->text);
    delete m;
    return 0;
}

FILE *text_stream(unsigned char *text, size_t len) {
    auto *m = new (std::nothrow) memtext{text, len, 0};
    cookie_io_functions_t io = {memread, nullptr, nullptr, memclose};
    FILE *f = m ? fopencookie(m, "r", io) : nullptr;
    if (!f) {
        free(text);
        delete m;
    }
    return f;
}

FILE *opentext(int fd, int *failed) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    size_t len = 0;
    unsigned char *b = readwhole(fd, &len, failed);
    close(fd);
    if (!b) return nullptr;
    return text_stream(b, text_fromutf8(b, len));
}

// The n arena bytes above the top made ready for writing in one call.
static void prefault(int64_t n) {
    if (n > 0) populate(textbase + avail, size_t(std::min(n, ARENASIZE - avail)));
}

// 3 when the n bytes at s begin with a BOM (kept as bytes of the first line), else 0.
static size_t bomlen(const unsigned char *s, size_t n) {
    return n >= 3 && memcmp(s, BOM, 3) == 0 ? 3 : 0;
}

constexpr size_t PLACECHUNK = size_t(1) << 18; // read and looked at while in the cache

// A regular file read straight into the arena above the top, when it fits and its lines
// cannot grow (no tab to expand), looked at as UTF-8 part by part as it arrives. Returns 0,
// with the file back at its start, when it must be read into a buffer of its own.
static int placefile(int fd, textscan &scan, size_t &bom) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    size_t want = size_t(st.st_size) + 1; // a byte more tells that the file grew
    if (int64_t(want) > ARENASIZE - avail) return 0;
    prefault(int64_t(want));
    unsigned char *b = textbase + avail;
    partscan part;
    bool looking = detectutf8(true), begun = false, sound = true;
    size_t got = 0;
    for (;;) {
        ssize_t n = waitread(reinterpret_cast<void *>(intptr_t(fd)),
                             reinterpret_cast<char *>(b + got), std::min(PLACECHUNK, want - got));
        if (n < 0 || (n > 0 && !octflag && memchr(b + got, '\t', size_t(n)))) sound = false;
        if (!sound) break;
        got += size_t(n);
        bool last = n == 0;
        if (looking && !begun && (got >= 3 || last)) {
            bom = bomlen(b, got);
            part.done = bom;
            begun = true;
        }
        if (begun) part.more(b, got, last);
        if (last || got == want) break;
    }
    if (!sound || got == want) { // a read error, a tab, or a file that grew
        lseek(fd, 0, SEEK_SET);
        bom = 0;
        return 0;
    }
    scan = part.seen;
    rbuf = b;
    rlen = got;
    rbase = avail;
    rplaced = 1;
    return 1;
}

// The whole file as the line reader takes it: decoded when it is UTF-8 of the set and
// text files are looked at as UTF-8. Returns 0 when it cannot be opened. A file that
// fits is read into the arena itself (`mayplace`: nothing else writes above the top).
static int loadfile(int fd, bool mayplace) {
    // Read, not mapped: a mapped file cut short by another program while it is being
    // read would end the editor with a bus error.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    rfailed = 0;
    rpos = 0;
    size_t bom = 0;
    if (!(mayplace && placefile(fd, readscan, bom))) {
        rbuf = readwhole(fd, &rlen, &rfailed);
        if (!rbuf) {
            close(fd);
            return 0;
        }
        prefault(int64_t(rlen));
        bom = bomlen(rbuf, rlen);
        readscan = detectutf8(true) ? scantext(rbuf + bom, rlen - bom) : textscan{};
    }
    close(fd);
    readutf8 = readscan.decodes();
    if (readutf8) rlen = bom + decodetext(rbuf + bom, rlen - bom);
    return 1;
}

void gfile() {
    int first, last;
    linerange(first, last);
    int checking = recboolcheck[0] != '\0';
    int firstrec = 1;
    ioerr = 0;
    replaced = 0;
    readdev = 0;
    readino = 0;
    readscan = textscan{};
    readutf8 = 0;
    int fd = openread();
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) {
        readdev = st.st_dev;
        readino = st.st_ino;
    }
    if (fd < 0 || !loadfile(fd, !checking)) {
        diserr("File not found (or no read permission)");
        ioerr = 2;
        return;
    }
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
    if (!rplaced) free(rbuf);
    rbuf = nullptr;
    rplaced = 0;
    rlen = rpos = 0;
}

// The current corefile no longer holds the whole text of the file just read.
static void marklost(int why) {
    LOSTMARK &m = lostmark[corenum];
    if (m.why != LOST_CUT) m.why = why;
    for (int k = 0; k < std::min(m.count, LOSTFILES); k++)
        if (m.dev[k] == readdev && m.ino[k] == readino) return;
    if (m.count < LOSTFILES) {
        m.dev[m.count] = readdev;
        m.ino[m.count] = readino;
    }
    if (m.count <= LOSTFILES) m.count++;
}

void getfile() {
    gfile();
    if (ioerr == 1) {
        marklost(LOST_CUT);
        diserr(" File Truncated ");
    } else if (ioerr == 3) {
        diserr(" Bad Picture Encountered ");
    } else if (replaced) {
        marklost(LOST_255);
        diserr(" Byte 255 Replaced ");
    } else if (readscan.noted()) {
        lastingnote(" Read as bytes: characters beyond the editor's set ");
    }
}

// The encoding the file just read gives a corefile: none for a text without other
// characters than ASCII.
static int readenc() {
    if (readutf8) return ENC_UTF8;
    return readscan.multi > 0 || readscan.broken > 0 ? ENC_BYTES : ENC_NONE;
}

void fetchfile() {
    if (refusedevice()) return;
    COREFILE &f = cc();
    char oldname[NAMELEN + 1], oldpath[PATHLEN];
    memcpy(oldname, f.filname, sizeof oldname);
    memcpy(oldpath, corepath[corenum], sizeof oldpath);
    removefile();
    initfile();
    memcpy(f.filname, oldname, sizeof oldname); // "*" still names the file read before
    memcpy(corepath[corenum], oldpath, sizeof oldpath);
    garbage();
    getfile();
    coreenc[corenum] = readenc();
    if (f.lncount == 0) {
        allocln(K_EMPTY, 0);
        if (f.lnptr != f.header) makeobject();
    }
    nmeset();
    if (strcmp(oldname, f.filname) == 0) memcpy(corepath[corenum], oldpath, sizeof oldpath);
    wrwholescreen();
}

// Read the file after lnptr, leaving the cursor's line where it was.
static void readafter(LINE *after) {
    if (refusedevice()) return;
    COREFILE &f = cc();
    LINE *keep = f.lnptr;
    garbage();
    f.lnptr = after;
    getfile();
    if (coreenc[corenum] == ENC_NONE) coreenc[corenum] = readenc();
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

static int encodeout; // 1 while a write encodes the text as UTF-8
static int firstput;  // 1 while the first line of the corefile is being written

// n bytes into the file being written.
static void emit(const unsigned char *t, size_t n) {
    if (n > 0 && fwrite_unlocked(t, 1, n, fptr) != n) ioerr = 1;
}

// The n bytes at t in UTF-8: runs of ASCII copied whole, the rest encoded, each piece
// written with one call. A BOM kept as bytes at the start of the first line goes out as
// it came.
static void putencoded(const unsigned char *t, size_t n) {
    const unsigned char *end = t + n;
    if (firstput && bomlen(t, n)) {
        emit(t, 3);
        t += 3;
    }
    constexpr size_t ROOM = 4096;
    unsigned char out[ROOM];
    size_t k = 0;
    while (t < end) {
        const unsigned char *wide = nextwide(t, end);
        size_t run = size_t(wide - t);
        if (k + run + UTF8MAX > ROOM) {
            emit(out, k);
            k = 0;
        }
        if (run + UTF8MAX > ROOM) { // a long run of ASCII goes straight out
            emit(t, run);
        } else {
            memcpy(out + k, t, run);
            k += run;
        }
        t = wide;
        if (t < end) k += size_t(utf8put(*t++, out + k));
    }
    emit(out, k);
}

void putl() {
    const LINE *l = cc().lnptr;
    size_t n = size_t(l->length);
    if (encodeout)
        putencoded(textbase + l->index, n);
    else
        emit(textbase + l->index, n);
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
    int first, last;
    linerange(first, last);
    ioerr = 0;
    linesput = 0;
    detrfile();
    COREFILE &f = cc();
    LINE *keep = f.lnptr;
    for (f.lnptr = f.header->down; ioerr == 0 && f.lnptr != f.header && last > 0;
         f.lnptr = f.lnptr->down) {
        if (first <= 1) {
            firstput = f.lnptr == f.header->down;
            pline();
            firstput = 0;
            linesput++;
        }
        first--;
        last--;
    }
    f.lnptr = keep;
}

enum { W_REPLACE, W_APPEND };

int writesutf8() {
    int e = coreenc[corenum];
    return e == ENC_UTF8 ||
           (e == ENC_NONE && localeenc == ENC_UTF8 && filedecoding != DECODE_NEVER);
}

// pfile into the open descriptor fd, which it closes; 1 when every write, the flush,
// the sync and the close succeeded.
static int writelines(int fd) {
    fptr = fdopen(fd, "w");
    if (!fptr) {
        close(fd);
        return 0;
    }
    setvbuf(fptr, nullptr, _IOFBF, IOBUF);
    encodeout = writesutf8();
    pfile();
    encodeout = 0;
    int ok = ioerr == 0 && fflush(fptr) == 0;
    if (ok && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = 0; // devices
    if (fclose(fptr) != 0) ok = 0;
    fptr = nullptr;
    if (!ok) ioerr = 1;
    return ok;
}

// All size bytes of fd into a new buffer; null when they cannot all be had.
static unsigned char *readall(int fd, size_t size) {
    auto *b = static_cast<unsigned char *>(malloc(size ? size : 1));
    for (size_t got = 0; b && got < size;) {
        ssize_t n = pread(fd, b + got, size - got, off_t(got));
        if (n > 0) {
            got += size_t(n);
        } else if (n == 0 || errno != EINTR) {
            free(b);
            b = nullptr;
        }
    }
    return b;
}

// The first n bytes of b back at the start of fd.
static void putback(int fd, const unsigned char *b, size_t n) {
    for (size_t done = 0; done < n;) {
        ssize_t w = pwrite(fd, b + done, n - done, off_t(done));
        if (w > 0)
            done += size_t(w);
        else if (w == 0 || errno != EINTR)
            return;
    }
}

// Write into the regular file itself in a way that can be undone, where it cannot be
// replaced: its bytes are kept, the new text goes over them from the start (after them
// when appending), and the file is cut to the new length only once all of it is
// written. On any failure the bytes written over are put back and the old length
// restored. Owner, links and mode stay those of the file.
static int writeundoable(const char *path, int how) {
    int fd = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) return 0;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    unsigned char *old = nullptr;
    int ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size_t oldlen = ok ? size_t(st.st_size) : 0;
    if (ok && how == W_REPLACE) ok = (old = readall(fd, oldlen)) != nullptr;
    off_t start = how == W_APPEND ? off_t(oldlen) : 0;
    int copy = ok && lseek(fd, start, SEEK_SET) == start ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    ok = copy >= 0 && writelines(copy); // the copy shares the file offset
    off_t end = lseek(fd, 0, SEEK_CUR);
    if (ok && how == W_REPLACE) ok = ftruncate(fd, end) == 0 && fsync(fd) == 0;
    if (!ok && (old || how == W_APPEND)) {
        size_t over = end < 0 ? oldlen : std::min(oldlen, size_t(end));
        if (old) putback(fd, old, over);
        if (end < 0 || size_t(end) != oldlen) {
            int r = ftruncate(fd, off_t(oldlen));
            (void)r;
        }
        fsync(fd);
    }
    free(old);
    close(fd);
    if (!ok) ioerr = 1;
    return ok;
}

// Write straight into a device or FIFO, or into a new file no temporary can precede.
static int writeinplace(const char *path, int how) {
    int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                (how == W_APPEND ? O_APPEND : O_TRUNC | O_CREAT);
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

// Write the line range of the current corefile to the file `name`, following links.
// A new text replaces the file through a temporary file in the same folder, with the
// file's mode and owner. Where that cannot keep the file as it was (no temporary file
// possible, the rename refused as in a sticky folder, several hard links, an owner
// that cannot be given) and when appending, the file is written undoably in place.
// 1 on success; the file is unchanged otherwise.
static int writeto(const char *name, int how) {
    char path[PATH_MAX];
    if (!realpath(name, path) && snprintf(path, sizeof path, "%s", name) >= PATH_MAX) return 0;
    struct stat st;
    int exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return writeinplace(path, how);
    if (exists && (how == W_APPEND || st.st_nlink > 1)) return writeundoable(path, how);
    char temp[PATH_MAX + 16];
    int fd = tempname(path, temp, sizeof temp) ? mkostemp(temp, O_CLOEXEC) : -1;
    if (fd < 0) return exists ? writeundoable(path, how) : writeinplace(path, how);
    mode_t mask = umask(0);
    umask(mask);
    int kept = fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~mask) == 0 &&
               (!exists || fchown(fd, st.st_uid, st.st_gid) == 0);
    int ok = kept && writelines(fd);
    if (!kept) close(fd);
    if (ok && rename(temp, path) == 0) return 1;
    unlink(temp);
    if (exists && (!kept || ok)) return writeundoable(path, how); // kept nothing, or refused
    return 0;
}

// The file at path holds bytes its corefile lost when reading it, or replaced there.
static int lostat(const LOSTMARK &m, const struct stat &st) {
    for (int k = 0; k < std::min(m.count, LOSTFILES); k++)
        if (m.dev[k] == st.st_dev && m.ino[k] == st.st_ino) return k;
    return m.count > LOSTFILES ? LOSTFILES : -1;
}

// A question on the help line answered at the terminal: 1 only for "y" typed there.
static int confirm(const char *question) {
    progress(question);
    int c = personkey();
    clearhelp();
    return c == 'y' || c == 'Y';
}

constexpr const char *lossquestion[3] = {
    "",
    " File Truncated when read: overwrite it anyway? (y/n) ",
    " Byte 255 Replaced when read: overwrite it anyway? (y/n) ",
};

int mayoverwrite(const char *path) {
    LOSTMARK &m = lostmark[corenum];
    struct stat st;
    if (!m.why || stat(path, &st) != 0) return 1;
    int k = lostat(m, st);
    if (k < 0) return 1;
    if (!(askperson ? askperson : confirm)(lossquestion[m.why])) {
        progress(" Not overwritten ");
        return 0;
    }
    if (k < LOSTFILES) { // the file will hold the corefile's text: no longer marked
        std::copy(m.dev + k + 1, m.dev + LOSTFILES, m.dev + k);
        std::copy(m.ino + k + 1, m.ino + LOSTFILES, m.ino + k);
        if (--m.count == 0) m.why = 0;
    }
    return 1;
}

int lostbytes() { return lostmark[corenum].why; }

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
    const char *path = target(curfile);
    int ok = writeto(path, W_REPLACE);
    struct stat st;
    if (!ok && strcmp(created, path) == 0 && stat(path, &st) == 0 && st.st_size == 0)
        unlink(path); // the empty file faw made for this save
    created[0] = '\0';
    wrote(ok, 1);
}

void putfile() { wrote(writeto(target(curfile), W_REPLACE), 1); }

void ovrwritefile() {
    if (strcmp(curfile, cc().filname) != 0 && diserr(" Check name, not file fetched ") == 2) return;
    if (!mayoverwrite(target(curfile))) {
        del = 2;
        return;
    }
    putfile();
}

void join() { wrote(writeto(target(curfile), W_APPEND), 0); }

// ---- Writing aside at a fatal signal ------------------------------------------------

constexpr size_t ASIDELEN = 4096;
static char asidemsg[ASIDELEN];
constexpr int ASIDETRIES = 100; // name.save, name.save.1, ... name.save.99 in each folder

// A copy of the current corefile under a name no file has, "base.save" or
// "base.save.N" in folder (with its "/", or "" for the working folder); never through
// an existing name or link. 1 when written, its name in out; a failed copy is removed.
static int copyinto(const char *folder, const char *base, char *out, size_t size) {
    for (int k = 0; k < ASIDETRIES; k++) {
        int n = k ? snprintf(out, size, "%s%s.save.%d", folder, base, k)
                  : snprintf(out, size, "%s%s.save", folder, base);
        if (n < 0 || size_t(n) >= size) return 0;
        int fd = open(out, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return 0;
        if (writelines(fd)) return 1;
        unlink(out);
        return 0;
    }
    return 0;
}

// The folders an emergency copy may go to, in order: the file's own, the working
// folder, $HOME, $TMPDIR (or /tmp); each ends in "/" or is "".
static int asidefolders(const char *file, char (*dirs)[PATHLEN]) {
    const char *slash = strrchr(file, '/');
    int n = 0;
    if (slash) snprintf(dirs[n++], PATHLEN, "%.*s", int(slash - file + 1), file);
    dirs[n++][0] = '\0';
    const char *home = getenv("HOME");
    const char *tmp = getenv("TMPDIR");
    for (const char *d : {home, tmp && tmp[0] ? tmp : "/tmp"})
        if (d && d[0] && snprintf(dirs[n], PATHLEN, "%s/", d) < PATHLEN) n++;
    return n;
}

// The current corefile's file: its name as typed while that still names it from the
// working folder, else its path.
static const char *shortpath() {
    const char *name = cc().filname;
    char here[PATHLEN], again[2 * PATHLEN];
    if (!corepath[corenum][0] || name[0] == '/' || !getcwd(here, sizeof here)) return filepath();
    snprintf(again, sizeof again, "%s/%s", here, name);
    return strcmp(again, corepath[corenum]) == 0 ? name : corepath[corenum];
}

// Corefile n written aside in full; the name used goes to out, or "" on failure.
static void writeaside(int n, char *out, size_t size) {
    int p2 = param[2], p3 = param[3];
    param[2] = param[3] = 0;
    corenum = n;
    const char *file = shortpath();
    const char *slash = strrchr(file, '/');
    char base[NAMELEN + 16];
    if (file[0])
        snprintf(base, sizeof base, "%s", slash ? slash + 1 : file);
    else
        snprintf(base, sizeof base, "kel-core%d", n);
    static char dirs[4][PATHLEN];
    int count = asidefolders(file, dirs);
    out[0] = '\0';
    for (int d = 0; d < count; d++) {
        bool seen = false;
        for (int e = 0; e < d; e++)
            seen = seen || strcmp(dirs[e], dirs[d]) == 0;
        if (!seen && copyinto(dirs[d], base, out, size)) break;
        out[0] = '\0';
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
        char name[PATHLEN + 32];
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
