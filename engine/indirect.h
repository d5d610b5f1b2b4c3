// Indirection: a leaf whose lexicon field lists, per tag, pointers to other words is
// redirected, after word choice, to one of them.
#pragma once

struct treenode;

constexpr int NSEGMENTS = 50;   // substr: the tag and 24 (pointer, category) pairs
constexpr int MAXPOINTERS = 24; // pointers of one group that are kept
constexpr int CHOSENLEN = 100;  // chosen_pointer: 99 characters and the terminator
constexpr int CATLEN = 40;      // category: 39 characters and the terminator

struct segment {
    int start; // offset in the parsed text
    int count; // its length
};

extern segment substr[NSEGMENTS];      // of the last parsed group: tag, then pointer, category ...
extern int str_index;                  // segments in use
extern char chosen_pointer[CHOSENLEN]; // the pointer chosen by findtag, without its quotes
extern char category[CATLEN];          // its category, possibly empty

// Parse the group at text into substr; returns the position after its ';', at the
// field's '|' or at the end of the text.
const char *locate_strings(const char *text);
// The position after the next ';' outside quotes, or at the field's '|'; null after
// an error line when the text ends first.
const char *forward_next_tag(const char *text);
// Choose a pointer of the group of `tag` (null: the group without tag) in field
// `field` of record; returns chosen_pointer, or null after logging why not.
const char *findtag(const char *record, int field, const char *tag);
void process_indirect_ops(treenode *node); // redirect one node by its indirections
void process_indirections(treenode *tree); // every leaf of a threaded tree, left to right
