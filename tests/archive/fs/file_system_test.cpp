#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "archive/fs/attributes.h"
#include "archive/fs/directory.h"
#include "archive/fs/file.h"
#include "archive/fs/filesystem_exception.h"
#include "archive/fs/paths.h"
#include "archive/fs/segmented_input.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

bool Exists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

TEST(ArchiveFiles, DeletingATreeLeavesWhatLinksPointTo) {
    TempDir temp;
    MakeTree(temp.Path("outside"), {"keep.txt=keep"});
    MakeTree(temp.Path("tree"), {"a.txt=a", "sub/", "sub/b.txt=b"});
    ASSERT_EQ(::symlink(temp.Path("outside").c_str(), temp.Path("tree/sub/link").c_str()), 0);
    fs::unlink_with_children(temp.Path("tree"), true);
    EXPECT_FALSE(Exists(temp.Path("tree")));
    EXPECT_EQ(ReadWholeFile(temp.Path("outside/keep.txt")), "keep");

    // Moving a tree moves a link as a link.
    MakeTree(temp.Path("from"), {"x.txt=x"});
    ASSERT_EQ(::symlink(temp.Path("outside").c_str(), temp.Path("from/link").c_str()), 0);
    fs::move(temp.Path("from"), temp.Path("to"), false, false, true);
    EXPECT_EQ(ReadWholeFile(temp.Path("outside/keep.txt")), "keep");
    char target[4096] = {};
    EXPECT_GT(::readlink(temp.Path("to/link").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(ReadWholeFile(temp.Path("to/x.txt")), "x");
}

TEST(ArchiveFiles, ReplacingKeepsTheDestinationUntilTheSourceIsThere) {
    TempDir temp;
    std::string destination = temp.Write("dest.txt", "precious");
    std::string missing = temp.Path("missing.txt");
    for (auto transfer : {fs::move, fs::copy}) {
        EXPECT_THROW(transfer(missing, destination, true, false, true), fs::filesystem_exception);
        EXPECT_EQ(ReadWholeFile(destination), "precious");
        // A file onto itself stays as it is.
        transfer(destination, destination, true, false, true);
        EXPECT_EQ(ReadWholeFile(destination), "precious");
    }
    // A sidecar goes only with a file that went.
    std::string source = temp.Write("s.txt", "source");
    temp.Write("._s.txt", "side");
    temp.Write("blocked", "a file where a folder is wanted");
    EXPECT_THROW(fs::copy(source, temp.Path("blocked/s.txt"), true, false, true), fs::filesystem_exception);
    EXPECT_FALSE(Exists(temp.Path("blocked/._s.txt")));
    fs::copy(source, temp.Path("copy.txt"), false, false, true);
    EXPECT_EQ(ReadWholeFile(temp.Path("._copy.txt")), "side");
}

TEST(ArchiveFiles, CopyOfAnEmptyFileToNowhereFails) {
    TempDir temp;
    std::string empty = temp.Write("empty", "");
    temp.Write("blocked", "x");
    EXPECT_FALSE(fs::file(empty, fs::file::kNone).copy(temp.Path("blocked/empty")));
    EXPECT_THROW(fs::copy(empty, temp.Path("blocked/empty"), false, false, true), fs::filesystem_exception);
}

/// While it lives, a file may not grow past `bytes`, as on a disk that has no more room; writing past it fails.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &fBefore);
        fSignal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {bytes, fBefore.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &fBefore);
        std::signal(SIGXFSZ, fSignal);
    }

private:
    rlimit fBefore = {};
    void (*fSignal)(int) = nullptr;
};

