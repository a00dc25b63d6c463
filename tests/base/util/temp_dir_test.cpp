#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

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

TEST(TempDir, AProgramKilledOrCrashedBeforeItsFoldersGoLeavesNoneOnceItHasGone) {
    // A timeout kills without a signal that a program could handle; a crash ends it before any destructor.
    const struct {
        const char* name;
        int signal;
    } endings[] = {{"killed", SIGKILL}, {"crashed", SIGABRT}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        const TempDir scratch;
        {
            const TemporaryFolderIn temporary(scratch.Path());
            EXPECT_EXIT(
                {
                    const TempDir made;
                    made.Write("inner/file", "contents");
                    if (ending.signal == SIGKILL)
                        raise(SIGKILL);
                    std::abort();
                },
                testing::KilledBySignal(ending.signal), "");
        }
        // The folders go a moment after the program: the copy's own, and the one that its start made.
        for (int wait = 0; wait < 200 && !fs::is_empty(scratch.Path()); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(fs::is_empty(scratch.Path()));
    }
}

}  // namespace
