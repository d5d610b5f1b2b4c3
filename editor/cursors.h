// Cursor motion in the text, record and math views, and the window following it.
#pragma once
#include "corutils.h"

constexpr int MAXCOL = 1000000; // the cursor column never passes this

extern int charkind[256];  // character classes: 1 word, 2 word end, 4 sentence end, 0x40 number
extern int crinsert;       // what carriage return does (EDITOR OPTION 0 to 2)
extern int greenx, greeny; // the math table-cell cursor

void mwd();           // scroll one line when the current line fell below the window
void wrwholescreen(); // cursor to line 1, column 1, whole redraw
void advfile(int n);  // POSITION (0) and ADVANCE (1) from param[1], param[2]
void gotobottom();    // END
