#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "archive/fs/attributes.h"
#include "archive/fs/file.h"
#include "archive/fs/filesystem_exception.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

// While set, writing a sidecar's fork length fails as a failing disk or a network mount may report it.
std::atomic<bool> gLengthFails = false;

struct FailingLengths {
    FailingLengths() { gLengthFails = true; }
    ~FailingLengths() { gLengthFails = false; }
};

ssize_t PositionedWrite(int descriptor, const void* bytes, size_t n, off_t at) {
    if (gLengthFails && at == off_t(fs::appledouble::kForkLengthAt) && n == 4) {
        errno = EIO;
        return -1;
    }
    return ::syscall(SYS_pwrite64, descriptor, bytes, n, at);
}

}  // namespace

// This program's own positioned writes, in place of the C library's for everything that it links, under both of the
// names that the headers may give the call.
extern "C" ssize_t pwrite(int descriptor, const void* bytes, size_t n, off_t at) {
    return PositionedWrite(descriptor, bytes, n, at);
}
extern "C" ssize_t pwrite64(int descriptor, const void* bytes, size_t n, off64_t at) {
    return PositionedWrite(descriptor, bytes, n, off_t(at));
}

namespace {

// A fork, or Finder information, whose sidecar keeps an old fork length in its header is not whole for any reader: the
// close that should record it says it could not be written, naming the sidecar, where it reported success.
TEST(ArchiveFiles, ASidecarWhoseForkLengthCannotBeWrittenFailsToClose) {
    TempDir temp;
    const std::string path = temp.Write("doc.txt", "data fork");
    const std::string sidecar = temp.Path("._doc.txt");
    const auto failure = [&](const auto& close) {
        FailingLengths failing;
        try {
            close();
        } catch (const fs::filesystem_exception& error) {
            EXPECT_EQ(error.error(), EIO);
            return error.path();
        }
        return std::string("closed as if written");
    };
    fs::file fork(path, fs::file::kNone);
    fork.create_rsrc(false, true);
    fork.write("resource", 8);
    EXPECT_EQ(failure([&] { fork.close_written(false); }), sidecar);
    EXPECT_FALSE(fork.is_open());

    fs::attributes attributes(path);
    attributes.finder_info[0] = 'T';
    EXPECT_EQ(failure([&] { attributes.apply(path, true); }), sidecar);

    // Once the disk takes it, the length is there again.
    fork.open_rsrc_rw();
    fork.close_written(false);
    fs::file reading(path, fs::file::kNone);
    reading.open_rsrc();
    EXPECT_EQ(reading.size(), 8);
    EXPECT_EQ(ReadWholeFile(sidecar).substr(46, 4), std::string("\0\0\0\x08", 4));
}

// A fork of 4 GiB or more has a length that the sidecar's four bytes cannot hold: the close says so, where it recorded
// the length less 4 GiB as if written.
TEST(ArchiveFiles, AForkTooLongForItsSidecarFailsToClose) {
    TempDir temp;
    const std::string path = temp.Write("doc.txt", "data fork");
    fs::file fork(path, fs::file::kNone);
    fork.create_rsrc(false, true);
    // Sparse: no space of the disk is taken.
    ASSERT_TRUE(fork.resize(uint64_t{1} << 32));
    try {
        fork.close_written(false);
        ADD_FAILURE() << "closed as if written";
    } catch (const fs::filesystem_exception& error) {
        EXPECT_EQ(error.error(), EFBIG);
        EXPECT_EQ(error.path(), temp.Path("._doc.txt"));
    }
    EXPECT_FALSE(fork.is_open());
}

}  // namespace
