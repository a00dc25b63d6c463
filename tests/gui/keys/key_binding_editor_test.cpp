/*
 * Runs the key binding editor as a modal window on files in a temporary home and checks its
 * widgets, the files and what it tells its host. SetUp installs the shared manager and a host
 * whose callbacks record into the fixture. Edit opens the editor and does a test's work from
 * inside the modal loop, then closes it. Effects that must outlast the editor are checked after
 * Edit returns.
 */
#include "gui/keys/key_binding_editor.h"

#include <string>
#include <vector>

#include "base/text/app_strings.h"
#include "gui/keys/key_binding_host.h"
#include "gui/keys/key_binding_row.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_short_button.h"
#include "tests/gui/keys/sample_bindings.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/widget_test.h"

using testing::HasSubstr;

namespace {

// Rows of the sample.
constexpr int kOpenRow = 1;
// Positions in the binding list, not indices of actions; Choose likewise takes positions in a
// menu, where the defaults are item 0 of the settings popup.
constexpr int kSaveRow = 2;
constexpr int kZoomRow = 4;
constexpr int kPanRow = 5;

class KeyBindingEditorTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        const std::string defaults = fHome.Write("resources/KeyBindings.json", SampleBindings());
        // Alerts need their icons.
        for (const char* icon : {"exclamation", "information", "question"})
            QK_App::gApp->ResourceImage(icon);
        // Comes after the icons are fetched, because the folder it switches to is the test's own
        // and gets just the default bindings.
        QK_App::SetResourceDir(fHome.Path("resources").c_str());
        LoadAppStrings(fHome
                           .Write("names",
                                  "/Menus/File=File\n/Menus/File/Open=Open\n/Menus/File/Save=Save\n"
                                  "/Windows/Main=Main\n/Windows/Main/Zoom=Zoom\n/Windows/Main/Pan=Pan\n"
                                  "/Windows/Main/Play=Play\n")
                           .c_str());
        // A failed assertion here keeps the test body from running, while TearDown still cleans
        // up.
        ASSERT_TRUE(QK_KeyBindingManager::InitWithProduct("Panelvia", defaults.c_str(), 3, false, false, false));
        // The host points at fFileName and its callbacks capture the fixture, so TearDown has to
        // clear it before the fixture goes away.
        gKeyBindingHost = {
            &fFileName, {}, [this] { ++fAnnouncements; }, [this] { fKeptNames.push_back(fFileName.Buffer()); }};
        fOwner = ShowColumn({});
    }

    void TearDown() override {
        WidgetTest::TearDown();
        gKeyBindingHost = {};
        // The manager is shared by the process; dropping it lets the next test start from its own
        // defaults.
        QK_KeyBindingManager::sSharedMgr.reset();
        QK_App::SetResourceDir("");
        LoadAppStrings("");
    }

    /// Runs the editor, and ends it with Done.
    void Edit(const std::function<void()>& work) {
        fEditor = new KeyBindingEditor(fOwner, fHome.Path("Bindings").c_str());
        // Must be set up before DoModal, which does not return until the editor closes. A failed
        // ASSERT inside `work` leaves just that lambda, so MSG_OK is still sent and the test does
        // not hang.
        WhenModal([&](QK_Wnd& window) {
            AwaitWindow(&window);
            work();
            fEditor->SendMessage(MSG_OK);
        });
        fEditor->DoModal();
    }

    void Choose(QK_PopupMenu* popup, int item) {
        Click(popup);
        QK_Menu* menu = popup->Menu();
        ASSERT_TRUE(menu->Window());
        // The menu has its own window, so the click is aimed there, 5 pixels inside the item's
        // corner.
        Click({menu->Window(), menu->ItemRect(item).LeftTop() + QK_Point(5, 5)});
        fClock.Advance(1);
    }

    // Call this before the action that raises the alert, since that action does not return until
    // the alert is answered.
    static void AnswerAlert(int key) {
        WhenModal([key](QK_Wnd& alert) { PressKey(&alert, key); });
    }

    // Casting to a reference throws if the entry is of another type, so a wrong position fails the
    // test at once.
    KeyBindingRow& Row(int position) { return dynamic_cast<KeyBindingRow&>(*fEditor->fBindingList->Entry(position)); }
    // Needs an editable set, as rows of the defaults have no key field.
    std::string Shown(int position) { return Row(position).fKeyField->Value(); }
    std::string Status() const { return fEditor->fStatusText->Value(); }
    std::string CurrentLabel() const { return fEditor->fSettingsPopup->Menu()->FirstCheckedLabel(); }

    QK_Wnd* fOwner = nullptr;
    KeyBindingEditor* fEditor = nullptr;
    QK_String fFileName;
    int fAnnouncements = 0;
    /// The set's name each time the editor asked for it to be kept.
    std::vector<std::string> fKeptNames;
};

