// The character cursor.
#include "utilptr.h"

LINE *lp = nullptr;
int cp = 1;
int dist = 0;
