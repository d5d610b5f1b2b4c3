// Error analysis of a learner's response: the response is split into words, every
// expected word of each root of the root set is compared with every response word,
// the root is scored with the error weights, and the best root is reported.
#pragma once
#include <cstdint>

struct treenode;

constexpr int ERRROOTS = 21;    // root set flags: root numbers 0..20
constexpr int ERRTEXTS = 10;    // explanation slots of a comparison record
constexpr int BREAKUPS = 20;    // difference slots of a comparison record
constexpr int NOMATCH = 1000;   // strdiff: no resemblance
constexpr int REPORTCORE = 15;  // the error report of the best root
constexpr int ROOTTEXTLEN = 80; // "ROOTSET changed to set: " list of 21 numbers

// Match classes of one pairing; tag numbers (related words) start at C_TAG.
enum : int {
    C_OPEN = -1,
    C_EXACT = 0,
    C_MORPH = 1,
    C_APPROX = 2,
    C_NONE = 3,
    C_PHONO = 4,
    C_TAG = 5
};

// The six settable weights and the exact weight, which stays 0.
extern int vnomatchscore, vorderscore, vsynscore, vmorphscore, vphonoscore, vapproxscore,
    vexactscore;
extern int rootset[ERRROOTS]; // 1 for the roots compared
extern int rootsetinit;       // 1 once the root set has its default

// One word of the response, in order.
struct err_lex {
    char *original_text; // owned: the word as typed, shown in the report
    char *word;          // owned: as compared (bare_word), null to compare original_text
    err_lex *next;
};

// The comparison of one expected word with one response word. Texts are owned;
// null stands for "none".
struct lexdiff {
    int matchclass;
    char *error[ERRTEXTS];
    char *breakup[BREAKUPS];
};

// The result for one root.
struct scorelist {
    char *output_text; // owned report text
    int score;
};

void err_analysis(const char *response);                        // over the root set
void err_analysis_single(const char *response, int rootnumber); // one root only
void err_set_rootset(const char *rootstring);                   // VROOTSET
void err_set_rootset_default();                                 // roots 2 to 20, no line
int strdiff(const char *x, const char *y); // spelling distance, NOMATCH for none
void err_word_diff(const char *response, treenode *expected, lexdiff *report);
scorelist err_lexlist_diff(err_lex *wordlist, treenode *expectlist);
void perrorscore_line();                       // "Error scores: ..." into the engine log
void err_Progress(const char *message);        // a log line shown as progress too
void clear_lexdiff(lexdiff *d);                // free the record's texts, class C_OPEN
int set_breakup(lexdiff *d, const char *text); // the next free difference slot; 0 when full
treenode *err_root_tree(int j);                // root j's generated tree, or null
// The word as the sentence shows it: '^' removed, a grave accent turned into a capital
// of the next letter. strip_marks makes a copy (null only when memory is out);
// same_as_shown compares with a response word without copying (0 for an empty one).
char *strip_marks(const char *word);
int same_as_shown(const char *marked, const char *plain);
// The word as compared: as shown, without the sentence punctuation at its ends (the
// full stop, commas, quotes, ...; an apostrophe or a hyphen stays) and with the
// typographic apostrophe read as '. bare_word makes a copy (null only when memory is
// out); same_word compares with a compared response word (0 for an empty one).
int sentence_punct(unsigned char c);
char *bare_word(const char *marked);
int same_word(const char *marked, const char *plain);
// The leaf l, or the first leaf after it that is a word: a leaf whose word form is only
// sentence punctuation is no expected word. Null at the end of the chain.
treenode *word_leaf(treenode *l);
// The response's words: split at spaces, a word cut after an apostrophe where the part
// up to it is an elided word of a compared root's sentence, the sentence punctuation
// of each word taken off for the comparison and a word of nothing else dropped.
err_lex *err_split_response(const char *text, int *count);
void err_free_words(err_lex *w);
// Score = sum of weights; 64-bit, clamped into int.
int clamp_score(int64_t s);
