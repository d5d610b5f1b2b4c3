// Services of modules that are not built yet. Each is declared here, with a stand-in
// in pending.cpp, until its module exists and takes its place.
#pragma once
#include <cstdint>

// math and pictures
void disgraph();
void dismath();

// engine commands of kinds not built yet
void vreadtrans();
void lextrans();

// engine readers' remove and initialise actions, owned by the modules that read each kind
void purge_lt_rules();
void initialize_lt_rules();

// generation: tree nodes and their lookups (declared by the word choice of the lexicon)
struct treenode;
treenode *ilt_create_lsps(const char *iltptr);    // lexical sequence of an _ilt_ entry
void scan_ilts();                                 // run the in-lexicon transformations
