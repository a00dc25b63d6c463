/*
 * Shows one layer's settings in tabs and writes the edits into the selected layers. InitDisplay
 * builds the tabs for the shown layer and records the layer with its parents; Load fills the tabs,
 * and Store lets them write once an undo step is prepared. Notifications arrive in HandleMessage,
 * which reloads the tabs, rebuilds them for a new selection, or offers a control's message to
 * them. The layer pointer can outlive its layer, so loading, storing and taking back previews ask
 * Shows first. Previews must be taken back while the pointer still names the old layer.
 */
#include "app/dialogs/layer_dlog.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/app_host.h"
#include "app/commands/lock_check.h"
#include "app/dialogs/layer/audio_tab.h"
#include "app/dialogs/layer/general_tab.h"
#include "app/dialogs/layer/html_export_tab.h"
#include "app/dialogs/layer/image_tab.h"
#include "app/dialogs/layer/shadow_tab.h"
#include "app/dialogs/layer/text_tab.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "base/message/qk_notification_center.h"
#include "base/text/app_strings.h"
#include "base/thread/qk_thread.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/render/frame_history.h"
#include "engine/story/plix_utils.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_tab_view.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_layout_view.h"
#include "media/audio/qk_audio_mixer.h"

namespace {

constexpr int kButtonWidth = 64;
constexpr int kRootPadding = 8;
constexpr QK_Point kRootMargin(8, 8);
// Comes to 6043. The blend modes start at 6030 and the page endings at 6040, so HandleMessage can
// catch both menus with one range.
constexpr int kLastOwnMenuItem = LayerDlog::kFirstPageEnding + 3;  ///< The menus check their items themselves.
constexpr int kLastControl = LayerDlog::kSetSourceAudio;

// Each of these has a case in HandleMessage. A code added here without one would run on to the
// tabs and the base dialog.
constexpr int kObservedNotifications[] = {NOTIFY_SELECTED_LAYER_CHANGED, NOTIFY_LAYER_LOCK_CHANGED,
                                          NOTIFY_DOCUMENT_ATTACHED, NOTIFY_CONTROLS_REFRESHED, NOTIFY_LAYER_RENAMED};

bool HasHTMLExportTab(const VexoLayer& layer) {
    const int type = layer.LayerType();
    return type == LT_IMAGE || type == LT_GROUP || type == LT_TEXT;
}

/// A sound layer, or a movie whose sound was decoded.
bool HasAudioTab(const VexoLayer& layer) {
    // The type test must stay in front of the cast, which is valid just for layers of an audio
    // type. A sound layer gets the tab even while it has no audio data.
    return layer.LayerType() == LT_AUDIO ||
           (layer.IsAudioType() && static_cast<const AudioLayer&>(layer).AudioData() != nullptr);
}

VexoDoc* DocumentOf(const QK_Message& message) {
    return static_cast<VexoDoc*>(message.GetPtr("VexoDoc"));
}

}  // namespace

LayerDlog::LayerDlog(QK_Wnd* owner, VexoDoc* doc, VexoLayer* layer)
    : QK_Dialog(AppString("/Dialogs/LayerSettings/Title=Layer Settings"), owner), fDoc(doc), fLayer(layer) {
    RestoreLocation("LayerDlog");
    InitDisplay();
    // Registered after InitDisplay, so that the first notification finds the control tree built.
    for (const int code : kObservedNotifications)
        QK_NotificationCenter::SharedCenter()->AddObserver(this, code);
}

LayerDlog::~LayerDlog() {
    // Comes before the previews are taken back, so that a notification raised by that work no
    // longer reaches a dialog that is being destroyed.
    QK_NotificationCenter::SharedCenter()->RemoveObserver(this);
    TakeBackPreviews();
}

// Compares the whole label as the tab gives it, path and default text together, such as
// "/Dialogs/LayerSettings/Shadows=Shadows", and not the translated text on screen.
LayerTab* LayerDlog::TabLabelled(const char* label) const {
    for (const auto& tab : fTabList)
        if (QK_String(tab->Label()) == label)
            return tab.get();
    return nullptr;
}

TextTab* LayerDlog::Text() const {
    // Looks at the last tab alone, which works because AddTabs puts the text tab at the end. For
    // another kind of layer the cast yields null.
    return fTabList.empty() ? nullptr : dynamic_cast<TextTab*>(fTabList.back().get());
}

ImageTab* LayerDlog::Image() const {
    for (const auto& tab : fTabList)
        if (auto* image = dynamic_cast<ImageTab*>(tab.get()))
            return image;
    return nullptr;
}

// Building

