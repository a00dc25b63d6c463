// Copies of damaged files kept beside them.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "base/io/kept_aside.h"
#include "tests/support/temp_dir.h"

namespace {

/// While above 0, the writes of this thread are cut short: the odd ones are interrupted by a signal before they
/// write anything, the even ones take at most three bytes, as writes to a full disk or a share may.
thread_local int tShortWritesLeft = 0;

}  // namespace

// Takes the place of the C library's own in this program.
extern "C" ssize_t write(int descriptor, const void* bytes, size_t count) {
    if (tShortWritesLeft > 0) {
        if (tShortWritesLeft-- % 2 == 1)
            return errno = EINTR, -1;
        count = std::min<size_t>(count, 3);
    }
    return ::syscall(SYS_write, descriptor, bytes, count);
}

namespace {

TEST(KeptAside, ACopyIsWrittenWholeThroughShortAndInterruptedWrites) {
    const TempDir folder;
    const std::string text = "a settings file that could be read only in part";
    const std::string aside = folder.Path("Settings.txt.unreadable");
    tShortWritesLeft = 8;
    const int error = CopyWhereNoFileIs(aside, text);
    tShortWritesLeft = 0;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadWholeFile(aside), text);
    // A name that is taken is refused, and what is there is kept; what holds the same bytes already is the copy.
    EXPECT_EQ(CopyWhereNoFileIs(aside, "other"), EEXIST);
    EXPECT_EQ(ReadWholeFile(aside), text);
    EXPECT_EQ(CopyWhereNoFileIs(aside, text), 0);
}

}  // namespace
