/*
 * Checks that the test setup itself builds and runs, temporary folder included.
 */
#include "tests/Support/TestSupport.h"
#include <gtest/gtest.h>
#include <filesystem>
TEST(Skeleton, TemporaryFolderExists) { ovrintest::TemporaryFolder f; EXPECT_TRUE(std::filesystem::is_directory(f.Path())); }
TEST(SkeletonConcurrency, Runs) { SUCCEED(); }
