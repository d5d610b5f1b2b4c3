// Services of modules that are not built yet, declared here until their module exists.
#pragma once
#include "corutils.h"

// cursors
extern int charkind[256]; // character classes: 1 word, 2 word end, 4 sentence end, 0x40 number
extern int crinsert;      // what carriage return does (EDITOR OPTION 0 to 2)
void mwd();               // scroll one line when the current line fell below the window
void wrwholescreen();     // cursor to line 1, column 1, whole redraw
void advfile(int n);      // POSITION (0) and ADVANCE (1) from param[1], param[2]
void gotobottom();        // END

// build, rubout, tabs
extern int lmargin, rmargin; // the margins
void savechar(int ch);       // one byte into the deletion ring
void prtabs();               // send the tab ruler
int tabcol(int column);      // 1 when the column is a tab stop

// getparam: command parameters
extern char curfile[NAMELEN + 1]; // file name parameter of file commands
extern int param[25];             // numeric parameters, from 1
void prmptpar(int ptype);         // prompt word of a mode or parameter letter

// stars: block marks
void delstar(); // adjust the block marks before lnptr is removed
void clrstars(); // clear the block marks of the current corefile

// templates: records and views
extern int numfields;  // fields of a new empty record
void writetemplate();  // the default record layout
void disrec();         // draw records through a template and view pages

// math and pictures
void disgraph();
void dismath();

// procedures and the driver program
void proccontrol(int code); // procedure control codes 107 to 117
void resumeprog();          // resume the suspended driver program
void suspendprog();         // voluntary suspension of the driver program
void killprog();            // end the driver program
void ackprog();             // acknowledge to the driver program
extern int childpid;        // the running child program, 0 when none

// engine
void initnembo();

// getparam: the engine file-name string (qualifier "A")
extern char picstring[NAMELEN + 1];

// engine readers' remove and initialise actions, owned by the Parts that read each kind
void dump_syntax();
void clear_mrules();
void init_mrules();
void clear_tables();
void clear_terminals();
void clearlexicon();
void clear_phon_tables();
void clear_mrdata();
void clear_tag_tables();
void purge_lt_rules();
void initialize_lt_rules();
void clear_GP();
void add_built_in(); // register the built-in transformations

// morphology: evaluation mode (1 while a lexical transformation rule applies)
extern int MState;
