/*
 * Collects the frame range, format, quality switches and output path of an export into the
 * caller's options. OK passes through HandleMessage twice. The first MSG_OK has no path: the
 * fields are validated and stored, and a save dialog opens. That dialog answers with a second
 * MSG_OK that carries the path, and only when TakePath accepts it does the base class receive the
 * message. Static members carry the choices over to the next export of the same document, while
 * the preferred format is kept in VexoGlobals.
 */
#include "app/dialogs/anim_dlog.h"

#include <algorithm>

#include "app/shell/alerts.h"
#include "app/shell/kept_settings.h"
#include "app/view/anim_wnd.h"
#include "base/thread/qk_thread.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/render_job.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"

namespace {

constexpr int kEntireAnimation = 6401;
constexpr int kFirstImageFormat = 6450;
constexpr int kFirstPreset = 6500;
constexpr int kFirstMovieFormat = 6550;
// The ids of the three format groups start 50 apart, which sets this limit. The image at index 49
// gets 6499; one more would get 6500, the id of the first preset, and choosing it would be
// ambiguous.
constexpr int kMostFormatsInGroup = 50;
constexpr int kLastFrame = 1000000;
constexpr int kFieldWidth = 64;
constexpr int kFormatMenuWidth = 250;
constexpr int kGapAboveButtons = 160;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

int FirstMessageOf(VexoExportFormatType type) {
    return type == kExportFormatPreset  ? kFirstPreset
           : type == kExportFormatMovie ? kFirstMovieFormat
                                        : kFirstImageFormat;
}

bool MayOverwriteSequence(QK_Wnd* parent) {
    constexpr int kStop = 0;  // The index that the alert answers; the info counts its buttons from 1.
    QK_AlertInfo alert;
    alert.fKind = ALERT_WARNING;
    alert.fMessage = AppString(
        "/Dialogs/Animation/FileConflict=A file exists with the same name as the first name in the sequence to be "
        "rendered.");
    alert.fInformativeText =
        AppString("/Dialogs/Animation/SequenceMayAlreadyExist=This sequence may already exist on disk.");
    alert.fExtraText =
        AppString("/Dialogs/Animation/AreYouSureYouWantToOverwrite=Are you sure you want to overwrite existing files?");
    alert.fButton1 = AppString("/Dialogs/Animation/Stop=Stop");
    alert.fButton2 = AppString("/Dialogs/Animation/Overwrite=Overwrite");
    alert.fDefaultButton = -1;
    // Cancelling has to mean Stop, since the return below takes every other answer as leave to
    // overwrite.
    alert.fCancelButton = kStop + 1;
    return QK_DoAlert(parent, alert) != kStop;
}

// The answer is the index of the pressed button, so OK must stay first in the list.
bool MayReduceSize() {
    return ShowAlert(
               EngineAlert::Kind::Question,
               {AppString(
                    "/Dialogs/Animation/ProjectDimensionsTooLarge=Project dimensions are too large for QuickTime"),
                AppString("/Dialogs/Animation/AutomaticallyReduceRenderedSize=Would you like to automatically reduce "
                          "the rendered size?")},
               {AppString("/Strings/OK=OK"), AppString("/Strings/Cancel=Cancel")}) == 0;
}

}  // namespace

VexoRenderOptions AnimDlog::fSavedOptions;

