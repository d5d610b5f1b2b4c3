// Command mode: the command loop and the entry of a command name.
#pragma once

void prcmnd();        // the command loop (edit operation 21)
int getcmnd();        // a name from two letters: its row, -1 for return first, -2 unknown
void runcmd(int row); // acquire the parameters of a row and run it, with its side effects

// When set, a command it answers 0 for (row, parameters read) is abandoned before it runs:
// a fuzzer keeps the editor off the file system and child programs this way.
extern int (*cmdguard)(int row);
