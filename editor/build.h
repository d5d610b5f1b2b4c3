// Text entry: typing in overwrite and insert mode, automatic wrapping, decimal
// tabs, the deletion ring, copying from the line above, splitting and joining
// lines and opening new lines.
#pragma once
#include <array>
#include "ops.h"

constexpr int DELBUFLEN = 80; // bytes kept by the deletion ring

extern std::array<char, DELBUFLEN> delbuf; // the deletion ring, shared by all corefiles
extern int delptr;                         // next slot of the ring to write
extern int autowrapflag;                   // 1: automatic wrapping on
extern int dectabflag;                     // 1: decimal tabs on
extern int dtstate;                        // 1 after a tab while decimal entry may run
extern int lmargin, rmargin;               // the margins

void xbldtxt();           // store holdch at the cursor without moving it
int storeholdch();        // xbldtxt that tells whether the byte went in (1) or was refused (0)
void decbldtxt();         // decimal entry: numbers grow leftwards from the tab stop
void autowrap();          // refill the current line between the margins
void swautowrap();        // AUTOWRAP: param[1] switches automatic wrapping
void decimaltab();        // DTAB: param[1] switches decimal tabs
void savechar(int ch);    // one byte into the deletion ring
void addnulines(int num); // num empty lines below the current line
