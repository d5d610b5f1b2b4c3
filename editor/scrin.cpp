// Key translation and the keystroke stack.
#include "scrin.h"

int intran[NINTRAN];
const unsigned char char_map[NCHARMAP] = {};
int escflg = 0;
int transb = 0;
int fnptr = 0;
char fn[NFKEYS][FKEYLEN + 1];
