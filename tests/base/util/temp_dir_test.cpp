#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(TempDir, AProgramThatEndsThroughExitLeavesNoFolderAndAForkedChildKeepsItsParents) {
    const TempDir scratch;
    const TempDir mine;
    {
        const TemporaryFolderIn temporary(scratch.Path());
        // A fresh copy of the test program, as a death test starts one: its own folders are on its stack.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                const TempDir made;
                made.Write("inner/file", "contents");
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
        // A child of fork() that ends through exit() sees this process's folders too, and must leave them.
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
    }
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
    EXPECT_TRUE(fs::is_directory(mine.Path()));
    EXPECT_TRUE(fs::is_directory(scratch.Path()));
}

}  // namespace
