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
extern const char *mrgptr; // the text to merge
extern int mrglen;         // its length
extern int64_t mrgavail;   // end of the merged text
void merge();              // merge mrgptr with the current record's fields at the top of the arena

// views
void view();

// find: the record check applied to record line lnptr while a file is read;
// first is 1 for the first record line of the read. 1 keeps the line.
int recchk(int first);

// engine commands of kinds not built yet
void vreadmorph();
void vreadtables();
void vreadipa();
void vreadmerror();
void vreadsem();
void vreadtag();
void vreadtrans();
void lextrans();
void setmorphpasses();
void vroot();
void verrorinput();
void vstoretree();
void vrestoretree();
void vtalk();
void seterrorscores();
void perrorscore();

// engine readers' remove and initialise actions, owned by the modules that read each kind
void clear_mrules();
void init_mrules();
void clear_tables();
void clear_phon_tables();
void clear_mrdata();
void clear_tag_tables();
void purge_lt_rules();
void initialize_lt_rules();
void clear_GP();
extern int MState;   // morphology: 1 while a lexical transformation rule applies

// generation: tree nodes and their lookups (declared by the word choice of the lexicon)
struct treenode;
// Apply the attachments after a node name in a rule text; returns the position after them.
const unsigned char *add_attachments(treenode *node, const unsigned char *text, int rule_kind);
void fill_word(treenode *leaf);                   // fill a leaf's lookup record from the leaf
treenode *ilt_create_lsps(const char *iltptr);    // lexical sequence of an _ilt_ entry
void scan_ilts();                                 // run the in-lexicon transformations
void flatten(treenode *node); // the built-in transformation FLATTEN
