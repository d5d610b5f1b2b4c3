// The physical terminal.
#include "terminal.h"

char entname[64];
int termnum = 9;
struct termios oldintrps, newintrps;
termprims termio;
