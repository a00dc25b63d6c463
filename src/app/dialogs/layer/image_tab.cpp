/*
 * Builds and runs the settings page for one image or movie layer: source file, playback, sampling
 * and toon effect. AddControls() makes the widgets and binds them, Fill() loads them from the
 * layer, and a store passes their values through the bound writers to the selected image layers. A
 * newly chosen file waits in fSourcePath until that store. Toon controls also act at once on a
 * still picture: the preview writes them into the layer itself while fStoredToon keeps the real
 * settings. EndPreview() writes those back over whatever the layer holds, so toon values have to
 * be stored after it, not before.
 */
#include "app/dialogs/layer/image_tab.h"
#include "app/dialogs/form/dialog_form.h"

#include <algorithm>
#include <utility>

#include "app/commands/import_kinds.h"
#include "app/dialogs/layer/general_tab.h"
#include "app/dialogs/layer_dlog.h"
#include "base/io/app_paths.h"
#include "base/math/qk_math.h"
#include "base/text/app_strings.h"
#include "engine/layer/image/image_layer.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr int kFieldWidth = 64;
constexpr int kSectionPadding = 6;
constexpr const char* kAviType = "video/x-msvideo";
constexpr int kEdgeMargin = 4;  ///< The upper edge threshold lies this far above the lower one.
constexpr int kLevelWheelStep = 5;

// The values index kToonFieldSpecs, fToonFields and the array in Fill(), so the order must agree
// in all three. The header sizes fToonFields with a literal 6, which has to grow along with
// kToonFieldCount.
enum ToonField : int { kEdge, kGray, kBlack, kSaturation, kLightness, kQuantization, kToonFieldCount };

// The bounds serve Validate(). A negative `least` also makes AddToonSettings() create a signed
// field, as for saturation and lightness.
struct ToonFieldSpec {
    const char* label;
    int least;
    int most;
};

constexpr ToonFieldSpec kToonFieldSpecs[kToonFieldCount] = {
    {"/Dialogs/LayerSettings/ImageTab/EdgeLevel=Edge level", 0, 255},
    {"/Dialogs/LayerSettings/ImageTab/GrayLevel=Gray level", 0, 255},
    {"/Dialogs/LayerSettings/ImageTab/BlackLevel=Black level", 0, 255},
    {"/Dialogs/LayerSettings/ImageTab/Saturation=Saturation", -255, 255},
    {"/Dialogs/LayerSettings/ImageTab/Lightness=Lightness", -255, 255},
    {"/Dialogs/LayerSettings/ImageTab/Quantization=Quantization", 0, 12},
};

bool IsVideo(const QK_Path& file) {
    return file.Supertype() == "video";
}

bool IsAvi(const QK_Path& file) {
    return file.Type() == kAviType;
}

// The result of HasToonEffect() is the on flag, while the numbers come back through the pointers.
// Toon starts with zeros, so no member is left uninitialised.
ImageTab::Toon StoredToon(const ImageLayer& layer) {
    ImageTab::Toon toon;
    toon.on = layer.HasToonEffect(&toon.minEdge, &toon.maxEdge, &toon.gray, &toon.black, &toon.saturation,
                                  &toon.lightness, &toon.quantize);
    return toon;
}

// Seven integers follow the flag, and a swapped pair would still compile; keep them in the order
// that StoredToon() reads.
void SetToon(ImageLayer& layer, const ImageTab::Toon& toon) {
    layer.SetToonEffect(toon.on, toon.minEdge, toon.maxEdge, toon.gray, toon.black, toon.saturation, toon.lightness,
                        toon.quantize);
}

}  // namespace

// The shown layer must be an image layer and not null: the cast is unchecked, and fStill is read
// through it at once. That works because fImage is declared before fStill and so is initialised
// first.
ImageTab::ImageTab(LayerDlog& dialog)
    : LayerTab(dialog), fImage(static_cast<ImageLayer*>(dialog.ShownLayer())), fStill(!fImage->IsMovieLayer()) {}

ImageTab::~ImageTab() = default;

