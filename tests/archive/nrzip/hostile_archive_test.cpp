#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/nrzip/nrzip.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Tool(const std::string& arguments) {
    return Quote(ZipArchiveTool()) + " " + arguments;
}

bool Exists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// Every file below `folder`, as a list of relative names.
std::string Listing(const std::string& folder) {
    return RunShell("cd " + Quote(folder) + " 2>/dev/null && find . | sort").text;
}

// A damaged or hostile archive ends in the toolkit's error text, and nothing lands outside the target folder.
struct Damage {
    const char* name;
    const char* passphrase;
    void (*spoil)(std::string& bytes);
    const char* expected;  // a part of the error text
};

// The offset of the first item's data in an archive we made: after the 30-byte local header and its name.
size_t FirstData(const std::string& bytes) {
    size_t name = uint8_t(bytes[26]) | uint8_t(bytes[27]) << 8;
    size_t extra = uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8;
    return 30 + name + extra;
}

// Gives every header of the archive's one item a method that other packers write and we do not read.
void MakeLzma(std::string& bytes) {
    constexpr uint8_t kLzma = 14;
    bytes[8] = char(kLzma);
    bytes[bytes.find("PK\1\2") + 10] = char(kLzma);
}

const Damage kDamages[] = {
    {"wrong passphrase", "not it", [](std::string&) {}, "bad zip passphrase"},
    {"no passphrase", "", [](std::string&) {}, "the zip item is encrypted, and no passphrase was given"},
    {"unknown method", "", MakeLzma, "unsupported zip compression method 14 (LZMA) of zip item \"site/a.txt\""},
    {"flipped byte", "pass", [](std::string& b) { b[FirstData(b) + 40] ^= 0x10; }, ""},
    {"truncated", "pass", [](std::string& b) { b.resize(b.size() / 2); }, "cannot locate the zip end header group"},
};

TEST(ArchiveHostile, DamageEndsInTheToolkitsText) {
    TempDir temp;
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "page " + std::to_string(i) + "\n";
    MakeTree(temp.Path("in/site"), {"a.txt=" + text});
    for (int encryption : {0, 1, 2}) {
        std::string archive = temp.Path("good.zip");
        ASSERT_EQ(RunShell(Tool("create " + Quote(archive) + " " + Quote(temp.Path("in/site")) + " --encryption " +
                                std::to_string(encryption) + " --passphrase pass"))
                      .status,
                  0);
        for (const Damage& damage : kDamages) {
            const std::string name = damage.name;
            if (encryption == 0 && name.ends_with("passphrase"))
                continue;
            // An encrypted item's method lies under its cipher's record.
            if (encryption != 0 && name == "unknown method")
                continue;
            std::string bytes = ReadWholeFile(archive);
            damage.spoil(bytes);
            std::string spoiled = temp.Write("spoiled.zip", bytes);
            std::string target = temp.Path("target_" + std::to_string(encryption) + damage.name);
            CommandResult result = RunShell(
                Tool("extract " + Quote(spoiled) + " " + Quote(target) + " --passphrase " + Quote(damage.passphrase)));
            EXPECT_EQ(result.status, 1) << damage.name;
            // The traditional cipher checks one byte of its header, so one wrong passphrase in 256 gets past it, and
            // the data it then gives fails to decode instead, with a word on the passphrase.
            const bool pastCheck = encryption == 1 && name == "wrong passphrase" &&
                                   result.text.find("the passphrase may be wrong") != std::string::npos;
            if (!pastCheck) {
                EXPECT_NE(result.text.find(damage.expected), std::string::npos) << damage.name << ": " << result.text;
            }
            EXPECT_FALSE(result.text.empty()) << damage.name;
            // No partial file under the item's name, nor the folders made for it.
            EXPECT_FALSE(Exists(target)) << damage.name;
        }
    }
}

