/*
 * Builds the HTML export settings of a layer and ties them to the metadata of the selected layers.
 * AddControls creates the widgets and then binds them, Fill loads them from the primary layer, and
 * the bindings write what is shown to the targets. A page gets a menu for its ending where another
 * layer gets the delayed animation switch. That menu is only built here: the general tab receives
 * it and does its filling and writing.
 */
#include "app/dialogs/layer/html_export_tab.h"

#include <utility>

#include "app/dialogs/layer/general_tab.h"
#include "app/dialogs/layer_dlog.h"
#include "base/text/app_strings.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kActionWidth = 256;
constexpr int kPageEndingWidth = 200;

constexpr const char* kClickActionKey = "html_export_click_action";
constexpr const char* kNewWindowKey = "html_export_action_in_new_window";
constexpr const char* kDelayedAnimationKey = "html_delayed_animation";

// The position in this list is the ending's number, because AddPageEnding adds the index to the
// menu's base code. Reordering the entries would change which ending each label stands for.
constexpr const char* kPageEndings[] = {
    "/Menus/SceneEnding/ContinueToNextScene=Continue To Next Scene",
    "/Menus/SceneEnding/PauseAtEndOfScene=Pause At End Of Scene",
    "/Menus/SceneEnding/LoopScene=Loop Scene",
    "/Menus/SceneEnding/JumpToProjectBeginning=Jump To Project Beginning",
};

constexpr const char* kExamples[] = {
    "/Dialogs/LayerSettings/HTMLTab/ExportActionExample=(eg https://www.example.com)",
    "/Dialogs/LayerSettings/HTMLTab/ExportActionExample2=(or frame:217 or frame:next)",
    "/Dialogs/LayerSettings/HTMLTab/ExportActionExample3=(or scene:SceneName)",
    "/Dialogs/LayerSettings/HTMLTab/ExportActionExample4=(or scene:next)",
    "/Dialogs/LayerSettings/HTMLTab/ExportActionExample5=(or scene:prev)",
    "/Dialogs/LayerSettings/HTMLTab/ExportActionExample6=(or trigger:ObjectName)",
    "/Dialogs/LayerSettings/HTMLTab/ExportActionExample7=(or audio:mute)",
};

// Lets ForEach reach every kind of layer, since the click action can be set on pages and on other
// layers alike.
bool AnyLayer(VexoLayer&) {
    return true;
}

}  // namespace

const char* HTMLExportTab::CopyAllLabel() const {
    return "/Dialogs/LayerSettings/HTMLExportTab/CopyAllSettingsToOtherLayers=Copy all HTML Export settings to other "
           "selected layers";
}

void HTMLExportTab::AddControls(QK_LayoutView& page) {
    // Only one of the two is made. Later code tests fDelayedAnimation before using it because a
    // page has no such box.
    if (PlixUtils::IsPage(Primary())) {
        AddPageEnding(page);
    } else {
        fDelayedAnimation =
            new QK_CheckBox(AppString("/Dialogs/LayerSettings/HTMLTab/DelayedAnimation=Delayed animation"), 0);
        page.AddChild(fDelayedAnimation);
    }
    page.PushH(ALIGN_TOP);
    fClickAction = new QK_CheckBox(AppString("/Dialogs/LayerSettings/HTMLTab/ExportAction=Click or tap action"),
                                   LayerDlog::kClickAction);
    page.AddChild(fClickAction);
    // A column within the row: the field, its examples and the window switch stand beside the
    // check box. The two Pop calls below close first the column and then the row.
    page.PushV(ALIGN_LEFT, 2);
    fActionField = new QK_TextControl(kActionWidth, "");
    page.AddChild(fActionField);
    for (const char* example : kExamples)
        page.AddChild(new QK_StaticText(AppString(example)));
    fNewWindow = new QK_CheckBox(
        AppString("/Dialogs/LayerSettings/HTMLTab/ExportNewWindow=Open in a new browser window or tab"), 0);
    page.AddPadding(4);
    page.AddChild(fNewWindow);
    page.Pop();
    page.Pop();
    // Comes last because BindSettings looks at which widgets exist: the delayed animation is bound
    // only if its box was made.
    BindSettings();
}