const char* ImageTab::CopyAllLabel() const {
    return "/Dialogs/LayerSettings/ImageTab/CopyAllSettingsToOtherLayers=Copy all Image settings to other selected "
           "layers (except Source Image)";
}

// Building

void ImageTab::AddControls(QK_LayoutView& page) {
    page.PushH(ALIGN_TOP);
    AddImageSettings(page);
    AddToonSettings(page);
    page.Pop();
    // The row with both sections is closed by now, so the note goes below them.
    if (!fStill)
        AddMovieNote(page);
    // The source is bound ahead of the movie settings, because their writers look at the file each
    // layer has at that moment. Stored the other way round, a still that is just becoming a movie
    // would miss its playback settings.
    BindSource();
    BindMovie();
    BindPicture();
}

void ImageTab::AddImageSettings(QK_LayoutView& row) {
    QK_LayoutView* column = &DialogForm::AddSection(
        row, AppString("/Dialogs/LayerSettings/ImageTab/ImageSettings=Image Settings"), kSectionPadding);
    column->AddChild(new QK_Button(AppString("/Dialogs/LayerSettings/ImageTab/SourceImage=Set Source Image..."),
                                   LayerDlog::kSetSourceImage));
    column->AddChild(
        new QK_Button(AppString("/Dialogs/LayerSettings/ImageTab/RevealSourceImage=Reveal Source Image..."),
                      LayerDlog::kRevealSourceImage));
    // Takes the member pointer by reference, so the widget is assigned to it before it joins the
    // column. The boxes get message 0, as their values matter only when the bindings read them.
    const auto addBox = [column](QK_CheckBox*& box, const char* label) {
        box = new QK_CheckBox(AppString(label), 0);
        column->AddChild(box);
    };
    addBox(fAviAlpha, "/Dialogs/LayerSettings/ImageTab/AVIAlpha=AVI movie has alpha");
    addBox(fLoop, "/Dialogs/LayerSettings/ImageTab/LoopMovie=Loop movie indefinitely");
    addBox(fBackwards, "/Dialogs/LayerSettings/ImageTab/PlayBackwards=Play backwards");
    addBox(fPersistFirst, "/Dialogs/LayerSettings/ImageTab/PersistFirstFrame=Persist first frame");
    addBox(fPersistLast, "/Dialogs/LayerSettings/ImageTab/PersistLastFrame=Persist last frame");
    column->PushH(ALIGN_CENTER);
    column->AddChild(new QK_StaticText(AppString("/Dialogs/LayerSettings/ImageTab/MovieFPS=Movie FPS")));
    // The field is unsigned, which leaves -1 free as the value that BindMovie() uses for an empty
    // field.
    fMovieFps = NewFloatField(kFieldWidth, false);
    column->AddChild(fMovieFps);
    column->Pop();
    addBox(fNearestNeighbor, "/Dialogs/LayerSettings/ImageTab/NearestNeighborSampling=Nearest neighbor sampling");
    addBox(fUnwrapped, "/Dialogs/LayerSettings/ImageTab/Unwrapped=Unwrapped");
}

void ImageTab::AddToonSettings(QK_LayoutView& row) {
    QK_LayoutView* column = &DialogForm::AddSection(
        row, AppString("/Dialogs/LayerSettings/ImageTab/ToonSettings=Toon Settings"), kSectionPadding);
    fToonOn = new QK_CheckBox(AppString("/Dialogs/LayerSettings/ImageTab/ToonEffect=Toon effect"), LayerDlog::kToonOn);
    column->AddChild(fToonOn);
    std::vector<std::pair<QK_View*, QK_View*>> rows;
    for (int index = 0; index < kToonFieldCount; ++index) {
        QK_TextControl* field = NewIntField(kFieldWidth, kToonFieldSpecs[index].least < 0, LayerDlog::kToonEdited);
        // Messages during editing let HandleControl() update the preview as the value changes.
        field->SetConstantMessages(true);
        // Quantization spans only 0 to 12, so the wheel moves it by 1; steps of 5 would cross the
        // range in three turns. The wider ranges use 5.
        field->SetWheelInc(index == kQuantization ? 1 : kLevelWheelStep);
        fToonFields[index] = field;
        rows.emplace_back(new QK_StaticText(AppString(kToonFieldSpecs[index].label)), field);
    }
    DialogForm::AddLabelledRows(*column, rows);
}

