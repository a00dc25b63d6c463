#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "base/io/file_replacement.h"
#include "base/io/qk_file_lister.h"
#include "base/io/qk_file_stream.h"
#include "tests/base/support/captured_reports.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::ElementsAre;

std::vector<QK_String> NamesIn(const TempDir& folder) {
    return QK_FileLister(folder.Path().c_str(), true).Names();
}

TEST(FileStream, SaysWhyItDidNotOpen) {
    const TempDir folder;
    QK_FileStream stream;
    EXPECT_EQ(stream.Open(nullptr, true), kResultBadArgument);
    EXPECT_EQ(stream.Open(folder.Path("missing").c_str(), true), kResultNotOpened);
    EXPECT_EQ(stream.Open(folder.Path().c_str(), true), kResultNotOpened);
    EXPECT_EQ(stream.OpenReplacement(folder.Path().c_str()), kResultNotOpened);
    EXPECT_EQ(stream.OpenReplacement(folder.Path("no/such").c_str()), kResultNotOpened);
    EXPECT_FALSE(stream.Commit());
}

TEST(FileStream, HandsOverItsFileAtTheRightPlace) {
    const TempDir folder;
    QK_FileStream stream;
    stream.Open(folder.Write("file", "head:tail").c_str(), true);
    stream.ReadToNextChar(':');
    EXPECT_EQ(fgetc(stream.RawFile()), 't');
    EXPECT_STREQ(stream.Read(), "ail");
}

