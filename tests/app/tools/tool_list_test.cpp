/*
 * Checks how a tool list is read from text, written back and brought up to the program's version.
 * The fixture puts each text in a temporary folder, reads it through ToolList and flattens the
 * entries to strings, so one comparison covers kind, text and order. Those strings start with the
 * kind's number: 1 for a group, 2 a spacer, 3 a tool, 4 a button, 5 a colour.
 */
#include <gmock/gmock.h>

#include <sys/stat.h>

#include "app/tools/tool_list.h"
#include "base/util/scope_guard.h"
#include "gfx/image/qk_color_ops.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;

namespace {

class ToolListTest : public testing::Test {
protected:
    // Calls that share a name share a file, so a test that needs two lists on disk must pass a
    // name.
    ToolList Read(const std::string& text, const char* name = "list.txt") {
        ToolList list(fFolder.Write(name, text).c_str());
        EXPECT_TRUE(list.Read());
        return list;
    }

    static std::vector<std::string> Entries(const ToolList& list) {
        std::vector<std::string> entries;
        for (int index = 0; index < list.CountEntries(); ++index) {
            const ToolListEntry& entry = *list.EntryAtIndex(index);
            entries.push_back(std::to_string(entry.fKind) + " " + entry.fText.Buffer());
        }
        return entries;
    }

    TempDir fFolder;
};

TEST_F(ToolListTest, ReadsKeywordsInAnyCaseAndSkipsCommentsAndOtherWords) {
    const ToolList list = Read(
        "/* zephra_version 12 */\n"
        "GROUP \"/Tools/Group/Move=Move\"\n"
        "Tool\tQK_Move\t...\n"
        "/* tool Hidden */ spacer button Go ...\n"
        "/*glued tool Seen\n"
        "color 300 -4 12 255\n"
        "tool qk_move\n");
    EXPECT_EQ(list.fVersion, 12);
    // A comment mark glued to the next word opens no comment, so Seen is read while Hidden is not.
    // Colour parts are held to 0 to 255: 300 becomes 255 and -4 becomes 0.
    EXPECT_THAT(Entries(list), ElementsAre("1 \"/Tools/Group/Move=Move\"", "3 QK_Move", "2 spacer", "4 Go", "3 Seen",
                                           "5 255 0 12 255", "3 qk_move"));
    EXPECT_EQ(list.IndexOfEntry(list.EntryAtIndex(6)), 6);
}

TEST_F(ToolListTest, VersionsAndDamage) {
    // The version stays 0 unless its comment comes before the entries, has a space after the
    // opening mark and holds a number.
    EXPECT_EQ(Read("/*zephra_version 12 */ tool A").fVersion, 0);
    EXPECT_EQ(Read("tool A\n/* zephra_version 12 */").fVersion, 0);
    EXPECT_EQ(Read("/* zephra_version x */").fVersion, 0);
    // Reading stops at a keyword that lacks its words.
    EXPECT_THAT(Entries(Read("tool A color 1 2 3")), ElementsAre("3 A"));
    // The x is no number, so the colour is dropped and tool B is not reached, yet Read still
    // returns true.
    EXPECT_THAT(Entries(Read("tool A color 1 2 x tool B")), ElementsAre("3 A"));

    ToolList missing(fFolder.Path("none.txt").c_str());
    EXPECT_FALSE(missing.Read());
    EXPECT_EQ(missing.CountEntries(), 0);
}

TEST_F(ToolListTest, ColorEntriesBrightenTheirColor) {
    // The colour theme sets it.
    const rgb_color themeFill = std::exchange(QK_ColorOps::WidgetFill, {204, 204, 204, 255});
    // The fill colour is shared by the whole process, so it must be put back however the test
    // ends.
    const ScopeGuard restore([themeFill] { QK_ColorOps::WidgetFill = themeFill; });
    struct Case {
        const char* text;
        rgb_color color;
    } const cases[] = {
        {"200 200 200 255", {220, 220, 220, 255}},
        {"250 250 250 255", {255, 255, 255, 255}},
        {"10 0 100 30", {11, 0, 110, 30}},
        {"", {204, 204, 204, 255}},     // the widget fill colour, as it is
        {"1 2", {224, 224, 224, 255}},  // the widget fill colour, brightened
    };
    for (const Case& test : cases) {
        // Brightening adds a tenth to red, green and blue, drops the fraction and stops at 255;
        // alpha stays. So 204 gives 224 and 250 gives 255.
        ToolListEntry entry(ToolListEntry::kColor, test.text);
        EXPECT_EQ(*entry.Color(), test.color) << test.text;
    }
    EXPECT_EQ(ToolListEntry(ToolListEntry::kTool, "A").Color(), nullptr);
}

TEST_F(ToolListTest, WritesWhatItReadsButTheOtherGroup) {
    const std::string text =
        "/* zephra_version 3 */\n"
        "/* keyboard shortcuts are now set in the application */\n"
        "/* for format compatibility placeholders are retained below */\n"
        "\ngroup Move\n"
        "tool\tQK_Move\t...\n"
        "spacer\n"
        "button\tGo\t...\n"
        "color 1 2 3 4\n"
        "\n";
    const ToolList list = Read(text + "group Other\ntool Lost\n");
    const std::string copy = fFolder.Path("copy.txt");
    ASSERT_TRUE(list.Write(copy.c_str()));
    EXPECT_EQ(ReadWholeFile(copy), text);
}

TEST_F(ToolListTest, AFailedWriteSaysSoAndKeepsTheFile) {
    ToolList list = Read("/* zephra_version 3 */ tool Mine");
    list.InsertEntry(std::make_unique<ToolListEntry>(ToolListEntry::kTool, "More"), -1);
    EXPECT_FALSE(list.Write(fFolder.Path("no such folder/list.txt").c_str()));
    EXPECT_FALSE(ToolList(nullptr).Write());

    // A folder that may not be written to: the old list stays whole.
    ASSERT_EQ(chmod(fFolder.Path().c_str(), 0555), 0);
    // The result is held until the folder's mode is restored, so a failed check cannot leave the
    // folder locked.
    const bool written = list.Write();
    chmod(fFolder.Path().c_str(), 0755);
    // Root may write whatever the mode bits say, so nothing is checked for it.
    if (geteuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadWholeFile(fFolder.Path("list.txt")), "/* zephra_version 3 */ tool Mine");
    }
}

