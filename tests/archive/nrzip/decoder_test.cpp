#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "archive/nrzip/nrzip.h"
#include "archive/sys/pool.h"
#include "tests/archive/support/archive_support.h"
#include "tests/archive/support/memory_channels.h"
#include "tests/support/temp_dir.h"

namespace {

// Reads an item whole through the plain functions.
std::string ReadItem(NRZipHandle handle, NRZipItemHandle item) {
    EXPECT_TRUE(NRZipFileOpen(handle, item)) << NRZipGetLastErrorMessage(handle);
    std::string data;
    char buffer[1000];
    int64_t got;
    while ((got = NRZipFileRead(handle, buffer, sizeof buffer)) > 0)
        data.append(buffer, size_t(got));
    EXPECT_TRUE(NRZipFileClose(handle)) << NRZipGetLastErrorMessage(handle);
    return data;
}

TEST(ArchiveDecoder, TwoItemsOfOneNameAreBothReachable) {
    TempDir temp;
    std::string archive = temp.Path("twice.zip");
    CraftStoredArchive(archive, {{.name = "same.txt", .data = "first"}, {.name = "same.txt", .data = "second"}});
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveOpen(archive.c_str(), nullptr, &handle));
    NRZipItemHandle first = nullptr, second = nullptr;
    ASSERT_TRUE(NRZipGetNextItemHandle(handle, &first));
    ASSERT_TRUE(NRZipGetNextItemHandle(handle, &second));
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadItem(handle, first), "first");
    EXPECT_EQ(ReadItem(handle, second), "second");
    NRZipItemHandle none = nullptr;
    EXPECT_FALSE(NRZipGetNextItemHandle(handle, &none));
    EXPECT_FALSE(NRZipGetNextItemHandle(handle, &none));
    // A second walk hands out the same handles.
    ASSERT_TRUE(NRZipArchiveGotoBeginning(handle));
    NRZipItemHandle again = nullptr;
    ASSERT_TRUE(NRZipGetNextItemHandle(handle, &again));
    EXPECT_EQ(again, first);
    ASSERT_TRUE(NRZipGetNextItemHandle(handle, &again));
    EXPECT_EQ(again, second);
    EXPECT_TRUE(NRZipArchiveClose(handle));
}

TEST(ArchiveDecoder, DamagedArchiveSaysSoWhenTheListingEnds) {
    TempDir temp;
    std::string archive = temp.Path("damaged.zip");
    CraftStoredArchive(archive, {{.name = "a.txt", .data = "aaaa"}, {.name = "b.txt", .data = "bbbb"}});
    std::string bytes = ReadWholeFile(archive);
    size_t central = bytes.rfind(std::string("PK\1\2", 4));
    bytes[central + 2] = 9;  // the second central header loses its signature
    temp.Write("damaged.zip", bytes);
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveOpen(archive.c_str(), nullptr, &handle));
    // The directory is read whole before its first item is handed out.
    NRZipItemHandle item = nullptr;
    EXPECT_FALSE(NRZipGetNextItemHandle(handle, &item));
    ASSERT_NE(NRZipGetLastErrorMessage(handle), nullptr);
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "bad zip item header");
    EXPECT_FALSE(NRZipArchiveGotoBeginning(handle));
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "bad zip item header");
    NRZipArchiveClose(handle);

    // A file that is no archive opens, and its first listing says why it ends.
    std::string text = temp.Write("text.zip", "just some text, no archive at all");
    ASSERT_TRUE(NRZipArchiveOpen(text.c_str(), nullptr, &handle));
    EXPECT_FALSE(NRZipGetNextItemHandle(handle, &item));
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "cannot locate the zip end header group");
    NRZipArchiveClose(handle);
    EXPECT_FALSE(NRZipArchiveOpen(temp.Path("missing.zip").c_str(), nullptr, &handle));
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "the archive does not exist");
    NRZipArchiveClose(handle);
}

