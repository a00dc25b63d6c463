// Settings that the user chooses deliberately are in the settings file as soon as they are chosen, since a crash
// leaves the program no moment to write them at the end.

#include <gtest/gtest.h>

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

}  // namespace
