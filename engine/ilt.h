// In-lexicon transformations: a lexicon entry whose word is _ilt_ carries patterns and
// a right-hand side; generation chooses the patterns' words, and the right-hand side
// then writes the record that stands for the entry.
#pragma once

struct treenode;
struct t_dict_lookup;

constexpr unsigned char ILTMARK = 12; // first byte of an _ilt_ record
constexpr unsigned char ILTLSP = 9;   // starts a pattern in such a record
constexpr unsigned char ILTRHS = 11;  // starts its right-hand side
constexpr int ILTPART = 1024;         // one part of a pattern, 1023 characters

// The pattern sequence of an _ilt_ record: one leaf per pattern with a lookup record
// of its own, chained through sibling, right and left; null when the record is malformed.
treenode *ilt_create_lsps(const char *iltptr);
// Apply the right-hand side of every _ilt_ lookup whose patterns have been resolved;
// its result, an owned copy, becomes the lookup's record.
void scan_ilts();
void ilt_forget(t_dict_lookup *l); // free a lookup's sequence and owned result