void LayerDlog::InitDisplay() {
    // A rebuild first lets the old tree go. The member pointers into it are cleared along with the
    // tabs, since they would otherwise point to controls about to be deleted.
    if (fRoot) {
        QK_LayoutView* old = std::exchange(fRoot, nullptr);
        // While this is set, OnPlaybackChanged returns at once, so a refresh that arrives halfway
        // does not load tabs that are being taken down.
        fRebuilding = true;
        // A control of the old tree may be the one whose message led here.
        RemoveChild(old);
        DeleteAfterEvent(old);
        fTabs = nullptr;
        fMultiNotice = nullptr;
        fApplyButton = nullptr;
        fGeneral = nullptr;
        fTabList.clear();
        fRebuilding = false;
    }
    fRoot = new QK_LayoutView(LAYOUT_COLUMN, kRootPadding, kRootMargin);
    // Must run whenever the controls are rebuilt: Shows compares the layer with this record, and a
    // stale one would make Load and Store return without doing anything.
    RememberShown();
    if (fDoc && fLayer) {
        fMultiSelection = fDoc->CountSelectedLayers(nullptr) > 1;
        fTabs = new QK_TabView;
        AddTabs();
        fRoot->AddChild(fTabs);
        AddButtons(*fRoot);
    } else {
        fRoot->AddChild(new QK_StaticText(AppString("/Dialogs/LayerSettings/NoLayer=No layer is selected.")));
    }
    AddChild(fRoot);
    RelayoutWindow();
    // Until the dialog has its window, the controls are built but left unfilled.
    if (DialogWnd())
        UpdateData(false);
}

void LayerDlog::RememberShown() {
    // Without a document or a layer the chain stays empty. For a layer in a group on a page it
    // holds three entries: layer, group, page.
    fShownChain.clear();
    for (const VexoLayer* layer = fDoc ? fLayer : nullptr; layer; layer = layer->Parent())
        fShownChain.emplace_back(layer, layer->UUID());
}

bool LayerDlog::Shows(const VexoLayer* layer) const {
    if (layer != fLayer)
        return false;
    // An empty dialog does show "no layer", so FollowSelection has nothing to do when the
    // selection is empty as well.
    if (!layer)
        return true;
    // Only a layer that the document holds may be looked at: the pointer may be left from one that went.
    if (!fDoc || !fDoc->IsLayerValid(layer))
        return false;
    for (const auto& [held, uuid] : fShownChain) {
        // The pointers are compared first. When the parents run out before the chain does, layer
        // is null and differs from held, so UUID() is not called on null.
        if (layer != held || uuid != layer->UUID())
            return false;
        layer = layer->Parent();
    }
    // Parents left over mean that the chain has grown, as when the outermost recorded layer was
    // put into another one.
    return layer == nullptr;
}

// The order matters in two places: the list must match the tab view, and the text tab must come
// last, because Text() and the activation at the end both rely on it.
void LayerDlog::AddTabs() {
    auto general = std::make_unique<GeneralTab>(*this);
    fGeneral = general.get();
    fTabList.push_back(std::move(general));
    fTabList.push_back(std::make_unique<ShadowTab>(*this));
    if (HasHTMLExportTab(*fLayer))
        fTabList.push_back(std::make_unique<HTMLExportTab>(*this));
    if (fLayer->LayerType() == LT_IMAGE)
        fTabList.push_back(std::make_unique<ImageTab>(*this));
    if (HasAudioTab(*fLayer))
        fTabList.push_back(std::make_unique<AudioTab>(*this));
    if (fLayer->LayerType() == LT_TEXT)
        fTabList.push_back(std::make_unique<TextTab>(*this));
    for (const auto& tab : fTabList)
        fTabs->AddTab(AppString(tab->Label()), tab->Build());
    // A text layer is edited for its text.
    if (Text())
        fTabs->ActivateTab(fTabs->CountTabs() - 1);
}

// Needs a shown layer, as the state of the Apply button is read from it. The notice about several
// layers reflects the selection at the time of building.
void LayerDlog::AddButtons(QK_LayoutView& root) {
    root.PushH(ALIGN_CENTER);
    fMultiNotice = new QK_DynamicText(
        fMultiSelection ? AppString("/Dialogs/LayerSettings/MultipleLayersAreSelected=Multiple layers are selected - "
                                    "Changes will be applied to all, as applicable")
                        : "");
    root.AddChild(fMultiNotice);
    root.Pop();

    auto* cancel = new QK_Button(AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kButtonWidth);
    fApplyButton = new QK_Button(AppString("/Dialogs/LayerSettings/Apply=Apply"), kApply, kButtonWidth);
    auto* ok = new QK_Button(AppString("/Strings/OK=OK"), MSG_OK, kButtonWidth, true);
    root.PushH(ALIGN_RIGHT);
    for (QK_Button* button : {cancel, fApplyButton, ok})
        root.AddChild(button);
    root.Pop();
    SetKeyButtons(ok, cancel);
    SetAltEnterButton(fApplyButton);
    fApplyButton->Enable(!fLayer->IsLocked());
}

