// Settings that the user chooses deliberately are in the settings file as soon as they are chosen, since a crash
// leaves the program no moment to write them at the end.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "app/messages.h"
#include "base/message/qk_message.h"
#include "engine/vexo_globals.h"
#include "gui/keys/key_binding_editor.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "tests/app/support/app_test.h"
#include "tests/gui/support/synthetic_input.h"

namespace {

using KeptSettings = AppTest;

/// The settings as the next start reads them.
QK_Message SettingsOnDisk() {
    QK_Message onDisk;
    const QK_String file = QK_App::gApp->Prefs()->GetOr<QK_String>("prefs_path", "");
    EXPECT_EQ(onDisk.Load(file.Buffer()), QK_Message::FileLoad::kRead) << file.Buffer();
    return onDisk;
}

/// How many times the settings file is opened while `work` runs. Its folder is watched, since each save puts a new
/// file in its place; closes are watched too, or two opens in a row would come as one event.
int TimesTheSettingsFileIsOpened(const std::function<void()>& work) {
    const QK_Path file = QK_App::gApp->Prefs()->GetOr<QK_String>("prefs_path", "");
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, file.Parent().Buffer(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    work();
    int opened = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opened += (event->mask & IN_OPEN) != 0 && event->len > 0 && file.Name() == event->name;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return opened;
}

TEST_F(KeptSettings, TheSetOfShortcutsChosenInTheEditorIsKeptAtOnce) {
    Start();
    const QK_Path folder = QK_App::gApp->UnversionedPrefsDir().Child("Bindings");
    ASSERT_TRUE(folder.CreateDirs());
    ASSERT_TRUE(QK_App::ResourceDir().Child("KeyBindings.json").CopyFile(folder.Child("Mine.json")));

    // As the Keyboard Shortcuts command opens it, and as a user picks the set in it.
    auto* editor = new KeyBindingEditor(&Window(), folder.Buffer());
    WhenModal([&](QK_Wnd& window) {
        AwaitWindow(&window);
        Click(editor->fSettingsPopup);
        QK_Menu* sets = editor->fSettingsPopup->Menu();
        if (!sets->Window()) {
            ADD_FAILURE() << "the menu of sets did not open";
            return editor->SendMessage(MSG_OK);
        }
        Click({sets->Window(), sets->ItemRect(1).LeftTop() + QK_Point(5, 5)});
        EXPECT_TRUE(WaitFor([&] { return std::string(sets->FirstCheckedLabel()) == "Mine"; }))
            << sets->CountItems() << " sets, the second " << sets->ItemLabelByID(1);
        editor->SendMessage(MSG_OK);
    });
    editor->DoModal();
    Settle();
    // The editor has gone, and the settings have not been written for another reason since.
    EXPECT_STREQ(SettingsOnDisk().GetString("KeyBindingsFileName"), "Mine.json");
}

// The switches of the View menu that are settings: each choice is in the file as it is made.
TEST_F(KeptSettings, PageGuidesAndTheCameraFrameSwitchedInTheViewMenuAreKeptAtOnce) {
    Start();
    const bool guides = VexoGlobals::PageGuidesOn;
    Send(Msg::TogglePageGuides);
    EXPECT_EQ(SettingsOnDisk().GetBool("PageGuidesOn"), !guides);
    Send(Msg::PanelView);
    const bool frame = VexoGlobals::CameraBoundsOn;
    Send(Msg::ToggleCameraFrame);
    EXPECT_EQ(SettingsOnDisk().GetBool("CameraBoundsOn"), !frame);
    Send(Msg::TogglePageGuides);
    EXPECT_EQ(SettingsOnDisk().GetBool("PageGuidesOn"), guides);
}

// A story opened or saved goes first among the recent files, whose list starts from the settings file as another copy
// may have left it, and the settings are then saved over that file: one read of it serves both.
TEST_F(KeptSettings, OpeningOrSavingAStoryReadsTheSettingsFileOnce) {
    Start();
    const std::string story = fHome.Path("story.plix");
    EXPECT_EQ(TimesTheSettingsFileIsOpened([&] { Send(Msg::SaveAs, story); }), 1);
    EXPECT_EQ(TimesTheSettingsFileIsOpened([&] { Send(Msg::Open, story); }), 1);
    EXPECT_STREQ(SettingsOnDisk().GetString("RecentFile1"), story.c_str());
    EXPECT_STREQ(SettingsOnDisk().GetString("LastSavedDocument"), story.c_str());
}

}  // namespace
