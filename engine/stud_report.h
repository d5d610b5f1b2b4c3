// The error report of one root: missing and extra words, and the match class of every
// aligned pair of expected and response words.
#pragma once

struct lexdiff;
struct err_lex;
struct treenode;

constexpr int REPORTLEN = 30000; // a report: at most 29,999 bytes and the terminator

// The report text (owned, never longer than REPORTLEN - 1 bytes) for the matrix of
// xlen expected words by ylen response words, cell (i, j) at matrix[(i-1)*ylen + j-1].
char *err_get_report(const lexdiff *matrix, int xlen, int ylen, err_lex *responses,
                     treenode *expectlist);
