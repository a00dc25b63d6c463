#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "archive/fs/directory.h"
#include "archive/fs/file.h"
#include "archive/fs/filesystem_exception.h"
#include "archive/fs/paths.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

// While set, closes fail as a full disk or a network mount may first report a lost write there: the descriptor is
// closed all the same.
std::atomic<bool> gClosesFail = false;

struct FailingCloses {
    FailingCloses() { gClosesFail = true; }
    ~FailingCloses() { gClosesFail = false; }
};

}  // namespace

// This program's own close, in place of the C library's for everything that it links.
extern "C" int close(int descriptor) {
    const long closed = ::syscall(SYS_close, descriptor);
    if (closed == 0 && gClosesFail) {
        errno = EIO;
        return -1;
    }
    return int(closed);
}

namespace {

// A copy whose close fails may not be on the disk: it is a failed copy, where it was reported as done, and it leaves
// no file that looks whole, nor any change to the file that it was to replace.
TEST(ArchiveFiles, ACopyWhoseCloseFailsIsNotDone) {
    TempDir temp;
    const std::string source = temp.Write("a.txt", "contents");
    const std::string old = temp.Write("old.txt", "precious");
    MakeTree(temp.Path("tree"), {"b.txt=b"});
    MakeTree(temp.Path("tree copy"), {});
    {
        FailingCloses failing;
        EXPECT_FALSE(fs::file(source, fs::file::kNone).copy(temp.Path("copy.txt")));
        EXPECT_THROW(fs::copy(source, temp.Path("other.txt"), true, false, true), fs::filesystem_exception);
        EXPECT_THROW(fs::copy(source, old, true, false, true), fs::filesystem_exception);
        EXPECT_FALSE(fs::directory(temp.Path("tree")).copy(temp.Path("tree copy")));
    }
    for (const char* name : {"copy.txt", "other.txt", "tree copy/b.txt"})
        EXPECT_NE(::access(temp.Path(name).c_str(), F_OK), 0) << name;
    EXPECT_EQ(ReadWholeFile(old), "precious");
    EXPECT_TRUE(fs::file(source, fs::file::kNone).copy(temp.Path("again.txt")));
    EXPECT_EQ(ReadWholeFile(temp.Path("again.txt")), "contents");
}

}  // namespace
