// Reformat: refilling the paragraph at the cursor between the margins, with right
// justification and English hyphenation.
//
// The paragraph's words are read in order (line ends and runs of blanks become one
// blank, a word broken at a line end by "-" or by the soft hyphen is joined again) and
// written as new lines at the top of the arena; the new lines then replace the old
// ones, which go to the holding corefile 0.
#pragma once
#include <cstdint>
#include "corutils.h"

constexpr int HBUFFLEN = 200;             // longest word that hyphenation looks at
constexpr unsigned char SOFTHYPHEN = 173; // written where reformat breaks a word
constexpr int max_p = 1 << 30;            // the last position of the justification bit
constexpr int JMASK = 0x5CA93659;         // gaps get a remainder space where bit_p meets it
constexpr int NPREFIX = 102;
constexpr int NSUFFIX = 156;
constexpr char REFORMATROOM[] = "inadequate free space for reformat";

extern int hyphlevel; // degree of hyphenation, 0 to 3 (HYPHENS)
extern int jmode;     // 1: right justification (JUSTIFY)
extern int bit_p;     // the moving bit of the justification pattern, 1 to max_p

extern const char *const prefixtab[NPREFIX]; // prefixes, tried longest first
extern const char *const suffixtab[NSUFFIX]; // suffixes, tried in order

// Hyphenation state: the word upper-cased, its length after trimming, the longest
// first part allowed, the best point so far, and 1 when the word breaks after its
// own "-" (no soft hyphen is added then).
extern char hbuff[HBUFFLEN + 1];
extern int hlength, max, hyphpoint, nohyphen;

// The line being built by reformat: its header, and the gaps between words on it.
extern LINE *newln;
extern int numinline;

void reformat();                          // the edit operation: refill the paragraph at the cursor
int hyphenate(int hlen, int hmax);        // break point of the word at the read position
int hyphword(const char *word, int hmax); // the same for a given word (tests, tools)
void justify();                           // widen newln to rmargin

// Reformat from the cursor of the current line; 1 done, 0 no room (the text is then
// as it was). With collect 1 a failure runs one collection and a second attempt.
int refill(int collect);
