/*
 * Round-trips zip records through memory and checks both the bytes written and the values read
 * back. Headers go from a writer function into a StringOutput, whose string BlockOf copies into a
 * block for the matching reader function; Le32 looks at single fields in between. The last two
 * tests go through the NRZip calls instead, build whole archives on disk and check their layout,
 * with outside programs counting the entries where they are installed. Offsets in the tests are
 * those of the zip format: a local header has 30 fixed bytes, a central one 46 and the end record
 * 22.
 */
#include "archive/zip/records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "archive/nio/block.h"
#include "archive/nrzip/nrzip.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

// An output into a growing string.
struct StringOutput : nio::output {
    std::string bytes;
    void write(const char* b, size_t n) override {
        bytes.append(b, n);
        // The string takes all n bytes, so the inherited counter advances by the full n.
        fAccepted += n;
    }
};

// The block is exactly as long as the string, so the data ends where the record does. The caller
// must keep the returned pointer while a reader uses the block.
std::unique_ptr<nio::block<true>> BlockOf(const std::string& bytes) {
    auto block = std::make_unique<nio::block<true>>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block->data());
    return block;
}

// Reads four bytes, lowest first: 50 4B 01 02 gives 0x02014B50. Each char passes through uint8_t
// because a signed 0xFF would widen to 0xFFFFFFFF and swamp the other bytes. The caller must
// ensure that at + 3 is inside the string.
uint32_t Le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

TEST(ArchiveRecords, EndRecordIsFoundWithinItsCommentRange) {
    StringOutput end;
    zip::write_end_header_group(end, zip::end_header_group());
    ASSERT_EQ(end.bytes.size(), 22u);
    struct Row {
        std::string bytes;
        bool found;
    };
    std::string comment(65535, 'c');
    std::string with_comment = end.bytes;
    // Bytes 20 and 21 of the end record hold the comment length, here 65535, to match the comment
    // appended below.
    with_comment[20] = char(0xFF), with_comment[21] = char(0xFF);
    // The longest comment puts the record 22 + 65535 = 65557 bytes before the end, the farthest it
    // can lie. The last row puts it at 65558, one byte too far, and the second row has lost the
    // first byte of the signature.
    const Row rows[] = {
        {end.bytes, true},
        {end.bytes.substr(1), false},
        {with_comment + comment, true},
        {end.bytes + std::string(65536, 'x'), false},
    };
    for (const Row& row : rows) {
        auto block = BlockOf(row.bytes);
        zip::end_header_group group;
        if (row.found) {
            EXPECT_EQ(zip::read_end_header_group(*block, group), 0u);
        } else {
            // Caught by hand rather than with EXPECT_THROW so that the message can be compared
            // too.
            try {
                zip::read_end_header_group(*block, group);
                ADD_FAILURE() << "found in " << row.bytes.size() << " bytes";
            } catch (const basic::format_exception& failure) {
                EXPECT_STREQ(failure.what(), "cannot locate the zip end header group");
            }
        }
    }
}

TEST(ArchiveRecords, Zip64FieldsAreSaturatedWhereTheExtraCarriesThem) {
    zip::item_header header;
    header.name = "big";
    header.uncompressed_size = 5;
    header.compressed_size = 7;
    // Needs 33 bits, so it cannot fit the 4-byte offset field. The sizes 5 and 7 would fit, yet
    // they are expected to move to the extra with it.
    header.local_header_offset = 0x123456789ull;
    StringOutput central;
    zip::write_item_header(central, header);
    // Sizes and offset all point to the extra, which holds them in order.
    EXPECT_EQ(Le32(central.bytes, 20), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(central.bytes, 24), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(central.bytes, 42), 0xFFFFFFFFu);
    // The low byte of "version made by": 45 stands for 4.5, the zip version that brought in Zip64.
    EXPECT_EQ(uint8_t(central.bytes[4]), 45);
    auto block = BlockOf(central.bytes);
    zip::item_header back;
    zip::read_item_header(*block, back);
    EXPECT_EQ(back.uncompressed_size, 5u);
    EXPECT_EQ(back.compressed_size, 7u);
    EXPECT_EQ(back.local_header_offset, 0x123456789ull);

    // A standard extra that holds only the offset, as other writers make it.
    std::string bytes = central.bytes.substr(0, 46 + 3);
    // The cut above kept the 46 fixed bytes and the name "big". Real sizes now replace the
    // markers, while the offset at 42 stays 0xFFFFFFFF, so the reader must take the extra's first
    // value as the offset and not as a size.
    bytes[20] = 7, bytes[21] = bytes[22] = bytes[23] = 0;
    bytes[24] = 5, bytes[25] = bytes[26] = bytes[27] = 0;
    bytes[30] = 12, bytes[31] = 0;  // extra length
    // Tag 1, length 8, then the offset with its lowest byte first: 4 + 8 = 12 bytes, as set above.
    // The explicit lengths keep the zero bytes, at which a plain literal would end.
    bytes += std::string("\1\0\x08\0", 4) + std::string("\x89\x67\x45\x23\x01\0\0\0", 8);
    auto standard = BlockOf(bytes);
    zip::item_header other;
    zip::read_item_header(*standard, other);
    EXPECT_EQ(other.uncompressed_size, 5u);
    EXPECT_EQ(other.compressed_size, 7u);
    EXPECT_EQ(other.local_header_offset, 0x123456789ull);
}

