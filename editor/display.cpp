// The text window.
#include "display.h"

int swidth = 78, depth = 20, windowtop = 2, windowend = 21, helpline = 22, cmdline = 23;
int pshift = 0, rightcol = 78, overlap = 19, shiftc = 59;
int redisplay = 0;
int hardscrl = 0;
