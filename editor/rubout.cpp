// Deletion and recovery: rub-out, word and line-end deletion, and giving back
// what the deletion ring holds.
#include "rubout.h"
#include <algorithm>
#include "build.h"
#include "corutils.h"
#include "display.h"
#include "globals.h"
#include "linutils.h"
#include "cursors.h"
#include "templates.h"

constexpr int WORDCHAR = 1; // charkind bit of a word character

// 1 when column col of the current line holds a word character.
static bool wordat(int col) {
    LINE *l = cc().lnptr;
    return col >= 1 && col <= l->length && (charkind[textbase[l->index + col - 1]] & WORDCHAR);
}

// Remove the empty current line and make the next one current.
static void dropline() {
    COREFILE &c = cc();
    LINE *next = c.lnptr->down;
    if (c.disln == c.lnptr) c.disln = next;
    removeline();
    c.lnptr = next;
    redisplay = RD_TOEND;
}

void rubtxt() {
    detrline();
    COREFILE &c = cc();
    int32_t len = c.lnptr->length;
    if (len == 0 && c.curcol == 1) {
        if (c.lnptr->down != c.header) dropline();
        return;
    }
    if (c.curcol > len + 1) {
        c.curcol--;
        return;
    }
    if (c.curcol == len + 1) c.curcol--;
    cremove(1);
    redisplay = RD_LINE;
}

void deline() {
    COREFILE &c = cc();
    int count = c.lnptr->length - c.curcol + 1;
    if (count > 0) cremove(count);
    redisplay = RD_TOEND;
}

void delwordend() {
    detrline();
    COREFILE &c = cc();
    int end = c.curcol;
    while (wordat(end))
        end++;
    while (end <= c.lnptr->length && !wordat(end))
        end++;
    if (end > c.curcol) cremove(end - c.curcol);
    redisplay = RD_LINE;
}

void delword() {
    COREFILE &c = cc();
    if (!wordat(c.curcol)) return;
    while (wordat(c.curcol - 1))
        c.curcol--;
    savechar('\\');
    delwordend();
}

// Insert the byte before delptr at the cursor with store (text or record typing),
// in insert mode and without moving the cursor, and step delptr back. With
// stopatmark a backslash is only taken, not inserted. Returns the byte, or -1 when
// the line could not take it.
static int recone(bool stopatmark, int (*store)() = storeholdch) {
    int slot = (delptr + DELBUFLEN - 1) % DELBUFLEN;
    unsigned char ch = static_cast<unsigned char>(delbuf[size_t(slot)]);
    if (!(stopatmark && ch == '\\')) {
        int saved = mode;
        mode = 2;
        dtstate = 0; // recovery inserts text, it does not enter a number
        holdch = char(ch);
        int stored = store();
        mode = saved;
        if (!stored) return -1;
    }
    delptr = slot;
    return ch;
}

void rectxt() {
    recone(false);
    if (redisplay != RD_ALL) redisplay = RD_LINE;
}

// Give back bytes up to the last backslash mark, when the ring holds one.
static void recmarked(int (*store)()) {
    if (std::find(delbuf.begin(), delbuf.end(), '\\') == delbuf.end()) return;
    for (int k = 0; k < DELBUFLEN; k++) {
        int ch = recone(true, store);
        if (ch == '\\' || ch < 0) break;
    }
}

void recword() {
    recmarked(storeholdch);
    if (redisplay != RD_ALL) redisplay = RD_LINE;
}

void recrec() {
    if (cc().lnptr->object != K_RECORD) return;
    recone(false, xbldrec);
    if (redisplay != RD_ALL) redisplay = RD_FIELD;
}

void recfield() {
    if (cc().lnptr->object != K_RECORD) return;
    recmarked(xbldrec);
    if (redisplay != RD_ALL) redisplay = RD_FIELD;
}

// Rub-out in the math views: the text cursor deletes the byte under it; the item
// and table-cell cursors, or a cursor past the text, only move left.
void rubmath() {
    COREFILE &c = cc();
    if (c.curflag == 1 && c.curcol <= c.lnptr->length)
        cremove(1);
    else
        leftm();
    redisplay = RD_ALL;
}
