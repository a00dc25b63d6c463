#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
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

volatile sig_atomic_t gStopWriting = 0;

/// Makes and removes a file in a folder until asked to stop, as a program that a test started and that writes its
/// output through a temporary file does; the folder is left as it found it. Only calls that a child of fork() may make.
[[noreturn]] void WriteUntilStopped(const char* file) {
    struct sigaction stop {};
    stop.sa_handler = [](int) { gStopWriting = 1; };
    sigaction(SIGTERM, &stop, nullptr);
    while (!gStopWriting) {
        const int made = open(file, O_WRONLY | O_CREAT, 0600);
        if (made >= 0)
            close(made);
        unlink(file);
    }
    _exit(0);
}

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

TEST(TempDir, AFolderThatAnotherProcessWritesInAsItGoesIsRemovedOnceThatHasStopped) {
    // The folder's removal fails when a file comes between the removal of its contents and that of the folder. The
    // folder, empty once the writer has stopped, must not be taken for gone.
    const TempDir scratch;
    {
        const TemporaryFolderIn temporary(scratch.Path());
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                // This copy of the program made its own `scratch` inside this process's: the folders go beside it,
                // so that its removal at exit does not take them too.
                const TemporaryFolderIn beside(fs::path(scratch.Path()).parent_path());
                constexpr int kTries = 20000;
                int tries = 0;
                for (bool stayed = false; !stayed && tries < kTries; ++tries) {
                    std::string path;
                    pid_t writer = -1;
                    {
                        const TempDir made;
                        path = made.Path();
                        const std::string file = made.Path("output.tmp");
                        writer = fork();
                        if (writer == 0)
                            WriteUntilStopped(file.c_str());
                        for (int wait = 0; wait < 1000 && !fs::exists(file); ++wait)
                            std::this_thread::sleep_for(std::chrono::microseconds(100));
                    }
                    stayed = fs::exists(path);
                    kill(writer, SIGTERM);
                    waitpid(writer, nullptr, 0);
                }
                std::exit(tries < kTries ? 0 : 1);  // 1: no removal failed, and the case was not met
            },
            testing::ExitedWithCode(0), "");
    }
    for (int wait = 0; wait < 200 && !fs::is_empty(scratch.Path()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

}  // namespace