void ImageTab::AddMovieNote(QK_LayoutView& page) {
    page.PushH(ALIGN_CENTER);
    page.AddChildWithOptions(
        new QK_StaticPicture(QK_App::gApp ? QK_App::gApp->ResourceImage("information") : nullptr, nullptr),
        ALIGN_CENTER);
    page.PushV(ALIGN_LEFT, 0);
    for (const char* line :
         {"/Dialogs/LayerSettings/ImageTab/ToonMovieInfo1=When applied to movies, the toon effect can run quite "
          "slowly.",
          "/Dialogs/LayerSettings/ImageTab/ToonMovieInfo2=To improve performance, we recommend exporting the movie",
          "/Dialogs/LayerSettings/ImageTab/ToonMovieInfo3=with the toon effect applied, and then re-importing the "
          "result."})
        page.AddChild(new QK_StaticText(AppString(line)));
    page.Pop();
    page.Pop();
}

// Binding

void ImageTab::ForEachImage(const std::function<void(ImageLayer&)>& write) const {
    // The type test is what makes the static_cast valid. Outside a store there are no targets, so
    // `write` is not called at all.
    ForEach([](VexoLayer& layer) { return layer.LayerType() == LT_IMAGE; },
            [&](VexoLayer& layer) { write(static_cast<ImageLayer&>(layer)); });
}

void ImageTab::BindSource() {
    // A new file goes to every selected picture that does not have it, with or without "copy all".
    fBindings.BindUncopied<QK_String>([this] { return QK_String(fSourcePath); },
                                      [this](const QK_String& path) {
                                          ForEachImage([&](ImageLayer& image) {
                                              // Layers that already have this path are skipped, so
                                              // SetSourceImage() is not called for them again.
                                              if (QK_String(image.SourceImage()) != path)
                                                  image.SetSourceImage(path);
                                          });
                                      });
}

void ImageTab::BindMovie() {
    // Judged by each layer's own file, which the source may just have replaced.
    const auto forEachMovie = [this](bool aviOnly, const std::function<void(ImageLayer&)>& write) {
        // Each binding copies this helper, since it is a local that is gone by the time a store
        // runs the writers.
        ForEachImage([&](ImageLayer& image) {
            const QK_Path file = QK_String(image.SourceImage());
            // With aviOnly the exact AVI type is required, otherwise any video type will do. In a
            // mixed selection the stills are passed over, and an MP4 takes the loop setting but
            // not the alpha one.
            if (aviOnly ? IsAvi(file) : IsVideo(file))
                write(image);
        });
    };
    fBindings.Bind<bool>(
        [this] { return fAviAlpha->Value(); },
        [forEachMovie](const bool& on) { forEachMovie(true, [&](ImageLayer& image) { image.SetAviAlpha(on); }); });
    fBindings.Bind<bool>(
        [this] { return fLoop->Value(); },
        [forEachMovie](const bool& on) { forEachMovie(false, [&](ImageLayer& image) { image.SetMovieLooping(on); }); });
    fBindings.Bind<bool>(
        [this] { return fBackwards->Value(); },
        [forEachMovie](const bool& on) { forEachMovie(false, [&](ImageLayer& image) { image.SetReverseMovie(on); }); });
    // One setter takes both flags, so they are compared and written as a pair. Changing only
    // "first" also gives the other movies this dialog's "last".
    fBindings.Bind<std::pair<bool, bool>>([this] { return std::pair(fPersistFirst->Value(), fPersistLast->Value()); },
                                          [forEachMovie](const std::pair<bool, bool>& persist) {
                                              forEachMovie(false, [&](ImageLayer& image) {
                                                  image.SetPersistentMovieFrames(persist.first, persist.second);
                                              });
                                          });
    // An empty field stands for the file's own rate.
    fBindings.Bind<float>(
        [this] { return fMovieFps->Empty() ? -1.f : fMovieFps->FloatValue(); },
        [forEachMovie](const float& fps) { forEachMovie(false, [&](ImageLayer& image) { image.SetMovieFps(fps); }); });
}

