// Starred blocks: the block marks of each corefile, and the delete, copy and recover
// of whole-line blocks through the holding corefile 0.
//
// A block is found from its two marks (or one), described by the block descriptor
// below, and moved by relinking line headers; a copy duplicates the text at the top of
// the arena and is adopted by corefile 0.
#pragma once
#include <cstdint>
#include "corutils.h"

constexpr int HOLDCORE = 0;   // the holding corefile of deleted and copied blocks
constexpr int ENGINECORE = 8; // the corefile that takes whole corefiles from the engine key

// The block descriptor, valid until the next block operation.
extern LINE *first, *last; // first and last line of the block, in list order
extern int lines;          // number of lines of the block
extern int64_t charcount;  // number of text bytes of the block
extern int b_curline;      // 1 when the current line lies in the block
extern int b_disln;        // 1 when the window's top line lies in the block
extern int b_star;         // 1 when a marked line lies in the block
extern int b_elision;      // always 0
extern LINE dummyheader;   // head of a list of copied lines: its `down` is the first copy

void delstar();                       // drop a mark from lnptr before the line leaves the corefile
void clrstars();                      // clear the block marks of the current corefile
void locatestars();                   // first and last from the marks (starcount >= 1)
void findinfo();                      // lines, charcount and the flags of first..last
void detach();                        // unlink first..last from the current corefile
void attach();                        // link first..last after the current line
int copyblock();                      // copy first..last above avail: 1 done, 0 no room
void moveblock(int source, int dest); // move the starred block of source to dest
