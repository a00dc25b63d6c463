#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "archive/fs/file.h"
#include "archive/fs/filesystem_exception.h"
#include "archive/nrzip/nrzip.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

// While set, every flush to the disk fails as a network mount or a full disk may report it only there.
std::atomic<bool> gFlushFails = false;
std::atomic<int> gFlushes = 0;

struct FailingFlushes {
    FailingFlushes() { gFlushFails = true; }
    ~FailingFlushes() { gFlushFails = false; }
};

}  // namespace

// This program's own flush, in place of the C library's for everything that it links.
extern "C" int fsync(int descriptor) {
    ++gFlushes;
    if (gFlushFails) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, descriptor));
}

namespace {

// Packs `folder` as publishing does; returns the message of a failure, empty for success.
std::string Pack(const std::string& archive, const std::string& folder, const std::string& parent) {
    NRZipHandle handle = nullptr;
    if (!NRZipArchiveCreate(archive.c_str(), true, kNRZipDeflate, 5, nullptr, kNRZipNoEncryption, &handle))
        return NRZipGetLastErrorMessage(handle);
    if (!NRZipAddPath(handle, folder.c_str(), parent.c_str(), false)) {
        std::string message = NRZipGetLastErrorMessage(handle);
        NRZipArchiveFinish(handle, nullptr);
        return message;
    }
    if (!NRZipArchiveFinish(handle, nullptr))
        return NRZipGetLastErrorMessage(nullptr);
    return "";
}

TEST(ArchiveDiskFlush, ArchiveThatCannotReachTheDiskFailsAndKeepsTheOldOne) {
    TempDir temp;
    MakeTree(temp.Path("site"), {"index.html=<p>new</p>"});
    const std::string archive = temp.Path("out/site.zip");
    temp.Write("out/site.zip", "the older archive");
    {
        FailingFlushes failing;
        const std::string message = Pack(archive, temp.Path("site"), temp.Path(""));
        EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
        EXPECT_NE(message.find(archive), std::string::npos) << message;
    }
    EXPECT_EQ(ReadWholeFile(archive), "the older archive");
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("out"))).text, "site.zip\n");  // no temporary sibling is left

    // Once the disk takes it, the archive replaces the old one, flushed on the way.
    const int before = gFlushes;
    EXPECT_EQ(Pack(archive, temp.Path("site"), temp.Path("")), "");
    EXPECT_GT(gFlushes, before);
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("out"))).text, "site.zip\n");
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveOpen(archive.c_str(), nullptr, &handle)) << NRZipGetLastErrorMessage(handle);
    NRZipArchiveClose(handle);
}

TEST(ArchiveDiskFlush, ExtractedFileThatCannotReachTheDiskFailsAndKeepsTheOldOne) {
    TempDir temp;
    const std::string archive = temp.Path("in.zip");
    CraftStoredArchive(archive, {{.name = "page.txt", .data = "the newer page"}});
    temp.Write("kept/page.txt", "the older page");
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveOpen(archive.c_str(), nullptr, &handle)) << NRZipGetLastErrorMessage(handle);
    NRZipItemHandle item = nullptr;
    ASSERT_TRUE(NRZipGetNextItemHandle(handle, &item));
    {
        FailingFlushes failing;
        EXPECT_FALSE(NRZipExtractItemTo(handle, item, temp.Path("kept").c_str(), true, false));
        const std::string message = NRZipGetLastErrorMessage(handle);
        EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
        EXPECT_NE(message.find(temp.Path("kept/page.txt")), std::string::npos) << message;
    }
    EXPECT_EQ(ReadWholeFile(temp.Path("kept/page.txt")), "the older page");
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("kept"))).text, "page.txt\n");

    EXPECT_TRUE(NRZipExtractItemTo(handle, item, temp.Path("kept").c_str(), true, false))
        << NRZipGetLastErrorMessage(handle);
    EXPECT_EQ(ReadWholeFile(temp.Path("kept/page.txt")), "the newer page");
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("kept"))).text, "page.txt\n");
    NRZipArchiveClose(handle);
}

// A sidecar that cannot be flushed to the disk is the file that the failure names, not the file it belongs to.
TEST(ArchiveDiskFlush, ASidecarThatCannotBeFlushedIsNamed) {
    TempDir temp;
    const std::string path = temp.Write("doc.txt", "data fork");
    fs::file fork(path, fs::file::kNone);
    fork.create_rsrc(false, true);
    fork.write("resource", 8);
    try {
        FailingFlushes failing;
        fork.close_written(true);
        ADD_FAILURE() << "closed as if written";
    } catch (const fs::filesystem_exception& error) {
        EXPECT_EQ(error.path(), temp.Path("._doc.txt"));
        EXPECT_EQ(error.error(), EIO);
    }
    EXPECT_FALSE(fork.is_open());
    // The file itself, opened again by the same object, is named as itself.
    fork.open_rw();
    try {
        FailingFlushes failing;
        fork.close_written(true);
        ADD_FAILURE() << "closed as if written";
    } catch (const fs::filesystem_exception& error) {
        EXPECT_EQ(error.path(), path);
    }
}

}  // namespace