TEST(FileStream, KnowsItsPositionAcrossWindowsSeeksAndHandingOver) {
    // Words of seven bytes, over more than two windows of reading ahead.
    constexpr int kWords = 12'000;
    constexpr int kWordBytes = 7;
    std::string text;
    for (int i = 0; i < kWords; ++i)
        text += "w" + std::to_string(10'000 + i) + " ";
    const TempDir folder;
    QK_FileStream stream;
    ASSERT_EQ(stream.Open(folder.Write("words", text).c_str(), true), kResultOk);

    const auto readAt = [&](int word) {
        EXPECT_EQ(std::string(stream.Read()), "w" + std::to_string(10'000 + word));
        return stream.FilePos() - word * kWordBytes;
    };
    const int afterFirst = readAt(0);
    for (int i = 1; i < kWords; ++i)
        ASSERT_EQ(readAt(i), afterFirst) << i;
    for (const int word : {6'000, 10, 11, 11'999, 0}) {
        stream.SetFilePos(word * kWordBytes);
        EXPECT_EQ(readAt(word), afterFirst) << word;
    }
    stream.SetFilePos(5 * kWordBytes);
    FILE* const file = stream.RawFile();
    for (int i = 0; i < kWordBytes; ++i)
        std::fgetc(file);
    EXPECT_EQ(stream.FilePos(), 6 * kWordBytes);
    EXPECT_EQ(readAt(6), afterFirst);
    // A count is checked against what is left after the position, at two bytes an item.
    const int left = kWords * kWordBytes - 6 * kWordBytes - afterFirst;
    EXPECT_TRUE(stream.CountFits(left / 2));
    EXPECT_FALSE(stream.CountFits(left / 2 + 1));
}

TEST(FileStream, WritesInOrderWhatItGathersAroundPositionsHandingOverAndReadingBack) {
    // Numbers over more than two rooms of gathered text, a text longer than the room, and the file handed over.
    const TempDir folder;
    const std::string path = folder.Path("written");
    std::string expected;
    QK_FileStream stream;
    ASSERT_EQ(stream.Open(path.c_str(), false), kResultOk);
    for (int i = 0; i < 30'000; ++i) {
        stream.WriteSpaced(i, 0.5f);
        stream.Newline();
        expected += std::to_string(i) + " 0.5\n";
        if (i % 7'000 == 0) {
            ASSERT_EQ(stream.FilePos(), int(expected.size())) << i;
        }
        if (i == 20'000) {
            std::fputs("raw ", stream.RawFile());
            const std::string longText(QK_FileStream::kWriteBehindBytes + 5, 'x');
            stream.WriteString(longText.c_str());
            expected += "raw " + longText;
        }
    }
    EXPECT_EQ(stream.FileSize(), int(expected.size()));
    stream.SetFilePos(0);
    int first = -1;
    EXPECT_TRUE(stream.ReadInt(&first));
    EXPECT_EQ(first, 0);
    stream.Close();
    EXPECT_FALSE(stream.WriteFailed());
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST(FileStream, ReportsAFullDeviceOnceAndRemembersIt) {
    for (const int lines : {1, 10'000}) {  // Met only at the closing, or during the writes.
        const CapturedReports alerts(SetWriteErrorHandler);
        QK_FileStream stream;
        ASSERT_EQ(stream.Open("/dev/full", false), kResultOk);
        for (int i = 0; i < lines; ++i)
            stream.WriteIndentedLine("frame", i);
        stream.Close();
        EXPECT_TRUE(stream.WriteFailed());
        EXPECT_THAT(alerts.Lines(), ElementsAre("/dev/full"));
        stream.Open("/dev/null", false);
        EXPECT_FALSE(stream.WriteFailed());
    }
}

TEST(FileStream, LeavesTheOldFileWholeUnlessACommitSucceeds) {
    const TempDir folder;
    const std::string path = folder.Write("story.plix", "old");
    const CapturedReports alerts(SetWriteErrorHandler);
    QK_FileStream stream;
    for (const int size : {100, 100'000}) {
        stream.OpenReplacement(path.c_str());
        const FileSizeLimit fullDisk(10);
        stream.Write(std::string(size, 'x').c_str());
        EXPECT_FALSE(stream.Commit());
    }
    EXPECT_THAT(alerts.Lines(), ElementsAre(path, path));

    stream.OpenReplacement(path.c_str());
    stream.Write("abandoned");
    stream.Close();
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_THAT(NamesIn(folder), ElementsAre("story.plix"));

    stream.OpenReplacement(path.c_str());
    stream.Write("new");
    EXPECT_TRUE(stream.Commit());
    EXPECT_EQ(ReadWholeFile(path), "new");
}

// A path of the machine the document was made on, or of the place where its folders lay before they moved, finds the
// file where it travelled with the document, beside it, in its folders or in a folder beside the document's, under its
// own name or one that differs from it only in case, as such a machine takes them for one. A layer of a layered
// picture is found as its picture is.
TEST(FileStream, StoresPathsRelativeToItsFolderAndFindsMovedFiles) {
    const TempDir folder;
    const std::string document = folder.Write("work/doc.plix", "");
    const std::string beside = folder.Write("work/moved.png", "");
    const std::string below = folder.Write("work/images/b.png", "");
    const std::string sibling = folder.Write("art/c.png", "");
    const std::string layered = folder.Write("work/moved.psd", "");
    const std::string elsewhere = folder.Write("workshop/moved.psd", "");
    folder.Write("work/Two.png", "");
    folder.Write("work/two.png", "");
    const struct {
        std::string given, stored, found;
    } cases[] = {
        {folder.Path("work/images/a.png"), "images/a.png", folder.Path("work/images/a.png")},
        {folder.Path("workshop/a.png"), folder.Path("workshop/a.png"), folder.Path("workshop/a.png")},
        {"/gone/moved.png", "/gone/moved.png", beside},
        {"C:/art/moved.png", "C:/art/moved.png", beside},
        {"C:\\art\\moved.png", "C:\\\\art\\\\moved.png", beside},
        {"D:\\Users\\ann\\work\\images\\b.png", "D:\\\\Users\\\\ann\\\\work\\\\images\\\\b.png", below},
        {"images\\b.png", "images\\\\b.png", below},
        {"/Users/ann/images/b.png", "/Users/ann/images/b.png", below},
        {"C:\\art\\gone.png", "C:\\\\art\\\\gone.png", "C:\\art\\gone.png"},
        {"/home/ann/art/c.png", "/home/ann/art/c.png", sibling},
        {"C:\\Users\\ann\\art\\c.png", "C:\\\\Users\\\\ann\\\\art\\\\c.png", sibling},
        {"C:\\ann\\work\\IMAGES\\B.PNG", "C:\\\\ann\\\\work\\\\IMAGES\\\\B.PNG", below},
        {"C:\\art\\TWO.png", "C:\\\\art\\\\TWO.png", "C:\\art\\TWO.png"},
        {"C:\\art\\moved.psd*2*", "C:\\\\art\\\\moved.psd*2*", layered + "*2*"},
        {elsewhere + "*1*", elsewhere + "*1*", elsewhere + "*1*"},
        {"", "", ""},
    };
    for (const auto& [given, stored, found] : cases) {
        QK_FileStream stream;
        stream.OpenReplacement(document.c_str());
        stream.WritePath(given.c_str());
        ASSERT_TRUE(stream.Commit());
        EXPECT_EQ(ReadWholeFile(document), '"' + stored + '"');
        QK_String path = "unread";
        stream.Open(document.c_str(), true);
        EXPECT_TRUE(stream.ReadPath(&path));
        EXPECT_EQ(path.Std(), found);
    }
}

TEST(FileReplacement, FollowsALinkAndKeepsPermissions) {
    const TempDir folder;
    const QK_Path real = folder.Write("real/file.txt", "old");
    const QK_Path link = folder.Path("link");
    chmod(real, 0640);
    QK_Path("real/file.txt").CreateAlias(link);

    ASSERT_TRUE(ReplaceFileContents(link, "new"));
    std::string contents;
    EXPECT_TRUE(ReadFileContents(real, &contents) && contents == "new");
    EXPECT_TRUE(link.IsAlias());
    struct stat status {};
    stat(real, &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(FileReplacement, AWriterKilledOnTheWayLeavesNothingOnceTheFileIsSavedAgain) {
    const TempDir folder;
    const std::string path = folder.Write("story.plix", "old");
    for (const bool named : {false, true}) {
        const pid_t writer = fork();
        if (writer == 0) {
            FileReplacement replacement(path.c_str());
            if (named)
                std::ignore = replacement.TempPath();
            std::fputs("half", replacement.File());
            std::fflush(replacement.File());
            _exit(0);  // As a kill would end it, with nothing cleaned up.
        }
        ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    }
    EXPECT_EQ(NamesIn(folder).size(), 2u) << "the named sibling stays until the next save";

    // One that is being written stays: its writer lives.
    FileReplacement living(path.c_str());
    const std::string livingPath = living.TempPath();
    ASSERT_TRUE(ReplaceFileContents(path.c_str(), "new"));
    EXPECT_THAT(NamesIn(folder), ElementsAre(QK_Path(livingPath.c_str()).Name(), QK_String("story.plix")));
    EXPECT_EQ(ReadWholeFile(path), "new");
}

/// A writer of `path` that is killed with its temporary sibling named; returns the sibling's name.
QK_String LeaveNamedSibling(const std::string& path) {
    int ends[2];
    if (pipe(ends) != 0)
        return "";
    const pid_t writer = fork();
    if (writer == 0) {
        FileReplacement replacement(path.c_str());
        const std::string sibling = replacement.TempPath();
        std::ignore = write(ends[1], sibling.data(), sibling.size());
        _exit(0);  // As a kill would end it, with nothing cleaned up.
    }
    close(ends[1]);
    char name[4096] = {};
    const ssize_t size = read(ends[0], name, sizeof name - 1);
    close(ends[0]);
    waitpid(writer, nullptr, 0);
    return size > 0 ? QK_Path(name).Name() : QK_String();
}

/// As if it had been left there an hour ago.
void Age(const TempDir& folder, const QK_String& name) {
    std::filesystem::last_write_time(folder.Path(name.View()),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

// In an export of many files, a folder is read once for what killed writers left, at its first file, and cleared
// then of what they left beside any of its files; a living writer's sibling, one just made (whose writer may not
// hold its lock yet) and files of other names stay.
TEST(FileReplacement, AScopeClearsAFolderOfStaleSiblingsOnceForAllItsFiles) {
    const TempDir folder;
    folder.Write(".notes.txt", "mine");
    folder.Write(".frame.png.not-an-identifier-of-36-bytes-!!.png", "mine too");
    const QK_String first = LeaveNamedSibling(folder.Path("frame_00001.png"));
    const QK_String second = LeaveNamedSibling(folder.Path("frame_00002"));
    const QK_String fresh = LeaveNamedSibling(folder.Path("frame_00005.png"));
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    ASSERT_FALSE(fresh.IsEmpty());
    Age(folder, first);
    Age(folder, second);
    FileReplacement living(folder.Path("frame_00003.png").c_str());
    const QK_String livingName = QK_Path(living.TempPath()).Name();
    Age(folder, livingName);
    {
        const ScopedFolderFlushesAtEnd flushes;
        ASSERT_TRUE(ReplaceFileContents(folder.Path("frame_00004.png").c_str(), "4"));
        const std::vector<QK_String> names = NamesIn(folder);
        EXPECT_THAT(names, testing::Not(testing::Contains(first)));
        EXPECT_THAT(names, testing::Not(testing::Contains(second)));
        EXPECT_THAT(names, testing::IsSupersetOf({livingName, fresh, QK_String(".notes.txt"),
                                                  QK_String(".frame.png.not-an-identifier-of-36-bytes-!!.png")}));

        const QK_String later = LeaveNamedSibling(folder.Path("frame_00001.png"));
        Age(folder, later);
        ASSERT_TRUE(ReplaceFileContents(folder.Path("frame_00001.png").c_str(), "1"));
        EXPECT_THAT(NamesIn(folder), testing::Contains(later)) << "the folder was read at its first file only";
    }
    ASSERT_TRUE(ReplaceFileContents(folder.Path("frame_00001.png").c_str(), "1"));
    EXPECT_EQ(NamesIn(folder).size(), 6u) << "outside a scope, each file clears its own";
    EXPECT_EQ(ReadWholeFile(folder.Path("frame_00004.png")), "4");
}

// A name too long to be told in its sibling's gives a sibling ".ID.EXT", which may be any such file's: a file of such
// a name clears those that killed writers left an hour ago, in a scope or outside one, and leaves one just made, a
// living writer's and its own kind's look-alikes alone.
TEST(FileReplacement, AFileWithALongNameClearsWhatKilledWritersOfSuchNamesLeft) {
    const std::string longName = std::string(230, 'f') + ".png";
    for (const bool inScope : {false, true}) {
        const TempDir folder;
        const std::string path = folder.Write(longName, "old");
        const QK_String stale = LeaveNamedSibling(path);
        const QK_String otherStale = LeaveNamedSibling(folder.Path(std::string(240, 'g') + ".tga"));
        const QK_String fresh = LeaveNamedSibling(path);
        ASSERT_EQ(stale.Length(), 1 + 36 + 4);
        ASSERT_EQ(otherStale.Length(), 1 + 36 + 4);
        Age(folder, stale);
        Age(folder, otherStale);
        folder.Write(".0123456789abcdef0123456789abcdef.png", "mine");
        FileReplacement living(folder.Path(std::string(240, 'h') + ".png").c_str());
        const QK_String livingName = QK_Path(living.TempPath()).Name();
        Age(folder, livingName);
        {
            std::optional<ScopedFolderFlushesAtEnd> flushes;
            if (inScope)
                flushes.emplace();
            ASSERT_TRUE(ReplaceFileContents(path.c_str(), "new"));
        }
        EXPECT_THAT(NamesIn(folder), testing::UnorderedElementsAre(QK_String(".0123456789abcdef0123456789abcdef.png"),
                                                                   fresh, livingName, QK_String(longName.c_str())))
            << (inScope ? "in a scope" : "outside a scope");
        EXPECT_EQ(ReadWholeFile(path), "new");
    }
}

TEST(FileReplacement, ServesALibraryThatWritesToAPath) {
    const TempDir folder;
    const std::string path = folder.Path(std::string(251, 'n') + ".mov");
    FileReplacement replacement(path.c_str());
    const QK_Path temporary = replacement.TempPath();
    EXPECT_EQ(temporary.Extension().Std(), "mov");
    temporary.DeleteFile();
    folder.Write(temporary.Name().View(), "movie");
    EXPECT_FALSE(QK_Path(path).ItemExists());
    EXPECT_TRUE(replacement.Commit());
    EXPECT_EQ(ReadWholeFile(path), "movie");
    EXPECT_EQ(NamesIn(folder).size(), 1u);
}

TEST(FileReplacement, ALibraryOpensTheUnnamedFileByItsPathAndAKillLeavesNothing) {
    const TempDir folder;
    const std::string path = folder.Path("movie.mp4");
    const pid_t writer = fork();
    if (writer == 0) {
        FileReplacement replacement(path.c_str());
        if (FILE* file = std::fopen(replacement.OpenablePath().c_str(), "wb")) {
            std::fputs("half a movie", file);
            std::fclose(file);
        }
        _exit(0);  // As a kill would end it, with nothing cleaned up.
    }
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    EXPECT_TRUE(NamesIn(folder).empty());

    FileReplacement replacement(path.c_str());
    FILE* file = std::fopen(replacement.OpenablePath().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("movie", file);
    std::fclose(file);
    EXPECT_TRUE(NamesIn(folder).empty());
    EXPECT_TRUE(replacement.Commit());
    EXPECT_EQ(ReadWholeFile(path), "movie");
    EXPECT_EQ(NamesIn(folder).size(), 1u);
}

TEST(FileReplacement, UnflushedWritesAreWholeAndEndWithTheirScope) {
    const TempDir folder;
    {
        const ScopedUnflushedWrites temporary;
        { const ScopedUnflushedWrites inner; }
        EXPECT_TRUE(ScopedUnflushedWrites::Active()) << "an inner scope leaves the outer one standing";
        bool otherThread = true;
        std::thread([&otherThread] { otherThread = ScopedUnflushedWrites::Active(); }).join();
        EXPECT_FALSE(otherThread);
        ASSERT_TRUE(ReplaceFileContents(folder.Path("page.html").c_str(), "<html>"));
        FileReplacement named(folder.Path("picture.png").c_str());
        std::ignore = named.TempPath();
        std::fputs("png", named.File());
        ASSERT_TRUE(named.Commit());
    }
    EXPECT_FALSE(ScopedUnflushedWrites::Active()) << "later saves are flushed again";
    EXPECT_EQ(ReadWholeFile(folder.Path("page.html")), "<html>");
    EXPECT_EQ(ReadWholeFile(folder.Path("picture.png")), "png");
    EXPECT_EQ(NamesIn(folder).size(), 2u);
}

// An export of many files waits for the disk once for each file and once for each folder, and every file is whole
// and in place as soon as it is committed.
ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Files replaced in a scope that asks for it take the place of the old ones by exchanging names with them, and each old
// file that nothing else holds is written again as the next: a folder of files written over makes no new ones. An old
// file with a second name, held open or mapped keeps its old bytes for those who hold it.
TEST(FileReplacement, AScopeWritesAReplacedFileAgainOnlyWhereNothingElseHoldsIt) {
    const TempDir folder;
    constexpr int kFiles = 7;
    const auto frame = [&](int number) { return folder.Path("frame_" + std::to_string(number) + ".png"); };
    std::vector<ino_t> oldInodes;
    for (int number = 1; number <= kFiles; ++number) {
        folder.Write("frame_" + std::to_string(number) + ".png", "old " + std::to_string(number) + " and more");
        oldInodes.push_back(InodeOf(frame(number)));
    }
    chmod(frame(3).c_str(), 0640);
    ASSERT_EQ(link(frame(4).c_str(), folder.Path("second name.png").c_str()), 0);
    const int held = open(frame(5).c_str(), O_RDONLY | O_CLOEXEC);
    const int mappedFile = open(frame(6).c_str(), O_RDONLY | O_CLOEXEC);
    void* const mapped = mmap(nullptr, 5, PROT_READ, MAP_SHARED, mappedFile, 0);
    close(mappedFile);
    ASSERT_GE(held, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    {
        const ScopedFolderFlushesAtEnd flushes(ScopedFolderFlushesAtEnd::kReplacedFilesWrittenAgain);
        for (int number = 1; number <= kFiles; ++number)
            ASSERT_TRUE(ReplaceFileContents(frame(number).c_str(), std::to_string(number)));
        FileReplacement discarded(frame(1).c_str(), 4);
        std::fputs("torn", discarded.File());
    }
    for (int number = 1; number <= kFiles; ++number)
        EXPECT_EQ(ReadWholeFile(frame(number)), std::to_string(number)) << "written over the old bytes, and cut";
    struct stat status {};
    stat(frame(3).c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadWholeFile(folder.Path("second name.png")), "old 4 and more");
    char bytes[5] = {};
    EXPECT_EQ(pread(held, bytes, 5, 0), 5);
    EXPECT_EQ(std::string(bytes, 5), "old 5");
    EXPECT_EQ(std::string(static_cast<const char*>(mapped), 5), "old 6");
    close(held);
    munmap(mapped, 5);

    // The first file is new; then frame 1's old file becomes frame 2, frame 2's frame 3. Frame 4 keeps its inode for
    // the second name and goes by a rename; frame 5's and 6's old files are held, so
    // frames 5 to 7 are new.
    EXPECT_EQ(InodeOf(frame(2)), oldInodes[0]);
    EXPECT_EQ(InodeOf(frame(3)), oldInodes[1]);
    EXPECT_EQ(InodeOf(frame(4)), oldInodes[2]) << "frame 3's old file; frame 4's own keeps its second name";
    EXPECT_EQ(InodeOf(folder.Path("second name.png")), oldInodes[3]);
    for (const int number : {5, 6, 7})
        EXPECT_THAT(oldInodes, testing::Not(testing::Contains(InodeOf(frame(number))))) << number;
    EXPECT_EQ(NamesIn(folder).size(), size_t(kFiles) + 1) << "nothing left beside the files";
}

TEST(FileReplacement, FoldersAreFlushedOnceAtTheEndOfTheirScope) {
    const TempDir folder;
    ASSERT_TRUE(ReplaceFileContents(folder.Path("old.js").c_str(), "old"));
    const int64_t alone = FileReplacement::DiskFlushes();
    ASSERT_TRUE(ReplaceFileContents(folder.Path("old.js").c_str(), "older"));
    EXPECT_EQ(FileReplacement::DiskFlushes() - alone, 2) << "outside a scope, the file and its folder";
    ASSERT_EQ(mkdir(folder.Path("audio").c_str(), 0700), 0);

    const int64_t before = FileReplacement::DiskFlushes();
    {
        const ScopedFolderFlushesAtEnd flushes;
        ASSERT_TRUE(ReplaceFileContents(folder.Path("old.js").c_str(), "new"));
        ASSERT_TRUE(ReplaceFileContents(folder.Path("index.html").c_str(), "<html>"));
        FileReplacement named(folder.Path("picture.png").c_str());
        std::ignore = named.TempPath();
        std::fputs("png", named.File());
        ASSERT_TRUE(named.Commit());
        {
            ScopedFolderFlushesAtEnd inner;
            bool written = false;
            std::thread([&] {
                const ScopedFolderFlushesAtEnd joined(&inner);
                written = ReplaceFileContents(folder.Path("audio/sound.wav").c_str(), "wav") &&
                          ReplaceFileContents(folder.Path("audio/sound.ogg").c_str(), "ogg");
            }).join();
            EXPECT_TRUE(written);
        }
        EXPECT_EQ(FileReplacement::DiskFlushes() - before, 5) << "each file once, and no folder yet";
        EXPECT_EQ(ReadWholeFile(folder.Path("old.js")), "new");
        EXPECT_EQ(ReadWholeFile(folder.Path("index.html")), "<html>");
        EXPECT_EQ(ReadWholeFile(folder.Path("picture.png")), "png");
        EXPECT_EQ(ReadWholeFile(folder.Path("audio/sound.ogg")), "ogg");
        EXPECT_EQ(ScopedFolderFlushesAtEnd::Current(), &flushes);
    }
    EXPECT_EQ(FileReplacement::DiskFlushes() - before, 7) << "and then the two folders";
    EXPECT_EQ(ScopedFolderFlushesAtEnd::Current(), nullptr);
    EXPECT_EQ(NamesIn(folder).size(), 4u) << "nothing left beside the files";
}

}  // namespace
