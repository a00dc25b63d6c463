/*
 * Writes small JSON files of shortcuts to a temporary folder, loads them into the shared manager
 * and checks what it then answers. The fixture is itself the handler that the tests register, so a
 * key that is dispatched shows up as its code in fCodes. Each Load sets up the manager from a
 * whole new text, and TearDown drops it. Several tests feed the manager's own Description back in,
 * so that writing and reading are checked against each other.
 */
#include <gmock/gmock.h>

#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"
#include "base/result_codes.h"
#include "gui/keys/qk_key_binding_manager.h"
#include "platform/input_codes.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/gui/keys/sample_bindings.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;

namespace {

using Manager = QK_KeyBindingManager;

// Two words, because nodes are matched by single words: one for "Other Panelvia" is expected to
// apply, one for "Other" is not.
constexpr const char* kProduct = "Pro Panelvia";
constexpr const char* kZoom = "/Windows/Main/Zoom";
constexpr const char* kPan = "/Windows/Main/Pan";
constexpr unsigned kShift = MODIFIER_SHIFT;
constexpr unsigned kCommand = MODIFIER_COMMAND;
constexpr unsigned kAlt = MODIFIER_OPTION;

std::pair<int, unsigned> Shortcut(int key, unsigned modifiers = 0) {
    return {key, modifiers};
}

class KeyBindingTest : public testing::Test, public QK_Handler {
protected:
    // Runs while the fixture still exists, so the manager goes before the handler that it may have
    // registered.
    void TearDown() override { Manager::sSharedMgr.reset(); }
    void HandleMessage(QK_Message* message) override { fCodes.push_back(message->fWhat); }

    // Overwrites the same Keys.json on each call and reads it as version 3. The result says
    // whether the manager accepted the text.
    bool Load(const std::string& text, bool clearDuplicates = false) {
        return Manager::InitWithProduct(kProduct, fDir.Write("Keys.json", text).c_str(), 3, false, false,
                                        clearDuplicates);
    }
    static Manager& Shared() { return *Manager::SharedMgr(); }
    // The action must be loaded, as the pointer is dereferenced unchecked. Where an action may be
    // missing, call BindingForAction and compare with nullptr.
    static QK_KeyBinding& Action(const char* name) { return *Shared().BindingForAction(name); }

