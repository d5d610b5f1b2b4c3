// Services of modules that are not built yet. Each is declared here, with a stand-in
// in pending.cpp, until its module exists and takes its place.
#pragma once
#include <cstdint>

// math and pictures
void disgraph();
void dismath();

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
