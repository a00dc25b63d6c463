#include "archive/zip/writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/nio/block.h"
#include "archive/nrzip/nrzip.h"
#include "tests/archive/support/archive_support.h"
#include "tests/archive/support/memory_channels.h"
#include "tests/support/temp_dir.h"

namespace {

// An archive of one AES-encrypted file, written by the zip writer straight into memory.
std::string WriteEncrypted(bool test_mode) {
    nio::block<true> out(1 << 16);
    zip::writer writer(out);
    writer.set_test_mode(test_mode);
    writer.set_compression({8, -1, 5});
    writer.set_ciphers(generic::cipher_spec(true, "pass", "2,32"));
    std::string text = "the same words, the same passphrase";
    nio::block<true> data(text.size());
    std::copy(text.begin(), text.end(), data.data());
    generic::file item;
    item.name = "a.txt";
    item.modification_time = fs::time::kEpoch1970 + 1700000000ull * fs::time::kTicksPerSecond;
    writer.add(item);
    generic::fork fork;
    fork.name = "a.txt";
    fork.expected_size = text.size();
    fork.input = &data;
    writer.add(fork);
    writer.begin();
    EXPECT_NE(writer.next(), nullptr);  // the fork, after its data
    EXPECT_EQ(writer.next(), nullptr);  // the archive is done
    writer.end();
    return std::string(out.data(), size_t(out.tell()));
}

TEST(ArchiveWriter, SaltsAreFreshUnlessInTestMode) {
    std::string first = WriteEncrypted(false), second = WriteEncrypted(false);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);  // salts from the system's secure source
    EXPECT_EQ(WriteEncrypted(true), WriteEncrypted(true));
    // The item: salt of 16 bytes, verifier of 2, data, code of 10.
    TempDir temp;
    std::string archive = temp.Write("a.zip", first);
    if (HaveProgram("7zz")) {
        CommandResult result = RunShell("7zz t -ppass " + Quote(archive));
        EXPECT_EQ(result.status, 0) << result.text;
    }
}

TEST(ArchiveWriter, StreamedItemsAndFoldersReadBack) {
    TempDir temp;
    std::string archive = temp.Path("s.zip");
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 9, nullptr, 0, &handle));
    _NRZipItemInfo info;
    info.size = 0;  // unknown
    ASSERT_TRUE(NRZipFileCreate(handle, "streamed/long.txt", &info, false));
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        std::string line = "streamed line " + std::to_string(i) + "\n";
        expected += line;
        ASSERT_TRUE(NRZipFileWrite(handle, line.data(), line.size()));
    }
    ASSERT_TRUE(NRZipFileFinish(handle));
    ASSERT_TRUE(NRZipDirectoryCreate(handle, "streamed", nullptr));
    ASSERT_TRUE(NRZipFileCreate(handle, "empty.txt", nullptr, false));
    ASSERT_TRUE(NRZipFileFinish(handle));
    ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr));
    for (const char* program : {"unzip", "7zz"}) {
        if (!HaveProgram(program))
            continue;
        std::string command = std::string(program) == "unzip" ? "unzip -tq " : "7zz t ";
        CommandResult result = RunShell(command + Quote(archive));
        EXPECT_EQ(result.status, 0) << program << ": " << result.text;
    }
    CommandResult back = RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " + Quote(temp.Path("o")));
    ASSERT_EQ(back.status, 0) << back.text;
    EXPECT_EQ(ReadWholeFile(temp.Path("o/streamed/long.txt")), expected);
    EXPECT_EQ(ReadWholeFile(temp.Path("o/empty.txt")), "");
}

