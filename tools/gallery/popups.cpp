/*
 * Fills two boxes of the gallery, one with menus, the other with buttons that open dialogs, alerts
 * and progress windows. Items and buttons carry a number that Command makes from a label and, for
 * buttons, an action to run. A dialog takes gMainWnd as it is made: the one in the pop-up while
 * AddWindows runs, the others only at the press of their button.
 */
#include "gallery.h"
#include "gui/window/qk_wnd.h"

#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_menu_bar.h"
#include "gui/widgets/qk_popup_dialog.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_progress_wnd.h"
#include "gui/widgets/qk_short_button.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

/// Takes only a count from 1 to 10.
class SampleDialog : public QK_Dialog {
public:
    explicit SampleDialog(bool withButtons) : QK_Dialog("Dialog", gMainWnd) {
        auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
        for (const auto& [label, field] : {std::pair("Name", fName), std::pair("Count (1 to 10)", fCount)}) {
            layout->PushH(ALIGN_RIGHT);
            layout->AddChild(new QK_StaticText(label));
            layout->AddChild(field);
            layout->Pop();
        }
        if (withButtons)
            AddStandardOKAndCancelButtons(layout);
        AddChild(layout);
        SetPreFocusView(fName);
    }

    // The field's label in the constructor names the same bounds, so change them together.
    bool ValidateData() override { return ValidateInt(fCount, 1, 10); }

    // The values are static, so the modal, modeless and pop-up dialogs share them: after one
    // stores "Cover" and 5, the next to load shows those instead of "Panel" and 3. A dialog
    // already filled keeps its own text until it is loaded again.
    void UpdateData(bool save) override {
        static QK_String name = "Panel";
        static int count = 3;
        if (save) {
            name = fName->Value();
            count = fCount->IntValue();
            QK_App::gApp->SendMessage(Command(QK_String::StringWithFormat("Stored %s, %d", name.Buffer(), count)));
        } else {
            fName->SetValue(name);
            fCount->SetValue(count);
        }
    }

private:
    QK_TextControl* fName = new QK_TextControl(120, "");
    QK_TextControl* fCount = new QK_TextControl(120, "", 0, FIELD_UINT);
};

QK_Menu* MenuOf(const char* title, std::initializer_list<const char*> labels) {
    auto* menu = new QK_Menu(title);
    for (const char* label : labels)
        menu->AddItem(label, 0, Command(label));
    return menu;
}

QK_Menu* CommandMenu(const char* title) {
    auto* menu = new QK_Menu(title);
    menu->AddItem("Open...", 'O', Command("Open"));
    menu->AddItem("Save As...", 'S', Command("Save As"), MODIFIER_SHIFT);
    menu->AddDivider();
    // AddItem's result less one serves as the index of the item just added, so the divider and the
    // items before it need no counting here.
    menu->SetCheckedAtIndex(menu->AddItem("Checked", 0, Command("Checked item")) - 1, true);
    menu->SetItemAtIndexEnabled(menu->AddItem("Disabled", 0, Command("Disabled item")) - 1, false);
    QK_Menu* submenu = MenuOf("", {"Movie", "Web page"});
    submenu->AddSubMenu("Image", MenuOf("", {"JPEG", "PNG"}));
    menu->AddSubMenu("Export", submenu);
    return menu;
}

QK_PopupMenu* PopupOf(QK_Menu* menu, bool showsChecked) {
    auto* popup = new QK_PopupMenu(90, showsChecked);
    popup->SetMenu(menu);
    // Checks the first item, so a menu passed with showsChecked must have one.
    if (showsChecked)
        menu->SetCheckedAtIndex(0, true);
    return popup;
}

void AskToSave() {
    QK_AlertInfo info;
    info.fKind = ALERT_QUESTION;
    info.fMessage = "Save changes to this document?";
    info.fInformativeText =
        "What has been drawn since the document was last saved will be lost otherwise, and no amount of regret will "
        "bring it back.\n\nA second paragraph follows an empty line.";
    info.fButton1 = "Yes";
    info.fButton2 = "No";
    info.fButton3 = "Cancel";
    // Buttons count from 1, so 3 means fButton3, "Cancel".
    info.fCancelButton = 3;
    info.fCheckBoxLabel = "Do not ask again";
    QK_DoAlert(gMainWnd, info);
}

void AskForText() {
    QK_String text;
    if (QK_DoTextEntryAlert(gMainWnd, "Name of the new page:", text))
        QK_App::gApp->SendMessage(Command(text));
}

// A press while the progress window is open does nothing. Once it is gone the weak pointer is
// empty, and the next press makes a new pair.
void ShowProgress() {
    static WeakPtr<QK_ProgressWnd> progress;
    static WeakPtr<QK_SpinnerWnd> spinner;
    if (progress)
        return;
    // Both pointers are static, so the lambda captures nothing and reads them when the command
    // runs, after the lines below have set them. The number has to exist before the progress
    // window, which takes it.
    const int cancel = Command("Cancel progress", [] {
        spinner->CloseWindow();
        progress->CloseWindow();
    });
    spinner = new QK_SpinnerWnd("Busy", "Copying media...", gMainWnd);
    spinner->Go();
    progress = new QK_ProgressWnd("Progress", gMainWnd, true, cancel);
    progress->Go();
    progress->SetActionMessage("Copying 7 of 10 files");
    progress->SetValue(0.7f);
}

}  // namespace

void AddMenus(QK_LayoutView& box) {
    auto* bar = new QK_MenuBar;
    bar->AddMenu(CommandMenu("File"));
    bar->AddMenu(MenuOf("Edit", {"Cut", "Copy", "Paste"}));
    box.AddChildWithOptions(bar, ALIGN_FILL);

    auto* longMenu = new QK_Menu("Long");
    for (int number = 1; number <= 150; ++number) {
        const QK_String label = QK_String::StringWithFormat("Item %d", number);
        longMenu->AddItem(label, 0, Command(label));
    }
    box.PushH();
    box.AddChild(PopupOf(MenuOf("", {"Small", "Medium", "Larger than the button"}), true));
    // Passing false leaves the checks as CommandMenu set them, so "Checked" keeps the only one.
    box.AddChild(PopupOf(CommandMenu("Actions"), false));
    box.AddChild(PopupOf(longMenu, false));
    box.Pop();
}

void AddWindows(QK_LayoutView& box) {
    // Holds box by reference, so it may be called only while this function runs. The actions are
    // run later through Command and must not refer to locals; those below capture nothing.
    const auto addButton = [&box](const char* label, std::function<void()> action) {
        box.AddChild(new QK_ShortButton(label, Command(label, std::move(action)), 90));
    };
    box.PushH();
    addButton("Modal", [] { (new SampleDialog(true))->DoModal(); });
    addButton("Modeless", [] { (new SampleDialog(true))->DoModeless(true); });
    auto* popup = new QK_PopupDialog("Pop-up", false, Command("Pop-up"), 90);
    popup->SetDialog(new SampleDialog(false));
    box.AddChild(popup);
    box.Pop();
    box.PushH();
    addButton("Warning",
              [] { QK_SmartAlert::QuickAlert(gMainWnd, "Could not open file.", ALERT_WARNING, "It is empty."); });
    addButton("Question", AskToSave);
    addButton("Entry", AskForText);
    box.Pop();
    box.PushH();
    addButton("Image", [] { QK_DoImageAlert(gMainWnd, QK_App::gApp->ResourceImage("question")); });
    addButton("Progress", ShowProgress);
    box.Pop();
}
