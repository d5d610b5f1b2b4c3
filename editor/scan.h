// Find and change: searching the current corefile by unit and pattern, CHANGE, the
// record checks of corefile 18 and the word and sentence statistics.
//
// Searching walks the text with the character cursor (utilptr.h), so a pattern may run
// across line ends: a line end reads as 10 and the end of the corefile as 4.
#pragma once
#include <cstdint>
#include "corutils.h"

constexpr int NUNITS = 8;               // scan units 0 to 7
constexpr int RINGSIZE = 50;            // entries of the field ring
constexpr int RINGFILL = 49;            // entries checksetup stores at most
constexpr int MAXCHECKS = 64;           // checks that one evaluation keeps
constexpr int BOOLLEN = 32;             // characters of the shown bit string
constexpr int CHECKLEN = 48;            // characters of a check line that are read
constexpr int CMPLEN = 49;              // characters of a comparison string
constexpr int NWORDLEN = 21;            // word lengths 0 to 20 (20 and more)
constexpr int NSENTLEN = 101;           // sentence lengths 0 to 100 (100 and more)
constexpr int STATCORE = 7;             // the corefile that takes the statistics
constexpr int CHECKCORE = 18;           // the corefile of the check lines
constexpr int64_t MATCHSTEPS = 1000000; // cursor steps one pattern test may take

// Scan units.
enum : int {
    U_CHAR = 0,
    U_WORD = 1,
    U_LINE = 2,
    U_SENT = 3,
    U_UP = 4,
    U_REC = 5,
    U_CHECK = 6,
    U_PATTERN = 7,
};

// Pattern codes below 32.
enum : int {
    P_GAP = 1,      // gap of up to 19 characters
    P_ANY = 3,      // any one character
    P_SEPS = 5,     // one or more separators
    P_NOT = 14,     // switch this level's inversion
    P_WORDGAP = 23, // gap inside a word
};

extern int scanunit;                 // 0 to 7, set by FIND and SCANSET
extern LINE *findlptr[RINGSIZE];     // field ring: line of each entry
extern int findcptr[RINGSIZE];       // field ring: column of each entry
extern int findbufptr;               // ring index of field 1
extern int findbotptr;               // ring index of the last stored field
extern int64_t boolcheck;            // one bit per check, the last check in bit 0
extern int64_t boolerror;            // 1 where a check could not be evaluated
extern int numchecks;                // checks evaluated
extern char boolstring[BOOLLEN + 1]; // bits written by getboolstring
extern int wordlen[NWORDLEN];        // statistics: words by length
extern int sentlen[NSENTLEN];        // statistics: sentences by words

int match(const char *pattern); // 1 when the pattern matches at the character cursor
int basictest(int firstloop);   // the test of the current unit at the character cursor
int fastsearch();               // on to the next place where scanpattern matches; 0 at the end
void moveoneunit();             // the character cursor one unit on
int countmatches();             // units from the cursor to the end that pass the test

// Unit movers of the character cursor; each stops at the end of the corefile.
void nextwdend();   // forward to the next separator
void nextlett();    // forward to the next word character
void nextword();    // nextwdend, then nextlett
void nextsent();    // forward to the next sentence end, then to the next word character
void nextline();    // to the first column of the next line
void altnextline(); // the same
void nextfldend();  // forward to the next "|", line end or end of corefile

// Record checks.
void makecheck(const char *pat, int64_t *chk, int64_t *mask); // compile a check pattern
void multicheck();                                            // evaluate every check
void checksetup();                                            // fill the field ring at the cursor
void checkupdate();                                           // slide the ring by one word
int recstrmatch(const char *pattern);                         // "$" record string test
int recmathmatch(const char *pattern);                        // record arithmetic test
const char *getboolstring(int64_t num, int len);              // low len bits as "0"/"1"
int recchk(int first); // the check of a read on record line lnptr (first: the read's first); 1 keeps it

void findchk();   // FIND and SCANSET: take the scan unit
void changechk(); // CHANGE: refuse an empty pattern
void change();    // CHANGE: replace every occurrence from the cursor on
