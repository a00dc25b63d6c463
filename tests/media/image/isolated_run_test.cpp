/*
 * Checks that RunIsolated hands back what its work wrote before a crash or an endless loop, and
 * that the calling process lives on.
 */
#include "media/image/library/isolated_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

/// What arrives of work that writes a letter before it goes wrong, and one after.
std::string OutputAround(void (*mishap)()) {
    const InputFile output = RunIsolated(
        [&](std::FILE* file) {
            std::fputc('a', file);
            // Unflushed, the 'a' would still sit in the stream's buffer and be lost when the work
            // dies.
            std::fflush(file);
            mishap();
            std::fputc('b', file);
        },
        1);
    char text[3] = {};
    return output && std::fgets(text, sizeof text, output.get()) ? text : "";
}

TEST(IsolatedRun, OutlivesCrashesAndEndlessLoops) {
    EXPECT_EQ(OutputAround([] {}), "ab");
    EXPECT_EQ(OutputAround([] { std::raise(SIGSEGV); }), "a");
    EXPECT_EQ(OutputAround([] {
                  for (volatile bool forever = true; forever;)
                      continue;
              }),
              "a");
}

}  // namespace