// Written strictly forward, a file announced at 4 GiB or more that came out smaller, as one cut short while it was
// read, and one announced just under 4 GiB, whose compressed form could pass it, have a Zip64 extra in their local
// headers: their descriptors then hold 8-byte sizes, as every reader takes them after such a header.
TEST(ArchiveWriter, DescriptorsAfterAZip64LocalHeaderAreWide) {
    archive_test::string_output out;
    zip::writer writer(out);
    writer.set_compression({8, -1, 5});
    const std::string text = "ten bytes.";
    const std::pair<const char*, uint64_t> items[] = {{"cut.bin", 5000000000ull}, {"near.bin", 0xFFFFFFFFull - 100}};
    std::vector<std::unique_ptr<nio::block<true>>> data;
    for (const auto& [name, announced] : items) {
        data.push_back(std::make_unique<nio::block<true>>(text.size()));
        std::copy(text.begin(), text.end(), data.back()->data());
        generic::file item;
        item.name = name;
        writer.add(item);
        generic::fork fork;
        fork.name = name;
        fork.expected_size = announced;
        fork.input = data.back().get();
        writer.add(fork);
    }
    writer.begin();
    while (writer.next()) {
    }
    writer.end();
    // Each descriptor: signature, CRC and two 8-byte sizes, then the next header.
    size_t descriptors = 0;
    for (size_t at = out.data.find("PK\7\x08"); at != std::string::npos; at = out.data.find("PK\7\x08", at + 1)) {
        ++descriptors;
        EXPECT_EQ(out.data.substr(at + 24, 2), "PK") << at;
    }
    EXPECT_EQ(descriptors, 2u);
    TempDir temp;
    const std::string archive = temp.Write("forward.zip", out.data);
    for (const char* command : {"unzip -tq ", "7zz t "}) {
        const std::string program = std::string(command).substr(0, std::string(command).find(' '));
        if (!HaveProgram(program))
            continue;
        CommandResult result = RunShell(command + Quote(archive));
        EXPECT_EQ(result.status, 0) << command << result.text;
    }
    CommandResult result = RunShell(
        "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "print(*(z.read(n).decode() for n in z.namelist()))' " +
        Quote(archive));
    EXPECT_EQ(result.text, text + " " + text + "\n") << result.text;
    result = RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " + Quote(temp.Path("o")));
    ASSERT_EQ(result.status, 0) << result.text;
    for (const auto& [name, announced] : items)
        EXPECT_EQ(ReadWholeFile(temp.Path(std::string("o/") + name)), text) << name;
}

}  // namespace

namespace {

// An archive written into a pipe cannot go back to its headers: every file is followed by a descriptor. Outside
// tools and this toolkit read it whole, encrypted items too (their end is found through the directory).
TEST(ArchiveWriter, ArchiveWrittenIntoAPipeReadsBack) {
    TempDir temp;
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i * i) + "\n";
    MakeTree(temp.Path("in/site"), {"a.txt=" + text, "sub/", "sub/b.txt=b"});
    // A tool that dies while it writes into the pipe must not pass for one that wrote the archive.
    ASSERT_NE(RunShell("false | cat > " + Quote(temp.Path("failed.zip"))).status, 0);
    const struct { int method, encryption; } cases[] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {0, 1}};
    for (const auto& c : cases) {
        std::string name = "m" + std::to_string(c.method) + "e" + std::to_string(c.encryption);
        std::string archive = temp.Path(name + ".zip");
        CommandResult made = RunShell(Quote(ZipArchiveTool()) + " create /dev/stdout " + Quote(temp.Path("in/site")) +
                                      " --method " + std::to_string(c.method) + " --encryption " +
                                      std::to_string(c.encryption) + " --passphrase pw | cat > " + Quote(archive));
        ASSERT_EQ(made.status, 0) << name << ": " << made.text;
        EXPECT_TRUE(ReadWholeFile(archive)[6] & 8) << name << ": flag bit 3 in the first header";
        if (HaveProgram("7zz")) {
            EXPECT_EQ(RunShell("7zz t -ppw " + Quote(archive)).status, 0) << name;
        }
        CommandResult back = RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " +
                                      Quote(temp.Path(name)) + " --passphrase pw");
        ASSERT_EQ(back.status, 0) << name << ": " << back.text;
        std::string difference;
        EXPECT_TRUE(SameTrees(temp.Path("in"), temp.Path(name), difference)) << name << ": " << difference;
    }
}

}  // namespace
