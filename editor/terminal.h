// The physical terminal: identification, working modes, geometry and the
// three primitives the renderer draws with.
#pragma once
#include <termios.h>

extern char entname[64]; // the value of TERM
extern int termnum;      // 4 for "vt100", else 9
extern int batch;        // 1 without a screen: nothing is drawn, messages go to standard error
extern struct termios oldintrps, newintrps; // attributes found, attributes used

// Bounds of the geometry: a smaller or larger window is drawn as if it had these sizes.
constexpr int MINLINES = 5;
constexpr int MAXLINES = 300;
constexpr int MINCOLS = 3; // plus `overlap`, so that a sideways shift moves at least one column
constexpr int MAXCOLS = 400;

void stermpars();  // identify the terminal from TERM and set up terminfo
void batchterm();  // no terminal: nothing drawn, a 24 by 80 window (LINES, COLUMNS override)
int getwindsize(); // geometry from the current size; 1 when it changed
int setgeometry(int lines, int cols); // geometry from a given size (clamped); 1 when it changed
void physterm();                      // enter cursor-addressing mode
void initerm();                       // the working terminal attributes
void reseterm();                      // back to the mode the terminal was found in

// Output waits in a large buffer until the editor waits for a key; work that goes on
// without waiting (a long procedure) still shows the screen every SHOWEVERY ms.
constexpr int SHOWEVERY = 100;
void flushdue(); // send what is buffered when nothing was sent for SHOWEVERY ms

// The renderer's primitives. Output is buffered on standard output and written when
// the editor waits; a test can replace them through `termio` to record what would be
// drawn. The last four may be null: the renderer then moves absolutely, never scrolls
// and never saves the cursor.
struct termprims {
    void (*move)(int row, int col);    // cursor to (row, col), both from 0
    void (*clreol)();                  // clear to the end of the line
    void (*clear)();                   // clear the whole screen
    void (*put)(const char *s, int n); // write n bytes at the cursor
    void (*flush)();                   // send what is buffered
    // From (fromrow, fromcol) to (row, col) by a short relative move; 0 when an
    // absolute move is no longer. cells: what row `row` shows, one byte per cell and 0
    // where not known, or null; the move may write some of them again.
    int (*near)(int fromrow, int fromcol, int row, int col, const char *cells);
    // Rows top to bottom scrolled n lines (n > 0: up), blank rows coming in; 0 when the
    // terminal cannot. row and col tell where the cursor is (-1: not known), and then
    // where the scroll left it (-1: anywhere).
    int (*scroll)(int top, int bottom, int n, int &row, int &col);
    // The cursor at (fromrow, fromcol) leaves for (row, col) and is to come back: the
    // terminal saves it when restoring it would be shorter than the move back; 1 when saved.
    int (*save)(int fromrow, int fromcol, int row, int col);
    // To the saved cell (row, col) from (fromrow, fromcol), -1 when not known, by restoring
    // the saved cursor, when that is shorter than a move; 0 when a move is to be made.
    int (*restore)(int fromrow, int fromcol, int row, int col);
};
extern termprims termio;
extern const termprims ttyprims; // the primitives that draw on standard output
