/*
 * Drives the writing side of the NRZip interface and checks both what each call returns and the
 * text of its last error. A typical test creates an archive in a temporary folder, adds paths or
 * streamed items, finishes the archive and then lists it with the command line tool. Errors are
 * read through the handle while the archive is being written, and with a null handle once
 * NRZipArchiveFinish has been called. The last part records progress reports and compares them
 * with the order of the finished archive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/nrzip/encoder.h"
#include "archive/nrzip/nrzip.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

// Cuts the fifth column out of the tool's listing, giving one name per line in the order listed.
// Each name ends in a newline, so a search for "name\n" cannot match a longer name that merely
// begins the same way.
std::string Names(const std::string& archive) {
    return RunShell(Quote(ZipArchiveTool()) + " list " + Quote(archive) + " | cut -f5").text;
}

TEST(ArchiveEncoder, CallsFailWithTheirTexts) {
    TempDir temp;
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveCreate(temp.Path("a.zip").c_str(), true, 1, 5, nullptr, 0, &handle));
    EXPECT_EQ(NRZipGetLastErrorMessage(handle), nullptr);
    struct Call {
        // The lambdas capture nothing, so they convert to plain function pointers and take the
        // handle as their argument.
        bool (*run)(NRZipHandle);
        const char* text;
    };
    // The order of rows matters further down. The last row's text is expected to be still there
    // after a successful call, and the first failed add, the empty path name, is the one that
    // finishing the archive quotes.
    const Call calls[] = {
        {[](NRZipHandle h) { return NRZipSpecifyCompression(h, 0, 10); },
         "wrong compression level (valid range: 0 - 9)"},
        {[](NRZipHandle h) { return NRZipSpecifyCompression(h, 7, 3); }, "unknown compression method"},
        {[](NRZipHandle h) { return NRZipSpecifyEncryption(h, nullptr, 1); },
         "encryption key is not specified (function NRZipSpecifyEncryption)"},
        {[](NRZipHandle h) { return NRZipSpecifyEncryption(h, "x", 5); }, "unknown encryption method"},
        {[](NRZipHandle h) { return NRZipAddPath(h, "", nullptr, false); }, "empty path name"},
        {[](NRZipHandle h) { return NRZipAddPath(h, "/no/such/path", nullptr, false); }, "path does not exist"},
        {[](NRZipHandle h) { return NRZipFileWrite(h, "x", 1); }, "cannot encode buffer - encoding is not started"},
        {[](NRZipHandle h) { return NRZipFileFinish(h); }, "cannot finish file encoding - it is not started"},
        {[](NRZipHandle h) { return NRZipDirectoryCreate(h, "", nullptr); },
         "name of the directory to create is missing or empty"},
    };
    for (const Call& call : calls) {
        EXPECT_FALSE(call.run(handle)) << call.text;
        // A null message would mean that the failure left no text, and EXPECT_STREQ below needs
        // one to compare.
        ASSERT_NE(NRZipGetLastErrorMessage(handle), nullptr);
        EXPECT_STREQ(NRZipGetLastErrorMessage(handle), call.text);
    }
    // Level 0 stores whatever the method index; the text stays until the next failure.
    EXPECT_TRUE(NRZipSpecifyCompression(handle, 7, 0));
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle), "name of the directory to create is missing or empty");
    EXPECT_TRUE(NRZipFileCreate(handle, "one", nullptr, false));
    // Only one item can be open at a time. The refused second one leaves the first open, so it can
    // still be written and finished.
    EXPECT_FALSE(NRZipFileCreate(handle, "two", nullptr, false));
    EXPECT_STREQ(NRZipGetLastErrorMessage(handle),
                 "cannot start file encoding while previous file encoding is in progress");
    EXPECT_TRUE(NRZipFileWrite(handle, "data", 4));
    EXPECT_TRUE(NRZipFileFinish(handle));
    // Adds failed, so the archive lacks what it was asked to hold: finishing says so, and leaves no file.
    EXPECT_FALSE(NRZipArchiveFinish(handle, nullptr));
    EXPECT_STREQ(NRZipGetLastErrorMessage(nullptr), "the archive is not complete, so it was not kept: empty path name");
    // The -A option lists hidden names too, so a leftover temporary file would show as well.
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path())).text, "");

    // A failed setting adds nothing and spoils nothing.
    ASSERT_TRUE(NRZipArchiveCreate(temp.Path("b.zip").c_str(), true, 1, 5, nullptr, 0, &handle));
    EXPECT_FALSE(NRZipSpecifyCompression(handle, 7, 3));
    EXPECT_TRUE(NRZipFileCreate(handle, "one", nullptr, false));
    EXPECT_TRUE(NRZipFileWrite(handle, "data", 4));
    EXPECT_TRUE(NRZipFileFinish(handle));
    EXPECT_TRUE(NRZipArchiveFinish(handle, nullptr)) << NRZipGetLastErrorMessage(nullptr);
    EXPECT_EQ(Names(temp.Path("b.zip")), "one\n");

    NRZipHandle reading = nullptr;
    ASSERT_TRUE(NRZipArchiveOpen(temp.Path("b.zip").c_str(), nullptr, &reading));
    EXPECT_FALSE(NRZipAddPath(reading, "x", nullptr, false));
    EXPECT_STREQ(NRZipGetLastErrorMessage(reading), "inadmissible usage of archive handle obtained for writing");
    EXPECT_TRUE(NRZipArchiveClose(reading));
    EXPECT_EQ(NRZipCRC(0, reinterpret_cast<const unsigned char*>("abc"), 3), 0x352441C2u);
    // The first argument is the running value, so no bytes leave it at 7.
    EXPECT_EQ(NRZipCRC(7, reinterpret_cast<const unsigned char*>("abc"), 0), 7u);
}

TEST(ArchiveEncoder, RootIsCutOnlyAtAFolderBoundary) {
    struct Row {
        const char* name;
        const char* root;
        const char* expected;
    };
    // The root "/a/b" matches the first characters of "/a/bc/x" but ends inside a folder name, so
    // only the leading slash goes. A trailing slash on the root makes no difference, and a name
    // equal to its root becomes empty.
    const Row rows[] = {
        {"/a/b/x", "/a", "b/x"},       {"/a/b/x", "/a/", "b/x"}, {"/a/b", "/a/b", ""},
        {"/a/bc/x", "/a/b", "a/bc/x"}, {"/a/b/x", "", "a/b/x"},  {"/elsewhere/x", "/a", "elsewhere/x"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CNRZipArchiveEncoder::Unroot(row.name, row.root), row.expected) << row.name << " " << row.root;
}

TEST(ArchiveEncoder, WalkSkipsItsOwnArchiveAndLinksBackUp) {
    TempDir temp;
    MakeTree(temp.Path("site"), {"a.txt=a", "sub/", "sub/b.txt=b"});
    // Both links lead back to the site folder, this one from below and "self" from within it.
    // Following them would walk site/sub/up/sub/up and so on without end.
    ASSERT_EQ(::symlink("..", temp.Path("site/sub/up").c_str()), 0);
    ASSERT_EQ(::symlink(".", temp.Path("site/self").c_str()), 0);
    ASSERT_EQ(::symlink("a.txt", temp.Path("site/alias.txt").c_str()), 0);
    // The archive is written inside the folder it packs.
    std::string archive = temp.Path("site/packed.zip");
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
    ASSERT_TRUE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path("").c_str(), false))
        << NRZipGetLastErrorMessage(handle);
    ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr)) << NRZipGetLastErrorMessage(nullptr);
    std::string names = Names(archive);
    // Packing its own output would mean reading a file that is still being written.
    EXPECT_EQ(names.find("packed.zip"), std::string::npos) << names;
    EXPECT_NE(names.find("site/alias.txt\n"), std::string::npos) << names;  // links to files are followed
    EXPECT_NE(names.find("site/sub/b.txt\n"), std::string::npos) << names;
    // The closing slash limits the check to entries beneath the link; whether the link itself is
    // listed is left open.
    EXPECT_EQ(names.find("site/sub/up/"), std::string::npos) << names;
    EXPECT_EQ(names.find("site/self/"), std::string::npos) << names;
}

TEST(ArchiveEncoder, WriterFailureFailsTheCallThatMetIt) {
    // On Linux this device accepts being opened but fails each write as a full disk does, which
    // gives a writer failure without filling a disk.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    TempDir temp;
    std::string noise(300000, '\0');
    // Spreads the byte values with a multiplier, for example 0 for i = 0 and 0xBB for i = 1. A
    // single repeated byte would be deflated to almost nothing, and little would reach the writer.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 2654435761u >> 13);
    MakeTree(temp.Path("site"), {"noise.bin=" + noise});
    NRZipHandle handle = nullptr;
    // Level 0 stores the data, so its 300000 bytes go out at full size.
    ASSERT_TRUE(NRZipArchiveCreate("/dev/full", true, 0, 0, nullptr, 0, &handle));
    EXPECT_FALSE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path("").c_str(), false));
    ASSERT_NE(NRZipGetLastErrorMessage(handle), nullptr);
    EXPECT_NE(std::string(NRZipGetLastErrorMessage(handle)).find("cannot write"), std::string::npos)
        << NRZipGetLastErrorMessage(handle);
    // Having reported the failure once does not clear it: finishing fails too, and its text is
    // read without the handle.
    EXPECT_FALSE(NRZipArchiveFinish(handle, nullptr));
    EXPECT_NE(std::string(NRZipGetLastErrorMessage(nullptr)).find("cannot write"), std::string::npos);

    // Streamed data meets the same failure.
    ASSERT_TRUE(NRZipArchiveCreate("/dev/full", true, 1, 5, nullptr, 0, &handle));
    ASSERT_TRUE(NRZipFileCreate(handle, "streamed", nullptr, false));
    bool written = true;
    // Encoded output may reach the device later than the call that supplied the data, so up to
    // 6,000,000 bytes are offered, stopping at the first failure.
    for (int i = 0; i < 20 && written; ++i)
        written = NRZipFileWrite(handle, noise.data(), noise.size());
    // Finishing the item is the last chance for the failure to show, and is tried only if every
    // write passed.
    if (written)
        written = NRZipFileFinish(handle);
    EXPECT_FALSE(written);
    EXPECT_NE(std::string(NRZipGetLastErrorMessage(handle)).find("cannot write"), std::string::npos)
        << NRZipGetLastErrorMessage(handle);
    EXPECT_FALSE(NRZipArchiveFinish(handle, nullptr));
}

}  // namespace

namespace {

// Holds one progress call. The path is copied into a string, so it stays valid after the callback
// returns.
struct Report {
    std::string path;
    bool is_file;
    uint32_t items_left, files_left;
    uint64_t bytes_left;
};

// Has the signature that NRZipSetProgressCallback expects; the two unnamed numbers are not
// recorded. user_data must be the vector given at registration, and that vector has to outlive the
// calls.
void Record(const char* path, bool is_file, uint64_t, uint32_t items_left, uint32_t files_left, uint64_t bytes_left,
            uint64_t, void* user_data) {
    static_cast<std::vector<Report>*>(user_data)->push_back({path, is_file, items_left, files_left, bytes_left});
}

TEST(ArchiveEncoder, ProgressIsToldBeforeEachItemWithWhatIsLeft) {
    TempDir temp;
    MakeTree(temp.Path("site"), {"a.txt=aaaa", "b/", "b/c.txt=cc"});
    std::string archive = temp.Path("p.zip");
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, nullptr, 0, &handle));
    std::vector<Report> reports;
    // Set before the path is added, since the reports are made as its items are.
    ASSERT_TRUE(NRZipSetProgressCallback(handle, Record, &reports));
    ASSERT_TRUE(NRZipAddPath(handle, temp.Path("site").c_str(), temp.Path("").c_str(), false));
    ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr));
    ASSERT_EQ(reports.size(), 4u);
    // Folders come first in the walk; the counts fall as items are added.
    EXPECT_EQ(reports[0].path, temp.Path("site"));
    EXPECT_FALSE(reports[0].is_file);
    // The counts still include the item being announced: two folders and two files, with 4 + 2
    // bytes of data.
    EXPECT_EQ(reports[0].items_left, 4u);
    EXPECT_EQ(reports[0].files_left, 2u);
    EXPECT_EQ(reports[0].bytes_left, 6u);
    EXPECT_EQ(reports[1].path, temp.Path("site/a.txt"));
    EXPECT_EQ(reports[2].path, temp.Path("site/b"));
    EXPECT_EQ(reports[3].path, temp.Path("site/b/c.txt"));
    // By now only c.txt is left, with its 2 bytes.
    EXPECT_EQ(reports[3].files_left, 1u);
    EXPECT_EQ(reports[3].bytes_left, 2u);
    // The archive's order is not that of the reports: a folder is announced before its contents
    // but listed after them.
    EXPECT_EQ(Names(archive), "site/a.txt\nsite/b/c.txt\nsite/b\nsite\n");
}

}  // namespace
