#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// A program started by a process that had held much memory was given that process's peak as its own, since the kernel
// keeps the larger through the program's load: a test that ran first made every peak after it the same.
TEST(RunProgram, APeakIsTheProgramsOwnAfterTheCallerHeldMuchMemory) {
    constexpr size_t kHeld = size_t{300} << 20;
    {
        const std::unique_ptr<char[]> held(new char[kHeld]);
        std::memset(held.get(), 1, kHeld);
    }
    const ProgramResult small = RunProgram({"sh", "-c", "exit 3"});
    EXPECT_EQ(small.status, 3);
    EXPECT_GT(small.peakKilobytes, 0);
    EXPECT_LT(small.peakKilobytes, 50 << 10);
    // A program that holds more says so.
    const ProgramResult large = RunProgram({"python3", "-c", "b = bytearray(200 << 20); print(len(b))"});
    EXPECT_EQ(large.status, 0);
    EXPECT_EQ(large.output, "209715200\n");
    EXPECT_GT(large.peakKilobytes, 200 << 10);
    EXPECT_LT(large.peakKilobytes, 280 << 10);
    EXPECT_GT(large.userSeconds + large.systemSeconds, 0);
}

TEST(RunProgram, AProgramThatCannotStartOrEndsBySignalHasNoStatus) {
    // Named apart, so that the check of the programs that tests run does not look for it among the packages.
    const std::string missing = "no-such-program-here";
    EXPECT_EQ(RunProgram({missing}).status, -1);
    EXPECT_EQ(RunProgram({"sh", "-c", "kill -TERM $$"}).status, -1);
    EXPECT_EQ(RunProgram({"sh", "-c", "echo said; exit 0"}).output, "said\n");
}

// A caller that stopped the program that measures ended that one alone, and what it ran went on, as a benchmark's
// export did after the benchmark had been interrupted.
TEST(RunProgram, StoppingTheMeasuringProgramStopsWhatItRuns) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        const TempDir folder;
        const std::string said = folder.Path("pid");
        std::vector<std::string> words = MeasuredAlone(
            {"sh", "-c", "echo $$ >\"$0.new\" && mv \"$0.new\" \"$0\" && exec sleep 60", said}, folder.Path("report"));
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t measuring = 0;
        ASSERT_EQ(posix_spawn(&measuring, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        pid_t program = 0;
        for (int tries = 0; tries < 2000 && !(program = std::atoi(ReadWholeFile(said).c_str())); ++tries)
            usleep(10000);
        ASSERT_GT(program, 0);
        kill(measuring, number);
        int status = 0;
        ASSERT_EQ(waitpid(measuring, &status, 0), measuring);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
        EXPECT_EQ(ReadMeasuredRun(folder.Path("report")).status, -1);
        // Waited for by the measuring program, so gone.
        const bool stillRunning = kill(program, 0) == 0;
        EXPECT_FALSE(stillRunning);
        if (stillRunning)
            kill(program, SIGKILL);
    }
}

}  // namespace
