/*
 * Hosts the four preference pages in a tab view and links them to one shared swatch table. A
 * message goes to the swatch table's case first, then to the pages in turn, then to the base
 * dialog. UpdateData loads or stores the pages, and OnEndDialog either saves the settings or puts
 * the colours back.
 */
#include "app/dialogs/prefs_dlog.h"

#include "app/dialogs/prefs/prefs_editor_colors_tab.h"
#include "app/dialogs/prefs/prefs_interface_colors_tab.h"
#include "app/dialogs/prefs/prefs_options_tab.h"
#include "app/dialogs/prefs/prefs_web_tab.h"
#include "app/shell/kept_settings.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_tab_view.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

PrefsDlog::PrefsDlog(QK_Wnd* owner) : QK_Dialog(AppString("/Dialogs/Preferences/Title=Preferences"), owner) {
    // This order must match labels below and the indexes that callers give ActivateTab.
    fPages.push_back(std::make_unique<PrefsOptionsTab>(*this));
    fPages.push_back(std::make_unique<PrefsWebTab>(*this));
    fPages.push_back(std::make_unique<PrefsEditorColorsTab>(*this, fSwatches));
    fPages.push_back(std::make_unique<PrefsInterfaceColorsTab>(*this, fSwatches));
    fTabs = new QK_TabView();
    const char* labels[] = {"/Dialogs/Preferences/Options=Options", "/Dialogs/Preferences/WebUploads=Web Uploads",
                            "/Dialogs/Preferences/EditorColors=Editor Colors",
                            "/Dialogs/Preferences/GUI Colors=GUI Colors"};
    for (size_t index = 0; index < fPages.size(); ++index)
        fTabs->AddTab(AppString(labels[index]), fPages[index]->Page());

    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
    layout->AddChild(fTabs);
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
}

// Defined here because the header only declares PrefsTab, and unique_ptr needs the whole type to
// delete it. Members are destroyed in reverse order, so the pages go before the swatches they
// refer to.
PrefsDlog::~PrefsDlog() = default;

void PrefsDlog::ActivateTab(int index) {
    fTabs->ActivateTab(index);
}

void PrefsDlog::HandleMessage(QK_Message* message) {
    if (message->fWhat == ColorSwatchTable::kSwatchChanged) {
        fSwatches.TakeSwatches();
        InitBackground();
        Refresh();
        return;
    }
    // The first page that returns true ends the search, so message numbers must not clash between
    // pages.
    for (const auto& page : fPages) {
        if (page->Handle(*message))
            return;
    }
    QK_Dialog::HandleMessage(message);
}

void PrefsDlog::UpdateData(bool save) {
    for (const auto& page : fPages)
        save ? page->Store() : page->Load();
    // Comes after the pages have loaded.
    if (!save)
        fSwatches.ShowTargets();
}

void PrefsDlog::OnEndDialog(int code) {
    if (code == MSG_OK) {
        // The colours of the interface are put into the settings only on request, as at quit.
        QK_App::gApp->SaveCustomColors();
        KeepSettingsNow();
    } else {
        fSwatches.RestoreTargets();
        // The shadows follow the window's background, as a theme left them.
        QK_ColorOps::FinalizeColors();
    }
}