// Showing and ending

void LayerDlog::DoModeless(bool validateOnClose) {
    // The question comes before the dialog opens, but the dialog is opened in either case; the
    // answer No then dismisses it.
    const bool goOn = DoTextLayerFontCheck();
    QK_Dialog::DoModeless(validateOnClose);
    if (!goOn)
        DismissDialog();
}

bool LayerDlog::DoTextLayerFontCheck() {
    if (!fLayer || fLayer->LayerType() != LT_TEXT)
        return true;
    const QK_String& font = static_cast<TextLayer*>(fLayer)->TextParams().fFontName;
    if (font.IsEmpty() || QK_Font::FontIsAvailable(font))
        return true;
    // Yes stands second in the list of buttons below, so its index is 1.
    constexpr int kYes = 1;
    // The font's name goes in as text, never as a format.
    const std::string_view text = AppString(
        "/Dialogs/LayerSettings/TextLayer/FontMissing=The font %s, specified for the text layer you selected, could "
        "not "
        "be found.");
    const size_t mark = text.find("%s");
    // Splits the text around the mark. In the default text "%s" begins at 9, so the first 9
    // characters, the font's name and the text from 11 on are joined. A translation without the
    // mark is shown whole, without the name.
    const std::string headline = mark == std::string_view::npos ? std::string(text)
                                                                : std::string(text.substr(0, mark)) + font.Buffer() +
                                                                      std::string(text.substr(mark + 2));
    return ShowAlert(EngineAlert::Kind::Question,
                     {headline.c_str(),
                      AppString("/Dialogs/LayerSettings/TextLayer/FontWillBeLost=If you edit this layer the original "
                                "font selection will be lost."),
                      AppString("/Dialogs/LayerSettings/TextLayer/ContinueAnyway=Continue anyway?")},
                     {AppString("/Strings/No=No"), AppString("/Strings/Yes=Yes")}) == kYes;
}

void LayerDlog::DismissDialog() {
    // Must come before the pointers are cleared, because TakeBackPreviews returns at once when
    // there is no layer. With both pointers null, Load and Store do nothing afterwards.
    TakeBackPreviews();
    fLayer = nullptr;
    fDoc = nullptr;
    QK_Dialog::DismissDialog();
}

void LayerDlog::OnEndDialog(int code) {
    // OK has stored; Cancel and the close box take back what the dialog showed in the document.
    if (code != MSG_OK)
        TakeBackPreviews();
}

void LayerDlog::TakeBackPreviews() {
    // A layer that has left the document, or was moved within it, is not touched, since its
    // pointer may no longer lead to a living layer.
    if (!fLayer || !Shows(fLayer))
        return;
    if (ImageTab* image = Image())
        image->EndPreview();
    if (fGeneral)
        fGeneral->TakeBackBrush();
}

void LayerDlog::OnActivateWindow() {
    AppHost& host = AppHost::Current();
    if (host.IsPlaying()) {
        // Playback is stopped and the mixer emptied before the image preview is put back on the
        // artboard.
        host.Send(Msg::StopPlayback);
        if (QK_AudioMixer* mixer = host.SoundMixer())
            mixer->RemoveAllTracks();
    }
    if (ImageTab* image = Image(); image && fRoot && fDoc && Shows(fLayer))
        image->ShowPreview();
    RedrawEditViews();
}

void LayerDlog::OnDeactivateWindow() {
    if (ImageTab* image = Image(); image && fRoot && fDoc && Shows(fLayer)) {
        if (image->IsStill()) {
            image->EndPreview();
        } else if (std::exchange(fDeactivating, true)) {
            return;
        }
    }
    RedrawEditViews();
    fDeactivating = false;
}

void LayerDlog::RedrawEditViews() {
    AppHost::Current().Send(Msg::RedrawViews);
}

// Loading and storing

void LayerDlog::UpdateData(bool save) {
    if (save)
        Store();
    else
        Load(true);
}

