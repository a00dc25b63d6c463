/*
 * Checks the pico file functions on real files in a temporary folder. Most results are confirmed
 * by another route, such as ReadWholeFile or stat, so that a mistake shared by writing and reading
 * would still show. Within a test the steps build on each other: a file made or cut by one step is
 * what the next one opens, so their order matters. The last test does without the fixture, since
 * it asks for folders that depend on settings and the environment.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "portable/pico/pico_core.h"
#include "portable/pico/pico_file.h"
#include "portable/pico/pico_security.h"
#include "tests/support/found.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test gets a folder and a file handle of its own. The handle is destroyed in the destructor,
// so a test that an ASSERT ends early, or that leaves its file open, still releases it, and this
// happens before fDir is destroyed.
class Files : public testing::Test {
protected:
    ~Files() override { pico_file_destroy(fFile); }

    TempDir fDir;
    pico_file* fFile = pico_file_create();
};

TEST_F(Files, ModesCreateKeepOrEmpty) {
    const std::string path = fDir.Path("a");
    // Opening for reading must not create the file, and it has to be missing for ENOENT to be the
    // reason.
    EXPECT_FALSE(pico_file_open(fFile, path.c_str(), pico_file_read_only));
    EXPECT_EQ(pico_file_error(fFile), ENOENT);
    ASSERT_TRUE(pico_file_open(fFile, path.c_str(), pico_file_open_always));
    EXPECT_TRUE(pico_file_write(fFile, "hello", 5));
    pico_file_close(fFile);
    // The mode that created the file now finds it there and has to keep its five bytes.
    ASSERT_TRUE(pico_file_open(fFile, path.c_str(), pico_file_open_always));
    EXPECT_EQ(pico_file_size(fFile), 5u);
    char buffer[8];
    // Neither 5 nor 0, so the checks below show that the read itself sets the count.
    std::uint32_t count = 9;
    // Getting fewer bytes than asked for is a success: 5 of 8. Only the next read, which finds
    // nothing left, returns false.
    EXPECT_TRUE(pico_file_read(fFile, buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(pico_file_read(fFile, buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 0u);
    // Truncating cuts at the current position, so moving to 2 first leaves "he" of "hello".
    EXPECT_TRUE(pico_file_seek(fFile, 2));
    EXPECT_TRUE(pico_file_truncate(fFile));
    pico_file_close(fFile);
    EXPECT_EQ(ReadWholeFile(path), "he");
    ASSERT_TRUE(pico_file_open(fFile, path.c_str(), pico_file_append));
    // Written without seeking, the byte has to land behind "he".
    EXPECT_TRUE(pico_file_write(fFile, "y", 1));
    pico_file_close(fFile);
    EXPECT_EQ(ReadWholeFile(path), "hey");
    ASSERT_TRUE(pico_file_open(fFile, path.c_str(), pico_file_create_or_empty));
    EXPECT_EQ(pico_file_size(fFile), 0u);
}

TEST_F(Files, CopyRefusesTheSourceItselfAndFailsOnAReadError) {
    const std::string source = fDir.Write("source", std::string(1300, 'x'));
    EXPECT_TRUE(pico_file_copy(source.c_str(), fDir.Path("copy").c_str()));
    EXPECT_EQ(ReadWholeFile(fDir.Path("copy")), std::string(1300, 'x'));
    // An empty source also gives no bytes on the first read, yet its copy must succeed; the folder
    // further down is the opposite case.
    const std::string empty = fDir.Write("empty", "");
    EXPECT_TRUE(pico_file_copy(empty.c_str(), fDir.Path("empty copy").c_str()));
    EXPECT_TRUE(pico_file_exists(fDir.Path("empty copy").c_str()));

    // Onto itself, by its name or through a link: refused, and the file keeps its contents.
    ASSERT_EQ(symlink(source.c_str(), fDir.Path("link").c_str()), 0);
    EXPECT_FALSE(pico_file_copy(source.c_str(), source.c_str()));
    EXPECT_FALSE(pico_file_copy(source.c_str(), fDir.Path("link").c_str()));
    EXPECT_EQ(ReadWholeFile(source).size(), 1300u);

    // A folder opens for reading but fails the first read: that is no empty copy.
    EXPECT_FALSE(pico_file_copy(fDir.Path().c_str(), fDir.Path("folder copy").c_str()));
    EXPECT_FALSE(pico_file_copy(fDir.Path("missing").c_str(), fDir.Path("x").c_str()));
}

TEST_F(Files, FoldersAreMadeWithTheirParents) {
    const std::string deep = fDir.Path("a/b/c");
    // Neither a nor a/b exists yet, and the last argument does not allow them to be made.
    EXPECT_FALSE(pico_directory_create(deep.c_str(), nullptr, false));
    EXPECT_TRUE(pico_directory_create((deep + "/").c_str(), nullptr, true));  // a trailing slash is no failure
    EXPECT_TRUE(pico_directory_exists(deep.c_str()));
    EXPECT_FALSE(pico_file_exists(deep.c_str()));
    EXPECT_FALSE(pico_directory_create(deep.c_str(), nullptr, true));  // it exists already

    pico_security* security = pico_security_create();
    pico_security_set(security, pico_security_admin, 0);
    pico_security_set(security, pico_security_user, 5);
    const std::uint16_t bits = pico_security_get(security);
    EXPECT_EQ(bits, 0777);
    // Closing does not end the object's life: it is filled again after each close, and only
    // pico_security_destroy releases it.
    pico_security_close(security);
    pico_security_set(security, pico_security_user, 3);
    EXPECT_EQ(pico_security_get(security), 0666);
    pico_security_close(security);
    pico_security_set(security, pico_security_user, 7);
    // The mask can only be read by setting it, so it is put to 0 and restored at once.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_TRUE(pico_directory_create(fDir.Path("private").c_str(), security, false));
    struct stat status;
    ASSERT_EQ(stat(fDir.Path("private").c_str(), &status), 0);
    // The system takes the mask's bits away from the mode asked for: a mask of 022 turns 0777 into
    // 0755.
    EXPECT_EQ(status.st_mode & 0777, 0777 & ~mask);
    pico_security_destroy(security);
    EXPECT_TRUE(pico_directory_remove(fDir.Path("private").c_str()));
}

TEST_F(Files, ListingSkipsDotsAndKnowsFoldersAndHiddenNames) {
    pico_file_find* find = pico_file_find_create();
    pico_file_find_entry entry;
    // The folder is still empty, and its dot entries must not count as a first one.
    EXPECT_FALSE(pico_file_find_first(find, &entry, fDir.Path().c_str()));
    // What is written, and how the listing shows it; many names, so that the folder's own order is not sorted by
    // chance.
    std::vector<std::pair<std::string, std::string>> files = {
        {"b", "b"}, {".hidden", ".hidden hidden"}, {"a/inner", "a/"}, {"B", "B"}, {"c d", "c d"}, {"\xE9", "\xE9"}};
    for (int i = 59; i >= 10; --i)
        files.emplace_back("n" + std::to_string(i), "n" + std::to_string(i));
    std::vector<std::string> expected;
    for (const auto& [file, shown] : files) {
        fDir.Write(file, "");
        expected.push_back(shown);
    }
    // Strings compare as unsigned bytes, so "B" comes before "a/" and "\xE9" after "n59". The
    // marks behind the names do not disturb the order, since no name here is the beginning of
    // another.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names;
    for (bool more = pico_file_find_first(find, &entry, fDir.Path().c_str()); more;
         more = pico_file_find_next(find, &entry)) {
        // The entry is reused by every step, so its name is copied before the next one is fetched.
        names.push_back(std::string(entry.name) + (pico_file_find_is_dir(find, &entry) ? "/" : "") +
                        (pico_file_find_is_hidden(find, &entry) ? " hidden" : ""));
    }
    EXPECT_EQ(names, expected);

    // A folder whose path the entry cannot hold is not listed under a shortened one.
    std::string deep = fDir.Path();
    // Each round adds 201 characters, until the path fills the array and leaves no room for its
    // closing zero. Single names stay at 200, below the usual limit of 255.
    while (deep.size() < sizeof entry.folder)
        deep += "/" + std::string(200, 'd');
    ASSERT_TRUE(pico_directory_create(deep.c_str(), nullptr, true));
    // With something inside, the failure below cannot be the one that an empty folder gives.
    ASSERT_EQ(mkdir((deep + "/inner").c_str(), 0700), 0);
    EXPECT_FALSE(pico_file_find_first(find, &entry, deep.c_str()));
    EXPECT_EQ(errno, ENAMETOOLONG);
    pico_file_find_destroy(find);
}

TEST_F(Files, InformationHoldsTimesAndSizeAndSetsThem) {
    const std::string path = fDir.Write("dated", "abc");
    pico_file_info info;
    ASSERT_TRUE(pico_file_info_get(&info, path.c_str()));
    EXPECT_EQ(info.size, 3u);
    EXPECT_TRUE(S_ISREG(info.mode));
    // The count goes in steps of 100 nanoseconds, 10000000 to the second, and the first number is
    // where it stands as 1970 begins. That leaves 86400 seconds for st_mtime.
    info.modified_count = 116444736000000000ull + 10000000ull * 86400;  // a day after 1970 began
    // This lies far before 1970, and is expected to come out as 0 rather than as a negative time.
    info.accessed_count = 0;
    info.mode = 0;
    ASSERT_TRUE(pico_file_info_set(&info, path.c_str()));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 86400);
    EXPECT_EQ(status.st_atime, 0);
    EXPECT_FALSE(pico_file_info_get(&info, fDir.Path("missing").c_str()));
    // The size was 3 from the first call, so 0 shows that a failed call clears it.
    EXPECT_EQ(info.size, 0u);
}

TEST(Folders, WellKnownFoldersEndInASlash) {
    char path[1024];
    pico_setting_set(pico_setting_app_name, "Panelvia Test");
    TempDir home;
    // Points the support folder into the temporary one, so that the test leaves nothing in the
    // user's own data folder.
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    EXPECT_EQ(std::string(pico_directory_get(pico_directory_support, path, sizeof path)),
              home.Path() + "/Panelvia Test/");
    // No step here makes this folder, so asking for its path must have done it.
    EXPECT_TRUE(pico_directory_exists(path));
    // The folder goes away with home, so the variable must not stay behind for later tests.
    unsetenv("XDG_DATA_HOME");
    // All kinds write into the same buffer, so each result is copied to a string and checked
    // before the next.
    for (int kind : {pico_directory_temporary, pico_directory_current, pico_directory_application})
        EXPECT_EQ(Last(std::string(pico_directory_get(kind, path, sizeof path))), '/');
}

}  // namespace
