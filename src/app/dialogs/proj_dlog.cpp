/*
 * Edits a document's size, rate, colour, background audio and story settings, and the program's
 * defaults for new values of some of them. UpdateData(false) fills the controls and then binds
 * each to a setter on the document; UpdateData(true) makes an undo step if something changed and
 * runs the setters. In between, HandleMessage keeps width, height, preset menu and fAspect in
 * step. Story settings live in the metadata of layer 0, which StoryValue and SetStoryValue reach.
 * The defaults in VexoGlobals are written by their own two buttons at once, without waiting for
 * OK.
 */
#include "app/dialogs/proj_dlog.h"

#include <cmath>
#include <utility>

#include "app/dialogs/form/label_column.h"
#include "app/dialogs/size_presets.h"
#include "app/shell/kept_settings.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

// A preset's message is kCustomPreset plus its index, so index 5 is 4306. More than 49 presets
// would run into kWidthEdited. kBackgroundAudio marks both the click on the check box and the file
// dialog's answer.
enum : int {
    kCustomPreset = 4301,  ///< Presets follow in their order.
    kWidthEdited = 4350,
    kHeightEdited = 4351,
    kBackColorChanged = 4352,
    kBackgroundAudio = 4353,
    kSaveDefaults = 4357,
    kRestoreDefaults = 4358,
};

// Metadata of the page switch that only this dialog writes.
constexpr const char* kTransparentBackgroundKey = "transparent_background";
constexpr const char* kAutoPlayKey = "auto_play";

// The slider holds whole steps while the story keeps a fraction: step 250 is stored as 0.25.
constexpr int kTiltSteps = 1000;
constexpr int kFieldWidth = 64;
constexpr int kButtonWidth = 64;
constexpr int kMenuSlack = 40;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

// Shares its indexes with gPresetDimensions and PresetIndexForSize, so a preset must have the same
// place in each.
constexpr const char* kPresetNames[gNumPresets] = {
    "/Dialogs/ProjectSettings/PresetsMenu/Custom=Custom",
    "/Dialogs/ProjectSettings/PresetsMenu/NTSCD1=NTSC D1",
    "/Dialogs/ProjectSettings/PresetsMenu/NTSCD1Widescreen=NTSC D1 Widescreen",
    "/Dialogs/ProjectSettings/PresetsMenu/PALD1DV=PAL D1/DV",
    "/Dialogs/ProjectSettings/PresetsMenu/PALD1DVWidescreen=PAL D1/DV Widescreen",
    "/Dialogs/ProjectSettings/PresetsMenu/HDVHDTV720p=HDV/HDTV 720p",
    "/Dialogs/ProjectSettings/PresetsMenu/HDV1080p=HDV 1080p",
    "/Dialogs/ProjectSettings/PresetsMenu/HDTV1080p=HDTV 1080p",
    "/Dialogs/ProjectSettings/PresetsMenu/VGA=VGA",
    "/Dialogs/ProjectSettings/PresetsMenu/Web=Web",
    "/Dialogs/ProjectSettings/PresetsMenu/WebWidescreen=Web Widescreen",
    "/Dialogs/ProjectSettings/PresetsMenu/YouTube=YouTube",
    "/Dialogs/ProjectSettings/PresetsMenu/YouTubeHD=YouTube HD",
    "/Dialogs/ProjectSettings/PresetsMenu/iPhone=iPhone",
    "/Dialogs/ProjectSettings/PresetsMenu/iPhone4=iPhone 4",
    "/Dialogs/ProjectSettings/PresetsMenu/iPhone5=iPhone 5",
    "/Dialogs/ProjectSettings/PresetsMenu/iPad=iPad",
    "/Dialogs/ProjectSettings/PresetsMenu/iPadHD=iPad HD",
    "/Dialogs/ProjectSettings/PresetsMenu/Android=Android",
    "/Dialogs/ProjectSettings/PresetsMenu/AndroidHD=Android HD",
};

/// Halves away from zero.
int Rounded(double value) {
    return int(std::lround(value));
}

/// The story's own settings live with its pages; a document without layers has none.
QK_Message* StoryMetadata(VexoDoc* doc) {
    // Checks for a null document and for one without layers before taking layer 0, so callers must
    // expect null.
    VexoLayer* switchLayer = doc && doc->CountLayers() > 0 ? doc->Layer(0) : nullptr;
    return switchLayer ? switchLayer->Metadata() : nullptr;
}

