// Checker of the text store's invariants, for tests.
#pragma once
#include <string>

// The first violated invariant of the arena, the chain and the 20 corefiles, described
// in words; empty when the store is sound.
std::string checkstore();
