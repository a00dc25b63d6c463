#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/nrzip/encoder.h"
#include "archive/nrzip/nrzip.h"
#include "base/util/sanitizers.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

// What packing a folder meets on disk besides plain files and folders, and what a failed add leaves behind.

namespace {

std::string Names(const std::string& archive) {
    return RunShell(Quote(ZipArchiveTool()) + " list " + Quote(archive) + " | cut -f5 | sort").text;
}

// A listening socket bound to `path`, closed when the object goes; the file stays until the folder goes.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fFd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fBound = fFd >= 0 && path.size() < sizeof address.sun_path &&
                 ::bind(fFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() {
        if (fFd >= 0)
            ::close(fFd);
    }
    bool bound() const { return fBound; }

private:
    int fFd;
    bool fBound = false;
};

void CountCalls(const char*, bool, uint64_t, uint32_t, uint32_t, uint64_t, uint64_t, void* data) {
    ++*static_cast<int*>(data);
}

// A pipe would make the packer wait for a writer for ever, a socket cannot be opened, a link to nothing (as editors
// leave for a lock) has no status: inside the folder each is passed over with a warning, whether or not anyone watches
// the progress. Named itself, it would be the whole archive: the packing fails, and no archive of nothing is left.
TEST(ArchivePacking, PipesSocketsAndDevicesAreSkippedInAFolderAndFailThePackingWhenNamed) {
    TempDir temp;
    MakeTree(temp.Path("site"), {"a.txt=a", "sub/", "sub/b.txt=b"});
    ASSERT_EQ(::mkfifo(temp.Path("site/pipe").c_str(), 0644), 0);
    BoundSocket socket(temp.Path("site/sub/socket"));
    ASSERT_TRUE(socket.bound());
    ASSERT_EQ(::symlink("/dev/null", temp.Path("site/device").c_str()), 0);
    ASSERT_EQ(::symlink("user@host.4242:1700000000", temp.Path("site/sub/.#b.txt").c_str()), 0);
    const std::string archive = temp.Path("out.zip");
    for (bool watched : {false, true}) {
        NRZipHandle handle = nullptr;
        ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
        int calls = 0;
        if (watched)
            NRZipSetProgressCallback(handle, CountCalls, &calls);
        EXPECT_TRUE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path().c_str(), false))
            << watched << ": " << NRZipGetLastErrorMessage(handle);
        std::string warnings = NRZipGetWarnings(handle) ? NRZipGetWarnings(handle) : "";
        ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr)) << watched << ": " << NRZipGetLastErrorMessage(nullptr);
        for (const char* skipped : {"site/pipe: it is a pipe, a socket or a device", "site/sub/socket", "site/device",
                                    "site/sub/.#b.txt: its status cannot be read"})
            EXPECT_NE(warnings.find("skipped " + temp.Path(skipped)), std::string::npos) << watched << ": " << warnings;
        EXPECT_EQ(Names(archive), "site\nsite/a.txt\nsite/sub\nsite/sub/b.txt\n") << watched;
        EXPECT_EQ(calls, watched ? 4 : 0);
    }
    // The tool says so on standard error and succeeds; named, the pipe or the device fails it, and a former archive
    // keeps its name and its contents.
    CommandResult result =
        RunShell(Quote(ZipArchiveTool()) + " create " + Quote(archive) + " " + Quote(temp.Path("site")));
    EXPECT_EQ(result.status, 0) << result.text;
    EXPECT_NE(result.text.find("skipped " + temp.Path("site/pipe")), std::string::npos) << result.text;
    for (const char* named : {"site/pipe", "site/device"}) {
        result = RunShell(Quote(ZipArchiveTool()) + " create " + Quote(archive) + " " + Quote(temp.Path(named)));
        EXPECT_EQ(result.status, 1) << named << ": " << result.text;
        EXPECT_NE(result.text.find("a pipe, a socket or a device, not a file or folder"), std::string::npos)
            << result.text;
        EXPECT_EQ(Names(archive), "site\nsite/a.txt\nsite/sub\nsite/sub/b.txt\n") << named;
    }
}

