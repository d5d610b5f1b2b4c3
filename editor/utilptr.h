// The character cursor: a read-only walk through the text of the current corefile.
#pragma once
#include "corutils.h"

extern LINE *lp; // the line under the character cursor
extern int cp;   // its column, from 1
extern int dist; // lines moved since setptr

void setptr(); // start at the real cursor
int peepc();   // the byte at the cursor (signed), 10 at a line end, 4 at the end
void nextc();  // one step forward
void prevc();  // one step back
void setcur(); // move the real cursor to the character cursor
