// State of the main loop.
#include "globals.h"

// Defines the main loop's shared state with start values: overwrite mode, repeat limits off,
// editmask 1.
int type = 0;
char holdch = 0;
int mode = 1;
int overflg = 0;
int del = 0;
int repflag = 1;
int cureditmask = 1;
int curviewmask = 0;
int curopmask = 0;
int fparnum = 0;
const char *fparam1 = nullptr, *fparam2 = nullptr, *fparam3 = nullptr, *fparam4 = nullptr;