TEST(ArchivePacking, UnreadableFileIsSkippedAndReported) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "as root every file can be read; the socket case covers a file that cannot be opened";
    TempDir temp;
    MakeTree(temp.Path("site"), {"a.txt=a", "locked.txt=secret", "shut/inside.txt=secret"});
    ASSERT_EQ(::chmod(temp.Path("site/locked.txt").c_str(), 0), 0);
    // A folder that cannot be listed is left out with what it holds, and said so too.
    ASSERT_EQ(::chmod(temp.Path("site/shut").c_str(), 0), 0);
    for (bool watched : {false, true}) {
        NRZipHandle handle = nullptr;
        std::string archive = temp.Path("out.zip");
        ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
        int calls = 0;
        if (watched)
            NRZipSetProgressCallback(handle, CountCalls, &calls);
        EXPECT_TRUE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path().c_str(), false));
        ASSERT_NE(NRZipGetWarnings(handle), nullptr);
        const std::string warnings = NRZipGetWarnings(handle);
        EXPECT_NE(warnings.find("skipped " + temp.Path("site/locked.txt")), std::string::npos) << warnings;
        EXPECT_NE(warnings.find("skipped " + temp.Path("site/shut") + ": it cannot be listed: Permission denied"),
                  std::string::npos)
            << warnings;
        ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr)) << NRZipGetLastErrorMessage(nullptr);
        EXPECT_EQ(Names(archive), "site\nsite/a.txt\n");
    }
    ASSERT_EQ(::chmod(temp.Path("site/shut").c_str(), 0755), 0);
}

// What the user named is the whole archive: when it cannot be read, the tool fails and leaves no archive of nothing.
// Root reads every file by its capabilities, so the tool then runs without them.
TEST(ArchivePacking, ANamedFolderOrFileThatCannotBeReadFailsThePacking) {
    TempDir temp;
    MakeTree(temp.Path("site"), {"a.txt=a"});
    const std::string file = temp.Write("locked.txt", "secret");
    std::string withoutOverride;
    if (!CommandsWithoutFileRights(file, withoutOverride))
        GTEST_SKIP() << "as root every folder can be listed, and setpriv cannot drop the capabilities for it";
    struct Row {
        std::string path;
        const char* failure;
    };
    for (const Row& row : {Row{temp.Path("site"), "cannot list the folder"}, Row{file, "cannot open the file"}}) {
        ASSERT_EQ(::chmod(row.path.c_str(), 0), 0);
        CommandResult result = RunShell(withoutOverride + Quote(ZipArchiveTool()) + " create " +
                                        Quote(temp.Path("out.zip")) + " " + Quote(row.path));
        ASSERT_EQ(::chmod(row.path.c_str(), 0755), 0);
        EXPECT_EQ(result.status, 1) << result.text;
        EXPECT_NE(result.text.find(std::string(row.failure) + " (" + row.path + ")"), std::string::npos) << result.text;
        EXPECT_EQ(::access(temp.Path("out.zip").c_str(), F_OK), -1) << row.path;
    }
}

// A failed add means the archive lacks what it was asked to hold: finishing fails, and no archive takes the name,
// nor does an older one lose it.
TEST(ArchivePacking, FailedAddLeavesNoArchive) {
    TempDir temp;
    std::string archive = temp.Write("out/old.zip", "the older archive");
    NRZipHandle handle = nullptr;
    // A streamed item that fails.
    ASSERT_TRUE(NRZipArchiveCreate(temp.Path("out/new.zip").c_str(), true, 1, 5, nullptr, 0, &handle));
    EXPECT_TRUE(NRZipFileCreate(handle, "one", nullptr, false));
    EXPECT_FALSE(NRZipFileCreate(handle, "two", nullptr, false));
    EXPECT_TRUE(NRZipFileFinish(handle));
    EXPECT_FALSE(NRZipArchiveFinish(handle, nullptr));
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("out"))).text, "old.zip\n");

    // A file that opens and then fails to read, as a failing disk does: the packer's own memory from its start. Without
    // /proc, as in a bare root, the link would lead nowhere and be passed over.
    if (::access("/proc/self/mem", R_OK) != 0)
        GTEST_SKIP() << "/proc is not mounted here, so no file opens and then fails to read";
    MakeTree(temp.Path("site"), {"a.txt=a", "z.txt=z"});
    ASSERT_EQ(::symlink("/proc/self/mem", temp.Path("site/m-unreadable").c_str()), 0);
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
    EXPECT_FALSE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path().c_str(), false));
    const std::string failure = "cannot read (" + temp.Path("site/m-unreadable") + ")";
    EXPECT_NE(std::string(NRZipGetLastErrorMessage(handle)).find(failure), std::string::npos)
        << NRZipGetLastErrorMessage(handle);
    EXPECT_FALSE(NRZipArchiveFinish(handle, nullptr));
    EXPECT_NE(std::string(NRZipGetLastErrorMessage(nullptr))
                  .find("the archive is not complete, so it was not kept: " + failure),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile(archive), "the older archive");
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("out"))).text, "old.zip\n");

    // The tool does the same.
    CommandResult result = RunShell(Quote(ZipArchiveTool()) + " create " + Quote(temp.Path("out/tool.zip")) + " " +
                                    Quote(temp.Path("site")));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("out"))).text, "old.zip\n");
}