// T comes from the fallback, so the fallback's type also picks the type that is looked up: the
// panel duration is read as an int because Rounded returns one.
template <class T>
T StoryValue(VexoDoc* doc, const char* key, T fallback) {
    const QK_Message* metadata = StoryMetadata(doc);
    return metadata ? metadata->GetOr(key, fallback) : fallback;
}

// Without layer 0 the value is dropped silently.
template <class T>
void SetStoryValue(VexoDoc* doc, const char* key, T value) {
    if (QK_Message* metadata = StoryMetadata(doc))
        metadata->Set(key, value);
}

}  // namespace

// Keeps the order of kPresetNames, which LayOutDimensions relies on when it numbers the menu
// items.
std::vector<QK_String> ProjDlog::PresetFormats() {
    std::vector<QK_String> names;
    for (const char* name : kPresetNames)
        names.emplace_back(AppString(name));
    return names;
}

QK_String ProjDlog::PresetNameForSize(int width, int height) {
    return AppString(kPresetNames[PresetIndexForSize(width, height)]);
}

// Only lays out the controls; UpdateData(false) gives them the document's values. The document may
// be null, in which case UpdateData does nothing.
ProjDlog::ProjDlog(VexoDoc* doc, QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/ProjectSettings/Title=Project Settings"), owner), fDoc(doc) {
    RestoreLocation("ProjDlog");
    LayOut();
}

void ProjDlog::LayOut() {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    // Adds a titled box to whichever row is open and returns the column inside it for the caller
    // to fill. The boxes thus stand side by side in the order of the calls.
    const auto beginBox = [layout](const char* title) {
        auto* box = new QK_Box(AppString(title));
        auto* column = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
        box->AddChild(column);
        layout->AddChildWithOptions(box, ALIGN_FILL);
        return column;
    };
    layout->PushH();
    LayOutDimensions(beginBox("/Dialogs/ProjectSettings/Dimensions=Dimensions"));
    fBackColor = new QK_ColorSwatch(QK_ColorOps::White, kBackColorChanged, false);
    beginBox("/Dialogs/ProjectSettings/BackgroundColor=Background Color")->AddChild(fBackColor);
    LayOutHTML5(beginBox("/Dialogs/ProjectSettings/HTML5=HTML5"));
    layout->Pop();

    layout->PushH(ALIGN_CENTER);
    layout->AddChild(new QK_Button(AppString("/Dialogs/ProjectSettings/SaveDefaults=Save As Defaults"), kSaveDefaults));
    layout->AddChild(
        new QK_Button(AppString("/Dialogs/ProjectSettings/RestoreDefaults=Restore Defaults"), kRestoreDefaults));
    layout->Pop();
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
}

void ProjDlog::LayOutDimensions(QK_LayoutView* layout) {
    // The popup's width is measured from this one label, so a longer preset name would need to
    // take its place here.
    const char* widest = AppString("/Dialogs/ProjectSettings/PresetsMenu/PALD1DVWidescreen=PAL D1/DV Widescreen");
    fPresetMenu = new QK_PopupMenu(QK_App::gRegularFont->StringWidth(widest) + kMenuSlack, true);
    auto* menu = new QK_Menu(AppString("/Dialogs/ProjectSettings/Presets=Presets"));
    // Counts up with the names, which makes each item's message kCustomPreset plus its index.
    int message = kCustomPreset;
    for (const QK_String& name : PresetFormats())
        menu->AddItem(name, 0, message++);
    fPresetMenu->SetMenu(menu);
    layout->AddChild(fPresetMenu);
    fConstrain = new QK_CheckBox(AppString("/Dialogs/ProjectSettings/ConstrainProportions=Constrain proportions"), 0);
    // Starts on in each new dialog and isn't kept with the document.
    fConstrain->SetValue(true);
    layout->AddChild(fConstrain);

    // Message 0 stands for a field whose edits need no reaction; its value is read when the dialog
    // stores. Only width and height ask for constant messages, since each edit may change the
    // other field and the preset.
    const auto newField = [](int message, unsigned kind) {
        auto* field = new QK_TextControl(kFieldWidth, "", message, kind);
        field->SetConstantMessages(message != 0);
        return field;
    };
    fWidth = newField(kWidthEdited, FIELD_UINT);
    fHeight = newField(kHeightEdited, FIELD_UINT);
    fFrameRate = newField(0, FIELD_UFLOAT);
    fPanelDuration = newField(0, FIELD_UINT);
    fPanelOpacity = newField(0, FIELD_UINT);
    layout->PushH();
    AddLabelColumn(
        *layout,
        {AppString("/Dialogs/ProjectSettings/Width=Width"), AppString("/Dialogs/ProjectSettings/Height=Height"),
         AppString("/Dialogs/ProjectSettings/FrameRate=Frame rate"),
         AppString("/Dialogs/ProjectSettings/DefaultPanelDuration=Default panel duration"),
         AppString("/Dialogs/ProjectSettings/AutomaticPanelOpacity=Automatic panel opacity (%)")},
        {fWidth->PreferredSize().y});
    layout->PushV();
    for (QK_TextControl* field : {fWidth, fHeight, fFrameRate, fPanelDuration, fPanelOpacity})
        layout->AddChild(field);
    layout->Pop();
    layout->Pop();

    layout->AddChild(
        new QK_StaticText(AppString("/Dialogs/ProjectSettings/AutomaticCameraTilt=Automatic camera tilt:")));
    fCameraTilt = new QK_Slider(64, false, false, 0);
    fCameraTilt->SetRange(0, kTiltSteps);
    layout->AddChildWithOptions(fCameraTilt, ALIGN_FILL);
}

