// The terminals file: the word categories that syntax rules end in.
#pragma once

constexpr int MAXTERMINALS = 128;

extern char *terminal_table[MAXTERMINALS]; // owned names, in file order
extern int terminal_count;

void read_terminals(const char *file);   // TMNLS's reader
void clear_terminals();                  // free every name and the lexicon
int lookup_terminal(const char *symbol); // number of the text up to '|' or NUL, -1 unknown