// Both pointers are kept, so the document and the options must outlive the dialog. Whatever the
// options held on entry is overwritten with the saved choices. The end frame is never taken as
// less than the start: a document from 10 to 0 counts as 10 to 10.
AnimDlog::AnimDlog(VexoDoc* doc, VexoRenderOptions* options, QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/Animation/Title=Export Movie"), owner),
      fDoc(doc),
      fOptions(options),
      fDocEndFrame(std::max(doc->EndFrame(), doc->StartFrame())) {
    RestoreLocation("AnimDlog");
    // The exchange records the document and compares it with the previous one in a single step.
    // Another document starts from default options over its whole length; the same one gets its
    // last choices back.
    if (std::exchange(fSavedDoc, doc) != doc) {
        fSavedOptions = VexoRenderOptions();
        fSavedOptions.fStartFrame = doc->StartFrame();
        fSavedOptions.fEndFrame = fDocEndFrame;
    }
    *fOptions = fSavedOptions;
    // LayOut goes first, as it creates the menu that FillFormatMenu fills and the field that
    // receives the focus.
    LayOut();
    FillFormatMenu();
    SetPreFocusView(fStartFrame);
}

void AnimDlog::LayOut() {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    const auto addLabelled = [layout](const char* label, QK_View* control) {
        layout->AddChildWithOptions(new QK_StaticText(label), ALIGN_CENTER);
        layout->AddChildWithOptions(control, ALIGN_CENTER);
    };
    fStartFrame = new QK_TextControl(kFieldWidth, "", 0, FIELD_UINT);
    fEndFrame = new QK_TextControl(kFieldWidth, "", 0, FIELD_UINT);
    fFormatMenu = new QK_PopupMenu(kFormatMenuWidth, true);
    layout->PushH();
    addLabelled(AppString("/Dialogs/Animation/StartFrame=Start frame"), fStartFrame);
    addLabelled(AppString("/Dialogs/Animation/EndFrame=End frame"), fEndFrame);
    layout->AddChild(new QK_Button(AppString("/Dialogs/Animation/EntireAnimation=Entire Animation"), kEntireAnimation));
    layout->Pop();
    layout->PushH(ALIGN_CENTER);
    addLabelled(AppString("/Dialogs/Animation/OutputFormat=Output format"), fFormatMenu);
    layout->Pop();

    fHalfSize = new QK_CheckBox(AppString("/Dialogs/Animation/RenderHalfSize=Render at half dimensions"), 0);
    fNTSCSafe = new QK_CheckBox(AppString("/Dialogs/Animation/NTSCSafe=Use NTSC-safe colors"), 0);
    fMultithreaded = new QK_CheckBox(
        AppString("/Dialogs/Animation/EnableMultithreadedRendering=Enable multi-threaded rendering"), 0);
    auto* switches = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    for (QK_CheckBox* checkBox : {fHalfSize, fNTSCSafe, fMultithreaded})
        switches->AddChild(checkBox);
    auto* box = new QK_Box(AppString("/Dialogs/Animation/RenderQuality=Render Quality"));
    box->AddChild(switches);
    layout->AddChildWithOptions(box, ALIGN_CENTER);
    layout->AddPadding(kGapAboveButtons);
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
}

// Fills the menu and fFormats together under the same message ids. Later lookups, from a menu
// message or from the checked item, depend on the two agreeing.
void AnimDlog::FillFormatMenu() {
    QK_StringList images;
    for (int format = 0; format < QK_ImageIo::CountWriteFormats(); ++format)
        images.Add(QK_ImageIo::GetWriteFormatName(format));
    // PSD is offered even when the image library does not list it among its write formats.
    images.AddIfUnique("PSD");
    QK_StringList presets;
    QK_GetWritablePresetNames(&presets);
    QK_StringList movies;
    QK_GetWritableMovieNames(&movies);

    auto* menu = new QK_Menu("Format");
    // The divider is added only between groups that have entries: with images and movies but no
    // presets there is one divider, not two.
    const auto addGroup = [&](VexoExportFormatType type, const QK_StringList& names) {
        if (names.Count() > 0 && menu->CountItems() > 0)
            menu->AddDivider();
        for (int index = 0; index < std::min(names.Count(), kMostFormatsInGroup); ++index) {
            const VexoExportFormat& format = fFormats.emplace_back(type, names[index], FirstMessageOf(type) + index);
            menu->AddItem(format.DisplayName(), 0, format.MessageId());
        }
    };
    addGroup(kExportFormatImage, images);
    addGroup(kExportFormatPreset, presets);
    addGroup(kExportFormatMovie, movies);
    fFormatMenu->SetMenu(menu);
}

// Null when no checked item belongs to a known format, so callers have to test the result.
const VexoExportFormat* AnimDlog::CheckedFormat() const {
    return fFormats.GetByMessage(fFormatMenu->Menu()->FirstCheckedMsg());
}

// Tries the preferred name, then the first format of the same type, then the first image format. A
// preferred movie format that is no longer offered thus becomes 6550, or 6450 when there are no
// movie formats at all. Everything is unchecked first because CheckedFormat reads the first
// checked item.
void AnimDlog::CheckPreferredFormat() {
    const VexoExportFormat preferred = VexoExportFormat::FromString(VexoGlobals::PreferredExportFormat);
    const VexoExportFormat* format = fFormats.GetByName(preferred.Name());
    if (!format)
        format = fFormats.GetByMessage(FirstMessageOf(preferred.Type()));
    fFormatMenu->Menu()->UncheckAll();
    fFormatMenu->Menu()->SetChecked(format ? format->MessageId() : kFirstImageFormat, true);
    fFormatMenu->Redraw();
}

void AnimDlog::UpdateOptions() {
    const VexoExportFormat* format = CheckedFormat();
    unsigned width = 0;
    unsigned height = 0;
    // Only the success of the resolution query counts; the width and height it fills in are
    // dropped. With no format checked the box stays enabled.
    fHalfSize->Enable(!format || !format->IsType(kExportFormatPreset) ||
                      !QK_GetPresetResolution(format->Name(), &width, &height));
}

void AnimDlog::ShowFrames(int start, int end) {
    fStartFrame->SetValue(start);
    fEndFrame->SetValue(end);
    fStartFrame->SelectAll();
}

void AnimDlog::UpdateData(bool save) {
    // An export that ran to the document's end follows that end when it moves. If the last export
    // stopped at 240, then the end, and the document has grown to 300, the field shows 300; an
    // export that stopped at 120 shows 120 again.
    if (!save) {
        if (fEndAnimFrame)
            fOptions->fEndFrame = fDocEndFrame;
        ShowFrames(fOptions->fStartFrame, fOptions->fEndFrame);
        CheckPreferredFormat();
        fHalfSize->SetValue(fOptions->fHalfSize);
        fNTSCSafe->SetValue(fOptions->fNTSCSafe);
        fMultithreaded->SetValue(fOptions->fMultithreaded);
        // Comes after CheckPreferredFormat, because it reads the checked format to decide about
        // the half-size box.
        return UpdateOptions();
    }
    fOptions->fStartFrame = TypedInt(fStartFrame);
    fOptions->fEndFrame = TypedInt(fEndFrame);
    fEndAnimFrame = fOptions->fEndFrame == fDocEndFrame;
    if (const VexoExportFormat* format = CheckedFormat()) {
        fOptions->fExportFormat = *format;
        VexoGlobals::PreferredExportFormat = VexoExportFormat::ToString(*format);
        // The next export offers it, after a crash too.
        KeepSettingsNow();
    }
    fOptions->fHalfSize = fHalfSize->Value();
    fOptions->fNTSCSafe = fNTSCSafe->Value();
    fOptions->fMultithreaded = fMultithreaded->Value();
    // Copied last, so that the next dialog for this document starts from all the values stored
    // above.
    fSavedOptions = *fOptions;
}

bool AnimDlog::ValidateData() {
    // A story of long pages ends past the last frame that can be typed; its end is still taken.
    const int last = std::max(kLastFrame, fDocEndFrame);
    // Both fields are validated before either result is tested. The end may not lie before the
    // typed start: 50 to 40 is refused, 50 to 50 is a single frame.
    const bool startIsValid = ValidateInt(fStartFrame, 0, last);
    const bool endIsValid = ValidateInt(fEndFrame, TypedInt(fStartFrame), last);
    const VexoExportFormat* format = CheckedFormat();
    if (!format || !startIsValid || !endIsValid)
        return false;
    // Only the format whose frames the export reduces asks: the others are written at the size they are.
    const bool tooLarge = std::max(fDoc->Width(), fDoc->Height()) > AnimWnd::kLargestQuickTimeSide;
    // The question comes last, so it is put only when everything else is valid, and Cancel makes
    // the validation fail. Once a path has been chosen it is not asked again, should the final OK
    // validate once more.
    return !tooLarge || fPathChosen || !AnimWnd::ReducesLargeFrames(*format) || MayReduceSize();
}

QK_String AnimDlog::DocumentStem() const {
    return QK_Path("/").Child(fDoc->Name()).BaseName();
}

// Needs the format that UpdateData(true) has just stored. Each of the three dialogs gets this one
// as its target and MSG_OK as its message, so the chosen path comes back through HandleMessage.
void AnimDlog::AskForPath() {
    const VexoExportFormat& format = fOptions->fExportFormat;
    const char* title = AppString("/Dialogs/Animation/SaveAs=Save As");
    const QK_Path folder = QK_Path(fDoc->Path()).Parent();
    QK_String name = DocumentStem();
    // The dot is added only with an extension: Story and mov give Story.mov, while a format
    // without one leaves Story.
    if (const QK_String extension = format.Extension(); !extension.IsEmpty())
        name += "." + extension;

    if (format.IsType(kExportFormatMovie))
        QK_App::gApp->SaveMovieDialog(Window(), title, this, MSG_OK, name, folder);
    else if (format.IsType(kExportFormatPreset))
        QK_App::SaveFileDialog(Window(), title, this, MSG_OK, name, folder);
    else
        QK_App::SaveFileGroupDialog(Window(), title, this, MSG_OK, name, folder,
                                    AppString("/Dialogs/Animation/SequenceName=Sequence name:"));
}

/// False when the user would rather keep a sequence that is there.
bool AnimDlog::TakePath(const QK_Message& reply) {
    // A reply with subItemName splits the answer into a folder and a name, which are joined here;
    // an empty name becomes the document's stem.
    QK_Path path = reply.GetString("path");
    if (QK_String name; reply.Get("subItemName", &name))
        path.Append(name.IsEmpty() ? DocumentStem() : name);
    if (fOptions->fExportFormat.IsType(kExportFormatImage)) {
        const char* separator = fOptions->fExportFormat.IsEqual("Image|PSD") ? "" : "_";
        // An image export writes numbered files, so the name to look for is that of the first
        // frame, not the one typed. If the number is 0012, shot.png is looked for as
        // shot_0012.png, and a PSD without the underscore. Refusing returns before anything is
        // stored, so the user can press OK again and choose another path.
        const QK_String number = separator + FrameFileNumber(*fOptions, fOptions->fStartFrame);
        if (InsertBeforeExtension(path, number).FileExists() && !MayOverwriteSequence(Window()))
            return false;
    }
    fOptions->fOutputPath = path;
    fPathChosen = true;
    return true;
}

void AnimDlog::HandleMessage(QK_Message* message) {
    // Changes only the fields; the options follow when OK stores them.
    if (message->fWhat == kEntireAnimation) {
        ShowFrames(fDoc->StartFrame(), fDocEndFrame);
        fStartFrame->Focus(true);
    } else if (fFormats.GetByMessage(message->fWhat)) {
        UpdateOptions();
    } else if (message->fWhat != MSG_OK) {
        QK_Dialog::HandleMessage(message);
    } else if (message->HasKey("path")) {
        if (TakePath(*message))
            QK_Dialog::HandleMessage(message);
    } else if (ValidateData()) {
        // Storing must come before asking: AskForPath reads the format from the options, and
        // TakePath later reads the start frame.
        UpdateData(true);
        AskForPath();
    } else {
        QK_Beep();
    }
}