void ProjDlog::LayOutHTML5(QK_LayoutView* layout) {
    // Has a message of its own because ticking it must ask for a file; the other two boxes are
    // simply read on storing.
    fBackgroundAudio =
        new QK_CheckBox(AppString("/Dialogs/ProjectSettings/BackgroundAudio=Background audio"), kBackgroundAudio);
    fTransparentBackground =
        new QK_CheckBox(AppString("/Dialogs/ProjectSettings/TransparentBackground=Transparent background"), 0);
    fAutoPlay = new QK_CheckBox(AppString("/Dialogs/ProjectSettings/AutoPlay=Auto play"), 0);
    for (QK_CheckBox* box : {fBackgroundAudio, fTransparentBackground, fAutoPlay})
        layout->AddChild(box);
}

// Checks the item for the size in the fields, whichever way that size came about.
void ProjDlog::CheckPresetOfShownSize() {
    QK_Menu* menu = fPresetMenu->Menu();
    menu->UncheckAll();
    menu->SetChecked(kCustomPreset + PresetIndexForSize(fWidth->IntValue(), fHeight->IntValue()), true);
    fPresetMenu->Redraw();
}

void ProjDlog::ShowSize(int width, int height) {
    fWidth->SetValue(width);
    fHeight->SetValue(height);
}

// With proportions constrained, the other field follows from fAspect, which is width over height.
// At 1.7942387, a height of 500 gives 897.12 and so a width of 897. Otherwise the edit sets a new
// ratio for later constrained edits.
void ProjDlog::SizeEdited(bool widthEdited) {
    QK_TextControl* edited = widthEdited ? fWidth : fHeight;
    QK_TextControl* other = widthEdited ? fHeight : fWidth;
    // The ratio must be above 0 because a width edit divides by it. An unconstrained width of 0
    // leaves it at 0, and the next edit then takes the ratio from the fields even with the box
    // ticked.
    if (fConstrain->Value() && fAspect > 0) {
        const double value = edited->IntValue();
        other->SetValue(Rounded(widthEdited ? value / fAspect : value * fAspect));
    } else if (fHeight->IntValue() != 0) {
        fAspect = float(fWidth->IntValue()) / float(fHeight->IntValue());
    }
    CheckPresetOfShownSize();
}

// Serves the click and the file dialog's answer, told apart by the path that only the answer
// carries.
void ProjDlog::BackgroundAudioClicked(const QK_Message& message) {
    if (QK_String path; message.Get("path", &path)) {
        fBackgroundAudio->SetValue(true);
        fAudioPath = path;
    } else if (fBackgroundAudio->Value()) {
        // The click has already ticked the box. It is cleared again until a file is chosen, so it
        // isn't left ticked without one.
        fBackgroundAudio->SetValue(false);
        QK_App::OpenFileDialog(Window(), AppString("/Dialogs/ProjectSettings/SelectAudioFile=Select Audio File"), this,
                               kBackgroundAudio, "Audio Files",
                               "*.wav;*.aif;*.aiff;*.au;*.snd;*.mp3;*.m4a;*.mid;*.midi;*.m4p;*.m4b;*.ogg;*.flac");
    } else {
        fAudioPath = QK_Path();
    }
}

// Keeps only size, rate and background colour as defaults; the document isn't touched.
void ProjDlog::SaveAsDefaults() {
    ValidateData();
    VexoGlobals::ProjWidth = fWidth->IntValue();
    VexoGlobals::ProjHeight = fHeight->IntValue();
    VexoGlobals::ProjFPS = fFrameRate->FloatValue();
    VexoGlobals::ProjBackCol = fBackColor->Value();
    KeepSettingsNow();
}

