// Corefiles of the text store.
#include "corutils.h"

unsigned char textbase[ARENASIZE];
int64_t avail = 0;
const int64_t hiaddr = HIADDR;
int full = 0;
LINE *reserve = nullptr;
LINE firstphys = {};
LINE *lastphys = &firstphys;
COREFILE core[NCORE];
int corenum = 1;
