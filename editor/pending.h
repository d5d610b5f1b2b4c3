// Services of modules that are not built yet. Each is declared here, with a stand-in
// in pending.cpp, until its module exists and takes its place.
#pragma once
#include <cstdint>

// templates: records and views
extern int numfields;        // fields of a new empty record
void disrec();               // draw records through a template and view pages
void recordcursor();         // the cursor on the record field under curcol
int writetemplate(int wron); // parse the record template, drawn when wron is 1; 1 on an error
void setspecs();             // TEMPLATE

// math and pictures
void disgraph();
void dismath();

// calculator and merge
extern double numstack[25]; // value stack; `ni` is its top
extern int ni;
extern int fperror;        // 0 none, 1 syntax, 2 overflow, 3 field beyond the line
extern const char *mrgptr; // the text to merge
extern int mrglen;         // its length
extern int64_t mrgavail;   // end of the merged text
void merge();              // merge mrgptr with the current record's fields at the top of the arena
int dijkstra(const char *eptr, int elen); // characters consumed; fperror set on an error
void evaluate();                          // EVALUATE

// sort
void sortchk();
void sort();
void skey();

// views
void view();

// find: the record check applied to record line lnptr while a file is read;
// first is 1 for the first record line of the read. 1 keeps the line.
int recchk(int first);

// engine commands of kinds not built yet
void vreadsem();
void vreadtrans();
void lextrans();
void vstoretree();
void vrestoretree();
void vtalk();

// engine readers' remove and initialise actions, owned by the modules that read each kind
void purge_lt_rules();
void initialize_lt_rules();

// generation: tree nodes and their lookups (declared by the word choice of the lexicon)
struct treenode;
treenode *ilt_create_lsps(const char *iltptr);    // lexical sequence of an _ilt_ entry
void scan_ilts();                                 // run the in-lexicon transformations
// tree storage: write the generated trees in a style (0 leaves, 1 full, 2 indented) to
// a destination (0 the corefile in view, 1 the driver)
void store(int style, int destination);