TEST_F(KeyBindingEditorTest, TheDefaultsCanBeSearchedButNotEdited) {
    Edit([&] {
        EXPECT_THAT(Status(), HasSubstr("cannot be edited"));
        EXPECT_FALSE(Row(kOpenRow).fKeyField || fEditor->fDeleteButton->IsEnabled());
        EXPECT_STREQ(fEditor->fScrollToPopup->Menu()->ItemLabelByID(2), "Tool Group: Draw");
        EXPECT_TRUE(Row(kOpenRow).IsSelected());
        TypeText(fEditor->Window(), "pl");
        // Pan also begins with p, so it takes the second letter to move on to Play, one row below.
        EXPECT_TRUE(Row(kPanRow + 1).IsSelected());
        SaveScreenshot(fEditor->Window(), "shortcuts_default");
    });
}

TEST_F(KeyBindingEditorTest, EscapeClosesTheEditorAsDoneDoes) {
    fEditor = new KeyBindingEditor(fOwner, fHome.Path("Bindings").c_str());
    WhenModal([](QK_Wnd& window) {
        AwaitWindow(&window);
        PressKey(&window, KEY_ESCAPE);
    });
    // DoModal is called directly because Edit would send MSG_OK itself and hide what Escape does.
    EXPECT_EQ(fEditor->DoModal(), MSG_OK);
}

TEST_F(KeyBindingEditorTest, RealKeysAreCheckedCountedAndSaved) {
    const std::string path = fHome.Write("Bindings/Mine.json", SampleBindings());
    // Set before the editor is built, so that it opens on this set and not on the defaults.
    fFileName = "Mine.json";
    QK_KeyBindingManager& manager = *QK_KeyBindingManager::SharedMgr();
    manager.RegisterBinding("/Windows/Main/Pan", &App(), 42, true, false);
    Edit([&] {
        RealClick(Row(kSaveRow).fKeyField);
        RealKey("shift+Delete");
        // The key is refused with a message. Real input arrives asynchronously, so results are
        // waited for and not read straight away.
        EXPECT_TRUE(WaitFor([&] { return Status().find("general") != std::string::npos; }));
        RealKey("ctrl+o");
        EXPECT_TRUE(WaitFor([&] { return Shown(kSaveRow) == "Ctrl+O"; }));
        // A conflict is reported but accepted: the field shows Ctrl+O, and Open's row counts two
        // users of the key.
        EXPECT_EQ(Status(), "The shortcut Ctrl+O is already in use by the action: Open");
        EXPECT_STREQ(Row(kOpenRow).fDuplicateCount->Value(), "2");
        SaveScreenshot(fEditor->Window(), "shortcuts_conflict");

        // The first key replaces the conflicting one on Save, Tab moves to Zoom, BackSpace clears
        // it, and the next Tab reaches Pan, which gets F7. Keys are handled in order, so waiting
        // for F7 covers the earlier ones.
        for (const char* key : {"ctrl+shift+k", "Tab", "BackSpace", "Tab", "F7"})
            RealKey(key);
        EXPECT_TRUE(WaitFor([&] { return Shown(kPanRow) == "F7"; }));
        EXPECT_EQ(Shown(kSaveRow), "Ctrl+Shift+K");
        EXPECT_EQ(Shown(kZoomRow), "");
        EXPECT_STREQ(Row(kOpenRow).fDuplicateCount->Value(), "");
        // Bindings do not fire while the editor is open; the same key works once it has closed.
        EXPECT_FALSE(manager.ProcessKeyDown(KEY_F7, 0));
    });
    // Four keys were changed, but the host hears of it just twice.
    EXPECT_EQ(fAnnouncements, 2);
    EXPECT_TRUE(manager.ProcessKeyDown(KEY_F7, 0));
    // Reading the file back shows that the changes were saved and not merely held in memory. A
    // cleared binding comes back as key 0.
    ASSERT_TRUE(manager.UpdateBindings(path.c_str()));
    EXPECT_EQ(manager.BindingForAction("/Menus/File/Save")->fKey, 'k');
    EXPECT_EQ(manager.BindingForAction("/Windows/Main/Zoom")->fKey, 0);
}