TEST(ArchivePacking, StoredNamesNeverClimbOutOfTheTarget) {
    struct Row {
        const char* name;
        const char* root;
        const char* expected;
    };
    const Row rows[] = {
        {"./a.txt", "", "a.txt"},
        {"../a.txt", "", "a.txt"},
        {"../../x/../a.txt", "", "a.txt"},
        {"pub/sub/../a.txt", "pub/sub", "a.txt"},
        {"pub/sub/../sub/b.txt", "pub/sub/..", "sub/b.txt"},
        {"/a/./b//x", "/a/", "b/x"},
        {"/a/b/..", "/a", ""},
        {".", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CNRZipArchiveEncoder::Unroot(row.name, row.root), row.expected) << row.name << " " << row.root;

    // The roads of the issue: a folder given with dots, and items named with them.
    TempDir temp;
    MakeTree(temp.Path("pub"), {"a.txt=a", "sub/", "sub/b.txt=b"});
    NRZipHandle handle = nullptr;
    std::string archive = temp.Path("dd.zip");
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
    EXPECT_FALSE(NRZipDirectoryCreate(handle, "./", nullptr));
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "name of the directory to create is missing or empty");
    EXPECT_FALSE(NRZipFileCreate(handle, "..", nullptr, false));
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "name of the file to create is missing or empty");
    NRZipArchiveFinish(handle, nullptr);
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
    ASSERT_TRUE(NRZipAddPath(handle, temp.Path("pub/sub/..").c_str(), temp.Path("pub/sub").c_str(), false));
    ASSERT_TRUE(NRZipAddPath(handle, temp.Path("pub/.").c_str(), temp.Path().c_str(), false));
    ASSERT_TRUE(NRZipFileCreate(handle, "../../evil.txt", nullptr, false));
    ASSERT_TRUE(NRZipFileFinish(handle));
    ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr)) << NRZipGetLastErrorMessage(nullptr);
    EXPECT_EQ(Names(archive), "a.txt\nevil.txt\npub\npub/a.txt\npub/sub\npub/sub/b.txt\nsub\nsub/b.txt\n");
    if (HaveProgram("unzip")) {
        // unzip warns about names that climb; it has nothing to say here.
        CommandResult listed = RunShell("unzip -l " + Quote(archive));
        EXPECT_EQ(listed.text.find(".."), std::string::npos) << listed.text;
    }
    CommandResult tool =
        RunShell("cd " + Quote(temp.Path()) + " && " + Quote(ZipArchiveTool()) +
                 " create tool.zip pub/sub/.. && cd pub && " + Quote(ZipArchiveTool()) + " create ../dot.zip .");
    ASSERT_EQ(tool.status, 0) << tool.text;
    EXPECT_EQ(Names(temp.Path("tool.zip")), "pub\npub/a.txt\npub/sub\npub/sub/b.txt\n");
    EXPECT_EQ(Names(temp.Path("dot.zip")), "pub\npub/a.txt\npub/sub\npub/sub/b.txt\n");
}

// Another program cuts a large file short while it is packed: the archive holds what could be read, consistent in
// itself for every reader, and the packing says so. Publishing asks its cancel check before each block, which here
// cuts the file once some of it is read; a progress callback is told before a file, which here cuts it before any.
struct Cutter {
    std::string path;
    int calls = 0;
    int cut_at = 0;   // the call that cuts the file
    off_t to = 1000;  // the length it is given, shorter or longer
};

bool CutOnCheck(void* data) {
    auto* cutter = static_cast<Cutter*>(data);
    if (++cutter->calls == cutter->cut_at) {
        EXPECT_EQ(::truncate(cutter->path.c_str(), cutter->to), 0);
    }
    return false;
}

