#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/nrzip/nrzip.h"
#include "tests/archive/support/archive_support.h"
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
         "zip item is shorter than its encryption header"},
    };
    for (const Row& row : rows) {
        TempDir temp;
        std::string archive = temp.Path("a.zip");
        CraftStoredArchive(archive, {row.item});
        CommandResult result =
            RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " + Quote(temp.Path("out")));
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

}  // namespace
