// The text store: the character arena, line headers and the 20 corefiles.
//
// All text lives in one arena, `textbase`, filled from the bottom up. A corefile
// is a circular doubly linked list of LINE headers whose text lies in the arena;
// every placed header is also on the physical chain, in ascending arena order.
// Byte 0xFF marks a free arena byte and never occurs in the text of a line.
#pragma once
#include <cstdint>
#include <sys/types.h>

// Line kinds (LINE::object).
enum : int32_t {
    K_TEXT = 0,    // plain text
    K_RECORD = 1,  // fields each ended by "|"
    K_PICTURE = 2, // a picture place holder, length 0
    K_MATH = 3,    // math object
    K_FILE4 = 4,   // marked by a file; no view edits it
    K_EMPTY = 5,   // empty line with no place in the arena yet
    K_FILE6 = 6,   // marked by a file; no view edits it
    K_DEAD = -1,   // dead header waiting for the next collection
};

constexpr int64_t ARENASIZE = 4000000; // bytes in the arena
constexpr int64_t HIADDR = 3999000;    // fill threshold, 1,000 bytes below the end
constexpr int NCORE = 20;              // number of corefiles
constexpr int NAMELEN = 48;            // longest file name a corefile keeps
constexpr int PATHLEN = 4096;          // longest path kept for a corefile's file
constexpr unsigned char FREEBYTE = 0xFF;
constexpr unsigned char SUBBYTE = '?'; // stored in place of a byte 255 offered as text

struct LINE {
    LINE *up;        // previous line in the corefile's circular list
    LINE *down;      // next line
    LINE *nextphys;  // next header in physical order, null at the end
    int32_t object;  // kind of line
    int32_t length;  // number of text bytes
    int64_t index;   // arena offset of the first text byte
    int64_t linekey; // offset of the sort key within the line
};

struct COREFILE {
    LINE *header;      // list head: kind 5, never shown, never freed
    LINE *lnptr;       // current line
    int curcol;        // cursor column, from 1
    int curline;       // number of the current line, from 1
    int lncount;       // number of lines
    int64_t charcount; // sum of the lengths of all lines
    int viewtype;      // view type 0 to 7
    int curflag;       // cursor sub-state of the math and picture views
    char filname[NAMELEN + 1];
    char edited;         // 1 when changed since read or saved
    LINE *starA, *starB; // starred-block marks
    char nextstar;       // which block mark is set next
    int starcount;       // number of block marks set
    int cstarA, cstarB;  // rectangle marks
    char cnextstar;      // which rectangle mark is set next
    int cstarcount;      // number of rectangle marks set
    LINE *disln;         // line shown at the top of the window
};

extern unsigned char textbase[ARENASIZE]; // the arena
extern int64_t avail;                     // first byte above all placed text
extern const int64_t hiaddr;              // fill threshold
extern int full;                          // 1 while the store is full
extern LINE *reserve;                     // one spare header
extern LINE firstphys;                    // head of the physical chain
extern LINE *lastphys;                    // last header of the chain
extern COREFILE core[NCORE];              // the corefiles
extern int corenum;                       // number of the current corefile
// Where each corefile's file is: its name made absolute when the corefile was named, so
// that a change of working folder never changes which file it is; "" when unknown.
extern char corepath[NCORE][PATHLEN];

// Bytes a corefile's reads lost or replaced: the reason (0 none; the readers give the
// codes) and the files whose text it does not hold whole; beyond LOSTFILES of them
// every file counts. Emptying the corefile clears it.
constexpr int LOSTFILES = 4;
struct LOSTMARK {
    int why;
    int count;
    dev_t dev[LOSTFILES];
    ino_t ino[LOSTFILES];
};
extern LOSTMARK lostmark[NCORE];

// The current corefile.
inline COREFILE &cc() { return core[corenum]; }

void initcore();                 // set up the arena and the 20 corefiles at start
void initfile();                 // make the current corefile empty (frees nothing)
void removefile();               // kill every line of the current corefile
void clrfile();                  // CLEAR: empty the corefile and leave one empty line
void detrfile();                 // trim trailing blanks on every line
void nmeset();                   // NAME: take `curfile` as the corefile's file name
void keeppath(const char *name); // name, made absolute, becomes the corefile's path
const char *filepath();          // the current corefile's file: its path, else its name