void CutOnProgress(const char* path, bool, uint64_t, uint32_t, uint32_t, uint64_t, uint64_t, void* data) {
    auto* cutter = static_cast<Cutter*>(data);
    if (cutter->path == path) {
        EXPECT_EQ(::truncate(path, cutter->to), 0);
    }
}

// Packs the folder "site" of `temp` into `archive` as publishing does, while `cutter` changes a file's length; gives
// the warnings.
std::string PackWhileCut(TempDir& temp, const std::string& archive, Cutter& cutter, bool watched) {
    NRZipHandle handle = nullptr;
    EXPECT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
    if (watched)
        NRZipSetProgressCallback(handle, CutOnProgress, &cutter);
    else
        NRZipSetCancelCheck(handle, CutOnCheck, &cutter);
    EXPECT_TRUE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path().c_str(), false));
    const std::string warnings = NRZipGetWarnings(handle) ? NRZipGetWarnings(handle) : "";
    EXPECT_TRUE(NRZipArchiveFinish(handle, nullptr)) << NRZipGetLastErrorMessage(nullptr);
    return warnings;
}

TEST(ArchivePacking, AFileCutShortWhileItIsPackedIsStoredAsFarAsReadAndSaidSo) {
    TempDir temp;
    constexpr uint64_t kNoiseSize = 4 << 20;
    std::string noise(kNoiseSize, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 2654435761u >> 13);
    temp.Write("noise.bin", noise);
    // A file of 4 GiB or more is announced with the larger header that its sizes need; sparse, it takes no room.
    const std::string sparse = temp.Write("sparse.bin", "");
    constexpr uint64_t kSparseSize = 4500000000;
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(kSparseSize)), 0);
    const std::string archive = temp.Path("out.zip");
    for (const auto& [whole, size] : {std::pair{temp.Path("noise.bin"), kNoiseSize}, std::pair{sparse, kSparseSize}})
        for (bool watched : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (watched ? " with a progress callback" : " without"));
            MakeTree(temp.Path("site"), {"a.txt=a"});
            const std::string big = temp.Path("site/big.bin");
            ASSERT_EQ(RunShell("cp --sparse=always " + Quote(whole) + " " + Quote(big)).status, 0);
            // Called for the folder, both files and each block that is read: a.txt's two, then big.bin's.
            Cutter cutter{big, 0, 7};
            const std::string warnings = PackWhileCut(temp, archive, cutter, watched);

            const std::string said = "cut short " + big + ": only ";
            ASSERT_EQ(warnings.find(said), 0u) << warnings;
            const uint64_t read = std::stoull(warnings.substr(said.size()));
            EXPECT_EQ(
                warnings.substr(warnings.find(" of ")),
                " of its " + std::to_string(size) + " bytes could be read, as it became shorter while it was packed\n");
            EXPECT_EQ(read == 1000, watched) << read;  // cut before a byte was read, or after a block
            EXPECT_LT(read, size);

            CommandResult result = RunShell("unzip -tq " + Quote(archive));
            EXPECT_EQ(result.status, 0) << result.text;
            if (HaveProgram("7zz")) {
                result = RunShell("7zz t " + Quote(archive));
                EXPECT_EQ(result.status, 0) << result.text;
            }
            // Python and ours read the item whole, checking its CRC, and it is the start of the file as it was.
            const std::string start =
                RunShell("head -c " + std::to_string(read) + " " + Quote(whole) + " | md5sum").text;
            result = RunShell(
                "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                "sys.stdout.buffer.write(z.read(\"site/big.bin\"))' " +
                Quote(archive) + " | md5sum");
            EXPECT_EQ(result.status, 0) << result.text;
            EXPECT_EQ(result.text, start);
            const std::string out = temp.Path("out");
            result = RunShell("rm -rf " + Quote(out) + " && " + Quote(ZipArchiveTool()) + " extract " + Quote(archive) +
                              " " + Quote(out) + " && md5sum < " + Quote(out + "/site/big.bin"));
            EXPECT_EQ(result.status, 0) << result.text;
            EXPECT_EQ(result.text, start);
        }
}

