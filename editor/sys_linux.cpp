// The keyboard stream.
#include "sys_linux.h"

int inptr = 0;