// Most packers list a folder before what it holds: a wrong passphrase refuses the first file, and the folders made
// before it go too, the target folder with them when the extraction made it; one that was there stays. The right
// passphrase gives every folder, the empty one too, its stored time.
TEST(ArchiveHostile, AWrongPassphraseLeavesNoFoldersBehind) {
    TempDir temp;
    constexpr time_t kStored = 1700000000;
    constexpr uint64_t kFiletimeOfEpoch = 116444736000000000ull;  // 100 ns ticks from 1601 to 1970
    _NRZipItemInfo info;
    info.modification_time = info.creation_time = kFiletimeOfEpoch + uint64_t(kStored) * 10000000;
    const std::string kept = temp.Path("kept");
    ASSERT_EQ(::mkdir(kept.c_str(), 0755), 0);
    for (int encryption : {1, 2}) {
        SCOPED_TRACE(encryption);
        const std::string archive = temp.Path("folders_first.zip");
        NRZipHandle handle = nullptr;
        ASSERT_TRUE(NRZipArchiveCreate(archive.c_str(), true, 1, 5, "pass", encryption, &handle));
        for (const char* folder : {"top", "top/empty", "top/sub"})
            ASSERT_TRUE(NRZipDirectoryCreate(handle, folder, &info));
        ASSERT_TRUE(NRZipFileCreate(handle, "top/sub/f.txt", &info, true));
        ASSERT_TRUE(NRZipFileWrite(handle, "secret", 6));
        ASSERT_TRUE(NRZipFileFinish(handle));
        ASSERT_TRUE(NRZipArchiveFinish(handle, nullptr)) << NRZipGetLastErrorMessage(nullptr);

        const std::string made = temp.Path("made/out");
        for (const std::string& target : {made, kept}) {
            CommandResult result =
                RunShell(Tool("extract " + Quote(archive) + " " + Quote(target) + " --passphrase 'not it'"));
            EXPECT_EQ(result.status, 1) << result.text;
            EXPECT_NE(result.text.find("passphrase"), std::string::npos) << result.text;
        }
        EXPECT_FALSE(Exists(temp.Path("made")));
        EXPECT_EQ(Listing(kept), ".\n");

        CommandResult result = RunShell(Tool("extract " + Quote(archive) + " " + Quote(made) + " --passphrase pass"));
        ASSERT_EQ(result.status, 0) << result.text;
        EXPECT_EQ(Listing(made), ".\n./top\n./top/empty\n./top/sub\n./top/sub/f.txt\n");
        for (const char* name : {"top", "top/empty", "top/sub", "top/sub/f.txt"}) {
            struct stat status;
            ASSERT_EQ(::stat((made + "/" + name).c_str(), &status), 0) << name;
            EXPECT_LE(std::abs(status.st_mtime - kStored), 2) << name;  // zip keeps times in steps of two seconds
        }
        ASSERT_EQ(RunShell("rm -r " + Quote(temp.Path("made"))).status, 0);
    }
}

TEST(ArchiveHostile, NamesThatLeaveTheTargetAreRefused) {
    TempDir temp;
    const std::vector<CraftItem> hostile = {
        {.name = "../escaped.txt", .data = "x"},
        {.name = "/tmp/absolute-escape.txt", .data = "x"},
        {.name = "a/../../escaped2.txt", .data = "x"},
        {.name = "..\\escaped3.txt", .data = "x", .host = 0},  // a DOS host's separator becomes '/'
        {.name = "sub/..\\..\\escaped3.txt", .data = "x", .host = 0},
        {.name = "sub\\..\\..\\escaped3.txt", .data = "x", .host = 3},
        {.name = std::string("nul\0hidden.txt", 14), .data = "x"},
    };
    for (const CraftItem& item : hostile) {
        std::string archive = temp.Path("hostile.zip");
        CraftStoredArchive(archive, {{.name = "fine.txt", .data = "fine"}, item});
        std::string target = temp.Path("deep/target");
        RunShell("mkdir -p " + Quote(target));
        std::string before = Listing(temp.Path("."));
        CommandResult result = RunShell(Tool("extract " + Quote(archive) + " " + Quote(target)));
        EXPECT_EQ(result.status, 1) << item.name;
        EXPECT_NE(result.text.find("zip item name leads outside the target folder"), std::string::npos) << result.text;
        EXPECT_FALSE(Exists(temp.Path("deep/escaped.txt")));
        EXPECT_FALSE(Exists(temp.Path("escaped2.txt")));
        EXPECT_FALSE(Exists(temp.Path("deep/escaped3.txt")));
        EXPECT_FALSE(Exists(target + "/nul"));
        EXPECT_FALSE(Exists("/tmp/absolute-escape.txt"));
        RunShell("rm -rf " + Quote(target));
    }
}

// Writes the Python script `script` into `temp` and runs it there.
void RunPython(const TempDir& temp, const std::string& script) {
    temp.Write("make.py", script);
    CommandResult result = RunShell("cd " + Quote(temp.Path()) + " && python3 make.py");
    ASSERT_EQ(result.status, 0) << result.text;
}

