/*
 * Checks path values against the real file system: how names are split and joined, how files are
 * copied, renamed and removed, how programs are launched, how folders are listed, and how access
 * records keep a path or a stored text. Tests that create files do so in a TempDir of their own,
 * so none depends on another's files. Within a test the order matters, since later checks rely on
 * the files, names and counts that earlier steps left.
 */
#include "base/io/qk_path.h"

#include <gmock/gmock.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "base/io/app_paths.h"
#include "base/io/qk_dir_lister.h"
#include "base/io/qk_secure_access.h"
#include "base/thread/main_thread.h"
#include "base/util/qk_array_list.h"
#include "base/util/scope_guard.h"
#include "tests/support/temp_dir.h"

namespace {

using P = QK_Path;

TEST(Path, SplitsJoinsAndClassifies) {
    const P home = getenv("HOME");
    // Both sides are texts, so paths, names and media types share one table. Name() needs a slash
    // before the name: "c.png" has the base name "c" but an empty Name(), while "x" made absolute
    // has the Name() "x".
    const std::pair<QK_String, QK_String> cases[] = {
        {P("/a/b/c.png").Parent(), "/a/b"},
        {P("c.png").Parent(), ""},
        {P("c.png").Name(), ""},
        {P("c.png").BaseName(), "c"},
        {P("/a/b/c.tar.gz").BaseName(), "c.tar"},
        {P("/a.b/c").Extension(), ""},
        {P("/a/C.PNG").Extension(), "png"},
        {P("/a/").Append("b"), "/a/b"},
        {P("/a").Append("/b"), "/a/b"},
        {P().Append("b"), "b"},
        {P("/a/b/").AddExtension("zip"), "/a/b.zip"},
        {P("/a/Photo.JPG").AddFileNameSuffix(2, " "), "/a/Photo 2.jpg"},
        {P("~/a/../b/").AbsolutePath(), home.Child("b")},
        {P("x").AbsolutePath().Name(), "x"},
        {P("/x/movie.M4V").TypeFromExtension(), "video/mpeg"},
        {P("/x/noext").TypeFromExtension(), "application/octet-stream"},
        {P("/x/song.AIFC").TypeOfOwnExtension(), "audio/x-aiff"},
        {P("/x/a.aif c").TypeOfOwnExtension(), "application/octet-stream"},
        {P("/x/noext").Type(), ""},
        {P("/x/a.flac").Supertype(), "audio"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual.Std(), expected.Std());
}

TEST(Path, CopiesWithoutHarmToTheSource) {
    const TempDir folder;
    const P source = folder.Write("a.png", "pixels");
    const P link = folder.Path("link");
    source.CreateAlias(link);
    // The link's name has no extension and "pixels" is no PNG data, so this type can only come
    // from the name of the link's target.
    EXPECT_EQ(link.Type().Std(), "image/png");
    EXPECT_EQ(link.TypeOfOwnExtension().Std(), "application/octet-stream");
    // Both are the source under another name. A copy that emptied its destination before reading
    // would lose the data, so it must succeed and change nothing, the link included.
    for (const P& same : {link, P(folder.Path("./a.png"))})
        EXPECT_TRUE(source.CopyFile(same));
    EXPECT_EQ(ReadWholeFile(source.Std()), "pixels");
    EXPECT_TRUE(link.IsAlias());

    // The 16 bytes here are longer than the 6 of the source, so a copy that did not shorten the
    // file would leave a tail. The name also takes "a 1.png", which makes "a 2.png" the first free
    // one below.
    const P other = folder.Write("a 1.png", "other and longer");
    EXPECT_FALSE(P(folder.Path("missing")).CopyFile(other));
    EXPECT_FALSE(source.CopyFile(folder.Path("no/such").c_str()));
    EXPECT_TRUE(source.CopyFile(other));
    EXPECT_EQ(ReadWholeFile(other.Std()), "pixels");
    EXPECT_EQ(source.RenameOnConflict(" ").Name().Std(), "a 2.png");
}

TEST(Path, CreatesRenamesAndRemoves) {
    const TempDir folder;
    const P outer = folder.Path("outer");
    // A missing parent is not created along the way, whereas creating a folder that exists already
    // counts as success.
    EXPECT_FALSE(outer.Child("inner").CreateDir());
    EXPECT_TRUE(outer.CreateDir() && outer.CreateDir());

    P file = folder.Write("outer/a", "a");
    folder.Write("outer/b", "b");
    // A taken name and one that leads to another folder are both refused. Only a successful rename
    // changes the path object itself, which then names "c".
    EXPECT_FALSE(file.RenameFile("b"));
    EXPECT_FALSE(file.RenameFile("../c"));
    EXPECT_TRUE(file.RenameFile("c") && file == outer.Child("c") && file.FileSize() == 1);

    // The folder is reached from "outer" only through a link. Opening "outer" to everyone, and
    // later removing it with its contents, must not go through that link.
    const P outside = folder.Write("outside/private", "");
    chmod(outside, 0600);
    outside.Parent().CreateAlias(outer.Child("link"));
    outer.SetGloballyReadWritable();
    struct stat status {};
    EXPECT_TRUE(stat(file, &status) == 0 && (status.st_mode & 0066) == 0066);
    EXPECT_TRUE(stat(outside, &status) == 0 && (status.st_mode & 0066) == 0);

    EXPECT_FALSE(outer.DeleteFile());
    // With true, a folder that still holds something is kept; with false, it goes together with
    // its contents.
    EXPECT_FALSE(outer.RemoveDir(true));
    EXPECT_TRUE(outer.RemoveDir(false));
    EXPECT_TRUE(outside.FileExists());
}

TEST(Path, RefusesOnlyTheProgramsOwnFoldersAsWritable) {
    const P app = QK_AppPath();
    for (const P& path : {P("/"), app, app.Child(""), QK_AppDir(), P("relative")})
        EXPECT_FALSE(path.IsWritablePath()) << path;
    // Without its last character the program's path is still a prefix of it as text, but not a
    // folder above it, as "/x/tes" is to "/x/test". Comparing bare characters would refuse it.
    const P neighbour = app.Left(app.Length() - 1);
    EXPECT_TRUE(neighbour.IsWritablePath());
    EXPECT_FALSE(neighbour.ItemExists());
    // A checkout inside the temporary folder puts that folder above the program, where writing is refused.
    if (!app.IsInside(QK_TempFolder())) {
        EXPECT_TRUE(QK_TempFolder().IsWritablePath());
    }
}

TEST(Path, LaunchesAProgramWithItsArgumentsUntouched) {
    const TempDir folder;
    // A shell would split this name at the space and the semicolon and expand "$c"; the folder
    // appears under this exact name only if the argument arrives whole.
    const P made = folder.Path("a b; $c");
    QK_ArgumentList arguments;
    arguments.AddPath(made);
    EXPECT_FALSE(QK_LaunchApp("/bin", arguments));
    ASSERT_TRUE(QK_LaunchApp("/bin/mkdir", arguments));
    WaitServingMainThread([&] { return made.DirExists(); });
}

// The program ignores a write to a closed pipe, and a program that it starts must not: a browser's start-up script
// that pipes into "head" would otherwise go on writing to nobody. Nor may it find the signal blocked, as the program's
// main thread has it, which keeps it from ending the same way.
TEST(Path, LaunchesAProgramThatABrokenPipeEnds) {
    const TempDir folder;
    const std::string report = folder.Path("status");
    // An ignored signal and a blocked one both stay so across exec, so the launched program would
    // inherit them unless the launch resets them. The guards undo both settings even when an
    // ASSERT leaves the test early.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const ScopeGuard restore([previous] { std::signal(SIGPIPE, previous); });
    sigset_t pipes, blocked;
    sigemptyset(&pipes);
    sigaddset(&pipes, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipes, &blocked);
    const ScopeGuard unblock([blocked] { pthread_sigmask(SIG_SETMASK, &blocked, nullptr); });
    // A program of its own, and not a shell, which would unblock signals for the commands that it runs.
    QK_ArgumentList arguments;
    // "self" is whichever process opens the file, so cp copies its own signal state and not that
    // of the test.
    arguments.Add("/proc/self/status");
    arguments.AddPath(report.c_str());
    ASSERT_TRUE(QK_LaunchApp("/bin/cp", arguments));
    // SigCgt comes after SigBlk and SigIgn in this file, so once it is there both lines have been
    // written whole.
    WaitServingMainThread([&] { return ReadWholeFile(report).find("SigCgt") != std::string::npos; });
    // The masks of blocked and ignored signals, in hexadecimal; SIGPIPE is signal 13, its bit 1 << 12.
    std::istringstream status(ReadWholeFile(report));
    int masks = 0;
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigBlk:") && !line.starts_with("SigIgn:"))
            continue;
        ++masks;
        // For example, "SigIgn: 0000000000001000" reads as 0x1000, which has the bit of SIGPIPE
        // and fails.
        EXPECT_EQ(std::stoull(line.substr(line.find(':') + 1), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << line;
    }
    // Without this count, a report lacking either line would pass unchecked.
    EXPECT_EQ(masks, 2);
}

TEST(Listers, WalkFoldersInOrder) {
    const TempDir folder;
    for (const char* name : {"one/b", "one/.hidden", "one/a.png", "two/c"})
        folder.Write(name, "");
    QK_FileLister files(folder.Path("one").c_str(), false);
    EXPECT_STREQ(files.GetNextFile(), "a.png");
    EXPECT_STREQ(files.GetNextFile(), "b");
    EXPECT_EQ(files.GetNextFile(), nullptr);

    QK_DirLister folders;
    EXPECT_EQ(folders.GetNextFilePath(), nullptr);
    // The missing folder is passed over without ending the walk. Unlike the file lister above,
    // which was given false, this one also returns hidden files.
    for (const char* name : {"one", "missing", "two"})
        folders.Add(new P(folder.Path(name)));
    for (const char* name : {"one/.hidden", "one/a.png", "one/b", "two/c"})
        EXPECT_EQ(folders.GetNextFilePath()->Std(), folder.Path(name));
    EXPECT_EQ(folders.GetNextFilePath(), nullptr);
    EXPECT_EQ(folders.GetNextFilePath(), nullptr);
}

TEST(Listers, ListAHugeFolder) {
    constexpr int kEntries = 33'000;
    const TempDir folder;
    const std::string original = folder.Write("0", "");
    // Hard links give one file many names, so no further files have to be created. Counting starts
    // at 1 because "0" is the original.
    for (int i = 1; i < kEntries; ++i)
        ASSERT_EQ(link(original.c_str(), folder.Path(std::to_string(i)).c_str()), 0);
    QK_FileLister lister(folder.Path().c_str());
    int count = 0;
    while (lister.GetNextFile())
        ++count;
    EXPECT_EQ(count, kEntries);
}

TEST(SecureAccess, CarriesPathsAndStoredBookmarks) {
    // The relative path is resolved against the folder of the document, "/p", and not against the
    // document itself.
    QK_SecureAccess byPath(P("media/a.png"), new P("/p/doc.plix"), true);
    EXPECT_EQ(byPath.Path().Std(), "/p/media/a.png");
    EXPECT_FALSE(byPath.AddUser());
    EXPECT_EQ(byPath.UserCount(), 0);

    QK_SecureAccess stored(QK_String("YWJj"), nullptr, true);
    // Only the first user gets true; the second is counted but gets false. The record made from a
    // path gives false too, yet counts nobody.
    EXPECT_TRUE(stored.AddUser());
    EXPECT_FALSE(stored.AddUser());
    EXPECT_EQ(stored.UserCount(), 2);
    // A copy takes over the stored text but starts without users of its own.
    QK_SecureAccess copy(stored);
    EXPECT_EQ(copy.UserCount(), 0);
    EXPECT_EQ(copy.SerializedSecurityInfo().Std(), "YWJj");

    QK_ArrayList records;
    for (QK_SecureAccess* record : {&byPath, &stored, &copy})
        records.Add(record);
    // The search goes by the resolved path and returns the record itself, not a copy.
    EXPECT_EQ(QK_SecureAccess::Find("/p/media/a.png", records), &byPath);
    EXPECT_EQ(QK_SecureAccess::Find("/other", records), nullptr);
}

}  // namespace
