// The lexical transformations file (LXTRANSF): rules of search patterns over the
// lexicon and the right-hand sides that write their results.
#pragma once

constexpr int LTPARTLEN = 1024;  // parts 1 to 3 of a pattern: 1023 characters
constexpr int LTRESTLEN = 27675; // the rest of a pattern: 27674 characters
constexpr int LTRHSLEN = 4095;   // a right-hand side: 4094 characters

void readlextrans(const char *filename); // the rules of the file into ltruleheader
