#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kPassphrase = "correct horse";

// A folder with text that compresses, bytes that do not, an empty file and a nested folder.
std::string MakeSample(const TempDir& temp) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i * 37 % 1001) + " of the story\n";
    std::string noise(150000, '\0');
    uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245 + 12345;
        c = char(state >> 24);
    }
    MakeTree(temp.Path("in/site"),
             {"story.txt=" + text, "media/", "media/noise.bin=" + noise, "empty", "a/b/c/", "a/b/c/deep.txt=deep"});
    return temp.Path("in/site");
}

std::string Tool(const std::string& arguments) {
    return Quote(ZipArchiveTool()) + " " + arguments;
}

// Which outside tool judges which kind of item: all read stored and deflated items and the traditional cipher;
// unzip and Python's zipfile know no AES; Python's zipfile and bsdtar know no Deflate64; all four know bzip2, but
// bsdtar fails on encrypted bzip2 items (those of 7zz too); only 7zz knows PPMd.
struct Judge {
    const char* program;
    const char* command;  // ARCHIVE and PASS are filled in
    bool knows_deflate64;
    bool knows_aes;
    bool knows_encrypted_bzip2;
    bool knows_ppmd = false;
};

constexpr Judge kJudges[] = {
    {"7zz", "7zz t -pPASS ARCHIVE", true, true, true, true},
    {"unzip", "unzip -tq -P PASS ARCHIVE", true, false, true},
    {"python3",
     "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); z.setpassword(sys.argv[2].encode()); "
     "sys.exit(z.testzip() is not None)' ARCHIVE PASS",
     false, false, true},
    {"bsdtar", "bsdtar -x -O --passphrase PASS -f ARCHIVE", false, true, false},
};

std::string Fill(std::string command, const std::string& archive) {
    command.replace(command.find("ARCHIVE"), 7, Quote(archive));
    command.replace(command.find("PASS"), 4, Quote(kPassphrase));
    return command + " >/dev/null";
}

struct Case {
    int method;  // the plain functions' method index
    int encryption;
};

class ArchiveMethods : public testing::TestWithParam<Case> {};

TEST_P(ArchiveMethods, EveryToolThatKnowsTheMethodReadsIt) {
    const Case& c = GetParam();
    TempDir temp;
    std::string folder = MakeSample(temp);
    std::string archive = temp.Path("m.zip");
    CommandResult made = RunShell(Tool("create " + Quote(archive) + " " + Quote(folder) + " --method " +
                                       std::to_string(c.method) + " --level 6 --encryption " +
                                       std::to_string(c.encryption) + " --passphrase " + Quote(kPassphrase)));
    ASSERT_EQ(made.status, 0) << made.text;
    for (const Judge& judge : kJudges) {
        if (!HaveProgram(judge.program)) {
            std::printf("skipped %s: not installed\n", judge.program);
            continue;
        }
        if ((c.method == 2 && !judge.knows_deflate64) || (c.encryption == 2 && !judge.knows_aes) ||
            (c.method == 3 && c.encryption != 0 && !judge.knows_encrypted_bzip2) ||
            (c.method == 4 && !judge.knows_ppmd))
            continue;
        CommandResult result = RunShell(Fill(judge.command, archive));
        EXPECT_EQ(result.status, 0) << judge.program << ": " << result.text;
    }
    CommandResult back = RunShell(
        Tool("extract " + Quote(archive) + " " + Quote(temp.Path("out")) + " --passphrase " + Quote(kPassphrase)));
    ASSERT_EQ(back.status, 0) << back.text;
    std::string difference;
    EXPECT_TRUE(SameTrees(temp.Path("in"), temp.Path("out"), difference)) << difference;
}