// `zip -y` stores links as links: inside the folder they are made again, pointing outside they are passed over.
TEST(ArchiveHostile, SymbolicLinksStayInsideTheTarget) {
    if (!HaveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    TempDir temp;
    MakeTree(temp.Path("site"), {"target.txt=t", "sub/", "sub/s.txt=s"});
    const std::pair<const char*, const char*> links[] = {
        {"site/in.txt", "target.txt"}, {"site/dirlink", "sub"},       {"site/sub/up.txt", "../target.txt"},
        {"site/out", "../../../x"},    {"site/abs", "/etc/hostname"}, {"site/sub/climb", "../../../x"}};
    for (const auto& [name, target] : links)
        ASSERT_EQ(::symlink(target, temp.Path(name).c_str()), 0);
    ASSERT_EQ(RunShell("cd " + Quote(temp.Path()) + " && zip -qry links.zip site").status, 0);
    std::string out = temp.Path("out");
    CommandResult result = RunShell(Tool("extract " + Quote(temp.Path("links.zip")) + " " + Quote(out)));
    EXPECT_EQ(result.status, 0) << result.text;
    for (const char* made : {"site/in.txt", "site/dirlink", "site/sub/up.txt"}) {
        struct stat status;
        ASSERT_EQ(::lstat((out + "/" + made).c_str(), &status), 0) << made;
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << made;
    }
    EXPECT_EQ(ReadWholeFile(out + "/site/sub/up.txt"), "t");
    for (const char* skipped : {"site/out", "site/abs", "site/sub/climb"}) {
        EXPECT_FALSE(Exists(out + "/" + skipped)) << skipped;
        EXPECT_NE(result.text.find("skipped " + out + "/" + skipped + ": it is a symbolic link to"), std::string::npos)
            << result.text;
    }

    // A link that the archive made is no way out: neither for a later item nor for a later link.
    RunPython(temp,
              "import zipfile\n"
              "def link(z, name, target):\n"
              "    info = zipfile.ZipInfo(name)\n"
              "    info.create_system = 3\n"
              "    info.external_attr = 0o120777 << 16\n"
              "    z.writestr(info, target)\n"
              "with zipfile.ZipFile('through.zip', 'w') as z:\n"
              "    link(z, 'here', '.')\n"
              "    link(z, 'up', 'here/../escaped')\n"
              "with zipfile.ZipFile('into.zip', 'w') as z:\n"
              "    link(z, 'here', '.')\n"
              "    z.writestr('here/x.txt', 'x')\n"
              "with zipfile.ZipFile('later.zip', 'w') as z:\n"
              "    link(z, 'early', 'next/../escaped')\n"
              "    link(z, 'next', '.')\n"
              "with zipfile.ZipFile('backslash.zip', 'w') as z:\n"
              "    z.writestr('a\\\\b/', '')\n"
              "    link(z, 'over', 'a\\\\b/../../escaped')\n"
              "    link(z, 'a\\\\b/under', '../../escaped')\n"
              "    link(z, 'a\\\\b/kept', '../a\\\\b')\n");
    std::string deep = temp.Path("deep/target");
    result = RunShell(Tool("extract " + Quote(temp.Path("through.zip")) + " " + Quote(deep)));
    EXPECT_EQ(result.status, 0) << result.text;
    EXPECT_FALSE(Exists(deep + "/up"));
    EXPECT_NE(result.text.find("skipped " + deep + "/up"), std::string::npos) << result.text;
    result = RunShell(Tool("extract " + Quote(temp.Path("into.zip")) + " " + Quote(deep)));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.text.find("zip item name leads through a link that the archive made"), std::string::npos)
        << result.text;
    // Nor is a link that an earlier link's ".." climbs from: "next" is made a link to the top after "early".
    std::string later = temp.Path("later/target");
    result = RunShell(Tool("extract " + Quote(temp.Path("later.zip")) + " " + Quote(later)));
    EXPECT_EQ(result.status, 0) << result.text;
    EXPECT_FALSE(Exists(later + "/early"));
    EXPECT_NE(result.text.find("skipped " + later + "/early"), std::string::npos) << result.text;

    // A Unix name may hold a backslash, which this system takes for a character of the name: "a\\b" is one folder,
    // and two ".." from inside it leave the target.
    std::string flat = temp.Path("flat/target");
    result = RunShell(Tool("extract " + Quote(temp.Path("backslash.zip")) + " " + Quote(flat)));
    EXPECT_EQ(result.status, 0) << result.text;
    for (const char* skipped : {"over", "a\\b/under"}) {
        EXPECT_FALSE(Exists(flat + "/" + skipped)) << skipped;
        EXPECT_NE(result.text.find("skipped " + flat + "/" + skipped), std::string::npos) << result.text;
    }
    struct stat status;
    EXPECT_EQ(::lstat((flat + "/a\\b/kept").c_str(), &status), 0);
}

