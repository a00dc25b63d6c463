/*
 * Checks that memory maps and instance checks share their state through files of the temporary
 * folder, and that their names cannot lead out of it. Each test points TMPDIR at a folder of its
 * own, so it can look at the files directly. One handle creates a map or an instance mark and a
 * second one, opened by the same name, has to see it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "portable/pico/pico_file.h"
#include "portable/pico/pico_memory_map.h"
#include "portable/pico/pico_thread.h"
#include "tests/support/temp_dir.h"

namespace {

// The temporary folder becomes the test's own.
class SharedFiles : public testing::Test {
protected:
    // The last argument replaces a value that is already set. This runs before the test's body, so
    // every name the test uses lands in fDir.
    SharedFiles() { setenv("TMPDIR", fDir.Path().c_str(), 1); }
    ~SharedFiles() override { unsetenv("TMPDIR"); }

    TempDir fDir;
};

TEST_F(SharedFiles, MapsAreSharedThroughTheirFile) {
    pico_memory_map* writer = pico_memory_map_create();
    ASSERT_TRUE(pico_memory_map_open_create(writer, "shared", 4096));
    // A new map's file has its full size at once, and its last byte is a space rather than zero.
    const std::string contents = ReadWholeFile(fDir.Path("shared"));
    ASSERT_EQ(contents.size(), 4096u);
    EXPECT_EQ(contents.back(), ' ');
    auto* bytes = static_cast<char*>(pico_memory_map_get_size(writer, 4096, 0));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "hello", 5);

    pico_memory_map* reader = pico_memory_map_create();
    ASSERT_TRUE(pico_memory_map_open(reader, "shared", true));
    const auto* seen = static_cast<const char*>(pico_memory_map_get(reader));
    ASSERT_NE(seen, nullptr);
    // Only five bytes are compared, since no terminating zero was copied behind them.
    EXPECT_EQ(std::string(seen, 5), "hello");
    pico_memory_map_destroy(reader);

    // Removing deletes the file and needs the handle, so it comes before the destroy.
    pico_memory_map_remove(writer);
    pico_memory_map_destroy(writer);
    EXPECT_FALSE(pico_file_exists(fDir.Path("shared").c_str()));

    fDir.Write("empty", "");
    pico_memory_map* empty = pico_memory_map_create();
    // An empty file can be opened, but there is nothing to map, so its address is null.
    ASSERT_TRUE(pico_memory_map_open(empty, "empty", true));
    EXPECT_EQ(pico_memory_map_get(empty), nullptr);
    pico_memory_map_destroy(empty);
}

// A name is a file of the temporary folder, never a path to one of another folder.
TEST_F(SharedFiles, NamesThatAreNoFileNameAreRefused) {
    // Out of the folder and back into it, which shows where the name was joined.
    const std::string escape = "../" + std::filesystem::path(fDir.Path()).filename().string() + "/escaped";
    // Makes the folder nested exist, so that "nested/shared" fails for its name and not for want
    // of a folder.
    fDir.Write("nested/kept", "");
    for (const std::string& name : {escape, std::string("nested/shared"), std::string(".."), std::string("")}) {
        SCOPED_TRACE(name);
        pico_memory_map* map = pico_memory_map_create();
        EXPECT_FALSE(pico_memory_map_open_create(map, name.c_str(), 16));
        EXPECT_FALSE(pico_memory_map_open(map, name.c_str(), true));
        pico_memory_map_destroy(map);
        pico_check_instance* check = pico_check_instance_create(name.c_str());
        EXPECT_EQ(check, nullptr);
        // The instance is null here when the test passes, so this also calls the destroy function
        // with null.
        pico_check_instance_destroy(check);
    }
    EXPECT_FALSE(std::filesystem::exists(fDir.Path("escaped")));
    EXPECT_FALSE(std::filesystem::exists(fDir.Path("escaped.mutex")));
    EXPECT_FALSE(std::filesystem::exists(fDir.Path("nested/shared")));
}

TEST_F(SharedFiles, SecondInstanceSeesTheFirst) {
    const std::string name = "panelvia-" + std::to_string(pico_process_id());
    pico_check_instance* first = pico_check_instance_create(name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pico_file_exists(fDir.Path(name + ".mutex").c_str()));
    // Creating an instance leaves the file but claims nothing; only pico_check_instance_set makes
    // it visible to others.
    EXPECT_FALSE(pico_check_instance_exists(first));
    ASSERT_TRUE(pico_check_instance_set(first));
    pico_check_instance* second = pico_check_instance_create(name.c_str());
    EXPECT_TRUE(pico_check_instance_exists(second));
    pico_check_instance_destroy(first);
    // The claim ends with the instance that made it, whether or not the file is still there.
    EXPECT_FALSE(pico_check_instance_exists(second));
    pico_check_instance_destroy(second);
}

}  // namespace
