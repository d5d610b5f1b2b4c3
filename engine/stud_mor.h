// Morphological errors: the file of attribute types learners get wrong per category,
// the variants of a leaf inflected with other values of those types, and the
// comparison of a response word with them.
#pragma once

struct treenode;

constexpr int MRROWS = 128;        // one row per category number
constexpr int MRPAIRS = 39;        // (type, value) pairs of a row before its terminator
constexpr int MRSLOTS = 10;        // type slots of a category
constexpr int MRVALUES = 20;       // values of a slot
constexpr int MAXVARIANTS = 10000; // variants prepared for one leaf
constexpr int MAXDIFFS = 20;       // instances of one difference side

extern int mrdata[MRROWS][2 * MRPAIRS + 2];
extern int mrmod[MRROWS][MRSLOTS + 1][MRVALUES + 1];
extern int comb[MRSLOTS + 1];

// How a matching variant's values differ from the leaf's.
struct difference {
    int left[MAXDIFFS];  // the variant's instances
    int right[MAXDIFFS]; // the leaf's instances they replace
    int ltind, rtind;
    difference *nextdiff;
};

void merror_readtables(const char *filename); // MRPHERROR's reader
void clear_mrdata();
// Rebuild mrmod; its delay records start at the returned mark, which mrrelease gives back.
int mrmodify();
void mrrelease(int mark);
void all_variants(treenode *rootnode); // every leaf of the tree, in chain order
void make_variants(treenode *tr);      // one leaf; replaces its earlier variants
void release_variants(treenode *rootnode);
// 1 when stud_res equals a variant of leaf; the minimal differences into diffsout[0..19].
int compare_var(const char *stud_res, treenode *leaf, char **diffsout);
void generate_enumerations(); // the variant listing of the ROOT tree
