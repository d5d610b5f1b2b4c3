/*
 * Checks only that the KEL_BINARY path given by the build is not empty.
 */
#include <gtest/gtest.h>
TEST(E2eSmoke, BinaryIsBuilt) { EXPECT_NE(KEL_BINARY[0], 0); }