TEST(ArchiveDecoder, FailedItemIsClosedSoTheNextOneOpens) {
    TempDir temp;
    std::string archive = temp.Path("bad_crc.zip");
    CraftStoredArchive(archive, {{.name = "bad.txt", .data = "spoiled data"}, {.name = "good.txt", .data = "fine"}});
    std::string bytes = ReadWholeFile(archive);
    bytes[bytes.find("spoiled")] = 'S';  // the data no longer matches its CRC
    temp.Write("bad_crc.zip", bytes);
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveOpen(archive.c_str(), nullptr, &handle));
    NRZipItemHandle bad = nullptr, good = nullptr;
    ASSERT_TRUE(NRZipGetNextItemHandle(handle, &bad));
    ASSERT_TRUE(NRZipGetNextItemHandle(handle, &good));
    EXPECT_FALSE(NRZipExtractItemTo(handle, bad, temp.Path("out").c_str(), true, false));
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "digest mismatch, data is invalid");
    EXPECT_EQ(ReadWholeFile(temp.Path("out/bad.txt")), "");  // nothing half-checked is left behind
    // A file that is there already stays as it was.
    temp.Write("kept/bad.txt", "the older file");
    EXPECT_FALSE(NRZipExtractItemTo(handle, bad, temp.Path("kept").c_str(), true, false));
    EXPECT_EQ(ReadWholeFile(temp.Path("kept/bad.txt")), "the older file");
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path("kept"))).text, "bad.txt\n");
    EXPECT_TRUE(NRZipExtractItemTo(handle, good, temp.Path("out").c_str(), true, false))
        << NRZipGetLastErrorMessage(handle);
    EXPECT_EQ(ReadWholeFile(temp.Path("out/good.txt")), "fine");
    // Reading it by hand: the failed check closes the item too.
    ASSERT_TRUE(NRZipFileOpen(handle, bad));
    char buffer[100];
    while (NRZipFileRead(handle, buffer, sizeof buffer) > 0) {
    }
    EXPECT_FALSE(NRZipFileClose(handle));
    EXPECT_TRUE(NRZipFileOpen(handle, good)) << NRZipGetLastErrorMessage(handle);
    EXPECT_TRUE(NRZipFileClose(handle)) << NRZipGetLastErrorMessage(handle);
    EXPECT_EQ(NRZipFileRead(handle, buffer, 0), -1);
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "cannot decode buffer - decoding is not started");
    NRZipArchiveClose(handle);
}

// Items whose recorded sizes and data disagree end in an error, never in endless or wrong data.
TEST(ArchiveDecoder, SizesAndDataMustAgree) {
    struct Row {
        const char* what;
        CraftItem item;
        const char* text;
        const char* options = "";
    };
    const Row rows[] = {
        {"more data than its size",
         {.name = "x", .data = "0123456789", .local_uncompressed = 4, .central_uncompressed = 4},
         "zip item data is longer than its size"},
        {"less data than its size",
         {.name = "x", .data = "0123", .local_uncompressed = 9, .central_uncompressed = 9},
         "zip item data does not match its size"},
        {"encrypted but shorter than its header",
         {.name = "x", .data = "01234", .flags = 1, .local_compressed = 5, .central_compressed = 5},
         "zip item is shorter than its encryption header",
         " --passphrase p"},
    };
    for (const Row& row : rows) {
        TempDir temp;
        std::string archive = temp.Path("a.zip");
        CraftStoredArchive(archive, {row.item});
        CommandResult result = RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " +
                                        Quote(temp.Path("out")) + row.options);
        EXPECT_EQ(result.status, 1) << row.what;
        EXPECT_NE(result.text.find(row.text), std::string::npos) << row.what << ": " << result.text;
    }
}

TEST(ArchiveDecoder, StoredItemOfAStreamTakesItsSizesFromTheDirectory) {
    TempDir temp;
    std::string archive = temp.Path("streamed.zip");
    // As a writer that cannot seek leaves it: flag bit 3, no sizes or CRC in the local header, a descriptor after.
    CraftStoredArchive(
        archive, {{.name = "s.txt", .data = "streamed content", .flags = 8, .local_compressed = 0, .descriptor = true},
                  {.name = "t.txt", .data = "next"}});
    CommandResult result =
        RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " + Quote(temp.Path("out")));
    ASSERT_EQ(result.status, 0) << result.text;
    EXPECT_EQ(ReadWholeFile(temp.Path("out/s.txt")), "streamed content");
    EXPECT_EQ(ReadWholeFile(temp.Path("out/t.txt")), "next");
}

