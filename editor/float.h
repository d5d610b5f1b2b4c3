// The expression evaluator: arithmetic and comparisons by operator precedence over a
// value stack and an operator stack, numbers read by a small state machine. The
// calculator register is numstack[oldindex]; an evaluation pushes above it.
#pragma once

constexpr int NSTACK = 25; // entries of the value stack and of the operator stack

extern double numstack[NSTACK]; // value stack; `ni` is its top
extern int ni;
extern int oldindex;        // index of the register (1)
extern int opstack[NSTACK]; // operator stack; `opindex` is its top, 0 when empty
extern int opindex;
extern int fperror;   // 0 none, 1 syntax, 2 overflow, 3 field beyond the line
extern double fp_num; // the last result
extern int fpnumused; // characters the last evaluation consumed

// Read a number at text (len bytes): its value rounded to single precision; *used
// takes the characters read. fperror becomes 2 when the value does not fit a double.
double flread(const char *text, int len, int *used);

// Evaluate the text: characters consumed. On success the value is numstack[ni] with
// ni == oldindex + 1; on an error fperror is set and ni is back at oldindex.
int dijkstra(const char *eptr, int elen);
