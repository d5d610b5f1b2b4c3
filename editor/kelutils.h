// The collection of free arena bytes and dead headers.
#pragma once
#include "corutils.h"

void garbage(); // compact the arena, free dead headers, refill the reserve
