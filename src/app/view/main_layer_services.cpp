/*
 * Answers what the window and scripts ask of the main layer, mostly by one call to the part that
 * knows. Little is decided here: opening a menu stops playback, and the quality flags move between
 * the current view and the global setting.
 */
#include <algorithm>

#include "app/commands/layer_clipboard.h"
#include "app/shell/plix_wnd.h"
#include "app/view/command_menu_bar.h"
#include "app/view/current_tool.h"
#include "app/view/main_layer.h"
#include "app/view/playback.h"
#include "app/view/plix_tool_view.h"
#include "app/view/plix_view.h"
#include "app/view/viewports.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_tool_bar.h"

// Menus

void MainLayer::UpdateMenus() {
    fMenus->UpdateStates(AppHost::Current());
}

void MainLayer::OpenedMenu() {
    if (IsPlaying())
        fPlayback->Stop();
}

void MainLayer::ClosedMenu() {
    fViewports->RedrawCurrentIfOpenGL();
}

void MainLayer::UpdateMenuKeyBindings() {
    fMenus->ApplyKeyBindings();
    DeferredMacAddMenuBar();
}

void MainLayer::UpdateRecentFilesMenu() {
    // Without a main window the list stays as it was, but the menu bar is still requested.
    if (const PlixWnd* window = AppHost::Current().MainWindow())
        fMenus->ShowRecentFiles(window->Recent());
    DeferredMacAddMenuBar();
}

// Views

PlixView* MainLayer::CurEditView() const {
    return fViewports->Current();
}

PlixView* MainLayer::Viewport(int index) const {
    return fViewports->At(index);
}

void MainLayer::RedrawEditViews() {
    fViewports->Redraw();
}

int MainLayer::QualityFlags() const {
    // With no current view the global setting stands in, so callers need no check of their own.
    return CurEditView() ? CurEditView()->QualityFlags() : VexoGlobals::QualityFlags;
}

void MainLayer::SetQualityFlags(int flags) {
    if (PlixView* view = CurEditView())
        view->SetQualityFlags(flags);
    // No second view means that the current one is alone, and its flags become the global setting
    // too. With two or more, the change stays with the current view.
    if (!Viewport(1))
        VexoGlobals::QualityFlags = flags;
}

// Tools

ToolScript* MainLayer::CurTool() const {
    return fTool->Get();
}

void MainLayer::ActivateTool(ToolScript* tool) {
    fTool->Activate(tool);
}

void MainLayer::ActivateToolByName(const char* tableName) {
    fTool->ActivateByName(tableName);
}

QK_View* MainLayer::ProgressButtonBar() const {
    // Null both when there is no tool view and when that view has no such bar.
    return ToolView() ? ToolView()->fProgressBar : nullptr;
}

// Playback

bool MainLayer::IsPlaying() const {
    return fPlayback->IsPlaying();
}

bool MainLayer::IsToolDragging() const {
    // Asks each edit view, not just the current one.
    return std::ranges::any_of(fViewports->All(), &PlixView::ToolHasMouse);
}

QK_AudioMixer* MainLayer::SoundMixer() {
    return fPlayback->Sound().Mixer();
}

void MainLayer::UpdateSoundMixer() {
    fPlayback->Sound().Rebuild();
}

// The clipboard

bool MainLayer::IsCopyable() const {
    return LayerClipboard::CanCopyFrom(fDoc);
}

bool MainLayer::IsPasteable() const {
    // Both are needed: a story document to paste into, and something on the clipboard.
    return PlixUtils::IsPlixDocument(fDoc) && !fClipboard->IsEmpty();
}
