// Parameter entry for the named commands: the parameter line, its conversion
// into `param` and the string buffers, the prompt words and the brace notation.
#pragma once
#include "corutils.h"

constexpr int NPARAM = 25;   // param[1] .. param[24]
constexpr int MAXTYPED = 48; // characters that may be typed on the parameter line
constexpr int STRLEN = 48;   // longest text of a string buffer
constexpr int PSTRLEN = 128; // typed line, its "|" separators and the default tail
constexpr int NDEST = 24;    // string qualifiers "0" to "G"

extern char pstring[PSTRLEN]; // the parameter line, from position 1
extern int sptr;              // next position in pstring
extern int tptr;              // position of the current pair in the type string
extern int param[NPARAM];     // numeric parameters by position, from 1
extern int paramcount;        // position of the parameter being converted
extern int cmdptr;            // the command row being entered
extern int done;              // 1 when return ended the entry
extern int ctrlmode;          // 1 inside braces of the brace notation
extern int xlate;             // 1 while the brace notation applies

// The string buffers named by the qualifiers.
extern char curfile[NAMELEN + 1];      // "1": file name of file commands
extern char scanpattern[STRLEN + 1];   // "2": find pattern
extern char mrgstring[STRLEN + 1];     // "3": merge string
extern char expression[STRLEN + 1];    // "4": merge expression
extern char sysstring[STRLEN + 1];     // "5": shell command or directory
extern char termstring[STRLEN + 1];    // "@"
extern char picstring[STRLEN + 1];     // "A": engine file names
extern char mathstring[STRLEN + 1];    // "B": expression to evaluate
extern char recboolcheck[STRLEN + 1];  // "C": record check while reading
extern char targetstring[STRLEN + 1];  // "D": replacement text or new name
extern char listfile[STRLEN + 1];      // "E"
extern char listinitfile[STRLEN + 1];  // "F"
extern char v_error[STRLEN + 1];       // "G": error-function string
extern char *const destination[NDEST]; // buffer by qualifier; "0" is chosen by param[1]
extern const int ctrltype[NDEST];      // 1 where the brace notation applies

// Entry action for a type letter "c" to "k" and an input class 1 to 8.
extern void (*const optable[9][8])();

void getparam();                   // read, default and convert the parameters of row cmdptr
void beginparam();                 // reset the entry and show the first prompt word
void paramkey();                   // one key (type, holdch) of the parameter entry
void endparam();                   // defaults and conversion of the completed line
void add_defaults();               // append the default tail of the fields not typed
void gstr();                       // convert a string field into its buffer
void gint();                       // convert a numeric field into param[paramcount]
const char *promptword(int ptype); // the word itself, "" out of range
void prmptpar(int ptype);          // prompt word of a mode (0-2) or a parameter letter (3-11)
void disprompt();                  // prompt word of the current parameter

// Brace notation: store the typed ch at dest, return the bytes stored (0 or 1).
int transchar(int ch, char *dest);
// Reverse notation: write ch for retyping at dest, return the bytes written (0 to 2).
int untranschar(int ch, char *dest);
