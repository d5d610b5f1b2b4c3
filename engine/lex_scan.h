// Word choice: lookup records, matching lexicon records by category, attributes,
// restrictions and preferred word, the frequency-weighted choice, the wildcard
// matchers, and VFREQ.
#pragma once
#include "attr_list.h"
#include "lex_read.h"

struct treenode;

constexpr int MAXLOOKUPS = 1024; // records of dict_table
constexpr int MAXCANDS = 25000;  // candidate slots: 24999 used
constexpr int MAXLEXATT = 50;    // compounds of one record looked at when matching

struct t_dict_lookup {
    char *cls;             // owned category name
    char *dictionary;      // chosen record (shared), null before the choice or when none fits
    attr_list attributes;  // owned; every chosen entry must carry them
    char *preferredchoice; // owned word pattern, or null
    int error;             // 0 chosen or not looked up, 1 unknown category, 3 no entry fits
    char *fields;          // owned restriction string, or null
    int pointed_at;        // 1 once a node was filled into it
    int vf;                // frequency change for the chosen entry, -1 none
    treenode *lspseq;      // lexical sequence of an in-lexicon transformation entry
    char *iltrecord;       // owned result of that transformation; dictionary then points at it
};

struct lexatt_pos {
    int start; // offset of the compound in the record
    int count; // its components
};

extern t_dict_lookup dict_table[MAXLOOKUPS];
extern int d_table_count;
extern recnode *nodearray[MAXCANDS];
extern long prob_array[MAXCANDS];
extern int numnodes;
extern long prob_tot;
extern lexatt_pos lexatt[MAXLEXATT];
extern int lexatt_index;

const char *getfieldptr(const char *record, int n); // field n (from 1); the NUL when absent
int getfrequency(const char *record);               // field 4 as a number
void apply_vf(char *record, int vf);                // change field 4 in place
void getdictent(t_dict_lookup *lookup);
void release_lookup(t_dict_lookup *l); // free its owned parts and empty it
void getwords(int start);
int collect_candidates(t_dict_lookup *lookup); // fills nodearray; the category, or -1
int match_attr(const char *record, attr_list list);
int match_single_attr(const char *record);
// The values the record's compound matching the buffer gives its rows (-1 for any
// value of the type), into values[0..attr_index-1]; 0 when no compound matches.
int entry_values(const char *record, int *values);
int match_wild(const char *pattern, const char *string, int pterm, int sterm);
int match_list(const char *pattern, const char *strlist, int pterm);
int match_pattlist(const char *pattlist, const char *strlist);
int match_lsp(const char *lsp, const char *lex);
recnode *exactword(const char *word, recnode *list);
void vary_frequency(const char *text);