// Resets the defaults, including those that have no control here, and shows the ones that do. The
// document takes the shown values only when the dialog stores.
void ProjDlog::RestoreDefaults() {
    VexoGlobals::ProjWidth = 872;
    VexoGlobals::ProjHeight = 486;
    // The ratio of 872 to 486. It must be in place before the width message below, or a
    // constrained edit would work out the height from the old ratio.
    fAspect = 1.7942387f;
    VexoGlobals::ProjFPS = 30;
    VexoGlobals::ProjStart = 1;
    VexoGlobals::ProjEnd = 240;
    VexoGlobals::ProjBackCol = {122, 119, 112, 255};
    VexoGlobals::ProjDofEnabled = false;
    VexoGlobals::ProjDofDistance = 2;
    VexoGlobals::ProjDofRange = 1;
    // Depends on the height set above: 12 / 486 is about 0.0247.
    VexoGlobals::ProjDofBlur = 12.0f / float(VexoGlobals::ProjHeight);
    VexoGlobals::ProjEnable3D = true;
    VexoGlobals::ProjDepthSort = false;
    VexoGlobals::ProjDistanceSort = false;
    VexoGlobals::ProjNoise = 0;
    VexoGlobals::ProjRenderStyleFill = 0;
    VexoGlobals::ProjRenderStyleLine = 0;
    VexoGlobals::ProjRenderStyleLayer = 0;
    ShowSize(VexoGlobals::ProjWidth, VexoGlobals::ProjHeight);
    fFrameRate->SetValue(VexoGlobals::ProjFPS);
    fBackColor->SetValue(VexoGlobals::ProjBackCol);
    // Leads to SizeEdited, which checks the matching preset. With proportions constrained it also
    // works out 872 / 1.7942387, which rounds to 486 and leaves the height as shown.
    SendMessage(kWidthEdited);
    KeepSettingsNow();
}

void ProjDlog::HandleMessage(QK_Message* message) {
    const int code = message->fWhat;
    // Custom itself is left out, since it has no size to apply; the switch below takes it.
    if (code > kCustomPreset && code < kCustomPreset + gNumPresets) {
        const SizePreset& preset = gPresetDimensions[code - kCustomPreset];
        ShowSize(preset.fWidth, preset.fHeight);
        // Later constrained edits then keep the preset's shape. The division needs a height other
        // than 0 for each preset after Custom.
        fAspect = float(preset.fWidth) / float(preset.fHeight);
        return;
    }
    switch (code) {
        // Nothing to do at once: Custom leaves the size alone, and the colour is read from the
        // swatch when needed.
        case kCustomPreset:
        case kBackColorChanged: return;
        case kWidthEdited: return SizeEdited(true);
        case kHeightEdited: return SizeEdited(false);
        case kBackgroundAudio: return BackgroundAudioClicked(*message);
        case kSaveDefaults: return SaveAsDefaults();
        case kRestoreDefaults: return RestoreDefaults();
        default: QK_Dialog::HandleMessage(message);
    }
}

void ProjDlog::LoadControls() {
    int width = 0;
    int height = 0;
    fDoc->GetShape(&width, &height);
    // A document without height gets the ratio 1, which avoids a division by zero and lets
    // constrained edits work.
    fAspect = height != 0 ? float(width) / float(height) : 1;
    ShowSize(width, height);
    CheckPresetOfShownSize();
    fFrameRate->SetValue(fDoc->Fps());
    // A story without its own duration shows one second in frames, 24 at 24 fps.
    fPanelDuration->SetValue(StoryValue(fDoc, kDefaultPanelDurationKey, Rounded(fDoc->Fps())));
    // Kept as a fraction and shown as a percentage, so 0.6 appears as 60. BindControls divides by
    // 100 on the way back.
    fPanelOpacity->SetValue(Rounded(StoryValue(fDoc, kAutomaticPanelOpacityKey, kDefaultAutomaticPanelOpacity) * 100));
    fCameraTilt->SetValue(Rounded(StoryValue(fDoc, kCameraTiltKey, kDefaultCameraTilt) * kTiltSteps));
    fBackColor->SetValue(fDoc->BackCol());
    fAudioPath = PlixUtils::BackgroundAudio(fDoc);
    // The box has no stored state of its own; it is ticked when the document has an audio path.
    fBackgroundAudio->SetValue(!fAudioPath.IsEmpty());
    fTransparentBackground->SetValue(StoryValue(fDoc, kTransparentBackgroundKey, false));
    fAutoPlay->SetValue(StoryValue(fDoc, kAutoPlayKey, false));
    fWidth->SelectAll();
    fWidth->Focus(true);
}

