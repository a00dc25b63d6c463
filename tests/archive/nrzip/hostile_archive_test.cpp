#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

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

const Damage kDamages[] = {
    {"wrong passphrase", "not it", [](std::string&) {}, "bad zip passphrase"},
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
            if (encryption == 0 && std::string(damage.name) == "wrong passphrase")
                continue;
            std::string bytes = ReadWholeFile(archive);
            damage.spoil(bytes);
            std::string spoiled = temp.Write("spoiled.zip", bytes);
            std::string target = temp.Path("target_" + std::to_string(encryption) + damage.name);
            CommandResult result = RunShell(
                Tool("extract " + Quote(spoiled) + " " + Quote(target) + " --passphrase " + Quote(damage.passphrase)));
            EXPECT_EQ(result.status, 1) << damage.name;
            // The traditional cipher checks one byte of its header, so one wrong passphrase in 256 gets past it, and
            // the data it then gives fails to decode instead: any error text will do there.
            const bool anyText = encryption == 1 && std::string(damage.name) == "wrong passphrase";
            if (!anyText) {
                EXPECT_NE(result.text.find(damage.expected), std::string::npos) << damage.name << ": " << result.text;
            }
            EXPECT_FALSE(result.text.empty()) << damage.name;
            // No partial file under the item's name.
            EXPECT_FALSE(Exists(target + "/site/a.txt")) << damage.name;
        }
    }
}

TEST(ArchiveHostile, NamesThatLeaveTheTargetAreRefused) {
    TempDir temp;
    const std::vector<CraftItem> hostile = {
        {.name = "../escaped.txt", .data = "x"},
        {.name = "/tmp/absolute-escape.txt", .data = "x"},
        {.name = "a/../../escaped2.txt", .data = "x"},
        {.name = "..\\escaped3.txt", .data = "x", .host = 0},  // a DOS host's separator becomes '/'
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

}  // namespace
