// The text window: geometry, redisplay requests and the drawing of text views.
#pragma once
#include "corutils.h"

// Redisplay request codes.
enum : int {
    RD_NONE = 0,
    RD_ALL = 1,    // rewrite the whole window
    RD_DOWN = 2,   // the window moved down one line
    RD_UP = 3,     // the window moved up one line
    RD_ECHO = 4,   // echo the typed character
    RD_LINE = 5,   // rewrite the current line
    RD_TOEND = 6,  // rewrite from the current line to the last row
    RD_FIELD = 7,  // rewrite the current line (records draw the field)
    RD_SHIFT = 8,  // the window shifted sideways
    RD_FLAG = 9,   // flags of the current line only
    RD_FLAGS = 10, // flags of every row only
    RD_FLOAT = 11, // calculator result
    RD_MATH = 12,
    RD_PICTURE = 17,
    RD_BOOL = 19,    // boolean check result
    RD_LINEUP = 20,  // current line and the line above
    RD_LINEDOWN = 21 // current line and the line below
};

extern int swidth, depth, windowtop, windowend, helpline, cmdline; // geometry
extern int pshift, rightcol, overlap, shiftc;                      // the sideways shift
extern int redisplay;                                              // request code
extern int hardscrl; // 1 when the terminal can scroll the text zone

void display(); // carry out the request in the current view
void distxt();  // the text views
void wrline(LINE *line, int row);
void wrtext(LINE *line, int row);
void discur();          // place the cursor
void fixcursor();       // correct the cursor column before drawing
void freevectors();     // release the math display's vectors (none exist)
int winrow(LINE *line); // screen row of a line near the window, -1 if far

// Where the text window's drawing goes. The defaults are the emitters and the
// renderer; a test replaces them to record what would be drawn.
struct dispout {
    void (*command)(const char *cmd);             // "$TF", "$TL" alone, "$Tsu", "$Tsd"
    void (*text)(long index, int count, int row); // one text row from the arena
    void (*cursor)(int column, int row);          // place the text cursor
    void (*echo)(int letter);                     // echo a typed character
    void (*string)(const char *s, int field);     // a "$m" field
};
extern dispout displayout;