// Another program writes on at a file while it is packed: the item is the file at the length it had when it was found,
// which its header announced, and the packing says so. From just under 4 GiB to past it, too: the header made for
// the smaller size still describes the item.
TEST(ArchivePacking, AFileThatGrowsWhileItIsPackedIsStoredAtItsLengthWhenFoundAndSaidSo) {
    TempDir temp;
    constexpr uint64_t kNoiseSize = 4 << 20;
    std::string noise(kNoiseSize + 1000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 2654435761u >> 13);
    temp.Write("noise.bin", noise);
    const std::string sparse = temp.Write("sparse.bin", "");
    constexpr uint64_t kSparseSize = 0xFFFFFFFFull - 1000;
    const struct {
        std::string whole;  // the file as it grows
        uint64_t size;      // when it is found
        bool watched;
    } rows[] = {
        {temp.Path("noise.bin"), kNoiseSize, false},
        {temp.Path("noise.bin"), kNoiseSize, true},
#if !PANELVIA_ADDRESS_SANITIZER && !PANELVIA_THREAD_SANITIZER
        // Deflating 4 GiB takes minutes under a sanitizer; there the rows above show the same cut.
        {sparse, kSparseSize, false}
#endif
    };
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(kSparseSize)), 0);
    const std::string archive = temp.Path("out.zip");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + (row.watched ? " with a progress callback" : " without"));
        MakeTree(temp.Path("site"), {"a.txt=a"});
        const std::string big = temp.Path("site/big.bin");
        ASSERT_EQ(RunShell("cp --sparse=always " + Quote(row.whole) + " " + Quote(big)).status, 0);
        ASSERT_EQ(::truncate(big.c_str(), off_t(row.size)), 0);
        const off_t grown = row.size == kSparseSize ? off_t(4500000000) : off_t(noise.size());
        Cutter grower{big, 0, 7, grown};
        const std::string warnings = PackWhileCut(temp, archive, grower, row.watched);
        EXPECT_EQ(warnings, "grew " + big + ": only the first " + std::to_string(row.size) +
                                " of its bytes are stored, as it became longer while it was packed\n");

        // Every reader finds the item at its first length, with its CRC. The one of 4 GiB less 1000 bytes, which
        // deflates to 4 MB, would be refused by our extraction's limit on unpacking: 7zz checks it, the fastest.
        CommandResult result = RunShell(
            "python3 -c 'import sys, zipfile; "
            "print(zipfile.ZipFile(sys.argv[1]).getinfo(\"site/big.bin\").file_size)' " +
            Quote(archive));
        EXPECT_EQ(result.text, std::to_string(row.size) + "\n") << result.text;
        if (HaveProgram("7zz")) {
            result = RunShell("7zz t " + Quote(archive));
            EXPECT_EQ(result.status, 0) << result.text;
        }
        if (row.size == kSparseSize)
            continue;
        result = RunShell("unzip -tq " + Quote(archive));
        EXPECT_EQ(result.status, 0) << result.text;
        const std::string start =
            RunShell("head -c " + std::to_string(row.size) + " " + Quote(row.whole) + " | md5sum").text;
        result = RunShell(
            "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
            "sys.stdout.buffer.write(z.read(\"site/big.bin\"))' " +
            Quote(archive) + " | md5sum");
        EXPECT_EQ(result.text, start);
        const std::string out = temp.Path("out");
        result =
            RunShell("rm -rf " + Quote(out) + " && " + Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " +
                     Quote(out) + " && md5sum < " + Quote(out + "/site/big.bin") + " && rm -r " + Quote(out));
        EXPECT_EQ(result.status, 0) << result.text;
        EXPECT_EQ(result.text, start);
    }
}

