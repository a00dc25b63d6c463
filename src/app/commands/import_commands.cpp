// The messages that import one kind of file.

#include "app/commands/command_table.h"
#include "app/commands/import_kinds.h"
#include "app/commands/stacking_commands.h"
#include "app/commands/undoable_edit.h"
#include "app/dialogs/import_asset_dlog.h"
#include "app/dialogs/insert_layer_dlog.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/document_files.h"
#include "app/shell/generic_progress.h"
#include "app/view/plix_view.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "figure/figure_file_names.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"
#include "media/image/qk_image_io.h"

namespace {

/// The new layers take their places at the frame, and those sorted by depth the order a render gives them there.
constexpr unsigned kAfterImport = kRefreshFrame | kAfterAddOrRemove | kRefreshViews;

/// What a file dialog offers, and which of the files are taken.
struct FileFilter {
    const char* fName;
    const char* fPatterns;  ///< Null for all that the image readers know.
    // When this is set, ImportEach skips chosen files of another supertype. Null lets every chosen
    // file through.
    const char* fSupertype = nullptr;
};

constexpr FileFilter kDocuments = {"Panelvia Files", "*.zphr;*.vexo"};
constexpr FileFilter kImages = {"Image Files", nullptr, "image"};
constexpr FileFilter kMovies = {"Movie Files", kMoviePatterns, "video"};
constexpr FileFilter kSounds = {"Audio Files", kSoundPatterns};
constexpr FileFilter kSVGFiles = {"SVG Files", "*.svg;*.xml"};
constexpr FileFilter kIllustratorFiles = {"Illustrator Files", "*.ai"};
constexpr FileFilter kEPSFiles = {"EPS Files", "*.eps"};
constexpr FileFilter kFigures = {"OBJ or Zelko Files", kFigurePatterns};

// The titles are named arrays because they serve as template arguments of Row, where a string
// literal is not allowed.
constexpr char kImportTitle[] = "/Windows/Main/Import=Import";
constexpr char kSnapshotTitle[] = "/Windows/Main/MakeSnapshots=Make Snapshots";
constexpr char kImageTitle[] = "/Windows/Main/SelectImage=Select Image";
constexpr char kMovieTitle[] = "/Windows/Main/SelectMovie=Select Movie";
constexpr char kSoundTitle[] = "/Windows/Main/SelectAudioFile=Select Audio File";
constexpr char kTracingTitle[] = "/Windows/Main/SelectTracingImage=Select Tracing Image";

using Importer = void (*)(CommandContext& context, const QK_Path& file);

void InsertLayersOf(CommandContext& context, const QK_Path& file) {
    const std::unique_ptr<VexoDoc> source = ReadDocumentOrWarn(file);
    // The source is read before this, so a file that does not read leaves no new, empty document
    // behind.
    if (source && !context.Doc())
        context.fHost.Send(Msg::NewEmptyDocument);
    // Checked again, because the message sent above may not have produced a document.
    if (!source || !context.Doc())
        return;

    auto dialog = std::make_unique<InsertLayerDlog>(context.Doc(), source.get(), context.fHost.Window(),
                                                    context.Code() == Msg::ImportDocument);
    // A single layer leaves nothing to choose, so the dialog is never shown. Its data is passed
    // both ways by the two calls, and the unique_ptr then destroys it.
    if (source->CountLayers() == 1) {
        dialog->UpdateData(false);
        dialog->UpdateData(true);
    } else {
        // Ownership is given up here, and the dialog runs like the others that are started from a
        // plain new.
        dialog.release()->DoModal();
    }
}

void AddMediaFile(CommandContext& context, const QK_Path& file) {
    PlixUtils::AddMedia(context.Doc(), file, true, nullptr, false);
}

void AddBackground(CommandContext& context, const QK_Path& file) {
    VexoDoc* doc = context.Doc();
    // The page becomes the selected layer first, so that the picture is not added with a panel or
    // another layer selected.
    if (context.Page())
        doc->SetSelLayer(context.Page());
    // A local choice is passed in place of gLayeredImageChoice. Layered files are taken as a
    // composite, and the choice remembered for the present import is left alone.
    PSDImportMethod composite = kPSDComposite;
    VexoLayer* layer = PlixUtils::AddMedia(doc, file, true, &composite, false);
    if (!layer)
        return;
    PlixUtils::SetImmuneToAutoCamera(layer, true);
    MoveLayer(*doc, layer, Msg::SendToBack);
}

void AddImage(CommandContext& context, const QK_Path& file) {
    // This flag is tested before "background", so a message with both is treated as one of many.
    // All files of such an import share gLayeredImageChoice, so one answer can serve for the rest.
    if (context.fMessage.GetBool("oneofmany"))
        PlixUtils::AddMedia(context.Doc(), file, true, &gLayeredImageChoice, false);
    else if (context.fMessage.GetBool("background"))
        AddBackground(context, file);
    else
        AddMediaFile(context, file);
}

void AddVectorArt(CommandContext& context, const QK_Path& file) {
    if (QK_Wnd* window = context.fHost.Window())
        (new GenericProgress(AppString("/Windows/Main/ImportVectorFile=Import Vector File"), window))->ShowOver(window);
    // The undo state is prepared before the import starts to change the document.
    context.Doc()->PrepUndo(nullptr);
    // Only ImportSVG selects the SVG reader. The Illustrator and EPS codes both go through
    // ImportIllustrator.
    const auto import = context.Code() == Msg::ImportSVG ? &VexoDoc::ImportSVG : &VexoDoc::ImportIllustrator;
    QK_String reason;
    const bool imported = (context.Doc()->*import)(file, true, nullptr, false, VexoGlobals::AutoScaleVectorImport,
                                                   GenericProgressProc, false, &reason, nullptr);
    if (!imported)
        Warn(AppString("/Windows/Main/CantOpenFile1=Could not open file."), file, reason.IsEmpty() ? nullptr : reason);
}

/// Tries a model or figure file once, so that a folder of figures that cannot be found is set in the preferences
/// first, and a file that does not read, or gives nothing to draw, is reported rather than shown as an empty scene.
/// False for such a file.
bool ProbeFigure(CommandContext& context, const QK_Path& file) {
    const bool figure = IsFigureExtension(file.Extension());
    // With the warning already raised, the trial read is skipped and the file goes on to the
    // dialog.
    if (figure && VexoGlobals::ZelkoBigBangWarning)
        return true;
    // The probe is a local layer that is never added to the document, so a failed read leaves
    // nothing to undo.
    Mesh3DLayer probe;
    {
        // It is read as it will be into the story.
        const ScopedValue story(VexoGlobals::DocumentSearchPath, Mesh3DLayer::StoryFolderOf(context.Doc()));
        probe.SetSourceMesh(file, false);
    }
    // The same test as above, repeated because the read may have raised the warning. The
    // preferences are opened, and the result is still true, so the file is not reported as
    // unreadable.
    if (figure && VexoGlobals::ZelkoBigBangWarning) {
        context.fHost.Send(MSG_PREFERENCES);
        return true;
    }
    // An empty reason means that there is something to draw.
    const std::string reason = probe.SourceDrawError();
    if (reason.empty()) {
        // The model is offered all the same, drawn without them.
        WarnOfUnreadableModelMedia(probe, true);
        return true;
    }
    Warn(AppString("/Windows/Main/CantOpenFile1=Could not open file."), file, reason.c_str());
    return false;
}

// The rows below bind images, movies and vector files to this importer as well, so they pass
// through the same trial read before the dialog opens.
void MakeSnapshotsOf(CommandContext& context, const QK_Path& file) {
    if (ProbeFigure(context, file))
        (new ImportAssetDlog(file, context.Doc(), context.fHost.Window(), 0))->DoModal();
}

void Trace(CommandContext& context, const QK_Path& file) {
    if (PlixView* view = context.fHost.CurEditView())
        view->SetTracingImage(file);
}

// Works in two passes. A message without "path" only opens the file dialog, which is given the
// same message code. When that code arrives with "path" filled in, the files are imported one
// after another.
void ImportEach(CommandContext& context, Importer import, const FileFilter& filter, const char* title) {
    // Only InsertLayersOf may run without a document, since it asks for a new one itself.
    if (!context.Doc() && import != InsertLayersOf)
        return;
    if (!context.fMessage.HasKey("path")) {
        QK_Wnd* window = context.fHost.Window();
        // A filter without patterns offers whatever the image readers list.
        const char* patterns = filter.fPatterns ? filter.fPatterns : QK_ImageIo::ReadFormatList.Buffer();
        QK_App::OpenFileDialog(window, AppString(title), window, context.Code(), filter.fName, patterns, nullptr,
                               import != Trace);
        return;
    }

    // Playback is stopped before the first file changes the story.
    if (context.fHost.IsPlaying())
        context.fHost.Send(Msg::StopPlayback);
    for (const QK_Path file : PathsIn(context.fMessage)) {
        if (!filter.fSupertype || file.Supertype() == filter.fSupertype)
            import(context, file);
    }
    // A nested message under "path" holds the whole choice from a file dialog, so the import ends
    // here and the remembered answer is dropped. A single path may be one of many sent separately,
    // so the answer is kept for the next.
    if (context.fMessage.ValueIsQK_Message("path"))
        ForgetLayeredImageChoice();
    // One refresh serves all the files, after the last has been added.
    RefreshAfterEdit(context.Doc(), kAfterImport);
}

// The importer, filter and title are template arguments, so the lambda captures nothing and each
// row gets a handler of its own. The filter is taken by reference, which requires an object with
// static storage.
template <Importer kImport, const FileFilter& kFilter, const char* kTitle>
constexpr Command Row(int code) {
    return Command::Unlisted(code, [](CommandContext& context) { ImportEach(context, kImport, kFilter, kTitle); });
}

// The rows for 3D files use MakeSnapshotsOf even under the import codes, so a model or figure
// always goes through the snapshot dialog. Through extends these rows to the figure codes, which
// share the same filter.
constexpr Command kCommands[] = {
    Row<InsertLayersOf, kDocuments, kImportTitle>(Msg::ImportDocument),
    Row<AddImage, kImages, kImageTitle>(Msg::ImportImage),
    Row<AddMediaFile, kMovies, kMovieTitle>(Msg::ImportMovie),
    Row<AddMediaFile, kSounds, kSoundTitle>(Msg::ImportSound),
    Row<AddVectorArt, kSVGFiles, kImportTitle>(Msg::ImportSVG),
    Row<AddVectorArt, kIllustratorFiles, kImportTitle>(Msg::ImportIllustrator),
    Row<AddVectorArt, kEPSFiles, kImportTitle>(Msg::ImportEPS),
    Row<Trace, kImages, kTracingTitle>(Msg::ImportTracingImage),
    Row<MakeSnapshotsOf, kFigures, kImportTitle>(Msg::ImportOBJ).Through(Msg::ImportFigure),

    Row<InsertLayersOf, kDocuments, kSnapshotTitle>(Msg::SnapshotDocument),
    Row<MakeSnapshotsOf, kImages, kImageTitle>(Msg::SnapshotImage),
    Row<MakeSnapshotsOf, kMovies, kMovieTitle>(Msg::SnapshotMovie),
    Row<MakeSnapshotsOf, kSVGFiles, kSnapshotTitle>(Msg::SnapshotSVG),
    Row<MakeSnapshotsOf, kIllustratorFiles, kSnapshotTitle>(Msg::SnapshotIllustrator),
    Row<MakeSnapshotsOf, kEPSFiles, kSnapshotTitle>(Msg::SnapshotEPS),
    Row<MakeSnapshotsOf, kFigures, kSnapshotTitle>(Msg::SnapshotOBJ).Through(Msg::SnapshotFigure),
};

}  // namespace

CommandList ImportCommands() {
    return kCommands;
}
