// Line primitives of the text store: headers, lines and the bytes of the current line.
#pragma once
#include "corutils.h"

LINE *allochdr();                      // the reserve header; a new reserve is allocated
void allocln(int32_t object, int32_t length); // new line after lnptr, adopting text at avail
void linkphys();                       // append lnptr to the physical chain
void insline();                        // new empty line after the current one
void makeobject();                     // give a new empty line the kind of the view
void removeline();                     // remove lnptr (the caller moves lnptr)
int distance(LINE *l1, LINE *l2);      // down steps from l1 to l2
int64_t curptr();                      // arena offset of the cursor column
int64_t endptr();                      // arena offset just past the line's text
void cadd(unsigned char chr);          // append one byte to the current line
void cinsert(int num);                 // open num bytes at the cursor (after num cadds)
void cremove(int num);                 // remove num bytes at the cursor
void extline();                        // pad with blanks up to the cursor column
void detrline();                       // trim trailing blanks
int findnb();                          // column of the first non-blank, 0 if none
void erasefield();                     // record: remove up to the next "|"
void rctrunc();                        // record: shift the field right from the cursor
int locatefield(LINE *line, int n);    // record: offset of field n (from 1)
void shiftline();                      // move the current line to the top of the arena