// The room for a Zip64 extra is kept in an item's first local header when it is announced, before a byte of its data
// is seen: each method and cipher keeps it for an item whose stored form could reach 4 GiB, as the worst growth of
// data that does not compress makes it (deflate 0.06 %, bzip2 0.8 %, PPMd 3.1 %; 12 bytes of the traditional
// cipher, 28 of AES), and not far below. Announced at that size, 10 bytes written show where the room was kept.
TEST(ArchivePacking, AnItemAnnouncedNear4GiBKeepsRoomForZip64WhateverItsMethodAndCipher) {
    constexpr uint64_t k4GiB = 1ull << 32, kMiB = 1 << 20;
    const struct {
        int method, level, encryption;
        uint64_t announced;
        bool zip64;
    } rows[] = {
        {kNRZipStored, 0, kNRZipTraditional, k4GiB - 1 - 12, true},
        {kNRZipStored, 0, kNRZipAes256, k4GiB - 1 - 28, true},
        {kNRZipStored, 0, kNRZipAes256, k4GiB - kMiB, false},
        {kNRZipDeflate, 1, kNRZipNoEncryption, k4GiB - kMiB, true},
        {kNRZipDeflate64, 9, kNRZipAes256, k4GiB - kMiB, true},
        {kNRZipDeflate, 5, kNRZipNoEncryption, 3 * k4GiB / 4, false},
        {kNRZipBzip2, 1, kNRZipTraditional, k4GiB - 32 * kMiB, true},
        {kNRZipPpmd, 3, kNRZipAes256, k4GiB - 100 * kMiB, true},
        {kNRZipPpmd, 3, kNRZipNoEncryption, 3 * k4GiB / 4, false},
    };
    TempDir temp;
    const std::string archive = temp.Path("near.zip");
    for (const auto& row : rows) {
        SCOPED_TRACE("method " + std::to_string(row.method) + ", level " + std::to_string(row.level) + ", encryption " +
                     std::to_string(row.encryption) + ", " + std::to_string(row.announced));
        const bool encrypt = row.encryption != kNRZipNoEncryption;
        NRZipHandle handle = nullptr;
        ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, row.method, row.level, encrypt ? "pass" : nullptr,
                                       row.encryption, &handle));
        _NRZipItemInfo info;
        info.size = row.announced;
        ASSERT_TRUE(NRZipFileCreate(handle, "near.bin", &info, encrypt)) << NRZipGetLastErrorMessage(handle);
        ASSERT_TRUE(NRZipFileWrite(handle, "ten bytes.", 10));
        ASSERT_TRUE(NRZipFileFinish(handle)) << NRZipGetLastErrorMessage(handle);
        ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr)) << NRZipGetLastErrorMessage(nullptr);
        // The extras of the local header: whether one is the Zip64 extra.
        CommandResult result = RunShell(
            "python3 -c 'import struct, sys, zipfile\n"
            "i = zipfile.ZipFile(sys.argv[1]).getinfo(\"near.bin\")\n"
            "f = open(sys.argv[1], \"rb\"); f.seek(i.header_offset); h = f.read(30)\n"
            "name, length = struct.unpack(\"<HH\", h[26:30]); f.seek(name, 1); e = f.read(length); ids = []\n"
            "while e: ids.append(struct.unpack(\"<H\", e[:2])[0]); e = e[4 + struct.unpack(\"<H\", e[2:4])[0]:]\n"
            "print(i.file_size, 1 in ids)' " +
            Quote(archive));
        EXPECT_EQ(result.text, std::string("10 ") + (row.zip64 ? "True" : "False") + "\n") << result.text;
        result = RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " + Quote(temp.Path("out")) +
                          " --passphrase pass && cat " + Quote(temp.Path("out/near.bin")) + " && rm -r " +
                          Quote(temp.Path("out")));
        EXPECT_EQ(result.text, "ten bytes.") << result.text;
    }
}

// A file just under 4 GiB whose stored form reaches 4 GiB, as one that does not compress, or here one that is
// stored and encrypted, which adds the cipher's 12 bytes: its first local header holds the Zip64 extra, so that the
// header written after the data can describe it. The archive is written whole; unzip and 7zz take minutes on it, so
// the headers are looked at here with Python's own reading of them.
TEST(ArchivePacking, AFileJustUnder4GiBWhoseStoredFormPassesItIsStoredWithZip64) {
#if PANELVIA_ADDRESS_SANITIZER || PANELVIA_THREAD_SANITIZER
    // Encrypting 4 GiB byte by byte takes minutes under a sanitizer, near the test's time limit on a loaded machine;
    // there the items announced near 4 GiB above stand for it, through the same headers.
    GTEST_SKIP() << "4 GiB of encryption is too slow under a sanitizer";
#endif
    TempDir temp;
    constexpr uint64_t kSize = 0xFFFFFFFFull - 4;
    struct statvfs disk;
    if (::statvfs(temp.Path().c_str(), &disk) != 0 || uint64_t(disk.f_bavail) * disk.f_frsize < 2 * kSize)
        GTEST_SKIP() << "less than 9 GB free for a 4 GB archive";
    MakeTree(temp.Path("site"), {"a.txt=a"});
    ASSERT_EQ(::truncate(temp.Write("site/near.bin", "").c_str(), off_t(kSize)), 0);
    const std::string archive = temp.Path("near.zip");
    CommandResult result = RunShell(Quote(ZipArchiveTool()) + " create " + Quote(archive) + " " +
                                    Quote(temp.Path("site")) + " --method 0 --encryption 1 --passphrase pass");
    ASSERT_EQ(result.status, 0) << result.text;
    // The central header's sizes, then the local header's two fields and its Zip64 extra's sizes.
    result = RunShell(
        "python3 -c 'import struct, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1]); i = z.getinfo(\"site/near.bin\")\n"
        "print(i.file_size, i.compress_size)\n"
        "f = open(sys.argv[1], \"rb\"); f.seek(i.header_offset); h = f.read(30)\n"
        "name, extra = struct.unpack(\"<HH\", h[26:30]); f.seek(name, 1); e = f.read(extra)\n"
        "print(*struct.unpack(\"<II\", h[18:26]), *struct.unpack(\"<HHQQ\", e[:20]))' " +
        Quote(archive));
    ASSERT_EQ(result.status, 0) << result.text;
    const std::string size = std::to_string(kSize), stored = std::to_string(kSize + 12);
    EXPECT_EQ(result.text, size + " " + stored + "\n4294967295 4294967295 1 16 " + size + " " + stored + "\n");
}

