#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint64_t kHuge = (4ull << 30) + (1 << 20);  // past 0xFFFFFFFF bytes

// An item whose local header lies beyond 4 GiB, after an item larger than 4 GiB: both need the Zip64 extra, and
// every outside reader finds both. The big file is sparse, but the archive is written whole.
TEST(ArchiveZip64, ItemsBeyondFourGibibytes) {
    TempDir temp;
    struct statvfs disk;
    if (::statvfs(temp.Path().c_str(), &disk) != 0 || uint64_t(disk.f_bavail) * disk.f_frsize < 3 * kHuge)
        GTEST_SKIP() << "less than 13 GB free for a 4 GB archive";
    MakeTree(temp.Path("in/site"), {"small.txt=found beyond four gibibytes"});
    int fd = ::open(temp.Path("in/site/huge.bin").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(kHuge)), 0);
    ::close(fd);
    std::string archive = temp.Path("big.zip");
    CommandResult made = RunShell(Quote(ZipArchiveTool()) + " create " + Quote(archive) + " " +
                                  Quote(temp.Path("in/site")) + " --level 0");
    ASSERT_EQ(made.status, 0) << made.text;

    const std::string small = "found beyond four gibibytes";
    const struct {
        const char* program;
        std::string command;
    } readers[] = {
        {"python3",
         "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
         "i=z.getinfo(\"site/huge.bin\"); assert i.file_size==" +
             std::to_string(kHuge) +
             "; "
             "sys.stdout.write(z.read(\"site/small.txt\").decode())' " +
             Quote(archive)},
        {"unzip", "unzip -p " + Quote(archive) + " site/small.txt"},
        // A reader's complaints (about a locale it cannot load, say) are not the item's text; in braces, its errors
        // go nowhere in spite of the run's own redirection of them.
        {"7zz", "{ 7zz e -so " + Quote(archive) + " site/small.txt 2>/dev/null; }"},
        {"bsdtar", "{ bsdtar -xOf " + Quote(archive) + " site/small.txt 2>/dev/null; }"},
    };
    for (const auto& reader : readers) {
        if (!HaveProgram(reader.program))
            continue;
        CommandResult result = RunShell(reader.command);
        EXPECT_EQ(result.text, small) << reader.program;
    }
    CommandResult listing = RunShell(Quote(ZipArchiveTool()) + " list " + Quote(archive));
    EXPECT_NE(listing.text.find("file\t" + std::to_string(kHuge) + "\t" + std::to_string(kHuge)), std::string::npos)
        << listing.text;
    CommandResult ours = RunShell("unzip -Z1 " + Quote(archive) + " >/dev/null; " + Quote(ZipArchiveTool()) +
                                  " extract " + Quote(archive) + " " + Quote(temp.Path("out")));
    EXPECT_EQ(ours.status, 0) << ours.text;
    EXPECT_EQ(ReadWholeFile(temp.Path("out/site/small.txt")), small);
}

}  // namespace