void LayerDlog::Load(bool initFocus) {
    if (!fDoc || !fLayer || !Shows(fLayer))
        return;
    for (const auto& tab : fTabList)
        tab->Fill();
    for (const auto& tab : fTabList)
        tab->TakeShown();
    // The flag is used up just by a load that asks for the focus, since the left side is tested
    // first. Later rebuilds for other layers therefore leave the focus where it is.
    if (!initFocus || !std::exchange(fFirstLoad, false))
        return;
    if (TextTab* text = Text()) {
        text->ResetFocus();
    } else if (fGeneral && fGeneral->NameField()->IsEnabled()) {
        fGeneral->NameField()->SelectAll();
        SetPreFocusView(fGeneral->NameField());
        fGeneral->NameField()->Focus(true);
    }
}

// With A, B and C selected, B locked and C shown, the result is A, C. Needs a document and a shown
// layer; Store checks both beforehand.
std::vector<VexoLayer*> LayerDlog::Targets() {
    std::vector<VexoLayer*> targets;
    const int count = fDoc->CountSelectedLayers(nullptr);
    // The dialog's own layer was checked, with an alert; another selected layer that is locked, or lies in a locked
    // panel or page, keeps its settings, as the other commands on a selection leave it.
    for (int index = 0; index < count; ++index)
        if (VexoLayer* layer = fDoc->GetSelectedLayer(index); layer && layer != fLayer && !CheckIfLocked(layer, false))
            targets.push_back(layer);
    // Added even when the selection no longer contains it. The loop skips it, so it is in the list
    // once.
    targets.push_back(fLayer);
    return targets;
}

/// The panel settings go to the panel that holds each target. When that is not itself selected, the undo step must
/// hold it too, and so the whole document.
void LayerDlog::PrepareUndo(const std::vector<VexoLayer*>& targets) {
    const std::vector<VexoLayer*> panels = fGeneral ? fGeneral->PanelsWritten(targets) : std::vector<VexoLayer*>{};
    // With one target L in panel P, P is not found among the targets. The result is true, and the
    // step takes in the whole document.
    const bool outside = std::ranges::any_of(
        panels, [&](VexoLayer* panel) { return std::ranges::find(targets, panel) == targets.end(); });
    // A switch's keys name its children, so renaming one changes the switch too: undone without it, its keys would
    // name a child that no longer has that name.
    const bool renamesInSwitch = fGeneral && fGeneral->NameDiffersFrom(fLayer->Name()) &&
                                 std::ranges::any_of(targets, [](const VexoLayer* layer) {
                                     return layer->Parent() && layer->Parent()->LayerType() == LT_SWITCH;
                                 });
    // The selection may have grown since the controls were built, with the layer shown kept: the step holds what
    // is written now.
    if (outside || renamesInSwitch)
        fDoc->PrepUndo(nullptr, false);
    else if (targets.size() > 1)
        fDoc->PrepMultiUndo(false);
    else
        fDoc->PrepUndo(fLayer, false);
}

// The order is the point here: previews off, undo step, tabs, then the document's upkeep and the
// messages. A preview still on when the step is prepared would be recorded as if it were the
// user's earlier state.
void LayerDlog::Store() {
    if (!fDoc || !fLayer || !Shows(fLayer) || CheckIfLocked(fLayer, true))
        return;
    TextTab* text = Text();
    if (text)
        text->EnablePreview(false);
    if (ImageTab* image = Image())
        image->EndPreview();
    // A brush that the dialog showed on the panel at once goes into the undo step as it was.
    const std::optional<StyleBrush> shownBrush = fGeneral ? fGeneral->TakeBackBrush() : std::nullopt;
    const std::vector<VexoLayer*> targets = Targets();
    PrepareUndo(targets);
    if (shownBrush)
        fGeneral->PutPanelBrush(*shownBrush, true);
    // Asked before the tabs store, because storing the name would make the field and the layer
    // agree and the change could no longer be seen.
    const bool renamed = fGeneral && fGeneral->NameDiffersFrom(fLayer->Name());
    // Keeps the later steps on the same document, whatever the work in between does to fDoc.
    VexoDoc* doc = fDoc;
    // The document's camera holds the moves of the current page alone; the other pages keep their own.
    if (VexoLayer* page = PlixUtils::CurrentPage(doc); page && std::ranges::find(targets, page) != targets.end())
        PlixUtils::SavePageCameraMoves(doc, page);
    int written = 0;
    for (const auto& tab : fTabList)
        written += tab->Store(targets);
    // Motion assist keys the other main channels beside a key that was set; an untouched dialog sets none.
    if (written > 0)
        PlixUtils::SynchronizeKeyframes(doc->CurFrame(), fLayer);
    doc->FullDepthSort();
    doc->SetDirty();
    ReachFrameAgain(*doc);
    PlixUtils::UpdateDocumentDuration(doc);
    RedrawEditViews();
    AppHost::Current().Send(Msg::RefreshPanels);
    if (renamed)
        QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_DOCUMENT_CHANGED);
    if (text)
        text->EnablePreview(true);
}

