// The unit tests' surroundings: a terminal that draws nothing and a fresh text store.
#pragma once
#include "terminal.h"

// Primitives that discard everything, so unit tests never write to the real terminal.
termprims nullprims();
