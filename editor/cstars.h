// Rectangles: the part of a starred block of lines between two marked columns.
//
// A rectangle is stored (one at a time, shared by all corefiles), deleted with its gap
// closed, blanked, inserted at the cursor with room opened for it, or laid over the
// text at the cursor; blank columns can be inserted into the block's lines. Column
// marks are set like line stars and shown as "*" on the tab ruler.
#pragma once
#include <cstdint>

constexpr int64_t RECTMAX = 4000000; // most bytes a stored rectangle may hold (the arena's size)
constexpr int TESTALLOC = 58;        // bytes of the test allocation per line of a space check

extern unsigned char *rptr; // the stored rectangle, rrows rows of rcols bytes, or null
extern int rrows, rcols;    // its size
extern int cfirst, clast;   // first and last column of the rectangle being stored

void clrcstars();                       // column marks unset, count 0, next mark "A"
int delcstar();                         // 1 after removing a mark on the cursor's column
int xcopyrect();                        // store the rectangle of the block; 0 on failure
void xcloserect();                      // delete the rectangle, closing the gap
void clearsrect();                      // blank the rectangle
int xinsertrect();                      // open room at the cursor; 0 when there is none
void xrestorerect();                    // write the store at the cursor
int clearnrect(int n);                  // n blank columns at the cursor in the block's lines
int inadequate(int64_t ln, int64_t ch); // 1 when ch bytes or ln line headers cannot be had
void freerect();                        // forget the stored rectangle
