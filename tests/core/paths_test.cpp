/*
 * Checks that extractFileExt keeps the dot and the letter case.
 */
#include "paths.h"
#include "tempdir.h"

#include <gtest/gtest.h>

TEST(paths_test, placeholder) { EXPECT_EQ(carrytune::extractFileExt("a/b.PLS"), ".PLS"); }