void HTMLExportTab::AddPageEnding(QK_LayoutView& page) {
    page.PushH(ALIGN_CENTER);
    page.AddChild(
        new QK_StaticText(AppString("/Dialogs/LayerSettings/HTMLTab/EndOfSceneBehavior=End of scene behavior:")));
    fPageEnding = new QK_PopupMenu(kPageEndingWidth, true);
    auto* menu = new QK_Menu("SceneEnding");
    for (int ending = 0; ending < int(std::size(kPageEndings)); ++ending)
        menu->AddItem(AppString(kPageEndings[ending]), 0, LayerDlog::kFirstPageEnding + ending);
    fPageEnding->SetMenu(menu);
    page.AddChild(fPageEnding);
    page.Pop();
    // Without a general tab the menu is still shown, but nothing in this class reads or stores its
    // choice.
    if (GeneralTab* general = fDialog.General())
        general->SetPageEndingMenu(fPageEnding);
}

void HTMLExportTab::BindSettings() {
    fBindings.Bind<QK_String>(
        [this] { return QK_String(ActionShown()); },
        [this](const QK_String& action) {
            ForEach(AnyLayer, [&](VexoLayer& layer) { layer.Metadata()->Set(kClickActionKey, action.Buffer()); });
        });
    // A layer without the flag shows it on. A new action takes the flag as shown, so that the export agrees.
    fBindings.Bind<std::pair<bool, QK_String>>(
        [this] { return std::pair(fNewWindow->Value(), QK_String(ActionShown())); },
        [this](const std::pair<bool, QK_String>& shown) {
            // Only the flag is stored. The action is part of the bound value so that a change of
            // action alone also counts as a change here.
            ForEach(AnyLayer, [&](VexoLayer& layer) { layer.Metadata()->Set(kNewWindowKey, shown.first); });
        });
    if (fDelayedAnimation)
        fBindings.Bind<bool>([this] { return fDelayedAnimation->Value(); },
                             [this](const bool& on) {
                                 ForEach(AnyLayer,
                                         [&](VexoLayer& layer) { layer.Metadata()->Set(kDelayedAnimationKey, on); });
                             });
}

// The typed text counts only while the box is ticked. Clearing the box leaves the text in the
// field, so ticking it again brings the same action back.
const char* HTMLExportTab::ActionShown() const {
    return fClickAction->Value() ? fActionField->Value() : "";
}

void HTMLExportTab::Fill() {
    const QK_Message& metadata = *Primary()->Metadata();
    const char* action = metadata.GetString(kClickActionKey);
    // No separate switch is stored: the box is ticked when the stored action has any text.
    fClickAction->SetValue(*action != '\0');
    fActionField->SetValue(action);
    // A layer that never had the setting shows it on, though the export takes it as off.
    fNewWindow->SetValue(metadata.HasKey(kNewWindowKey) ? metadata.GetBool(kNewWindowKey) : true);
    if (fDelayedAnimation)
        fDelayedAnimation->SetValue(metadata.GetBool(kDelayedAnimationKey));
    // Needed after the values are set, as it takes the state of the field and the window switch
    // from the check box.
    EnableAction();
}

void HTMLExportTab::EnableAction() {
    fActionField->Enable(fClickAction->Value());
    fNewWindow->Enable(fClickAction->Value());
}

// Handles the action check box alone and returns false for other codes, so the caller knows they
// are still open. It changes only the controls; the layers are written by the bindings.
bool HTMLExportTab::HandleControl(int code, QK_Message& /*message*/) {
    if (code != LayerDlog::kClickAction)
        return false;
    EnableAction();
    // The field gets the focus after EnableAction has enabled it, ready for typing. Clearing the
    // box moves no focus.
    if (fClickAction->Value())
        fActionField->Focus(true);
    return true;
}