// Items too large to be decoded into memory run on the pool's threads: however many items and extractions there
// are, no more threads decode at once than the pool's limit, and each item still ends as it did on a thread of its
// own: whole, in its error, or let go half read.
TEST(ArchiveDecoder, LargeItemsShareTheBoundedPoolOfCodecThreads) {
    TempDir temp;
    std::string const archive = temp.Path("large.zip");
    constexpr int kItems = 10;
    std::vector<std::string> contents;
    NRZipHandle writing = nullptr;
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, kNRZipDeflate, 1, nullptr, 0, &writing));
    for (int i = 0; i < kItems; ++i) {
        contents.push_back(archive_test::mixed_data(1'300'000 + size_t(i), uint32_t(i)));
        std::string const name = "item" + std::to_string(i);
        ASSERT_TRUE(NRZipFileCreate(writing, name.c_str(), nullptr, false));
        ASSERT_TRUE(NRZipFileWrite(writing, contents.back().data(), contents.back().size()));
        ASSERT_TRUE(NRZipFileFinish(writing));
    }
    ASSERT_TRUE(NRZipArchiveFinish(writing, nullptr)) << NRZipGetLastErrorMessage(nullptr);
    // A copy whose item 3 is damaged half-way through its data.
    std::string bytes = ReadWholeFile(archive);
    size_t const third = bytes.find("item3");
    size_t const fourth = bytes.find("item4");
    ASSERT_LT(third, fourth);
    bytes[(third + fourth) / 2] ^= 0x55;
    std::string const damaged = temp.Write("damaged.zip", bytes);

    sys::pool& pool = sys::pool::shared();
    size_t const limit = pool.limit();
    pool.set_limit(2);
    pool.reset_most_busy();
    size_t const made = pool.threads_made();
    auto extract = [&](int n, std::string& failures) {
        std::string const from = n % 2 ? damaged : archive;
        std::string const folder = temp.Path("out" + std::to_string(n));
        NRZipHandle handle = nullptr;
        if (!NRZipArchiveOpen(from.c_str(), nullptr, &handle)) {
            failures += "cannot open\n";
            return;
        }
        NRZipItemHandle item = nullptr;
        for (int i = 0; NRZipGetNextItemHandle(handle, &item); ++i) {
            if (i == 6) {  // read a little and let it go
                char head[1000];
                if (!NRZipFileOpen(handle, item) || NRZipFileRead(handle, head, sizeof head) != sizeof head ||
                    std::string(head, sizeof head) != contents[6].substr(0, sizeof head))
                    failures += "item 6 does not begin as it should\n";
                NRZipFileClose(handle);
                continue;
            }
            bool const done = NRZipExtractItemTo(handle, item, folder.c_str(), true, false);
            bool const spoiled = n % 2 && i == 3;
            if (done == spoiled)
                failures += "item " + std::to_string(i) + (done ? " passed\n" : " failed\n");
            else if (done && ReadWholeFile(folder + "/item" + std::to_string(i)) != contents[size_t(i)])
                failures += "item " + std::to_string(i) + " differs\n";
        }
        NRZipArchiveClose(handle);
    };
    std::vector<std::string> failures(4);
    std::vector<std::thread> extractions;
    for (int n = 0; n < 4; ++n)
        extractions.emplace_back(extract, n, std::ref(failures[size_t(n)]));
    for (std::thread& extraction : extractions)
        extraction.join();
    size_t const busy = pool.most_busy(), made_now = pool.threads_made() - made;
    pool.set_limit(limit);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(failures[size_t(n)], "") << "extraction " << n;
    // 36 large items were decoded, four extractions at a time.
    EXPECT_GE(busy, 1u);
    EXPECT_LE(busy, 2u);
    EXPECT_LE(made_now, 2u);
}

// A folder that cannot be made is reported with what stood in the way, whether it holds an extracted item or the
// archive being written, and not as a folder that is missing.
TEST(ArchiveDecoder, FolderThatCannotBeMadeIsReportedWithItsCause) {
    TempDir temp;
    const std::string archive = temp.Path("in.zip");
    CraftStoredArchive(archive, {{.name = "story/page.txt", .data = "page"}});
    std::string withoutRights;
    if (!CommandsWithoutFileRights(archive, withoutRights))
        GTEST_SKIP() << "as root every folder can be written, and setpriv cannot drop the capabilities for it";
    const std::string locked = temp.Path("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    struct Row {
        std::string command;
        std::string folder;  // the first folder that the command makes
    };
    const std::string tool = withoutRights + Quote(ZipArchiveTool());
    for (const Row& row : {Row{tool + " extract " + Quote(archive) + " " + Quote(locked), locked + "/story"},
                           Row{tool + " create " + Quote(locked + "/new/out.zip") + " " + Quote(temp.Path("locked")),
                               locked + "/new"}}) {
        CommandResult result = RunShell(row.command);
        EXPECT_EQ(result.status, 1) << result.text;
        EXPECT_NE(result.text.find("cannot create (" + row.folder + ") " + std::to_string(EACCES) + " "),
                  std::string::npos)
            << result.text;
    }
    ::chmod(locked.c_str(), 0755);
}

// A folder listed before what it holds, as most writers list it, keeps its own time once what it holds is written.
// So does a folder whose name cannot be made as it stands, one too long with its trailing blanks: it is made without
// them, and takes its time under the name made.
TEST(ArchiveDecoder, FolderListedFirstKeepsItsTime) {
    TempDir temp;
    const std::string archive = temp.Path("in.zip");
    // The crafted items' time.
    constexpr time_t kStored = 1700000000;
    const std::string blanks(300, ' ');
    CraftStoredArchive(archive,
                       {{.name = "story", .data = "", .host = 3, .flags = 0, .directory = true},
                        {.name = "story/page.txt", .data = "page"},
                        {.name = "story/sub/panel.txt", .data = "panel"},
                        {.name = "story/blank" + blanks, .data = "", .host = 3, .flags = 0, .directory = true}});
    CommandResult result =
        RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " + Quote(temp.Path("out")));
    ASSERT_EQ(result.status, 0) << result.text;
    for (const char* name : {"story", "story/page.txt", "story/blank"}) {
        struct stat status;
        ASSERT_EQ(::stat(temp.Path(std::string("out/") + name).c_str(), &status), 0) << name;
        // Zip keeps times in steps of two seconds.
        EXPECT_LE(std::abs(status.st_mtime - kStored), 2) << name;
    }
}

}  // namespace
