// Merge: a pattern text whose "#n" stand for the fields (or words) of the current
// line, merged at the free end of the arena, then evaluated (EXPRESSION), appended
// to corefile 16 as lines (MERGE string, merge template) or evaluated into record
// fields (the assignment lines of corefile 17).
#pragma once
#include <cstdint>

constexpr int MRGFIELDS = 50;  // fields of the current line a merge collects
constexpr int MRGCORE = 16;    // the corefile that receives merged text
constexpr int ASSIGNCORE = 17; // the corefile of the assignment lines
constexpr int MRGERROR = 3;    // the calculator's error code of a failed merge

extern const char *mrgptr;              // the pattern text
extern int mrglen;                      // its length
extern int mrgcnt;                      // pattern characters consumed
extern int64_t mrgavail;                // end of the merged text (it starts at avail)
extern int64_t fieldptr[MRGFIELDS + 1]; // arena offset of each field, from 1
extern int mrgflen[MRGFIELDS + 1];      // length of each field
extern int mrgnumfields;                // fields found
extern char terminate;                  // "|" on record lines, a space on text lines

void mrgsetup(); // collect the fields from the cursor (column 1 on a record line)
void merge();    // merge mrgptr/mrglen with the current line's fields; fperror 3 on a failure