void ImageTab::BindPicture() {
    fBindings.Bind<bool>(
        [this] { return fNearestNeighbor->Value(); },
        [this](const bool& nearest) {
            ForEachImage([&](ImageLayer& image) { image.SetSamplingMode(nearest ? SM_NEAREST : SM_BILINEAR); });
        });
    fBindings.Bind<bool>([this] { return fUnwrapped->Value(); },
                         [this](const bool& on) { ForEachImage([&](ImageLayer& image) { image.SetUnwrap(on); }); });
    // The effect is compared and written as a whole: a change to the gray level alone sends the
    // flag and all the other numbers to every selected image layer too.
    fBindings.Bind<Toon>([this] { return ToonShown(); },
                         [this](const Toon& toon) { ForEachImage([&](ImageLayer& image) { SetToon(image, toon); }); });
}

// Used for both the preview and the store, so that a picture is previewed with the values it would
// be given.
ImageTab::Toon ImageTab::ToonShown() {
    const auto value = [this](int index) { return fToonFields[index]->IntValue(); };
    const int edge = value(kEdge);
    // The upper edge threshold has no field and follows from the lower: 40 gives 44, while 0 gives
    // 0 and not 4. The initialisers are positional and must keep the member order of Toon.
    return {
        fToonOn->Value(),
        edge,
        edge == 0 ? 0 : edge + kEdgeMargin,
        value(kGray),
        value(kBlack),
        value(kSaturation),
        value(kLightness),
        std::clamp(value(kQuantization), kToonFieldSpecs[kQuantization].least, kToonFieldSpecs[kQuantization].most)};
}

// Filling, and the preview

void ImageTab::Fill() {
    // Refilling drops a file that was chosen but not yet stored.
    fSourcePath = QK_String(fImage->SourceImage());
    EnableMovieControls(fSourcePath);
    fAviAlpha->SetValue(fImage->AviHasAlpha());
    fLoop->SetValue(fImage->MovieLooping());
    fBackwards->SetValue(fImage->MovieReversed());
    bool first = false;
    bool last = false;
    fImage->GetPersistentMovieFrames(&first, &last);
    fPersistFirst->SetValue(first);
    fPersistLast->SetValue(last);
    fMovieFps->SetValue(fImage->MovieFps());
    fNearestNeighbor->SetValue(fImage->SamplingMode() == SM_NEAREST);
    fUnwrapped->SetValue(fImage->IsUnwrapped());

    // During a preview the layer holds the dialog's values and not its own. Reading it then would
    // replace the saved settings with the previewed ones, and EndPreview() could no longer bring
    // them back.
    if (!fPreviewing)
        fStoredToon = StoredToon(*fImage);
    fToonOn->SetValue(fStoredToon.on);
    // Listed in ToonField order. maxEdge is absent because ToonShown() derives it from the edge
    // level.
    const int shown[kToonFieldCount] = {fStoredToon.minEdge,    fStoredToon.gray,      fStoredToon.black,
                                        fStoredToon.saturation, fStoredToon.lightness, fStoredToon.quantize};
    for (int index = 0; index < kToonFieldCount; ++index)
        fToonFields[index]->SetValue(shown[index]);
    // Has to follow the setting of fToonOn, whose value decides whether the fields are enabled.
    EnableToonFields();
    // Comes last because it reads the toon controls just filled. For a still picture with a
    // document, filling the tab therefore also starts the preview, or refreshes a running one.
    ShowPreview();
}

// The alpha box needs an AVI and the other controls any video, so a still picture has all six
// disabled. Disabling leaves the values as they are.
void ImageTab::EnableMovieControls(const QK_Path& file) {
    fAviAlpha->Enable(IsAvi(file));
    for (QK_View* control :
         {static_cast<QK_View*>(fLoop), static_cast<QK_View*>(fBackwards), static_cast<QK_View*>(fPersistFirst),
          static_cast<QK_View*>(fPersistLast), static_cast<QK_View*>(fMovieFps)})
        control->Enable(IsVideo(file));
}

