// The main loop and the edit-operation table.
#include "editor.h"

const int viewmask[7] = {0x69, 0x86, 0x10, 0x60, 0, 0x69, 0};
const int editmask[NVIEWS] = {1, 2, 4, 8, 16, 32, 64, 128};
