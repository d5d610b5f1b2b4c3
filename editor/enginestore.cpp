// The text store's side of the engine's line output: where a line is prepared, room
// for it, and its adoption as the last line of a corefile.
#include <cstring>
#include "editor_seam.h"
#include "corutils.h"
#include "linutils.h"
#include "kelutils.h"
#include "display.h"
#include "misc.h"

unsigned char *store_freeend(int64_t *room) {
    if (avail < 0 || avail >= ARENASIZE) {
        *room = 0;
        return nullptr;
    }
    *room = ARENASIZE - avail;
    return textbase + avail;
}

void store_tidy() {
    if (avail > hiaddr) garbage();
}

int store_corefiles() { return NCORE; }

int store_current() { return corenum; }

// Collect when the line would pass the threshold or no spare header is left, moving
// the text along. Before the store is set up there is nothing to make room in.
unsigned char *store_makeroom(int cr, int len) {
    if (core[cr].header == nullptr || (avail + len <= hiaddr && reserve != nullptr))
        return textbase + avail;
    // Once a collection has left the store full, another finds nothing new: as in the
    // main loop, none runs again until something (CLEAR, a file read) frees room.
    if (full) return nullptr;
    static unsigned char save[VLINEMAX];
    memcpy(save, textbase + avail, size_t(len));
    garbage();
    if (avail + len > hiaddr || reserve == nullptr) {
        full = 1; // no room for this line: the store counts as full
        return nullptr;
    }
    memcpy(textbase + avail, save, size_t(len));
    return textbase + avail;
}

// Append the adopted text as the last line of corefile cr, make it the corefile's
// current line (its number too) and show it when it falls below the window.
void store_adopt(int cr, int linetype, int len) {
    if (core[cr].header == nullptr) return;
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
