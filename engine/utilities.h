// Preselection matching: finding a preselection by its tag, analysing references to
// one, taking attribute values from the preselected word, and the table index of a
// node's attributes.
#pragma once
#include "attr_list.h"
#include "syn_globals.h"

// Statuses of a tag lookup, the index of pre_error.
enum : int {
    PST_NONE = 0,    // no lookup made
    PST_NORULE = 1,  // no preselection at all
    PST_ATTRERR = 2, // the tag names an unknown attribute
    PST_NOMATCH = 3, // no preselection has that tag
    PST_NORHS = 4,   // the preselection has no right-hand side
    PST_NOENTRY = 5, // its node has no lexicon entry
    PST_OK = 6,      // its node has a chosen word
};

// Forms of a preselection reference.
enum : int {
    AF_COMPTAG = 1, // a compound, then _in_ and a tag
    AF_TAG = 2,     // a tag alone
    AF_COMP = 3,    // a compound without tag
};

extern pre_rule pre_match;             // the preselection found by the last lookup, or null
extern int pre_status;                 // the last lookup's status
extern char *bad_pst;                  // owned printed form of the tag looked for, or null
extern int attr_form;                  // the form of the last analysed reference
extern const char *const pre_error[7]; // the status texts

// Look up the preselection whose tag the compound at text names (a leading byte 14 is
// skipped); sets pre_match, pre_status and bad_pst. Returns the position after it.
const unsigned char *find_pst(const unsigned char *text, int decon_allowed);
// Analyse one preselection reference, set attr_form (and look up its tag); for forms 1
// and 3 the attribute buffer then holds the first compound. Returns the position after it.
const unsigned char *analyze_pre(const unsigned char *text);
// The same analysis; with build 0 nothing is built into comp_attr_register (no delay
// records are used), the attribute buffer still holds the first compound.
const unsigned char *analyze_ref(const unsigned char *text, int build);
// For a form-1 reference after a successful lookup: the compound of the buffer with
// its values from the preselected word, or null after reporting why not.
comp_attr attr_from_pre();
// 1 when the preselected word's lexicon entry carries the compound in the buffer.
int bool_from_pre();
// The table index the compound at text gives for node, and in *size the number of
// indexes its types span; -1 when it cannot be computed.
int match_index(treenode *node, const unsigned char *text, int *size);
// The preselection message for the last lookup: "Preselection: ", its text, the tag.
void pre_report();