TEST(ArchivePacking, EncryptionWithAnEmptyPassphraseIsRefused) {
    TempDir temp;
    MakeTree(temp.Path("site"), {"a.txt=a"});
    for (int kind : {kNRZipTraditional, kNRZipAes256}) {
        NRZipHandle handle = nullptr;
        ASSERT_TRUE(NRZipArchiveCreate(temp.Path("e.zip").c_str(), true, 1, 5, "", kind, &handle));
        EXPECT_FALSE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path().c_str(), true));
        EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "encryption is asked for, but the passphrase is empty");
        EXPECT_FALSE(NRZipFileCreate(handle, "b.txt", nullptr, true));
        EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "encryption is asked for, but the passphrase is empty");
        EXPECT_FALSE(NRZipArchiveFinish(handle, nullptr));
    }
    // Without the flag, or without a kind of encryption, nothing is asked for.
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveCreate(temp.Path("p.zip").c_str(), true, 1, 5, "", kNRZipNoEncryption, &handle));
    EXPECT_TRUE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path().c_str(), true));
    EXPECT_TRUE(NRZipArchiveFinish(handle, nullptr));
    CommandResult tool = RunShell(Quote(ZipArchiveTool()) + " create " + Quote(temp.Path("t.zip")) + " " +
                                  Quote(temp.Path("site")) + " --encryption 2");
    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.text.find("encryption is asked for, but the passphrase is empty"), std::string::npos) << tool.text;
}

}  // namespace

// The archive and an extracted file that replaces another are written under temporary siblings; a failure that meets
// one, here a disk that fills, names the file that the user asked for, not the sibling that was never theirs.
TEST(ArchivePacking, AFullDiskNamesTheArchiveOrFileAskedForNotItsTemporarySibling) {
    TempDir temp;
    std::string noise(1 << 20, '\0');
    uint32_t state = 2463534242u;
    for (char& byte : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    temp.Write("site/media.bin", noise);
    // Past 256 KiB every write fails, as on a full disk.
    const std::string full = "trap '' XFSZ; ulimit -f 256; ";
    const std::string tool = Quote(ZipArchiveTool());
    CommandResult packed =
        RunShell(full + tool + " create " + Quote(temp.Path("out/site.zip")) + " " + Quote(temp.Path("site")));
    EXPECT_EQ(packed.status, 1);
    EXPECT_NE(packed.text.find("cannot write (" + temp.Path("out/site.zip") + ")"), std::string::npos) << packed.text;
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("out"))).text, "");

    ASSERT_EQ(RunShell(tool + " create " + Quote(temp.Path("site.zip")) + " " + Quote(temp.Path("site"))).status, 0);
    const std::string older = temp.Write("x/site/media.bin", "the older file");
    CommandResult extracted =
        RunShell(full + tool + " extract " + Quote(temp.Path("site.zip")) + " " + Quote(temp.Path("x")));
    EXPECT_EQ(extracted.status, 1);
    EXPECT_NE(extracted.text.find("cannot write (" + older + ")"), std::string::npos) << extracted.text;
    EXPECT_EQ(ReadWholeFile(older), "the older file");
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("x/site"))).text, "media.bin\n");
}
