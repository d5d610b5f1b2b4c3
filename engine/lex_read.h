// The lexicon file: one stored record per entry, fields separated by '|', kept in one
// list per category (newest first); and the records read back from stored trees.
#pragma once

constexpr int LEXLINE = 1024;           // collection buffer: a line of at most 1023 characters
constexpr int MAXCOMPOUNDS = 25;        // compounds in one attribute field
constexpr int COMPLEN = 40;             // a coded compound: 39 bytes
constexpr int MAXRESTORED = 1024;       // records read back from stored trees
constexpr int MAXLEXERRS = 50;          // entry errors written per read
constexpr int LEXNAMELEN = 40;          // category name and position text: 39 characters
constexpr unsigned char CODEMARK = 25;  // in field 3: type and value bytes follow
constexpr unsigned char ANYVALUE = 255; // value byte of a bare type name

struct recnode {
    recnode *previous; // next older element
    char *recordptr;   // owned record
};

extern recnode **dictionary; // one list per category number
extern int dict_size;        // categories the lists were made for
extern recnode *restoredlexarray[MAXRESTORED];
extern int lastrestored;
extern long lex_entries, lex_errors; // counts of the current read
extern long lexicon_epoch;           // changes whenever the lexicon's records are freed

void readdict(const char *file);  // LEXICON's and VADDLEX's reader
int readentry(int linktolexicon); // one line; 1 for an accepted entry
void initdict();                  // empty lists for the current categories
void clearlexicon();              // free every list and record
void clear_restored();            // free the records read back from stored trees
void printlex();                  // VDISPLAY 7
const char *fourdigits(long n);   // "0000".."9999"