TEST_F(ToolListTest, UpgradingAddsNewGroupsAndToolsWhereTheProgramHasThem) {
    const std::string current = fFolder.Write("current.txt",
                                              "/* zephra_version 4 */\n"
                                              "group Move tool qk_a tool qk_b spacer tool qk_new1\n"
                                              "group Draw tool qk_d\n"
                                              "group Paint tool qk_p tool qk_q\n");
    ToolList user = Read(
        "/* zephra_version 3 */\n"
        "group Move tool mine tool qk_a tool qk_b tool qk_dropped tool Extra\n");
    // In the program's list qk_new1 comes after qk_b, so it lands behind the user's qk_b. The list
    // lacks qk_dropped, which goes, while mine and Extra, without the prefix, stay.
    ASSERT_TRUE(user.UpdateToCurrentVersion(current.c_str()));
    EXPECT_EQ(user.fVersion, 4);
    EXPECT_THAT(Entries(user), ElementsAre("1 Move", "3 mine", "3 qk_a", "3 qk_b", "3 qk_new1", "3 Extra", "1 Draw",
                                           "3 qk_d", "1 Paint", "3 qk_p", "3 qk_q"));

    // Nothing changes against a list of the same version.
    ToolList same = Read("/* zephra_version 4 */ group Move tool mine", "same.txt");
    ASSERT_TRUE(same.UpdateToCurrentVersion(current.c_str()));
    EXPECT_THAT(Entries(same), ElementsAre("1 Move", "3 mine"));
    EXPECT_FALSE(same.UpdateToCurrentVersion(fFolder.Path("gone.txt").c_str()));
}

}  // namespace
