// Phonological errors: tables of the spellings of each sound symbol, the transcription
// of the expected word by the phonology passes, and the match of a response against
// the spellings its symbols allow.
#pragma once

struct treenode;
struct lexdiff;
struct TABLE;

constexpr int MAXSYMBOLS = 20; // symbols of a transcription that is examined
constexpr int SPELLLEN = 100;  // a spelling: 99 characters and the terminator

extern TABLE *phontablelist;                           // the tables in file order
extern const TABLE *alt_spellings[MAXSYMBOLS];         // the table of each symbol
extern char candidate_breakdown[MAXSYMBOLS][SPELLLEN]; // the response's spellings
extern char source_breakdown[MAXSYMBOLS][SPELLLEN];    // the expected word's spellings

void phon_readtables(const char *filename); // IPA's reader
void clear_phon_tables();
// Class 4 when the response spells the expected word's sounds otherwise.
void err_match_phono(const char *response, treenode *expected, lexdiff *report);
// The comparisons that follow are of this leaf with one response word after another:
// its transcription is made once. Null ends the row.
void phono_row(const treenode *leaf);
