// The renderer.
#include "termutils.h"

int textline = 0, textcol = 0;
int cmdlen = 0;