// A copy that fails as the disk fills or the source cannot be read leaves no file that looks whole: no new file, and
// the one that was there before as it was. A whole copy replaces it through its link, keeping its permissions.
TEST(ArchiveFiles, AFailedCopyLeavesNothingBehindAndTheOldFileAsItWas) {
    TempDir temp;
    const std::string source = temp.Write("big.bin", std::string(200000, 'b'));
    const std::string old = temp.Write("old/kept.bin", "precious");
    const std::string unreadable = temp.Path("old");
    {
        FullDisk full(65536);
        EXPECT_FALSE(fs::file(source, fs::file::kNone).copy(temp.Path("new/a.bin")));
        EXPECT_THROW(fs::copy(source, temp.Path("new/b.bin"), false, false, true), fs::filesystem_exception);
        EXPECT_THROW(fs::copy(source, old, true, false, true), fs::filesystem_exception);
        EXPECT_THROW(fs::copy_contents(source, old, fs::file::kReplace), fs::filesystem_exception);
    }
    // A folder opens as a file that cannot be read.
    EXPECT_FALSE(fs::file(unreadable, fs::file::kNone).copy(temp.Path("new/c.bin")));
    EXPECT_THROW(fs::copy_contents(unreadable, old, fs::file::kReplace), fs::filesystem_exception);
    EXPECT_TRUE(fs::directory(temp.Path("new")).begin() == fs::directory(temp.Path("new")).end());
    EXPECT_EQ(ReadWholeFile(old), "precious");
    fs::directory folder(temp.Path("old"));
    auto entry = folder.begin();
    ASSERT_TRUE(entry != folder.end());
    EXPECT_EQ(*entry, old);
    EXPECT_TRUE(++entry == folder.end());

    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(old.c_str(), temp.Path("link.bin").c_str()), 0);
    fs::copy(source, temp.Path("link.bin"), true, false, true);
    EXPECT_EQ(ReadWholeFile(old), ReadWholeFile(source));
    struct stat status;
    ASSERT_EQ(::lstat(temp.Path("link.bin").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::stat(old.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A copy put a new file in place of one that may not be written, and of a pipe, which it took for a file to replace.
// The one stays as it was; the other takes the bytes, and stays a pipe.
TEST(ArchiveFiles, ACopyReplacesNeitherAFileThatMayNotBeWrittenNorAPipe) {
    TempDir temp;
    const std::string source = temp.Write("s.bin", std::string(1000, 's'));
    const std::string locked = temp.Write("locked.bin", "kept");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    if (::access(locked.c_str(), W_OK) != 0) {  // The superuser may write it all the same.
        EXPECT_FALSE(fs::copy_contents(source, locked, fs::file::kReplace));
        EXPECT_EQ(ReadWholeFile(locked), "kept");
    }
    const std::string pipe = temp.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open to read and write, the pipe takes the bytes with no one waiting for them.
    const int reader = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(fs::copy_contents(source, pipe, fs::file::kReplace));
    std::string got(2000, '\0');
    const ssize_t count = ::read(reader, got.data(), got.size());
    ::close(reader);
    EXPECT_EQ(count, 1000);
    struct stat status;
    ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(ArchiveFiles, FolderCreationFailsUnlessAFolderStandsThere) {
    TempDir temp;
    temp.Write("plain", "a file");
    try {
        fs::directory(temp.Path("plain")).create();
        FAIL() << "a file stands there";
    } catch (const fs::filesystem_exception& failure) {
        EXPECT_EQ(std::string(failure.what()).rfind("cannot create (", 0), 0u) << failure.what();
    }
    EXPECT_NO_THROW(fs::directory(temp.Path("new/deeper")).create());
    EXPECT_TRUE(fs::is_directory(temp.Path("new/deeper")));
    EXPECT_NO_THROW(fs::directory(temp.Path("new/deeper")).create());

    // Temporary folders are new and private, never taken over.
    fs::directory first(""), second("");
    first.create_temp(temp.Path(""));
    second.create_temp(temp.Path(""));
    EXPECT_NE(first.path(), second.path());
    struct stat status;
    ASSERT_EQ(::stat(first.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(ArchiveFiles, DeletingAFileThatStaysKeepsItsSidecar) {
    TempDir temp;
    // A folder cannot be deleted as a file, whoever asks.
    MakeTree(temp.Path("locked"), {"f/", "f/inside=x", "._f=side"});
    fs::file(temp.Path("locked/f"), fs::file::kNone).unlink(false);
    EXPECT_TRUE(Exists(temp.Path("locked/._f")));
    EXPECT_THROW(fs::file(temp.Path("locked/f"), fs::file::kNone).unlink(true), fs::filesystem_exception);
    EXPECT_TRUE(Exists(temp.Path("locked/._f")));
}

TEST(ArchiveFiles, SegmentedInputReadsTheSeriesAndSeeksBackToItsStart) {
    TempDir temp;
    temp.Write("v.part1.dat", "one-");
    temp.Write("v.part2.dat", "two-");
    temp.Write("v.part3.dat", "three");
    fs::file first(temp.Path("v.part1.dat"), fs::file::kRead);
    fs::segmented_input series(first, ".part", 1);
    char bytes[64];
    EXPECT_EQ(std::string(bytes, series.read_fully(bytes, sizeof bytes)), "one-two-three");
    ASSERT_TRUE(series.seek(2));
    EXPECT_EQ(std::string(bytes, series.read_fully(bytes, sizeof bytes)), "e-two-three");
    ASSERT_TRUE(series.seek(0));
    EXPECT_EQ(std::string(bytes, series.read_fully(bytes, 4)), "one-");

    fs::file single(temp.Write("v.dat", "alone"), fs::file::kRead);
    fs::segmented_input one(single, ".part", 1);
    EXPECT_EQ(std::string(bytes, one.read_fully(bytes, sizeof bytes)), "alone");
    ASSERT_TRUE(one.seek(1));
    EXPECT_EQ(std::string(bytes, one.read_fully(bytes, sizeof bytes)), "lone");
}

TEST(ArchiveFiles, NamesAndFailuresReadWell) {
    EXPECT_EQ(fs::ufs_name("a/b.txt"), "a/._b.txt");
    EXPECT_EQ(fs::ufs_name("b.txt"), "._b.txt");
    EXPECT_EQ(fs::normalize("dir/name  "), "dir/name");
    EXPECT_EQ(fs::normalize("/abs//x"), "/abs//x");
    EXPECT_EQ(fs::normalize(std::string("a\0b", 3)), "a[00]b");
    EXPECT_TRUE(fs::is_ntfs_rsrc_name(fs::ntfs_rsrc_name("x")));
    EXPECT_FALSE(fs::is_ntfs_info_name("x:AFP_Resource"));
    try {
        fs::file("/no/such/file", fs::file::kRead);
        FAIL();
    } catch (const fs::filesystem_exception& failure) {
        EXPECT_EQ(failure.error(), 2);
        EXPECT_EQ(std::string(failure.what()).rfind("cannot open file (/no/such/file) 2 ", 0), 0u) << failure.what();
    }
    TempDir temp;
    temp.Write("a.txt", "1");
    temp.Write("a_1.txt", "1");
    temp.Write("a_2.txt", "1");
    EXPECT_EQ(fs::make_unique(temp.Path("a.txt"), 3), temp.Path("a_3.txt"));
    temp.Write("a_3.txt", "1");
    EXPECT_THROW(fs::make_unique(temp.Path("a.txt"), 3), fs::filesystem_exception);
}

}  // namespace

namespace {

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

TEST(ArchiveFiles, ResourceForksAndFinderInformationLiveInTheSidecar) {
    TempDir temp;
    std::string path = temp.Write("doc.txt", "data fork");
    {
        fs::file fork(path, fs::file::kNone);
        fork.create_rsrc(false, false);
        fork.write("resource", 8);
    }  // closing records the fork's length
    std::string sidecar = ReadWholeFile(temp.Path("._doc.txt"));
    ASSERT_EQ(sidecar.size(), 82u + 8);
    EXPECT_EQ(BigEndian32(sidecar, 0), 0x00051607u);
    EXPECT_EQ(BigEndian32(sidecar, 26), 9u);   // Finder information ...
    EXPECT_EQ(BigEndian32(sidecar, 30), 50u);  // ... at 50
    EXPECT_EQ(BigEndian32(sidecar, 34), 32u);  // ... of 32 bytes
    EXPECT_EQ(BigEndian32(sidecar, 42), 82u);  // the fork at 82 ...
    EXPECT_EQ(BigEndian32(sidecar, 46), 8u);   // ... of 8 bytes
    fs::file reading(path, fs::file::kNone);
    reading.open_rsrc();
    EXPECT_EQ(reading.size(), 8);
    char bytes[16];
    EXPECT_EQ(std::string(bytes, reading.read_fully(bytes, sizeof bytes)), "resource");

    // Finder information goes into the sidecar; the fork stays.
    fs::attributes attributes(path);
    attributes.finder_info[0] = 'T', attributes.finder_info[4] = 'C';
    attributes.apply(path, true);
    fs::attributes back(path);
    EXPECT_EQ(back.finder_info[0], 'T');
    EXPECT_EQ(back.finder_info[4], 'C');
    EXPECT_EQ(ReadWholeFile(temp.Path("._doc.txt")).substr(82), "resource");

    // A file without a sidecar gets one of 82 bytes, with an empty fork.
    std::string plain = temp.Write("plain.txt", "p");
    attributes.apply(plain, true);
    std::string fresh = ReadWholeFile(temp.Path("._plain.txt"));
    ASSERT_EQ(fresh.size(), 82u);
    EXPECT_EQ(BigEndian32(fresh, 46), 0u);
    EXPECT_EQ(fresh[50], 'T');
    EXPECT_THROW(fs::attributes(temp.Path("missing")), fs::filesystem_exception);
}

}  // namespace
