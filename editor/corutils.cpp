// Corefiles of the text store: start-up, emptying, clearing, trimming and naming.
#include "corutils.h"
#include "display.h"
#include "kelutils.h"
#include "linutils.h"
#include "cursors.h"
#include "getparam.h"
#include "stars.h"
#include "cstars.h"
#include <cstdio>
#include <cstring>
#include <unistd.h>

unsigned char textbase[ARENASIZE];
int64_t avail = 0;
const int64_t hiaddr = HIADDR;
int full = 0;
LINE *reserve = nullptr;
LINE firstphys = {};
LINE *lastphys = &firstphys;
COREFILE core[NCORE];
int corenum = 1;
char corepath[NCORE][PATHLEN];
LOSTMARK lostmark[NCORE];

// The list heads of the 20 corefiles: never freed, never on the physical chain.
static LINE listheads[NCORE];

// Fill the reserve and give each corefile one empty line; corefile 1 becomes current.
void initcore() {
    if (!reserve) reserve = allochdr();
    for (int n = 0; n < NCORE; n++) {
        corenum = n;
        COREFILE &f = core[n];
        f = COREFILE{};
        listheads[n] = LINE{};
        listheads[n].object = K_EMPTY;
        f.header = &listheads[n];
        f.viewtype = 0;
        initfile();
        allocln(K_EMPTY, 0);
        f.disln = f.lnptr;
    }
    corenum = 1;
}

// Make the current corefile's list empty and reset its cursor and counts.
void initfile() {
    COREFILE &f = cc();
    clrstars();
    clrcstars();
    f.header->up = f.header->down = f.header;
    f.lnptr = f.header;
    markreset();
    f.curcol = 1;
    f.curline = 1;
    f.lncount = 0;
    f.charcount = 0;
    f.filname[0] = '\0';
    corepath[corenum][0] = '\0';
    lostmark[corenum] = LOSTMARK{};
    f.edited = 0;
    f.curflag = 1;
}

// Kill every line of the current corefile: kind 5 headers are freed, the others
// become dead with their bytes marked free. The list itself is left to initfile.
void removefile() {
    markreset();
    LINE *h = cc().header;
    LINE *l = h->down;
    for (int n = 0; l != h && n <= cc().lncount; n++) {
        LINE *next = l->down;
        if (l->object == K_EMPTY) {
            freehdr(l);
        } else {
            memset(textbase + l->index, FREEBYTE, size_t(l->length));
            l->object = K_DEAD;
        }
        l = next;
    }
}

// CLEAR: empty the corefile, collect, and leave one empty line with the cursor on it.
void clrfile() {
    removefile();
    initfile();
    garbage();
    allocln(K_EMPTY, 0);
    COREFILE &f = cc();
    if (f.lnptr == f.header) return; // no header could be had: the store is full
    makeobject();
    f.disln = f.lnptr;
    f.curcol = 1;
    f.curline = 1;
    wrwholescreen();
}

// Trim trailing blanks on every line of the current corefile (detrline on each line,
// done in one pass without moving lnptr).
void detrfile() {
    COREFILE &f = cc();
    int64_t cut = 0;
    for (LINE *l = f.header->down; l != f.header; l = l->down) {
        unsigned char *t = textbase + l->index;
        int32_t n = l->length;
        while (n > 0 && t[n - 1] == ' ')
            t[--n] = FREEBYTE;
        cut += l->length - n;
        l->length = n;
    }
    f.charcount -= cut;
}

// NAME: the file-name parameter becomes the corefile's name (at most 48 bytes).
void nmeset() {
    char *dst = cc().filname;
    size_t n = strnlen(curfile, NAMELEN);
    memcpy(dst, curfile, n);
    dst[n] = '\0';
    keeppath(dst);
}

void keeppath(const char *name) {
    char *path = corepath[corenum];
    char cwd[PATHLEN];
    int n = name[0] == '/' || !getcwd(cwd, sizeof cwd)
                ? snprintf(path, PATHLEN, "%s", name)
                : snprintf(path, PATHLEN, "%s/%s", cwd, name);
    if (n < 0 || n >= PATHLEN || !name[0]) path[0] = '\0';
}

const char *filepath() { return corepath[corenum][0] ? corepath[corenum] : cc().filname; }
