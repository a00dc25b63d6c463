#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "archive/nrzip/nrzip.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

// The method and level publishing uses.
constexpr int kRoadMethod = kNRZipDeflate;
constexpr int kRoadLevel = 5;

// Packs the folder as the publishing job does: deflate at level 5, no encryption, the folder's parent as the root.
void PackLikePublishing(const std::string& archive, const std::string& folder, const std::string& parent) {
    NRZipHandle handle = nullptr;
    ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, kRoadMethod, kRoadLevel, nullptr, 0, &handle))
        << NRZipGetLastErrorMessage(handle);
    ASSERT_TRUE(NRZipAddPath(handle, folder.c_str(), parent.c_str(), false)) << NRZipGetLastErrorMessage(handle);
    uint64_t size = 0;
    ASSERT_TRUE(NRZipArchiveFinish(handle, &size)) << NRZipGetLastErrorMessage(nullptr);
    struct stat status;
    ASSERT_EQ(::stat(archive.c_str(), &status), 0);
    EXPECT_EQ(size, uint64_t(status.st_size));
}

struct Judge {
    const char* program;
    std::string command;  // with ARCHIVE for the archive's path
};

TEST(ArchiveRoad, PublishedFolderPassesEveryToolAndExtractsIdentically) {
    mode_t old_mask = ::umask(022);
    TempDir temp;
    std::string picture(300000, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 7919) ^ (i >> 9));
    MakeTree(temp.Path("export/site"),
             {"index.html=<html><body>story</body></html>", "player/", "player/run.js=var a;", "media/",
              "media/page1.png=" + picture, "empty.txt", "media/deep/", "media/deep/x.json={\"k\":1}"});
    std::string archive = temp.Path("story.zip");
    PackLikePublishing(archive, temp.Path("export/site"), temp.Path("export"));

    // Which tool judges what: all four read stored and deflated items and test their CRCs.
    const Judge judges[] = {
        {"unzip", "unzip -tq ARCHIVE"},
        {"7zz", "7zz t ARCHIVE"},
        {"bsdtar", "bsdtar -tf ARCHIVE"},
        {"python3",
         "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
         "sys.exit(z.testzip() is not None)' ARCHIVE"},
    };
    for (const Judge& judge : judges) {
        if (!HaveProgram(judge.program)) {
            std::printf("skipped %s: not installed\n", judge.program);
            continue;
        }
        std::string command = judge.command;
        command.replace(command.find("ARCHIVE"), 7, Quote(archive));
        CommandResult result = RunShell(command);
        EXPECT_EQ(result.status, 0) << judge.program << ": " << result.text;
    }

    // Every name begins with the folder's own name.
    CommandResult listing = RunShell(Quote(ZipArchiveTool()) + " list " + Quote(archive));
    ASSERT_EQ(listing.status, 0) << listing.text;
    EXPECT_NE(listing.text.find("\tsite/media/page1.png\n"), std::string::npos) << listing.text;
    EXPECT_NE(listing.text.find("\tsite\n"), std::string::npos);

    std::string difference;
    if (HaveProgram("unzip")) {
        ASSERT_EQ(RunShell("unzip -q " + Quote(archive) + " -d " + Quote(temp.Path("by_unzip"))).status, 0);
        EXPECT_TRUE(SameTrees(temp.Path("export"), temp.Path("by_unzip"), difference)) << difference;
        struct stat status;
        ASSERT_EQ(::stat(temp.Path("by_unzip/site/index.html").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0644u);
        ASSERT_EQ(::stat(temp.Path("by_unzip/site/media").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0755u);
    }
    CommandResult ours =
        RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " + Quote(temp.Path("by_us")));
    ASSERT_EQ(ours.status, 0) << ours.text;
    EXPECT_TRUE(SameTrees(temp.Path("export"), temp.Path("by_us"), difference)) << difference;
    struct stat status;
    ASSERT_EQ(::stat(temp.Path("by_us/site/player/run.js").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(temp.Path("by_us/site/player").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    ::umask(old_mask);
}

// A story's folder takes the document's name, and the user's style sheets keep theirs: a name beyond ASCII reads the
// same in every tool, which takes a name for code page 437 unless its flag says UTF-8, and extracts to the same tree.
TEST(ArchiveRoad, NamesBeyondAsciiReadTheSameInEveryTool) {
    TempDir temp;
    const std::string site = "f\xC3\xAAte \xE6\x97\xA5\xE6\x9C\xAC";
    const std::string sheet = "css/\xC3\xA9t\xC3\xA9 #1.css";
    MakeTree(temp.Path("export/" + site), {"index.html=<html></html>", "css/", sheet + "=p{}", "plain.txt=a"});
    std::string archive = temp.Path("story.zip");
    PackLikePublishing(archive, temp.Path("export/" + site), temp.Path("export"));

    const std::string listers[] = {
        "python3 -c 'import sys,zipfile; sys.stdout.buffer.write(\"\\n\".join(zipfile.ZipFile(sys.argv[1]).namelist())"
        ".encode())' ARCHIVE",
        "bsdtar -tf ARCHIVE",
    };
    for (std::string command : listers) {
        if (!HaveProgram(command.substr(0, command.find(' '))))
            continue;
        command.replace(command.find("ARCHIVE"), 7, Quote(archive));
        CommandResult listing = RunShell("LC_ALL=C.UTF-8 " + command);
        ASSERT_EQ(listing.status, 0) << command << ": " << listing.text;
        EXPECT_NE(listing.text.find(site + "/" + sheet), std::string::npos) << command << ": " << listing.text;
        EXPECT_NE(listing.text.find(site + "/plain.txt"), std::string::npos) << command << ": " << listing.text;
    }
    if (HaveProgram("python3")) {
        const std::string extract =
            "python3 -c 'import sys,zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' ";
        ASSERT_EQ(RunShell(extract + Quote(archive) + " " + Quote(temp.Path("by_python"))).status, 0);
        std::string difference;
        EXPECT_TRUE(SameTrees(temp.Path("export"), temp.Path("by_python"), difference)) << difference;
    }
}

// A name's flag says UTF-8 only where its bytes are that, as strict readers take it: a Unix name may hold any bytes,
// and a surrogate, an overlong form or a code beyond Unicode under the flag makes such a reader refuse the archive.
TEST(ArchiveRoad, NamesThatAreNotUtf8StayReadableInEveryTool) {
    TempDir temp;
    const std::string names[] = {"surrogate \xED\xA0\x80.css", "overlong \xC0\xAF.txt", "beyond \xF4\x90\x80\x80.txt",
                                 "lead \xF5\x80\x80\x80.txt", "\xC3\xA9t\xC3\xA9.txt"};
    std::vector<std::string> tree = {"index.html=<html></html>"};
    for (const std::string& name : names)
        tree.push_back(name + "=x");
    MakeTree(temp.Path("export/site"), tree);
    std::string archive = temp.Path("story.zip");
    PackLikePublishing(archive, temp.Path("export/site"), temp.Path("export"));

    const Judge judges[] = {
        {"python3",
         "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
         "sys.exit(z.testzip() is not None or len(z.namelist()) != 7)' ARCHIVE"},
        {"7zz", "7zz t ARCHIVE"},
        {"unzip", "unzip -tq ARCHIVE"},
    };
    for (const Judge& judge : judges) {
        if (!HaveProgram(judge.program))
            continue;
        std::string command = judge.command;
        command.replace(command.find("ARCHIVE"), 7, Quote(archive));
        const CommandResult result = RunShell("LC_ALL=C.UTF-8 " + command + " 2>&1");
        EXPECT_EQ(result.status, 0) << command << ": " << result.text;
    }
}

// A file's time outside the years that zip's date holds is kept at the nearer end, as other writers keep it, and not
// written as day 0 of month 0, or as a year that wrapped; extracting gives the file the time that the archive holds.
TEST(ArchiveRoad, FileTimesBeyondTheZipYearsAreKeptAtTheirEnds) {
    if (!HaveProgram("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    struct Row {
        const char* name;
        int year, month, day, hour, minute;
        const char* stored;  // as unzip shows it, in local time
    };
    const Row rows[] = {
        {"1960", 1960, 5, 5, 12, 0, "19800101.000000"},  {"1975", 1975, 3, 1, 8, 30, "19800101.000000"},
        {"2000", 2000, 6, 15, 12, 0, "20000615.120000"}, {"2107", 2107, 6, 1, 12, 0, "21070601.120000"},
        {"2200", 2200, 1, 1, 0, 0, "21071231.235958"},
    };
    auto local = [](int year, int month, int day, int hour, int minute, int second) {
        struct tm broken {};
        broken.tm_year = year - 1900, broken.tm_mon = month - 1, broken.tm_mday = day;
        broken.tm_hour = hour, broken.tm_min = minute, broken.tm_sec = second, broken.tm_isdst = -1;
        return ::mktime(&broken);
    };
    TempDir temp;
    for (const Row& row : rows) {
        const std::string file = temp.Write(std::string("export/site/") + row.name, row.name);
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {local(row.year, row.month, row.day, row.hour, row.minute, 0), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << row.name;
    }
    const std::string archive = temp.Path("story.zip");
    PackLikePublishing(archive, temp.Path("export/site"), temp.Path("export"));
    const std::string listing = RunShell("unzip -ZT " + Quote(archive)).text;
    CommandResult extracted =
        RunShell(Quote(ZipArchiveTool()) + " extract " + Quote(archive) + " " + Quote(temp.Path("out")));
    ASSERT_EQ(extracted.status, 0) << extracted.text;
    for (const Row& row : rows) {
        EXPECT_NE(listing.find(std::string(row.stored) + " site/" + row.name + "\n"), std::string::npos)
            << row.name << "\n"
            << listing;
        struct stat status;
        ASSERT_EQ(::stat(temp.Path(std::string("out/site/") + row.name).c_str(), &status), 0) << row.name;
        const std::string s = row.stored;
        auto field = [&s](size_t at, size_t n) { return std::stoi(s.substr(at, n)); };
        EXPECT_EQ(status.st_mtime,
                  local(field(0, 4), field(4, 2), field(6, 2), field(9, 2), field(11, 2), field(13, 2)))
            << row.name;
    }
}

}  // namespace
