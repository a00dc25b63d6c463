#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/run_program.h"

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

}  // namespace