    TempDir fDir;
    // In order of arrival, so a test can check the sequence as well as the codes.
    std::vector<int> fCodes;
};

TEST_F(KeyBindingTest, TheWrittenFileHasItsLayout) {
    ASSERT_TRUE(
        Load(FileJson(3, {ActionJson("A", "Q", "alt", R"("boundKey_FR": "a", "platform": "win64 mac win32",)")})));
    // Key codes of function keys run downwards: one less than F12 is F13, which is why the file
    // says QK_KEY_F13.
    Action("A").SetCustomBinding(KEY_F12 - 1, kAlt | kShift | kCommand);
    // The platforms "win64 mac win32" come back as "mac win": both kinds of win fold into one, in
    // a fixed order.
    EXPECT_EQ(Shared().Description(true).Std(),
              "{\n\t\"Version\": \"3\",\n\t\"group_platform\": \"\",\n\t\"group_product\": \"\",\n"
              "\t\"nodeTypeBranch\": true,\n\t\"groupNameKey\": \"Root\",\n\t\"Bindings\": [\n\t\t{\n"
              "\t\t\t\"modifiers\": \"alt\",\n\t\t\t\"modifiers_User\": \"alt shift cmd-ctrl\",\n"
              "\t\t\t\"actionDescriptionKey\": \"A\",\n\t\t\t\"boundKey\": \"Q\",\n\t\t\t\"boundKey_FR\": \"a\",\n"
              "\t\t\t\"boundKey_User\": \"QK_KEY_F13\",\n\t\t\t\"platform\": \"mac win\",\n\t\t\t\"product\": \"\",\n"
              "\t\t\t\"readonly\": false,\n\t\t\t\"nodeTypeBranch\": false\n\t\t}\n\t]\n}");
    EXPECT_EQ(Manager::GetBindingsVersion(fDir.Write("out", Shared().Description(true).View()).c_str()), 3);
    // The version alone does not make a file: without the other members the answer is 0, not 3.
    EXPECT_EQ(Manager::GetBindingsVersion(fDir.Write("short", R"({"Version": "3"})").c_str()), 0);
}

TEST_F(KeyBindingTest, QuotesAndBackslashesSurviveSavingAsValidJson) {
    ASSERT_TRUE(Load(SampleBindings()));
    Action(kZoom).SetCustomBinding('"', kShift);
    Action(kPan).SetCustomBinding('\\', 0);
    // A quote, backslashes, a newline and a control character, which JSON must escape, and a
    // letter outside ASCII.
    constexpr const char* kOddName = "[TOOLGROUP]\"C:\\tools\"\n\x01 é";
    Manager::AddGroupBinding(kOddName, "", 0);
    // The second round saves what the first one loaded, so an escape that is lost or doubled on
    // the way shows up.
    for (int round = 0; round < 2; ++round) {
        const QK_String text = Shared().Description(true);
        EXPECT_TRUE(text.Contains(R"("boundKey_User": "\u0022")") && text.Contains(R"("boundKey_User": "\u005C")"));
        ASSERT_TRUE(Load(text.Std()));
        EXPECT_EQ(Action(kZoom).Shortcut(), Shortcut('"', kShift));
        EXPECT_EQ(Action(kPan).Shortcut(), Shortcut('\\'));
        EXPECT_TRUE(Manager::BindingForGroup(kOddName));
    }
    // A parser other than the manager's own judges the file that the last Load wrote.
    EXPECT_EQ(std::system(("python3 -m json.tool " + fDir.Path("Keys.json") + " >/dev/null").c_str()), 0);
}

TEST_F(KeyBindingTest, TheUserBeatsTheLanguageWhichBeatsTheBase) {
    ASSERT_TRUE(Load(SampleBindings(3, R"("boundKey_User": "", "boundKey_FR": "w", "modifiers_FR": "shift",)")));
    QK_KeyBinding& zoom = Action(kZoom);
    // An empty key of the user is still a choice: it leaves Zoom without a key instead of falling
    // back to 'w' or 'z'.
    EXPECT_TRUE(zoom.fIsCustom);
    EXPECT_EQ(zoom.Shortcut(), Shortcut(0));
    int key = 0;
    unsigned modifiers = 0;
    // Passing true skips the user's empty key, so the French one answers.
    EXPECT_TRUE(zoom.GetBinding(key, modifiers, true, "FR"));
    EXPECT_EQ(Shortcut(key, modifiers), Shortcut('w', kShift));
    zoom.SetCustomBinding('z', 0);
    // The user's key now equals the base's 'z'. The call returns false but still fills in key and
    // modifiers.
    EXPECT_FALSE(zoom.GetBinding(key, modifiers, false, "DE"));
    EXPECT_EQ(Shortcut(key, modifiers), Shortcut('z'));
}

TEST_F(KeyBindingTest, OnlyNodesOfThisProductAndPlatformApply) {
    // ActionJson has already written an empty product and platform, so each member here is a
    // repeat, and the later one has to count.
    const std::pair<const char*, bool> cases[] = {{R"("product": "Other Panelvia",)", true},
                                                  {R"("product": "Other",)", false},
                                                  {R"("platform": "All win",)", true},
                                                  {R"("platform": "win linux",)", false}};
    for (const auto& [member, applies] : cases) {
        ASSERT_TRUE(Load(SampleBindings(3, member)));
        EXPECT_EQ(Shared().BindingForAction(kZoom) != nullptr, applies) << member;
        // A node that does not apply holds no key, so 'z' is free exactly when Zoom is absent.
        EXPECT_EQ(Shared().IsBindingAvailable('z', 0), !applies) << member;
    }
    QK_KeyBinding node(false);
    node.fProduct = "Pro Panelvia";
    // A leading minus excludes the product, here the very one that the node is for.
    node.SetIsSupportedProduct("-Pro Panelvia");
    EXPECT_FALSE(node.fProductSupported);
}

TEST_F(KeyBindingTest, DamagedFilesFailAndChangeNothing) {
    ASSERT_TRUE(Load(SampleBindings()));
    std::string deep = ActionJson("A", "a");
    // Groups nested this deep must be refused as damaged.
    for (int level = 0; level < 200; ++level)
        deep = GroupJson("G", {deep});
    // Unlike a repeated product, a second nodeTypeBranch makes the file damaged, and so do nodes
    // without the members of a node.
    const std::string damaged[] = {"",
                                   "{}",
                                   R"({"Version": "3", "nodeTypeBranch": false})",
                                   FileJson(3, {ActionJson("A", "a", "", R"("nodeTypeBranch": false,)")}),
                                   FileJson(3, {R"({"x": []})", R"({"x": []})"}),
                                   FileJson(3, {R"({"x": []})", GroupJson("G", {})}),
                                   FileJson(3, {deep})};
    for (const std::string& text : damaged) {
        const std::string path = fDir.Write("Bad.json", text);
        bool needsUpdate = false;
        EXPECT_EQ(Manager::BindingsFileRequiresUpdate(path.c_str(), 3, kProduct, needsUpdate, false),
                  Manager::kResultDamagedFile)
            << text;
        EXPECT_FALSE(Shared().UpdateBindings(path.c_str()));
    }
    // Well formed, but of version 2 while the manager holds version 3, so it is refused as well.
    EXPECT_FALSE(Shared().UpdateBindings(fDir.Write("Old.json", SampleBindings(2)).c_str()));
    // After all the refusals the key from the first Load still stands.
    EXPECT_EQ(Action(kZoom).fKey, 'z');

    // No byte that is lost or replaced may crash the reader, and no beginning is a whole file.
    const std::string whole = SampleBindings();
    // Steps of 3 taken modulo 7 run through all seven replacement characters. Results of the
    // replaced texts go unchecked, as a changed byte inside a name may leave a valid file.
    for (size_t place = 0; place < whole.size(); place += 3) {
        EXPECT_FALSE(Load(whole.substr(0, place)));
        Load(std::string(whole).replace(place, 1, 1, "[]{}\",\\"[place % 7]));
    }
}

TEST_F(KeyBindingTest, KeysReachTheirHandlersAlsoAfterAReload) {
    ASSERT_TRUE(Load(SampleBindings()));
    Manager& keys = Shared();
    EXPECT_EQ(keys.RegisterBinding("/Nothing", this, 9, true, false), Manager::kResultNoSuchAction);
    // Registrations now wait for UpdateKeyLists, so the first 'z' finds no handler.
    keys.fDeferKeyLists = true;
    keys.RegisterBinding(kZoom, this, 1, true, false);
    keys.RegisterBinding(kPan, this, 2, true, false);
    // Registered for key up only: F6 is taken on release and refused on press.
    keys.RegisterBinding("/Windows/Main/Play", this, 3, false, true);
    keys.RegisterBinding("/Menus/File/Open", this, 4, true, false);
    keys.RegisterBinding("[TOOL]brush", this, 5, true, false);
    EXPECT_FALSE(keys.ProcessKeyDown('z', 0));
    keys.UpdateKeyLists();
    // A capital finds the binding of 'z', so case does not matter.
    EXPECT_TRUE(keys.ProcessKeyDown('Z', 0));
    EXPECT_TRUE(keys.ProcessKeyUp(KEY_F6, 0));
    // Menu and tool shortcuts are refused here although they are registered. Key 0 must not match
    // Pan, which has no key yet.
    for (const auto& [key, modifiers] :
         {Shortcut('z', MODIFIER_CONTROL), Shortcut(KEY_F6), Shortcut('o', kCommand), Shortcut('b'), Shortcut(0)})
        EXPECT_FALSE(keys.ProcessKeyDown(key, modifiers)) << key;

    Action(kPan).SetCustomBinding('p', kAlt);
    // The handlers are not registered again: the reload has to keep them and give Pan its new key.
    ASSERT_TRUE(keys.UpdateBindings(fDir.Write("Mine.json", keys.Description(true).View()).c_str()));
    EXPECT_TRUE(keys.ProcessKeyDown('p', kAlt));
    keys.UnregisterHandler(this);
    EXPECT_FALSE(keys.ProcessKeyDown('z', 0));
    // 1 from 'Z', 3 from releasing F6, 2 from Alt+P. Refused keys leave nothing.
    EXPECT_THAT(fCodes, ElementsAre(1, 3, 2));
}

TEST_F(KeyBindingTest, LoadingClearsInvalidKeysAndTheLoserOfADuplicate) {
    ASSERT_TRUE(Load(SampleBindings(3, R"("boundKey_User": "QK_KEY_F9",)")));
    // The file loads, but plain F9 is not allowed for Zoom, and the key becomes 0 instead of going
    // back to 'z'.
    EXPECT_EQ(Action(kZoom).fKey, 0);
    // Zoom's 'b' collides with the brush's. With clearDuplicates set Zoom loses its key and the
    // brush keeps it.
    ASSERT_TRUE(Load(SampleBindings(3, R"("boundKey_User": "b",)"), true));
    EXPECT_EQ(Action(kZoom).fKey, 0);
    EXPECT_EQ(Action("[TOOL]brush").fKey, 'b');
}

TEST_F(KeyBindingTest, RulesAndSuggestions) {
    const struct {
        int key;
        unsigned modifiers;
        int kind;
        // Part of the expected reason, or null when the shortcut is valid.
        const char* objection;
    } cases[] = {{'q', kCommand, BINDING_MENU, nullptr},
                 {'q', kCommand | kShift, BINDING_MENU, "by the System"},
                 {'q', kAlt, BINDING_TOOL, "only include"},
                 {'q', kShift, BINDING_MENU, "must include"},
                 {KEY_F9, kShift, BINDING_OTHER, nullptr},
                 {KEY_DELETE, kShift, BINDING_OTHER, "general"},
                 {'.', kCommand, BINDING_MENU, "period"},
                 {'a', kAlt, BINDING_WINDOW, "Apply"},
                 {0, 0, BINDING_MENU, nullptr}};
    for (const auto& each : cases) {
        QK_String reason;
        EXPECT_EQ(Manager::IsValidBinding(each.key, each.modifiers, each.kind, &reason), !each.objection);
        // For a valid shortcut this looks for "", which every text contains, so its reason is not
        // checked.
        EXPECT_THAT(reason.Std(), testing::HasSubstr(each.objection ? each.objection : ""));
    }

    ASSERT_TRUE(Load(SampleBindings()));
    std::vector<QKKeyBindingSuggestion> suggestions;
    Shared().SuggestKeyBindings(BINDING_MENU, suggestions, 10);
    std::string keys;
    for (const QKKeyBindingSuggestion& suggestion : suggestions)
        keys += static_cast<char>(suggestion.fKey);
    // The gaps at o and s are the keys that the sample's menu already uses with Command. Eleven
    // letters come for an argument of 10, so that is no exact count.
    EXPECT_EQ(keys, "jklmnpqrtuv");
    EXPECT_EQ(suggestions.front().Description(), "cmd-ctrl J");
}

TEST_F(KeyBindingTest, UpgradingKeepsFreeChoicesAndTheOldFile) {
    const std::string defaults = fDir.Write("Defaults.json", SampleBindings());
    // Three fates of a user's key: 'b' is taken by the brush in the defaults, so Zoom returns to
    // 'z'; 'p' is free and stays; 'n' belongs to a tool that the defaults lack.
    const std::string oldText = FileJson(2, {ActionJson(kZoom, "z", "", R"("boundKey_User": "b",)"),
                                             ActionJson(kPan, "", "", R"("boundKey_User": "p",)"),
                                             ActionJson("[TOOL]pen", "", "", R"("boundKey_User": "n",)")});
    const std::string path = fDir.Write("Mine.json", oldText);
    // With this name taken, the old file has to be kept under the next one, "_Obsolete.txt 2".
    fDir.Write("Mine.json_Obsolete.txt", "earlier");
    const auto upgrade = [&] {
        return Manager::UpdateBindingsFileToCurrentVersion(
            path.c_str(), defaults.c_str(), kProduct, [](QK_KeyBinding* root, const char*) {
                // Gives the pen a node in the new tree, without which its 'n' would have no place.
                root->AddChild(std::make_unique<QK_KeyBinding>(false))->fActionDescKey = "[TOOL]pen";
                root->fChildren.back()->SetIsSupportedProduct("");
                root->fChildren.back()->SetIsSupportedPlatform(0);
            });
    };
    {
        // The upgraded text has more nodes than the old one and cannot be written within this
        // limit. The block ends the limit before the second attempt.
        const FileSizeLimit fullDisk(oldText.size());
        EXPECT_FALSE(upgrade());
    }
    EXPECT_EQ(ReadWholeFile(path), oldText);

    ASSERT_TRUE(upgrade());
    EXPECT_EQ(ReadWholeFile(path + "_Obsolete.txt 2"), oldText);
    ASSERT_TRUE(Load(ReadWholeFile(path)));
    EXPECT_EQ(Action(kZoom).fKey, 'z');
    EXPECT_EQ(Action(kPan).fKey, 'p');
    EXPECT_EQ(Action("[TOOL]pen").fKey, 'n');
}

}  // namespace