bool LayerDlog::ValidateData() {
    // With neither document nor layer there is nothing to check and the data counts as valid. If
    // just one of them is missing, it does not.
    if (!fDoc || !fLayer)
        return !fDoc && !fLayer;
    bool valid = true;
    // Validate stands to the left of the &&, so it runs for the remaining tabs even after one has
    // failed.
    for (const auto& tab : fTabList)
        valid = tab->Validate() && valid;
    return valid;
}

void LayerDlog::Apply() {
    if (!ValidateData())
        QK_Beep();
    // Store sends messages and notifications whose handlers may end this dialog, so the members
    // are used again only if it still exists.
    const WeakPtr<LayerDlog> self = this;
    Store();
    if (self)
        Load(false);
}

// Messages

void LayerDlog::HandleMessage(QK_Message* message) {
    const int code = message->fWhat;
    switch (code) {
        case kApply: return Apply();
        case NOTIFY_DOCUMENT_ATTACHED: return OnDocumentAttached(*message);
        case NOTIFY_SELECTED_LAYER_CHANGED:
            if (message->HasKey("VexoDoc") && DocumentOf(*message) == fDoc)
                FollowSelection(fDoc);
            return;
        // Shows is false for a null or different layer while one is shown, so a lock change
        // elsewhere leaves the Apply button as it is.
        case NOTIFY_LAYER_LOCK_CHANGED:
            if (fLayer && fApplyButton && Shows(static_cast<const VexoLayer*>(message->GetPtr("VexoLayer"))))
                fApplyButton->Enable(!fLayer->IsLocked());
            return;
        case NOTIFY_CONTROLS_REFRESHED: return OnPlaybackChanged(*message);
        case NOTIFY_LAYER_RENAMED:
            if (fGeneral && fLayer && DocumentOf(*message) == fDoc &&
                Shows(static_cast<const VexoLayer*>(message->GetPtr("VexoLayer"))))
                fGeneral->ShowName(fLayer->Name());
            return;
        default: break;
    }
    // The tabs were built for the layer shown, and act on it only while the document holds it; until the dialog
    // follows the selection, their controls do nothing.
    const bool current = Shows(fLayer);
    for (const auto& tab : fTabList)
        if (current && tab->HandleControl(code, *message))
            return;
    // Keeps two groups from the base dialog: 6030 to 6043, the menu items, and, while the tabs are
    // out of date, 6001 to 6180, the controls of the tabs. OK and Cancel still go through to it.
    if ((code >= kFirstBlendMode && code <= kLastOwnMenuItem) || (!current && code > kApply && code <= kLastControl))
        return;
    QK_Dialog::HandleMessage(message);
}

// Rebuilds without comparing, unlike FollowSelection, so even the same layer gets new controls. A
// message without a document leaves the dialog empty.
void LayerDlog::OnDocumentAttached(const QK_Message& message) {
    if (message.HasKey("VexoDoc")) {
        fDoc = DocumentOf(message);
        fLayer = fDoc ? fDoc->SelLayer() : nullptr;
    } else {
        fDoc = nullptr;
        fLayer = nullptr;
    }
    InitDisplay();
}

void LayerDlog::OnPlaybackChanged(const QK_Message& message) {
    // Only a message that says playback has stopped goes on from here; while it runs, the fields
    // are not reloaded for each refresh.
    if (fRebuilding || !fDoc || !message.HasKey("IsPlaying") || message.GetBool("IsPlaying"))
        return;
    if (Shows(fDoc->SelLayer()))
        Load(false);
    else
        FollowSelection(fDoc);
}

void LayerDlog::FollowSelection(VexoDoc* doc) {
    VexoLayer* selected = doc ? doc->SelLayer() : nullptr;
    if (Shows(selected))
        return;
    // Done while fLayer is still the old layer, whose previews these are. The new layer must then
    // be in place before the font check, which reads it.
    TakeBackPreviews();
    fLayer = selected;
    if (!DoTextLayerFontCheck())
        return DismissDialog();
    const char* label = fTabs ? fTabs->TabLabel(fTabs->ActiveTab()) : nullptr;
    // The active tab's label is taken before InitDisplay discards the tab view. Afterwards fTabs
    // may be null, and a text layer stays on its text tab.
    const QK_String active = label ? label : "";
    InitDisplay();
    if (fTabs && !Text())
        fTabs->ActivateTabName(active, 0);
}