// Pairs a reader of each control with a setter on the document. It runs after LoadControls, so the
// readers already return the document's values, and clears first so that a repeated load doesn't
// bind the controls twice.
void ProjDlog::BindControls() {
    VexoDoc* doc = fDoc;
    fBindings.Clear();
    // Width and height form one binding because SetShape takes both.
    fBindings.Bind<std::pair<int, int>>(
        [this] { return std::pair(fWidth->IntValue(), fHeight->IntValue()); },
        [doc](const std::pair<int, int>& size) { doc->SetShape(size.first, size.second); });
    fBindings.Bind<float>([this] { return fFrameRate->FloatValue(); }, [doc](float fps) { doc->SetFps(fps); });
    fBindings.Bind<int>([this] { return fPanelDuration->IntValue(); },
                        [doc](int frames) { SetStoryValue(doc, kDefaultPanelDurationKey, frames); });
    fBindings.Bind<int>([this] { return fPanelOpacity->IntValue(); },
                        [doc](int percent) { SetStoryValue(doc, kAutomaticPanelOpacityKey, float(percent) / 100); });
    fBindings.Bind<int>([this] { return fCameraTilt->Value(); },
                        [doc](int tilt) { SetStoryValue(doc, kCameraTiltKey, float(tilt) / kTiltSteps); });
    fBindings.Bind<rgb_color>([this] { return fBackColor->Value(); },
                              [doc](rgb_color color) { doc->SetBackCol(color); });
    // An unticked box gives an empty path whatever fAudioPath holds, so clearing the box also
    // changes the bound value.
    fBindings.Bind<QK_String>([this] { return fBackgroundAudio->Value() ? QK_String(fAudioPath) : QK_String(); },
                              [doc](const QK_String& path) { PlixUtils::SetBackgroundAudio(doc, path); });
    fBindings.Bind<bool>([this] { return fTransparentBackground->Value(); },
                         [doc](bool on) { SetStoryValue(doc, kTransparentBackgroundKey, on); });
    fBindings.Bind<bool>([this] { return fAutoPlay->Value(); },
                         [doc](bool on) { SetStoryValue(doc, kAutoPlayKey, on); });
}

void ProjDlog::UpdateData(bool save) {
    if (!fDoc)
        return;
    if (!save) {
        LoadControls();
        return BindControls();
    }
    SetFocus(nullptr);  // A field being edited commits its text.
    // A step of its own, over the whole document, since the background audio is a layer of its own: every undo step
    // holds the document's size, rate and colour, and taking back an earlier one would take these back with it.
    // Nothing changed makes no step, which would throw away the steps to redo.
    if (fBindings.AnyChanged())
        fDoc->PrepUndo(nullptr, false);
    // Must follow PrepUndo, so that the step is prepared before the setters change the document.
    fBindings.Store();
    // Needs the new rate in the document, so it can't run before the bindings are stored.
    KeepPanelDurationShown();
    fDoc->SetDirty();
}

// Without a value of its own the default panel duration is one second, so a new rate would give the panels another
// length than the one shown and kept: the shown one becomes the story's own.
void ProjDlog::KeepPanelDurationShown() {
    const int shown = fPanelDuration->IntValue();
    // Say the story has no duration of its own and shows 24 at 24 fps. After a change to 30 fps
    // the fallback reads 30, which differs from 24, so 24 is written. At an unchanged rate the two
    // agree and nothing is added.
    if (StoryValue(fDoc, kDefaultPanelDurationKey, Rounded(fDoc->Fps())) != shown)
        SetStoryValue(fDoc, kDefaultPanelDurationKey, shown);
}

// Each result is kept before they are combined, so all five fields are checked; with the calls
// joined by && the first failure would skip the rest.
bool ProjDlog::ValidateData() {
    const bool width = ValidateInt(fWidth, 8, 9000);
    const bool height = ValidateInt(fHeight, 8, 9000);
    const bool rate = ValidateFloat(fFrameRate, 1, 120);
    const bool duration = ValidateInt(fPanelDuration, 1, 1000);
    const bool opacity = ValidateInt(fPanelOpacity, 1, 100);
    return width && height && rate && duration && opacity;
}