TEST_F(KeyBindingEditorTest, FilesAreMadeRestoredAndDeleted) {
    fHome.Write("Bindings/_._a_b.json", SampleBindings());
    const std::string path = fHome.Path("Bindings/_._a_b_1.json");
    Edit([&] {
        WhenModal([](QK_Wnd& alert) {
            AwaitWindow(&alert);
            // The leading dot, the slash and the colon become underscores, giving _._a_b. That
            // file exists already, so the new one gets the suffix _1, and the name cannot lead out
            // of the folder.
            RealType("../a:b");
            RealKey("Return");
        });
        Click(fEditor->fNewButton);
        ASSERT_EQ(fFileName, "_._a_b_1.json");
        Click(Row(kZoomRow).fKeyField);
        const std::string suggestion = fEditor->fSuggestionsPopup->Menu()->ItemLabelByID(2);
        Choose(fEditor->fSuggestionsPopup, 2);
        EXPECT_EQ(Shown(kZoomRow), suggestion);

        // Item 1 is the older set, where Zoom still has its Z. Switching away is also what writes
        // the change to the new set's file.
        Choose(fEditor->fSettingsPopup, 1);
        EXPECT_EQ(Shown(kZoomRow), "Z");
        EXPECT_THAT(ReadWholeFile(path), HasSubstr("boundKey_User"));
        Choose(fEditor->fSettingsPopup, 2);
        AnswerAlert(KEY_RETURN);
        Click(fEditor->fRestoreButton);
        EXPECT_THAT(ReadWholeFile(path), testing::Not(HasSubstr("boundKey_User")));

        Click(Row(kZoomRow).fKeyField);
        // Leaves an edit pending when the set is deleted. The file must still be missing after the
        // editor closes, so Done may not write it again.
        PressKey(fEditor->Window(), 'y');
        AnswerAlert(KEY_RETURN);
        Click(fEditor->fDeleteButton);
        EXPECT_EQ(CurrentLabel(), "Default");
        EXPECT_EQ(fEditor->fSettingsPopup->Menu()->CountItems(), 2);
    });
    EXPECT_FALSE(QK_Path(path).FileExists());
    EXPECT_EQ(fFileName, "");
    // Each set chosen is kept as it is chosen, the defaults too once the chosen set is deleted.
    const std::vector<std::string> kept = {"_._a_b_1.json", "_._a_b.json", "_._a_b_1.json", ""};
    // In order: the new set on creation, the older one, the new one chosen again, and the empty
    // name of the defaults after the deletion.
    EXPECT_EQ(fKeptNames, kept);
}

TEST_F(KeyBindingEditorTest, ADamagedFileNeverBecomesCurrentAndAnOldOneIsUpgraded) {
    const std::string damaged = fHome.Write("Bindings/Bad.json", "{\"Version\": [");
    fHome.Write("Bindings/Old.json", SampleBindings(2, R"("boundKey_User": "y",)"));
    fFileName = "Bad.json";
    // Answers the alert about the damaged current set, which comes up before `work` runs. Escape
    // keeps the file, so it is still item 1 below and Old is item 2.
    AnswerAlert(KEY_ESCAPE);
    Edit([&] {
        EXPECT_EQ(CurrentLabel(), "Default");
        AnswerAlert(KEY_RETURN);
        Choose(fEditor->fSettingsPopup, 2);
        ASSERT_EQ(CurrentLabel(), "Old");
        EXPECT_EQ(Shown(kZoomRow), "Y");

        // Return agrees to delete the damaged file this time. The choice itself fails, and Old
        // stays current.
        AnswerAlert(KEY_RETURN);
        Choose(fEditor->fSettingsPopup, 1);
        EXPECT_FALSE(QK_Path(damaged).FileExists());
        EXPECT_EQ(CurrentLabel(), "Old");
    });
    EXPECT_EQ(fFileName, "Old.json");
}

}  // namespace
