// The command table and the settings commands.
#pragma once

// Side-effect bits of a command row: what the command loop does around it.
enum : int {
    CS_W = 1,  // warn first when the corefile has unsaved changes
    CS_N = 4,  // send the file name to the status line afterwards
    CS_L = 8,  // recompute the current line number afterwards
    CS_R = 16, // the operation sets the procedure result itself
    CS_F = 32, // refused while the arena is full
};

struct CMDSPEC {
    const char *name;      // full command name; the first two letters are unique
    int sideffects;        // CS_ bits
    const char *paramtype; // pairs of type letter and qualifier
    const char *defstr;    // one default field per parameter, each closed by "|"
    void (*checker)();     // runs first; refuses by setting del to 2; may be null
    void (*cmdop)();       // the command; null when parameter entry is all it does
    const char *prompt;    // shown on the help line when chosen; may be empty
};

constexpr int NCMDS = 81;                 // commands before the "**" row
extern const CMDSPEC commands[NCMDS + 1]; // the table, ended by "**"

// Reports that a command's operation is not part of the editor yet; result 0.
void cmdunavail();

// Settings commands.
void coreset();   // CORE
void objset();    // OBJECT
void inkeyset();  // KEY
void outkeyset(); // FONT
void option();    // EDITOR OPTION
void settabs();   // TAB
void marginchk(); // MARGINS: sets the margins before the ruler is redrawn
void hyphenset(); // HYPHENS
void justset();   // JUSTIFY
void positchk();  // POSITION: column 0 keeps the current column
void positn();    // POSITION
void advance();   // ADVANCE
void window();    // WINDOW
void shift();     // WSHIFT
