#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kTimedOut = 124;  ///< the status of a program that `timeout` ended

std::string OutputOf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"env", "-u", "DISPLAY", BuildPath("panelvia")});
    const ProgramResult result = RunProgram(arguments);
    EXPECT_EQ(result.status, 0);
    return result.output;
}

TEST(CommandLine, InfoAnswersWithoutADisplay) {
    const std::string lines = "Version: 1.3\nBuild Number: 14633\nArchitecture: 64-bit\n";
    EXPECT_EQ(OutputOf({"-INFO", "-v"}), lines);
    EXPECT_EQ(OutputOf({"-i", "-log"}), lines);
    EXPECT_EQ(OutputOf({"-i", "-q"}), "");

    const TempDir folder;
    const std::string log = folder.Write("log.txt", "earlier\n");
    EXPECT_EQ(OutputOf({"-info", "-LOG", log}), "");
    EXPECT_EQ(ReadWholeFile(log), "earlier\n" + lines);
}

// A script that reads the answer must learn that there is none.
TEST(CommandLine, InfoThatCannotBeWrittenFails) {
    const std::string program = BuildPath("panelvia");
    EXPECT_NE(RunProgram({"sh", "-c", "exec env -u DISPLAY \"$0\" -info > /dev/full", program}).status, 0);

    const TempDir folder;
    const ProgramResult result = RunProgram({"env", "-u", "DISPLAY", program, "-info", "-log", folder.Path()});
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.output, "");

    // A named pipe that nothing reads fails at once, rather than holding the program until something does.
    const std::string pipe = folder.Path("log.pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const ProgramResult waited = RunProgram({"timeout", "20", "env", "-u", "DISPLAY", program, "-info", "-log", pipe});
    EXPECT_NE(waited.status, 0);
    EXPECT_NE(waited.status, kTimedOut);
}

}  // namespace
