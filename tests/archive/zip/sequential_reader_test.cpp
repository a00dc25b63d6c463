#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/fs/file.h"
#include "archive/zip/reader.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

// What a walk from the front hands over: "d:name" for folders, "f:name=data" for files.
std::vector<std::string> WalkFromTheFront(const std::string& archive) {
    fs::file in(archive, fs::file::kRead);
    zip::reader reader(in, true, false);
    reader.begin();
    std::vector<std::string> seen;
    std::string name;
    while (generic::element* e = reader.next()) {
        if (auto* folder = e->as_directory()) {
            seen.push_back("d:" + folder->name);
        } else if (auto* file = e->as_file()) {
            name = file->name;
        } else if (auto* fork = e->as_fork()) {
            std::string data;
            char buffer[1000];
            while (size_t n = fork->input->read(buffer, sizeof buffer))
                data.append(buffer, n);
            seen.push_back("f:" + name + "=" + data);
        }
        reader.done();
    }
    try {
        reader.end();
    } catch (const basic::exception& failure) {
        seen.push_back(std::string("failed: ") + failure.what());
    }
    return seen;
}

TEST(ArchiveSequentialReader, WalksLocalHeadersIncludingStreamedOnes) {
    TempDir temp;
    std::string archive = temp.Path("a.zip");
    CraftStoredArchive(archive, {{.name = "one.txt", .data = "first"},
                                 {.name = "-", .data = "dash"},
                                 // as this toolkit's writer leaves a stream: the expected size, then a descriptor
                                 {.name = "s.txt",
                                  .data = "streamed",
                                  .flags = 8,
                                  .local_compressed = 0,
                                  .local_uncompressed = 8,
                                  .descriptor = true},
                                 {.name = "dir", .data = "", .directory = true}});
    const std::vector<std::string> expected = {"f:one.txt=first", "f:file=dash", "f:s.txt=streamed", "d:dir"};
    EXPECT_EQ(WalkFromTheFront(archive), expected);

    // With no size at all, a stored item cannot be found from the front: an error, not an empty file.
    CraftStoredArchive(archive,
                       {{.name = "s.txt", .data = "streamed", .flags = 8, .local_compressed = 0, .descriptor = true}});
    const std::vector<std::string> refused = {"f:s.txt=", "failed: zip item data does not match its size"};
    EXPECT_EQ(WalkFromTheFront(archive), refused);

    // The zip program's streamed deflate items end by themselves.
    if (HaveProgram("zip")) {
        MakeTree(temp.Path("in"), {"x.txt=" + std::string(5000, 'x')});
        std::string piped = temp.Path("piped.zip");
        ASSERT_EQ(RunShell("cd " + Quote(temp.Path("in")) + " && zip -q - x.txt | cat > " + Quote(piped)).status, 0);
        const std::vector<std::string> streamed = {"f:x.txt=" + std::string(5000, 'x')};
        EXPECT_EQ(WalkFromTheFront(piped), streamed);
    }
}

}  // namespace