// An item large enough to be parsed a segment at a time on several threads: text, bytes that do not compress and a
// run longer than a segment, in deflate and Deflate64.
TEST(ArchiveLargeItems, EveryToolThatKnowsTheMethodReadsThem) {
    TempDir temp;
    std::string data;
    for (int i = 0; data.size() < 2'000'000; ++i)
        data += "{\"frame\":" + std::to_string(i) + ",\"x\":" + std::to_string(i * 37 % 1920) + "}\n";
    uint32_t state = 99;
    for (int i = 0; i < 1'000'000; ++i) {
        state = state * 1103515245 + 12345;
        data += char(i % 64 < 48 ? state >> 24 : 0);
    }
    data += std::string(700'000, '\0') + "end";
    MakeTree(temp.Path("in/site"), {"movie.bin=" + data});
    for (int method : {1, 2}) {
        std::string const archive = temp.Path("large" + std::to_string(method) + ".zip");
        CommandResult made = RunShell(Tool("create " + Quote(archive) + " " + Quote(temp.Path("in/site")) +
                                           " --method " + std::to_string(method) + " --level 5"));
        ASSERT_EQ(made.status, 0) << made.text;
        for (const Judge& judge : kJudges) {
            if (!HaveProgram(judge.program) || (method == 2 && !judge.knows_deflate64))
                continue;
            CommandResult result = RunShell(Fill(judge.command, archive));
            EXPECT_EQ(result.status, 0) << judge.program << ", method " << method << ": " << result.text;
        }
        std::string const out = temp.Path("out" + std::to_string(method));
        CommandResult back = RunShell(Tool("extract " + Quote(archive) + " " + Quote(out)));
        ASSERT_EQ(back.status, 0) << back.text;
        EXPECT_TRUE(ReadWholeFile(out + "/site/movie.bin") == data) << method;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMethodAndCipher, ArchiveMethods,
                         testing::Values(Case{0, 0}, Case{0, 1}, Case{0, 2}, Case{1, 0}, Case{1, 1}, Case{1, 2},
                                         Case{2, 0}, Case{2, 1}, Case{2, 2}, Case{3, 0}, Case{3, 1}, Case{3, 2},
                                         Case{4, 0}, Case{4, 1}, Case{4, 2}));

// Archives that other programs make, each extracted here with its full content.
struct Maker {
    const char* name;
    const char* program;
    const char* command;  // run in the folder "in"; ARCHIVE is filled in
    bool encrypted;
};

constexpr Maker kMakers[] = {
    {"7zz stored", "7zz", "7zz a -tzip -mm=Copy ARCHIVE site", false},
    {"7zz deflate", "7zz", "7zz a -tzip -mm=Deflate ARCHIVE site", false},
    {"7zz deflate64", "7zz", "7zz a -tzip -mm=Deflate64 ARCHIVE site", false},
    {"7zz bzip2", "7zz", "7zz a -tzip -mm=BZip2 ARCHIVE site", false},
    {"7zz bzip2 aes256", "7zz", "7zz a -tzip -mm=BZip2 -pPASS -mem=AES256 ARCHIVE site", true},
    {"7zz ppmd", "7zz", "7zz a -tzip -mm=PPMd ARCHIVE site", false},
    {"7zz ppmd traditional", "7zz", "7zz a -tzip -mm=PPMd:mem=1m:o=4 -pPASS -mem=ZipCrypto ARCHIVE site", true},
    {"7zz traditional", "7zz", "7zz a -tzip -pPASS -mem=ZipCrypto ARCHIVE site", true},
    {"7zz aes128", "7zz", "7zz a -tzip -pPASS -mem=AES128 ARCHIVE site", true},
    {"7zz aes192", "7zz", "7zz a -tzip -pPASS -mem=AES192 ARCHIVE site", true},
    {"7zz aes256", "7zz", "7zz a -tzip -pPASS -mem=AES256 ARCHIVE site", true},
    {"zip", "zip", "zip -qr ARCHIVE site", false},
    {"zip encrypted", "zip", "zip -qr -P PASS ARCHIVE site", true},
    {"zip into a pipe", "zip", "zip -qr - site | cat > ARCHIVE", false},
    {"zip stored into a pipe", "zip", "zip -qr0 - site | cat > ARCHIVE", false},
    {"python to a stream that cannot seek", "python3",
     "python3 -c 'import os,sys,zipfile\n"
     "class S:\n"
     "    def __init__(s,f): s.f=f\n"
     "    def write(s,b): return s.f.write(b)\n"
     "    def flush(s): s.f.flush()\n"
     "out=S(open(sys.argv[1],\"wb\"))\n"
     "with zipfile.ZipFile(out,\"w\") as z:\n"
     "    for root,dirs,files in sorted(os.walk(\"site\")):\n"
     "        for name in sorted(files):\n"
     "            p=os.path.join(root,name)\n"
     "            z.write(p, compress_type=zipfile.ZIP_STORED if name==\"noise.bin\" else zipfile.ZIP_DEFLATED)\n"
     "' ARCHIVE",
     false},
};

TEST(ArchiveForeign, ArchivesOfOtherProgramsExtractWhole) {
    TempDir temp;
    MakeSample(temp);
    int index = 0;
    for (const Maker& maker : kMakers) {
        if (!HaveProgram(maker.program)) {
            std::printf("skipped %s: %s is not installed\n", maker.name, maker.program);
            continue;
        }
        std::string archive = temp.Path("foreign" + std::to_string(index) + ".zip");
        std::string out = temp.Path("out" + std::to_string(index++));
        std::string command = maker.command;
        command.replace(command.find("ARCHIVE"), 7, Quote(archive));
        if (size_t at = command.find("PASS"); at != std::string::npos)
            command.replace(at, 4, Quote(kPassphrase));
        CommandResult made = RunShell("cd " + Quote(temp.Path("in")) + " && { " + command + "; } >/dev/null");
        ASSERT_EQ(made.status, 0) << maker.name << ": " << made.text;
        CommandResult back = RunShell(Tool("extract " + Quote(archive) + " " + Quote(out) +
                                           (maker.encrypted ? " --passphrase " + Quote(kPassphrase) : "")));
        ASSERT_EQ(back.status, 0) << maker.name << ": " << back.text;
        std::string difference;
        std::string expected = temp.Path("in");
        if (std::string(maker.program) == "python3") {
            // Python adds files only: compare the files.
            for (const char* name : {"site/story.txt", "site/media/noise.bin", "site/a/b/c/deep.txt"})
                EXPECT_EQ(ReadWholeFile(out + "/" + name), ReadWholeFile(expected + "/" + name)) << name;
            continue;
        }
        EXPECT_TRUE(SameTrees(expected, out, difference)) << maker.name << ": " << difference;
    }
}

}  // namespace

// Writers on other systems store a name beyond their code page as UTF-8 and say so in its flag; the flag holds
// whatever host the archive names, here a FAT and an NTFS one.
TEST(ArchiveForeign, NamesFlaggedUtf8ReadTheSameFromEveryHost) {
    if (!HaveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TempDir temp;
    const std::string names[] = {"M\xC3\xBCller.txt", "\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA9t\xC3\xA9.txt"};
    std::string archive = temp.Path("windows.zip");
    CommandResult made = RunShell(
        "python3 -c 'import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
        "    for host, name in ((0, sys.argv[2]), (11, sys.argv[3])):\n"
        "        info = zipfile.ZipInfo(name)\n"
        "        info.create_system = host\n"
        "        z.writestr(info, name)' " +
        Quote(archive) + " " + Quote(names[0]) + " " + Quote(names[1]));
    ASSERT_EQ(made.status, 0) << made.text;
    std::string out = temp.Path("out");
    CommandResult back = RunShell(Tool("extract " + Quote(archive) + " " + Quote(out)));
    ASSERT_EQ(back.status, 0) << back.text;
    for (const std::string& name : names)
        EXPECT_EQ(ReadWholeFile(out + "/" + name), name);
}

// Writers that store a name in a code page add its UTF-8 form in an extra field of its own, with the CRC-32 of the
// name field it stands for; unzip and 7-Zip name the file by it. A name field that no longer matches its CRC was
// changed since by a writer that did not know the extra, and stays.
TEST(ArchiveForeign, NamesInACodePageTakeTheirUtf8FormFromItsExtra) {
    if (!HaveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    struct Row {
        int host;
        std::string stored;    // the name field, byte for byte
        std::string utf8;      // the extra's name
        std::string crcOf;     // the name whose CRC-32 the extra holds
        std::string expected;  // the file extracted
    };
    const Row rows[] = {
        {0, "caf\x82.txt", "caf\xC3\xA9.txt", "caf\x82.txt", "caf\xC3\xA9.txt"},          // code page 437, FAT
        {3, "M\xFCller.txt", "M\xC3\xBCller.txt", "M\xFCller.txt", "M\xC3\xBCller.txt"},  // Latin 1, Unix
        {11, "plain.txt", "other.txt", "renamed.txt", "plain.txt"},                       // a stale extra
    };
    auto hex = [](const std::string& bytes) {
        std::string text;
        for (unsigned char byte : bytes) {
            text += "0123456789abcdef"[byte >> 4];
            text += "0123456789abcdef"[byte & 15];
        }
        return text;
    };
    TempDir temp;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        const std::string archive = temp.Path("foreign.zip");
        // zipfile writes a name beyond ASCII as flagged UTF-8: the name field is put in place after.
        CommandResult made = RunShell(
            "python3 -c 'import struct, sys, zipfile, zlib\n"
            "host = int(sys.argv[2]); stored, utf8, crc_of = (bytes.fromhex(a) for a in sys.argv[3:6])\n"
            "stand_in = (b\"N\" * len(stored))\n"
            "info = zipfile.ZipInfo(stand_in.decode())\n"
            "info.create_system = host\n"
            "info.extra = struct.pack(\"<HHBI\", 0x7075, 5 + len(utf8), 1, zlib.crc32(crc_of)) + utf8\n"
            "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
            "    z.writestr(info, b\"data\")\n"
            "data = open(sys.argv[1], \"rb\").read().replace(stand_in, stored)\n"
            "open(sys.argv[1], \"wb\").write(data)' " +
            Quote(archive) + " " + std::to_string(row.host) + " " + hex(row.stored) + " " + hex(row.utf8) + " " +
            hex(row.crcOf));
        ASSERT_EQ(made.status, 0) << made.text;
        const std::string out = temp.Path("out" + std::to_string(row.host));
        CommandResult back = RunShell(Tool("extract " + Quote(archive) + " " + Quote(out)));
        ASSERT_EQ(back.status, 0) << back.text;
        EXPECT_EQ(RunShell("ls " + Quote(out)).text, row.expected + "\n");
    }
}

namespace {

// Writes an archive of a Windows host whose names have no flag and no extra, each in the code page beside it, and
// prints the names as Python's zipfile reads them. zipfile writes a name beyond ASCII as flagged UTF-8: each name field
// is put in place after.
CommandResult WriteArchiveOfWindows(const std::string& archive, const std::string& namesAndCodes) {
    return RunShell(
        "PYTHONIOENCODING=utf-8 python3 -c 'import io, sys, zipfile\n"
        "names = " +
        namesAndCodes +
        "\n"
        "buffer, swaps = io.BytesIO(), []\n"
        "with zipfile.ZipFile(buffer, \"w\") as z:\n"
        "    for i, (name, code) in enumerate(names):\n"
        "        stored = name.encode(code)\n"
        "        info = zipfile.ZipInfo(chr(65 + i) * (len(stored) - 1) + name[-1])\n"
        "        info.create_system = 0\n"
        "        z.writestr(info, name)\n"
        "        swaps.append((info.filename.encode(), stored))\n"
        "data = buffer.getvalue()\n"
        "for stand_in, stored in swaps:\n"
        "    data = data.replace(stand_in, stored)\n"
        "open(sys.argv[1], \"wb\").write(data)\n"
        "print(\"\\n\".join(sorted(i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist())))' " +
        Quote(archive));
}

}  // namespace

// The zip of Windows and older tools store a name in code page 437 with no flag and no extra, as the format takes
// such a name; Python's zipfile reads it so. Those names were read as Latin 1, so that "M\x81ller" came out with a
// control character in place of its u with diaeresis, and box and Greek letters as others.
TEST(ArchiveForeign, NamesOfWindowsInCodePage437ReadAsThatCodePage) {
    if (!HaveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TempDir temp;
    const std::string archive = temp.Path("windows.zip");
    CommandResult made = WriteArchiveOfWindows(
        archive,
        "[(\"M\u00fcller/\u00dcberblick.txt\", \"cp437\"), (\"caf\u00e9 \u00bd \u03b1\u00df \u2592.txt\", \"cp437\"), "
        "(\"Stra\u00dfe/\", \"cp437\")]");
    ASSERT_EQ(made.status, 0) << made.text;
    EXPECT_EQ(made.text,
              "M\xC3\xBCller/\xC3\x9C"
              "berblick.txt\n"
              "Stra\xC3\x9F"
              "e/\n"
              "caf\xC3\xA9 \xC2\xBD \xCE\xB1\xC3\x9F \xE2\x96\x92.txt\n");
    CommandResult listed = RunShell(Tool("list " + Quote(archive)));
    ASSERT_EQ(listed.status, 0) << listed.text;
    const std::string out = temp.Path("out");
    CommandResult back = RunShell(Tool("extract " + Quote(archive) + " " + Quote(out)));
    ASSERT_EQ(back.status, 0) << back.text;
    EXPECT_EQ(ReadWholeFile(out + "/M\xC3\xBCller/\xC3\x9C"
                                  "berblick.txt"),
              "M\xC3\xBCller/\xC3\x9C"
              "berblick.txt");
    EXPECT_EQ(ReadWholeFile(out + "/caf\xC3\xA9 \xC2\xBD \xCE\xB1\xC3\x9F \xE2\x96\x92.txt"),
              "caf\xC3\xA9 \xC2\xBD \xCE\xB1\xC3\x9F \xE2\x96\x92.txt");
    EXPECT_EQ(RunShell("LC_ALL=C ls -p " + Quote(out)).text,
              "M\xC3\xBCller/\nStra\xC3\x9F"
              "e/\ncaf\xC3\xA9 \xC2\xBD \xCE\xB1\xC3\x9F \xE2\x96\x92.txt\n");
}

// Some writers of Windows store a UTF-8 name with no flag; 7-Zip reads it as UTF-8, where code page 437 made
// "M\xC3\xBCller" into box letters. A name of that code page beside it is still read in it.
TEST(ArchiveForeign, UnflaggedUtf8NamesOfWindowsReadAsUtf8) {
    if (!HaveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TempDir temp;
    const std::string archive = temp.Path("windows.zip");
    CommandResult made =
        WriteArchiveOfWindows(archive, "[(\"M\u00fcller.txt\", \"utf-8\"), (\"B\u00fcro.txt\", \"cp437\")]");
    ASSERT_EQ(made.status, 0) << made.text;
    const std::string out = temp.Path("out");
    CommandResult back = RunShell(Tool("extract " + Quote(archive) + " " + Quote(out)));
    ASSERT_EQ(back.status, 0) << back.text;
    EXPECT_EQ(RunShell("LC_ALL=C ls " + Quote(out)).text, "B\xC3\xBCro.txt\nM\xC3\xBCller.txt\n");
    CommandResult seven = RunShell("LC_ALL=C.UTF-8 7zz l -ba " + Quote(archive) + " 2>&1");
    if (seven.status == 0) {
        EXPECT_NE(seven.text.find("M\xC3\xBCller.txt"), std::string::npos) << seven.text;
    }
}

// Other writers add exact times beside the DOS time, which holds the writer's local time in steps of 2 s and no year
// before 1980: zip a Unix extra in whole seconds, 7-Zip an NTFS one in tenths of a microsecond. A file extracted here
// takes the exact time, made in any zone.
TEST(ArchiveForeign, FilesTakeTheExactTimesOfOtherWriters) {
    struct Stamp {
        const char* name;
        long long seconds;  // since 1970, UTC
        long nanoseconds;
    };
    const Stamp stamps[] = {{"site/odd.txt", 1560594031, 123456700},  // 2019-06-15 10:20:31
                            {"site/old/before1980.txt", 162892800, 0},
                            {"site/old/before1970.txt", -86400, 500000000}};
    const Maker makers[] = {{"zip", "zip", "zip -qr ARCHIVE site", false},
                            {"7zz", "7zz", "7zz a -tzip ARCHIVE site", false}};
    TempDir temp;
    MakeTree(temp.Path("in/site"), {"odd.txt=odd", "old/", "old/before1980.txt=old", "old/before1970.txt=older"});
    for (const Stamp& stamp : stamps) {
        const struct timespec times[2] = {{stamp.seconds, stamp.nanoseconds}, {stamp.seconds, stamp.nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, temp.Path(std::string("in/") + stamp.name).c_str(), times, 0), 0) << stamp.name;
    }
    for (const Maker& maker : makers) {
        SCOPED_TRACE(maker.name);
        if (!HaveProgram(maker.program)) {
            std::printf("skipped %s: not installed\n", maker.program);
            continue;
        }
        const std::string archive = temp.Path(std::string(maker.name) + ".zip");
        std::string command = maker.command;
        command.replace(command.find("ARCHIVE"), 7, Quote(archive));
        // Nine hours east of where it is read.
        CommandResult made = RunShell("cd " + Quote(temp.Path("in")) + " && TZ=JST-9 " + command + " >/dev/null");
        ASSERT_EQ(made.status, 0) << made.text;
        const std::string out = temp.Path(std::string("out_") + maker.name);
        CommandResult back = RunShell("TZ=UTC0 " + Tool("extract " + Quote(archive) + " " + Quote(out)));
        ASSERT_EQ(back.status, 0) << back.text;
        for (const Stamp& stamp : stamps) {
            struct stat status = {};
            ASSERT_EQ(stat((out + "/" + stamp.name).c_str(), &status), 0) << stamp.name;
            const bool fine = std::string(maker.name) == "7zz";
            EXPECT_EQ(status.st_mtim.tv_sec, stamp.seconds) << stamp.name;
            EXPECT_EQ(status.st_mtim.tv_nsec, fine ? stamp.nanoseconds : 0) << stamp.name;
        }
    }
}
