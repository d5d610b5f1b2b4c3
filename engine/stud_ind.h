// Related words: tags read from the tag-information file name lists of words in a
// lexicon field of the expected entry; a response word found there is a lexical error
// of that tag.
#pragma once

struct treenode;
struct lexdiff;

constexpr int MAXTAGCANDS = 100; // candidates of one tag that are built

// One tag of the tag-information file.
struct tag_table {
    char *tag;       // owned name
    int tag_int;     // its number, the match class of its words: 5, 6, ... in file order
    int field;       // the lexicon field holding its lists
    tag_table *next; // in file order
};
using TAG_TABLE = tag_table;

extern tag_table *taglist;

void tag_readtables(const char *filename); // TGINFO's reader
void clear_tag_tables();                   // free the list
const tag_table *find_tag(int number);     // the tag of that number, or null
// The lexical test: a response word among a tag's candidates takes the tag's class.
void err_match_syn(const char *studentresponse, treenode *expected, lexdiff *report);
// The candidates of tag `tag` (lists in field fieldnum) for the leaf, inflected by
// passes 5 and 6; their count, the copies in out[0..count-1] (owned by the caller,
// each with a lookup record of its own that release_candidates gives back).
int err_gen_syn(treenode *node, const char *tag, int fieldnum, treenode **out);
void release_candidates(treenode **cands, int count, int mark);
// The comparisons that follow are of this leaf with one response word after another:
// its candidates are made once per tag. Null ends the row.
void syn_row(const treenode *leaf);
