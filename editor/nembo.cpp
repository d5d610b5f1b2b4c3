// The engine inside the editor: every engine line enters a corefile here, and the
// engine commands that only set up state (attributes, file kinds, the seed).
#include "nembo.h"
#include <cstdio>
#include <cstring>
#include "corutils.h"
#include "linutils.h"
#include "kelutils.h"
#include "display.h"
#include "scrout.h"
#include "pending.h"
#include "misc.h"
#include "attr_data.h"
#include "uninstall.h"

int synstat = 0, userstat = 0;
int v_full = 0;
void (*v_tap)(int corefile, const char *text, int len) = nullptr;

constexpr unsigned char VSUBST = '?'; // stands for a byte that may not enter the text

// Length of the text prepared at the free end: up to its NUL, the arena end or VLINEMAX.
static int preparedlen() {
    if (avail < 0 || avail >= ARENASIZE) return 0;
    int64_t room = ARENASIZE - avail;
    size_t max = size_t(room < VLINEMAX ? room : VLINEMAX);
    const void *nul = memchr(textbase + avail, 0, max);
    return nul ? int((const unsigned char *)nul - (textbase + avail)) : int(max);
}

// Make room for a line of len bytes whose text sits at avail: collect when the line
// would pass the threshold or no spare header is left, moving the text along.
// Returns 0 when the store is still full.
static int makeroom(int len) {
    if (avail + len <= hiaddr && reserve != nullptr) return 1;
    static unsigned char save[VLINEMAX];
    memcpy(save, textbase + avail, size_t(len));
    garbage();
    if (avail + len > hiaddr || reserve == nullptr) return 0;
    memcpy(textbase + avail, save, size_t(len));
    return 1;
}

// Append the adopted text as the last line of corefile cr, make it the corefile's
// current line (its number too) and show it when it falls below the window.
static void appendline(int cr, int linetype, int len) {
    int old = corenum;
    corenum = cr;
    COREFILE &c = core[cr];
    c.lnptr = c.header->up;
    allocln(linetype, len);
    linkphys();
    c.curline = c.lncount;
    if (c.disln && windowtop + distance(c.disln, c.lnptr) > windowend) c.disln = c.lnptr;
    c.curcol = 1;
    corenum = old;
    if (cr == corenum) redisplay = RD_ALL;
}

// Adopt the text prepared at the arena's free end as a new last line of `corefile`.
// The text is cut to VLINEMAX bytes and never read past the arena; 0xFF becomes '?'.
// Returns 1 when the line was added, 0 when it was dropped (v_full is then set).
int v_line(int corefile, int linetype) {
    if (corefile < 0 || corefile >= NCORE) return 0;
    int len = preparedlen();
    int placed = core[corefile].header != nullptr; // the store is set up
    if (placed && !makeroom(len)) {
        v_full = 1;
        return 0;
    }
    unsigned char *text = textbase + avail;
    for (int i = 0; i < len; i++)
        if (text[i] == FREEBYTE) text[i] = VSUBST;
    if (v_tap) v_tap(corefile, (const char *)text, len);
    if (placed) appendline(corefile, linetype, len);
    return 1;
}

// Format a line at the free end with the space left, then adopt it with v_line.
int v_vprintf(int corefile, const char *fmt, va_list ap) {
    if (avail > hiaddr) garbage();
    if (avail < 0 || avail >= ARENASIZE - 1) {
        v_full = 1;
        return 0;
    }
    int64_t room = ARENASIZE - avail;
    size_t n = size_t(room < VLINEMAX + 1 ? room : VLINEMAX + 1);
    vsnprintf((char *)textbase + avail, n, fmt, ap);
    return v_line(corefile, 0);
}

int v_printf(int corefile, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = v_vprintf(corefile, fmt, ap);
    va_end(ap);
    return r;
}

// ATTRIBUTE: remove the attributes and what depends on them, read the file, record it.
void vreadattr() {
    uninstall_n(1);
    readattr(curfile);
    putnembofile(curfile, vfile_table[1].putvlett);
    installed |= 1 << 0;
}

// RM_VFILES: remove the kinds named in `picstring`.
void rm_vfiles() {
    int bits = text_to_bits(picstring);
    if (bits == 0) return;
    uninstall(bits);
    if (bits & 0x4) synstat = 0;
    if (bits & 0x2) userstat = 0;
}

// VDISPLAY: number 0 shows the installed kinds on the message line.
void vdisplay() {
    if (param[1] == 0) diserr(bits_to_text(installed));
}

// RANDOM SEED: reseed with the parameter, 0 meaning from the clock.
void rnset() { reseed(param[1]); }

// PSEED: the current seed into corefile n, or the engine log for 0 and above 18.
void rnprint() {
    int cr = param[1];
    printseed(cr <= 0 || cr > 18 ? LOGCORE : cr);
}
