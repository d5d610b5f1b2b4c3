/*
 * Checks that the text arena textbase occupies exactly ARENASIZE bytes.
 */
#include <gtest/gtest.h>
#include "corutils.h"

TEST(Smoke, ArenaHasItsSize) { EXPECT_EQ(sizeof(textbase), size_t(ARENASIZE)); }
