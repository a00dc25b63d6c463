/*
 * Exercises path conversion, path editing, file operations and folder listing. The first two tests
 * work on text alone, turning Windows, classic Mac and POSIX notations into one another and taking
 * a path apart step by step. The other two build small trees in a temporary folder, with links and
 * hidden names in them, because those are the entries that deletion and traversal can mishandle.
 * Wildcard matching is also checked directly, apart from any folder.
 */
#include <gmock/gmock.h>

#include "media/support/b_dir.h"
#include "media/support/b_path.h"
#include "media/support/b_path_functions.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;

TEST(BPath, DetectsAndConvertsNotations) {
    // Relative texts are placed under the base folder, whose extra slashes disappear, and an empty
    // text gives that folder itself. In Mac notation a colon separates names and a slash may be
    // part of one, so A/B becomes A:B.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\dir\\file.txt", "/C:/dir/file.txt"},
        {"dir\\file", "/top/dir/file"},
        {":Folder:A/B", "/top/Folder/A:B"},
        {"Disk:folder", "/Disk/folder"},
        {"/C:/dir", "/C:/dir"},
        {"a/b", "/top/a/b"},
        {"", "/top"},
    };
    for (const auto& [text, full] : cases)
        EXPECT_STREQ(BPath(text, BPath::kDetectPath, "/top//").GetFullPath(), full);

    // Converted in place. An absolute Mac path has no leading colon, and ".." becomes the empty
    // name between two colons; a relative path starts with a colon, as the next result does.
    char path[kPathBufferSize] = "/a/../b";
    bsUnix2MacFilename(path);
    EXPECT_STREQ(path, "a::b");
    PcToMacPath("c:dir\\file", path);
    EXPECT_STREQ(path, ":dir:file");
}

TEST(BPath, IsTakenApartAndPutTogether) {
    // The steps below build on one another, each changing the same path. The dot in the folder a.b
    // must not be taken for the start of an extension.
    BPath path("/Top/a.b/", BPath::kPosixPath, "/top");
    path.AppendPath("/file");
    path.ForceExtension("txt", true);
    EXPECT_STREQ(path.GetPath(), "/Top/a.b/file.txt");
    // "/top/a" is a prefix of "/Top/a.b" as text if case is ignored, but it is not a parent
    // folder.
    const BPath similar("/top/a");
    EXPECT_FALSE(path.ChildOf(&similar, false));
    // The base is "/top" and the path starts with "/Top", so this succeeds only if case is
    // ignored, as in SameAs below.
    EXPECT_TRUE(path.MakeRelative());
    EXPECT_EQ(path.GetMacPath(), ":a.b:file.txt");
    BString name;
    path.MoveUpOneFolder(&name);
    EXPECT_EQ(name, "file.txt");
    EXPECT_TRUE(path.SameAs(BPath("/TOP/a.b/")));
}

TEST(BPath, NeverDeletesThroughALinkOrOverwrites) {
    const TempDir dir;
    const BPath precious(dir.Write("precious", "work").c_str());
    const BPath folder("x/y/", BPath::kPosixPath, dir.Path().c_str());
    // The parent x does not exist yet either, so CreateDir has to make both levels.
    ASSERT_TRUE(folder.CreateDir(0700));
    const BPath link(dir.Path("x/y/link").c_str());
    const BPath copy(dir.Path("x/y/.copy").c_str());
    ASSERT_TRUE(precious.CreateLink(&link) && precious.CopyTo(copy));
    // The target exists, so the move is refused, and the copy must still be there for the time to
    // be set on it.
    EXPECT_FALSE(copy.MoveToPath(precious, false));

    double time = 0;
    EXPECT_TRUE(copy.SetTime(BPath::kModificationTime, 1234.5) && copy.GetTime(BPath::kModificationTime, time));
    EXPECT_EQ(time, 1234.5);

    // Between them these two calls must remove the hidden copy, the link and the folder, but not
    // the file that the link leads to.
    folder.DeleteFilesInDir();
    folder.DeleteThisFile();
    EXPECT_FALSE(folder.DirExists());
    EXPECT_TRUE(precious.FileExists());
}

TEST(BDir, ListsAndTraversesByPatternAndKind) {
    const TempDir dir;
    for (const char* name : {"b.pmp/in.txt", "a.pmp/in.TXT", "notes.txt", ".hidden.txt", "README"})
        dir.Write(name, "");
    // This link leads back to the top folder, so a traversal that followed it would go round in
    // circles or count files twice.
    createFileSystemLink(dir.Path("b.pmp/loop").c_str(), "..");
    const BDir folder(dir.Path() + "/");
    const auto list = [&](const char* pattern, int flags) {
        std::vector<std::string> names;
        BString name;
        for (bool more = folder.GetFirst(&name, pattern, flags); more; more = folder.GetNext(&name))
            names.push_back(name.Std());
        return names;
    };
    // The flags are bits: 1 asks for files, 2 for folders and 4 for hidden names. The pattern
    // "*.*" also matches README, which has no dot, and capitals sort before small letters.
    EXPECT_THAT(list("*.pmp", 3), ElementsAre("a.pmp", "b.pmp"));
    EXPECT_THAT(list("*.pmp", 1), ElementsAre());
    EXPECT_THAT(list("*.*", 5), ElementsAre(".hidden.txt", "README", "notes.txt"));

    struct : BDirTraverser {
        BDirTraverseResult OnFile(const BString&) override { return kDirContinue; }
        BDirTraverseResult OnDir(const BString&) override { return kDirContinue; }
    } everything;
    // Counts notes.txt and b.pmp/in.txt. The file in.TXT differs in case, and .hidden.txt would
    // need the flag 4.
    EXPECT_EQ(folder.Traverse(everything, "*.txt", 3), 2u);

    // The star has to try again: the "a" at index 0 is followed by "ba", and only the one at index
    // 2 fits. A backslash makes the star literal, and with the last argument true a star does not
    // match a leading dot.
    EXPECT_TRUE(bMatchWild("*a?c", "ababc", false));
    EXPECT_FALSE(bMatchWild("*a", "bab", false));
    EXPECT_TRUE(bMatchWild("\\*", "*", false));
    EXPECT_FALSE(bMatchWild("a\\", "ab", false));
    EXPECT_FALSE(bMatchWild("*", ".profile", true));
}
