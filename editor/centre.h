// Alignment of the current line (flush left, flush right, centred, aligned on a
// character), the margin keys, and line drawing with the bytes 15 to 30.
//
// A line-drawing byte stands for a set of arms out of its cell: 1 left, 2 down, 4 right,
// 8 up. `asc` gives the byte of each set of arms and `stubs` the arms of each byte.
#pragma once

constexpr int LDFIRST = 15; // the first line-drawing byte
constexpr int LDLAST = 30;  // the last
enum : int { ARM_LEFT = 1, ARM_DOWN = 2, ARM_RIGHT = 4, ARM_UP = 8 };

extern int lrcswitch;                 // last alignment: 0 left, 1 centre, 2 right, 3 on a character
extern int leftnb, rightnb;           // first and last non-blank columns of the aligned line
extern int p;                         // the sideways move being applied (to the right > 0)
extern int lddel;                     // 0 drawing, 1 erasing
extern const unsigned char asc[16];   // line-drawing byte for each set of arms
extern const unsigned char stubs[16]; // arms of the bytes 15 to 30

void centre();        // align the current line as lrcswitch says
void rightshift();    // move the line's text p columns right
void leftshift();     // move it -p columns left
int ldmod(int arms);  // add (or, erasing, remove) arms on the cell under the cursor; 0 no room
int armsof(int byte); // arms of a byte (0 unless 15 to 30)
