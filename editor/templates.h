// Records and templates: record lines (fields each ended by "|"), the field table
// that a record template lays out, the drawing of a record as a form (view 2 and
// the view pages of view 7), and the typing, rub-out and recovery of the record views.
#pragma once
#include <cstdint>

constexpr int MAXFIELDS = 100;     // entries 1 to 100 of the field table
constexpr int DEFFIELDS = 10;      // fields of a new record without a template
constexpr int DEFFIELDLEN = 5;     // length of a field without a given length
constexpr int MAXFIELDLEN = 10000; // longest field length a template may give
constexpr char DEFTYPE = 'c';      // type of a field without a given type
constexpr char TEMPLEND = 4;       // ends the text of a record template

extern int numfields;                  // fields of a new empty record
extern int frow[MAXFIELDS + 1];        // screen row of each field
extern int fcol[MAXFIELDS + 1];        // screen column of each field
extern int maxfieldlen[MAXFIELDS + 1]; // maximum length of each field
extern char ftype[MAXFIELDS + 1];      // type letter of each field
extern int fieldnum;                   // findfield: the field under the cursor, from 1
extern int64_t recptr;                 // findfield: arena offset where that field starts
extern int fieldsiz;                   // findfield: its length up to its "|" or the line end
extern const char *pagetempl;          // while a view page shows: its template, else null

int writetemplate(int wron); // lay out the record template; draw it when wron is 1; 1 on an error
void setspecs();             // TEMPLATE: load a template, then lay out (and draw) the fields
void makerec();              // the current empty line becomes a record of numfields empty fields
void findfield();            // locate the field under the cursor
int fieldlen();              // bytes from recptr up to the next "|" or the line's end
int typeoffield(int n);      // the type letter of field n ("c" above the table)
int lenoffield(int n);       // the maximum length of field n (5 above the table)
void disrec();               // draw the current record by the request in redisplay
void wrecord();              // draw the flags and every field of the current record
void wfield();               // draw the field under the cursor
void wflag();                // draw the record flags
void disfield(int n, int64_t from, int len, bool editable); // draw field n from its text
void recordcursor(); // the cursor on the record field under curcol
int xbldrec();       // type holdch into the field under the cursor; 1 when stored
