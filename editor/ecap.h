// Case flipping of the byte under the cursor.
#pragma once
#include <array>
#include "ops.h"

extern const std::array<unsigned char, 256> flip; // the byte that a case flip puts in place
