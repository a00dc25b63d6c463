#include "app/shell/web_export.h"

#include <cerrno>
#include <optional>

#include "app/app_info.h"
#include "app/shell/alerts.h"
#include "app/shell/desktop_opening.h"
#include "app/shell/folder_copy.h"
#include "app/shell/ibooks_widget.h"
#include "app/support_folders.h"
#include "base/io/creation_record.h"
#include "base/io/file_replacement.h"
#include "base/io/qk_file_stream.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/html/html_export.h"
#include "engine/layer/text/text_layer.h"
#include "engine/render/render_job.h"
#include "engine/story/playback_timing.h"
#include "engine/vexo_globals.h"
#include "gui/window/qk_app.h"

namespace {

constexpr const char* kPageFile = "index.html";
constexpr const char* kPlayerFolder = "pvplayer";
/// Of a layer's name in the notice: a text layer is named by its whole text.
constexpr size_t kShownNameBytes = 40;

std::unique_ptr<QK_Error> ExportError(int code, const char* detail) {
    const QK_String headline = AppString("/Windows/Main/ErrorExportingHTML5=Error exporting HTML5");
    return std::make_unique<QK_Error>(code, headline + ": " + detail, "QKErrorDomain");
}

/// The page could not be written: the system says why, such as a file of the user's where its folder would be.
std::unique_ptr<QK_Error> PageError(int code, const QK_Path& page, const QK_FileStream& stream) {
    return ExportError(code, FileFailureText(page, stream.WriteErrorNumber()));
}

/// Copies the player into `copy`. On failure it says which of its files could not be written and why, such as a full
/// disk, where the folder alone was named with a reason that fitted no file in it.
QK_String CopyPlayer(const QK_Path& player, const QK_Path& copy) {
    CopyFailure failure;
    return CopyItem(player, copy, &failure) ? QK_String() : FileFailureText(failure.fPath, failure.fError);
}

QK_Message ExporterOptions(const VexoDoc& doc, const ExportHTMLOptions& options, bool preview) {
    const QK_Path styles =
        options.fFullScreen ? QK_App::ResourceDir().Child("PVFullScreenCSS") : options.fStyleSheetPath;
    QK_Message message;
    message.Set("appName", kApplicationName);
    message.Set("appVersion", kApplicationVersion);
    message.Set("htmlFolderPath", options.fExportFolder.Buffer());
    message.Set("styleSheetPath", styles.Buffer());
    message.Set("exportScenesIndividually", options.fExportScenesIndividually);
    message.Set("numScenes", PlixUtils::CountPages(&doc));
    message.Set("scaleImages", options.fScaleImages);
    message.Set("exportSceneList", options.fExportSceneList);
    message.Set("fullScreen", options.fFullScreen);
    message.Set("exportForPortal", options.fExportForPortal);
    message.Set("iBooksWidget", options.fIBooksWidget);
    message.Set("playerServer", VexoGlobals::HTMLPlayerServer.Buffer());
    if (preview)
        message.Set("preview", true);
    message.Set("sceneID", 0);
    return message;
}

/// Once for each export: the user may have animated these, or put them there, and the page will not show it.
void TellOfLayersShownOtherwise(const HTMLExport& exporter) {
    const std::pair<const QK_StringList&, const char*> kinds[] = {
        {exporter.StillLayers(),
         "/Windows/Main/HTML5StillLayers=Still pictures, without the animation of their points, bones or physics:"},
        {exporter.LeftOutLayers(), "/Windows/Main/HTML5LeftOutLayers=Left out, as it cannot show them:"},
        {exporter.LayersWithoutSomeEffects(),
         "/Windows/Main/HTML5LayersWithoutSomeEffects=Without some of their layer effects:"},
    };
    QK_String named;
    for (const auto& [names, text] : kinds) {
        if (names.Count() == 0)
            continue;
        QK_StringList shown;
        for (int index = 0; index < names.Count(); ++index)
            shown.Add(TextLayer::Opening(names[index], kShownNameBytes));
        named += QK_String(named.IsEmpty() ? "" : "\n") + AppString(text) + " " + QK_String::Join(shown, ", ");
    }
    if (named.IsEmpty())
        return;
    ShowAlert(EngineAlert::Kind::Information,
              {AppString("/Windows/Main/HTML5LayersShownOtherwise=The web player shows these layers otherwise than "
                         "the program does."),
               named.Buffer()},
              {AppString("/Strings/OK=OK")});
}

/// The page plays its sound from the WAVs beside it, which some browsers do not: they need its Ogg Vorbis or MP4.
void TellOfSoundFilesLeftOut(const HTMLExport& exporter) {
    const QK_StringList& files = exporter.SoundFilesLeftOut();
    if (files.Count() == 0)
        return;
    ShowAlert(EngineAlert::Kind::Warning,
              {AppString("/Windows/Main/HTML5SoundFilesLeftOut=Some browsers will play the page without its sound, "
                         "as these of its sound files could not be made:"),
               QK_String::Join(files, "\n").Buffer()},
              {AppString("/Strings/OK=OK")});
}

std::unique_ptr<QK_Error> WriteExport(VexoDoc& doc, const ExportHTMLOptions& options, bool preview) {
    // The folder has the document's name, as that of a gathered project has, so it may hold the user's work.
    const QK_Path& folder = options.fExportFolder;
    // Each file is flushed before it takes its name; its folder, when the export has written them all.
    const ScopedFolderFlushesAtEnd folderFlushes;
    // A file of the user's in its place, or a missing folder above, is named with the page; a folder that may not be
    // written, where the page was named as missing, with the folder.
    if (const int error = MakeFolder(folder); error != 0 && error != ENOENT && !folder.ItemExists())
        return ExportError(kResultWriteFailed, FileFailureText(folder, error));
    if (!preview) {
        for (const char* name : kWidgetOwnFiles)
            folder.Child(name).DeleteFile();
    }

    const QK_Path page = folder.Child(kPageFile);
    QK_FileStream stream;
    stream.SetReportsWriteErrors(false);
    if (const int result = stream.OpenReplacement(page); result != kResultOk)
        return PageError(result, page, stream);

    QK_StringList imageSources;
    QK_StringList imageDestinations;
    QK_Message message = ExporterOptions(doc, options, preview);
    message.SetPtr("imageSourceList", &imageSources);
    message.SetPtr("imageDestinationList", &imageDestinations);
    // The pages stay laid out one after another only while the export runs: an alert shown meanwhile would have the
    // edit view drawn behind it with the current page standing elsewhere on its frames, and kept so afterwards.
    std::optional<PlaybackTiming> timing(std::in_place, doc);
    HTMLExport exporter(&stream, &doc, &message);
    if (!exporter.ExportHTML()) {
        if (!exporter.FailedFile().IsEmpty())
            return ExportError(kResultWriteFailed, FileFailureText(exporter.FailedFile(), exporter.FailedFileError()));
        // The page was fine: a picture or sound was not.
        if (!exporter.FailureText().IsEmpty())
            return ExportError(kResultWriteFailed, exporter.FailureText());
        return PageError(kResultWriteFailed, page, stream);
    }

    // Without its player the page would stay blank.
    const QK_Path player = QK_App::ResourceDir().Child(kPlayerFolder);
    if (exporter.LinksLocalPlayer()) {
        if (!player.DirExists())
            return ExportError(kResultWriteFailed, player);
        // The copy is named, as where a file of the user's stands in its place, not the player it was made from.
        if (const QK_String failure = CopyPlayer(player, folder.Child(kPlayerFolder)); !failure.IsEmpty())
            return ExportError(kResultWriteFailed, failure);
    }
    if (!stream.Commit())
        return PageError(kResultWriteFailed, page, stream);
    exporter.RemoveEarlierExports();
    timing.reset();
    if (!preview) {
        TellOfLayersShownOtherwise(exporter);
        TellOfSoundFilesLeftOut(exporter);
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<QK_Error> ExportDocumentToHTML(VexoDoc& doc, const ExportHTMLOptions& options, bool preview) {
    // A page that the failure left out would not play what is left. The folder may be one of the user's, into which
    // the user or another program may write while the export runs: only what the export made goes.
    ScopedCreationRecord made;
    std::unique_ptr<QK_Error> error = WriteExport(doc, options, preview);
    if (error)
        made.RemoveMade();
    return error;
}

std::unique_ptr<QK_Error> ExportDocumentIBooksWidget(VexoDoc& doc, const ExportIBooksOptions& options) {
    // The bundle is made in a new folder: a gathered project of the same name must not become part of it.
    const QK_Path bundle = options.fExportFolder + ".wdgt";
    const QK_Path fresh = FreeSiblingFolder(options.fExportFolder, "-exporting");
    ExportHTMLOptions html = options;
    html.fScaleImages = true;
    html.fFullScreen = true;
    html.fExportForPortal = true;
    html.fIBooksWidget = true;
    html.fExportFolder = fresh;

    std::unique_ptr<QK_Error> error = ExportDocumentToHTML(doc, html, false);
    QK_String problem;
    if (!error && !MakeIBooksWidget(fresh, doc.Name(), &problem))
        error = ExportError(kResultWriteFailed, problem);
    // What stands at the bundle's name and is no widget is the user's, and stays.
    const bool mayReplace = !bundle.ItemExists() || IsIBooksWidget(bundle);
    errno = 0;
    if (!error && !(mayReplace && ReplaceFolder(bundle, fresh)))
        error = ExportError(kResultWriteFailed, FileFailureText(bundle, mayReplace ? errno : EEXIST));
    if (error)
        fresh.RemoveDir(false);
    return error;
}

void OpenExportedHTML(const QK_Path& folder) {
    if (folder.Child(kPageFile).FileExists())
        OpenOnTheDesktop(folder.Child(kPageFile));
}

HTMLPreview::~HTMLPreview() {
    Folder().RemoveDir(false);
}

QK_Path HTMLPreview::Folder() {
    return QK_App::gApp->PrefsDir().Child("HTML5PreviewFiles_temp");
}

std::unique_ptr<QK_Error> HTMLPreview::Export(VexoDoc& doc) {
    if (!std::exchange(fHoldsDocument, true))
        Folder().RemoveDir(false);
    const ExportHTMLOptions options{.fStyleSheetPath = BuiltInSupportFolder(kHTMLStylesFolder).Child(kApplicationName),
                                    .fExportScenesIndividually = false,
                                    .fExportFolder = Folder()};
    return ExportDocumentToHTML(doc, options, true);
}