// A link passed over with a warning writes nothing: a wrong passphrase on the file after it still takes away the
// folders made before it. Other packers store a link as it is, the one here unencrypted and the file after it not.
TEST(ArchiveHostile, ALinkPassedOverLeavesAWrongPassphraseNothingToKeep) {
    if (!HaveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    TempDir temp;
    MakeTree(temp.Path("site"), {"top/", "top/sub/"});
    ASSERT_EQ(::symlink("../../../../x", temp.Path("site/top/out").c_str()), 0);
    ASSERT_EQ(RunShell("cd " + Quote(temp.Path("site")) + " && zip -qry ../mixed.zip top").status, 0);
    MakeTree(temp.Path("site"), {"top/sub/f.txt=secret"});
    ASSERT_EQ(RunShell("cd " + Quote(temp.Path("site")) + " && zip -q -P pass ../mixed.zip top/sub/f.txt").status, 0);
    const std::string archive = temp.Path("mixed.zip");
    const std::string made = temp.Path("made/out");
    CommandResult result = RunShell(Tool("extract " + Quote(archive) + " " + Quote(made) + " --passphrase 'not it'"));
    EXPECT_EQ(result.status, 1) << result.text;
    EXPECT_NE(result.text.find("skipped " + made + "/top/out: it is a symbolic link"), std::string::npos)
        << result.text;
    EXPECT_NE(result.text.find("passphrase"), std::string::npos) << result.text;
    EXPECT_FALSE(Exists(temp.Path("made")));

    result = RunShell(Tool("extract " + Quote(archive) + " " + Quote(made) + " --passphrase pass"));
    ASSERT_EQ(result.status, 0) << result.text;
    EXPECT_EQ(Listing(made), ".\n./top\n./top/sub\n./top/sub/f.txt\n");
}

// Output far beyond what the archive's size makes plausible is refused, at the default limits and at the caller's.
TEST(ArchiveHostile, ExtractionPastItsLimitIsRefused) {
    TempDir temp;
    RunPython(temp,
              "import zipfile\n"
              "with zipfile.ZipFile('bomb.zip', 'w', zipfile.ZIP_BZIP2) as z:\n"
              "    with z.open('zeros.bin', 'w', force_zip64=True) as f:\n"
              "        for i in range(110): f.write(bytes(1 << 20))\n"
              "with zipfile.ZipFile('small.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "    for i in range(4): z.writestr('part%d.bin' % i, bytes(1 << 20))\n");
    CommandResult result = RunShell(Tool("extract " + Quote(temp.Path("bomb.zip")) + " " + Quote(temp.Path("out"))));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.text.find("extracting \"zeros.bin\" would unpack more than 104857600 bytes from this archive, "
                               "its limit (1000 times its size past the first 104857600 bytes): a possible zip bomb"),
              std::string::npos)
        << result.text;
    EXPECT_FALSE(Exists(temp.Path("out/zeros.bin")));

    // 4 MB from some 16 KB: within the defaults, but not within 1 MB, nor within 10 times past the first 2 MB.
    struct Limit {
        uint64_t max_bytes;
        uint32_t max_ratio;
        uint64_t free_bytes;
        int extracted;  // items
    };
    const Limit limits[] = {{0, 1000, 100 << 20, 4}, {1 << 20, 0, 0, 1}, {0, 10, 2 << 20, 2}, {0, 0, 0, 4}};
    for (const Limit& limit : limits) {
        NRZipHandle handle = nullptr;
        ASSERT_TRUE(NRZipArchiveOpen(temp.Path("small.zip").c_str(), nullptr, &handle));
        ASSERT_TRUE(NRZipSetExtractionLimits(handle, limit.max_bytes, limit.max_ratio, limit.free_bytes));
        int extracted = 0;
        NRZipItemHandle item = nullptr;
        while (NRZipGetNextItemHandle(handle, &item) &&
               NRZipExtractItemTo(handle, item, temp.Path("small").c_str(), true, false))
            ++extracted;
        EXPECT_EQ(extracted, limit.extracted) << limit.max_bytes << " " << limit.max_ratio;
        if (extracted < 4) {
            EXPECT_NE(std::string(NRZipGetLastErrorMessage(handle)).find("a possible zip bomb"), std::string::npos);
        }
        NRZipArchiveClose(handle);
    }
}

}  // namespace
