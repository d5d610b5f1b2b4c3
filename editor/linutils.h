// Line primitives of the text store: headers, lines and the bytes of the current line.
//
// Primitives that add text never write at or beyond the arena's end and never need
// more than one new header. When the arena's end or a heap failure stops them they
// set `full`, change nothing, and report the failure (the `...ok` forms return false;
// the void forms leave the failure in `full` for the caller to test).
#pragma once
#include "corutils.h"

// What distance() returns when l2 is not reached from l1 within the corefile's
// list (a stale line pointer): large enough to lie outside any window.
constexpr int DISTFAR = 1 << 30;

extern int hdrfails; // tests: the next hdrfails heap requests for a header fail

// The line mark of each corefile: a line whose number is known, so that a line number is
// counted from the nearest of the mark, the first line and the last line. Every change
// to a list keeps the mark true (marksplice); the list head, number 0, is always true.
struct LINEMARK {
    LINE *head; // the list head it was set for: a corefile given a new head starts afresh
    LINE *ln;   // a line of the corefile's list, or its header
    int no;     // its number: its distance from the header
};
extern LINEMARK linemark[NCORE];
// Steps a list change may walk from the mark to learn on which side of the change it lies.
constexpr int MARKREACH = 256;

LINE *allochdr();
// The whole pages among the n bytes at p made ready for writing in one call rather than by
// a page fault each (where the system can): new header blocks, the arena a file is read into.
void populate(void *p, size_t n);

void freehdr(LINE *h); // give a header back: kept for reuse by allochdr
void dropfreehdrs();   // tests: forget the headers kept for reuse
void rewindhdrs();     // tests: every header of the pool unused again (the store is reset)
                       // the reserve header; a new reserve is allocated
// Give back headers linked first..last through nextphys: as freeing last..first in turn.
void freehdrrun(LINE *first, LINE *last);
void allocln(int32_t object, int32_t length);   // new line after lnptr, adopting text at avail
bool alloclnok(int32_t object, int32_t length); // allocln; false when no header could be had
void linkphys();                                // append lnptr to the physical chain
void insline();                                 // new empty line after the current one
void makeobject();                              // give a new empty line the kind of the view
void removeline();                              // remove lnptr (the caller moves lnptr)
int distance(LINE *l1, LINE *l2);               // down steps from l1 to l2, DISTFAR if not found
int linenum(LINE *l);                           // distance(header, l), counted from the line mark
void marksplice(LINE *a, LINE *b, int delta);   // the lines between a and b change by delta
void markreset();                               // the current corefile's mark on its header
int64_t curptr();                               // arena offset of the cursor column
int64_t endptr();                               // arena offset just past the line's text
void cadd(unsigned char chr);                   // append one byte to the current line
bool caddok(unsigned char chr);                 // cadd; false when the byte could not be placed
void cinsert(int num);                          // open num bytes at the cursor (after num cadds)
void cremove(int num);                          // remove num bytes at the cursor
void extline();                                 // pad with blanks up to the cursor column
void detrline();                                // trim trailing blanks
int findnb();                                   // column of the first non-blank, 0 if none
void erasefield();                              // record: remove up to the next "|"
void rctrunc();                                 // record: shift the field right from the cursor
int locatefield(LINE *line, int n);             // record: offset of field n (from 1)
void shiftline();                               // move the current line to the top of the arena
bool shiftlineok(int64_t extra); // shiftline leaving room for extra more bytes; false if not