void ImageTab::EnableToonFields() {
    for (QK_TextControl* field : fToonFields)
        field->Enable(fToonOn->Value());
}

void ImageTab::ShowPreview() {
    // Movies are not previewed, and fPreviewing stays false for them, which makes EndPreview() and
    // the toon branch of HandleControl() do nothing.
    if (!fStill || !Doc())
        return;
    // Only the first call saves the layer's settings, and it does so before SetToon() below
    // overwrites them. Later calls just write the current values again, so repeated calls are
    // harmless to fStoredToon.
    if (!std::exchange(fPreviewing, true)) {
        fStoredToon = StoredToon(*fImage);
        fImage->BeginToonPreview();
    }
    SetToon(*fImage, ToonShown());
}

void ImageTab::EndPreview() {
    // Without a running preview there is nothing to restore, and fStoredToon may be older than
    // what the layer now holds. A second call in a row therefore returns here.
    if (!std::exchange(fPreviewing, false))
        return;
    fImage->EndToonPreview();
    SetToon(*fImage, fStoredToon);
}

bool ImageTab::Validate() {
    bool valid = true;
    // ValidateInt() stands left of && so that it runs for each field, even after an earlier one
    // has failed. With `valid` first, the fields after the first bad one would not be corrected.
    for (int index = 0; index < kToonFieldCount; ++index)
        valid = QK_Dialog::ValidateInt(fToonFields[index], kToonFieldSpecs[index].least, kToonFieldSpecs[index].most) &&
                valid;
    return valid;
}

// Messages

bool ImageTab::HandleControl(int code, QK_Message& message) {
    switch (code) {
        case LayerDlog::kSetSourceImage: ChooseSource(message); return true;
        // Falls through because switching the effect changes the preview just as an edited number
        // does.
        case LayerDlog::kToonOn: EnableToonFields(); [[fallthrough]];
        case LayerDlog::kToonEdited:
            // Without a preview an edit stays in the controls until a store, and the layer is not
            // touched.
            if (fPreviewing) {
                SetToon(*fImage, ToonShown());
                fDialog.RedrawEditViews();
            }
            return true;
        case LayerDlog::kRevealSourceImage: RevealSource(); return true;
        default: return false;
    }
}

void ImageTab::ChooseSource(const QK_Message& message) {
    // Runs twice for one choice. The button's message has no "path" and opens the file dialog,
    // which is given the same message code; the message that carries the path comes back here and
    // goes on below.
    if (!message.HasKey("path")) {
        const QK_String patterns = QK_ImageIo::ReadFormatList + ";" + kMoviePatterns;
        QK_App::OpenFileDialog(fDialog.DialogWnd(), AppString("/Dialogs/LayerSettings/SelectLayerImage=Select Image"),
                               &fDialog, LayerDlog::kSetSourceImage, "Image Files", patterns);
        return;
    }
    const QK_Path chosen = QK_String(message.GetString("path"));
    // A layer still named after its file takes the new file's name.
    if (GeneralTab* general = fDialog.General();
        general && !general->NameDiffersFrom(QK_Path(QK_String(fImage->SourceImage())).Name()))
        general->NameField()->SetValue(chosen.Name());
    // The layer keeps its old file for now; only the writer in BindSource() sets the new one.
    fSourcePath = chosen;
    EnableMovieControls(chosen);
    // The playback settings shown belonged to the previous file, so the new one starts with every
    // box off and the rate empty, which is stored as -1.
    for (QK_CheckBox* box : {fAviAlpha, fLoop, fBackwards, fPersistFirst, fPersistLast})
        box->SetValue(false);
    fMovieFps->SetValue("");
}

void ImageTab::RevealSource() {
    // Reveals the file that the layer has now, not one still waiting in fSourcePath.
    QK_String path = fImage->SourceImage();
    // A layer of a layered picture is written as the file, then "*", its number and "*".
    if (path.Right(1) == "*")
        path = path.Substring(0, '*');
    QK_RevealItemAtPath(path);
}
