// Sort: SORT reorders a range of lines of the current corefile by relinking them,
// keyed at the cursor's column (text view) or by the field the cursor is in (record
// views); SKEY chooses how characters compare.
#pragma once
#include <cstdint>
#include "corutils.h"

extern int sortdir;               // 1 ascending, 2 descending
extern int keylength;             // characters of the key; below 0 the key reads leftwards
extern int sortln1, sortln2;      // first and last line of the range
extern int sortpos;               // the cursor's column when SORT was given
extern int sorttable;             // 0 byte codes, 1 `unaccented`, 2 `accents`
extern const int unaccented[256]; // case and accent folding for French
extern const int accents[256];    // accent class of a letter
extern LINE *headptr, *tailptr;   // first and last line of the range being sorted

int getnumptr();                 // the range and each line's key offset: lines in it
int linecmp(LINE *l1, LINE *l2); // -1, 0 or 1 by the keys of two lines

void sortchk(); // SORT: take the parameters and the cursor's column
void sort();    // SORT: order the range
void skey();    // SKEY: choose the comparison table
