// The collection of free arena bytes and dead headers, and the direct append with
// which producers build whole lines at the top of the arena.
//
// Direct append: a producer writes a line's bytes at the top with topput/topwrite
// (position 0, 1, ... counted from `avail`, which does not move), then adopts them
// with adoptline. The writers check the arena's end once per call: a write that would
// pass the last byte writes nothing, sets `full` and returns false, and the producer
// stops. Byte 255 is stored as SUBBYTE.
#pragma once
#include "corutils.h"

void garbage(); // compact the arena, free dead headers, refill the reserve

bool topput(int64_t pos, unsigned char chr);                     // one byte at avail + pos
bool topwrite(int64_t pos, const unsigned char *src, int64_t n); // n bytes at avail + pos
bool adoptline(int32_t object, int32_t length); // allocln + linkphys of the bytes written

void resetstore(); // tests: the whole store back to its start-up state