TEST(ArchiveRecords, NamesOfFoldersAndOtherHosts) {
    struct Row {
        const char* what;
        std::string stored;
        uint8_t host;
        const char* name;
        bool directory;
    };
    const Row rows[] = {
        {"a folder", "d//", 3, "d", true},
        {"a DOS folder with backslashes", "a\\b\\", 0, "a/b", true},
        {"a Unix name keeps its backslash", "a\\b", 3, "a\\b", false},
    };
    for (const Row& row : rows) {
        zip::item_header header;
        header.name = row.stored;
        // False for the DOS row, which ends in a backslash: there the reader has to recognise the
        // folder from the name and the host alone.
        header.host_system = row.host;
        // A folder is written with one '/' whatever its name ends in.
        header.directory = row.stored.back() == '/';
        StringOutput local;
        zip::write_item_header_local(local, header);
        auto block = BlockOf(local.bytes);
        zip::item_header back;
        back.host_system = row.host;  // a local header does not state its host
        zip::read_item_header(*block, back);
        EXPECT_EQ(back.name, row.name) << row.what;
        EXPECT_EQ(back.directory, row.directory) << row.what;
    }
    // A non-Unix host carries the exact name in its own extra.
    zip::item_header header;
    header.name = "caf\xc3\xa9";
    header.host_system = 0;
    header.central = false;
    StringOutput central;
    zip::write_item_header(central, header);
    auto block = BlockOf(central.bytes);
    zip::item_header back;
    zip::read_item_header(*block, back);
    EXPECT_EQ(back.name, "caf\xc3\xa9");
}

TEST(ArchiveRecords, OnlyDirectoryArchiveHasTheExpectedLayout) {
    TempDir temp;
    std::string archive = temp.Path("d.zip");
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
    ASSERT_TRUE(NRZipDirectoryCreate(handle, "d", nullptr));
    ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr));
    std::string bytes = ReadWholeFile(archive);
    // 30 + 2 for the local header and "d/", 46 + 2 for the central one and 22 for the end record
    // make 102, which leaves no room for extras or a descriptor.
    ASSERT_EQ(bytes.size(), 102u);
    EXPECT_EQ(bytes.substr(30, 2), "d/");
    EXPECT_EQ(Le32(bytes, 32), 0x02014B50u);
    // The end record starts at 32 + 48 = 80; its size field is at 12 and its offset field at 16.
    EXPECT_EQ(Le32(bytes, 80 + 12), 48u);  // central directory size
    EXPECT_EQ(Le32(bytes, 80 + 16), 32u);  // and offset
}

// 65535 entries take the Zip64 end records; 65534 do not. Every outside reader lists them all.
TEST(ArchiveRecords, EntryCountThresholdOfZip64) {
    TempDir temp;
    // 65535 is 0xFFFF, the value that marks the 16-bit count as held in the Zip64 record, so 65534
    // is the last count that can be stated plainly.
    for (int count : {65534, 65535}) {
        std::string archive = temp.Path("many" + std::to_string(count) + ".zip");
        NRZipHandle handle = nullptr;
        ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 0, 0, nullptr, 0, &handle));
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(NRZipDirectoryCreate(handle, ("d" + std::to_string(i)).c_str(), nullptr));
        ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr));
        std::string bytes = ReadWholeFile(archive);
        bool zip64 = bytes.find(std::string("PK\6\6", 4)) != std::string::npos;
        EXPECT_EQ(zip64, count == 65535) << count;
        // The total count is at byte 10 of the 22-byte end record, hence 12 from the end of an
        // archive without a comment. The cast drops the two bytes of the next field that Le32
        // reads along.
        EXPECT_EQ(uint16_t(Le32(bytes, bytes.size() - 12)), count == 65535 ? 0xFFFF : count);
        const struct {
            const char* program;
            std::string command;
        } judges[] = {
            {"python3",
             "python3 -c 'import sys,zipfile; print(len(zipfile.ZipFile(sys.argv[1]).infolist()))' " + Quote(archive)},
            {"unzip", "unzip -Z1 " + Quote(archive) + " | wc -l"},
            {"7zz", "7zz l -ba " + Quote(archive) + " | wc -l"},
            {"bsdtar", "bsdtar -tf " + Quote(archive) + " | wc -l"},
        };
        // Each command prints one number, so a missing or extra entry shows up as different text.
        for (const auto& judge : judges) {
            if (!HaveProgram(judge.program))
                continue;
            CommandResult result = RunShell(judge.command);
            EXPECT_EQ(result.text, std::to_string(count) + "\n") << judge.program;
        }
        CommandResult ours = RunShell(Quote(ZipArchiveTool()) + " list " + Quote(archive) + " | wc -l");
        EXPECT_EQ(ours.text, std::to_string(count) + "\n");
    }
}

}  // namespace
