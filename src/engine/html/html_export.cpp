/*
 * Writes a document out as a web page and the script that the page loads, with copies of the style
 * sheets that it links. ExportHTML writes the page first, head and canvas, and then has the
 * document export itself into the script; a failure in the head ends the export before any script
 * is begun. One generated project name ties the parts together: it names the script file, begins
 * the canvas's id and goes into the options. The path of the page and the sheets linked to it are
 * kept, so that RemoveEarlierExports can later tell what the folder no longer needs.
 */
#include "engine/html/html_export.h"

#include "base/io/item_copy.h"
#include "base/io/qk_dir_lister.h"
#include "base/io/qk_file_stream.h"
#include "base/util/scope_guard.h"
#include "base/util/uuid.h"
#include "engine/document/vexo_doc.h"
#include "engine/html/baked_layer_motion.h"
#include "engine/html/earlier_exports.h"
#include "engine/html/layer_writer.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/vexo_globals.h"

namespace {

// HTTP takes an expiry of 0, or one in the past, as already expired, so a reloaded preview is
// fetched again.
constexpr const char* kNoCaching =
    "\t<meta http-equiv=\"cache-control\" content=\"max-age=0\">\n"
    "\t<meta http-equiv=\"cache-control\" content=\"no-cache\">\n"
    "\t<meta http-equiv=\"expires\" content=\"0\">\n"
    "\t<meta http-equiv=\"expires\" content=\"Tue, 01 Jan 1980 1:00:00 GMT\">\n"
    "\t<meta http-equiv=\"pragma\" content=\"no-cache\">\n";

QK_String ScriptLink(const QK_String& address) {
    return "\t<script src=\"" + address + "\"></script>\n";
}

}  // namespace

HTMLExport::HTMLExport(QK_IoStream* page, VexoDoc* doc, QK_Message* options)
    : fPage(page), fDoc(doc), fOptions(options), fProjectName(generateUUID()) {
    fProjectName.SanitizeVariableName(true);
    if (!options)
        return;
    fFolder = options->GetString("htmlFolderPath");
    options->Set("projName", fProjectName.Buffer());
    options->Set("textID", 0);
}

// An empty "playerServer" counts as none, and a widget links the local player even when a server
// is named.
bool HTMLExport::LinksLocalPlayer() const {
    return !fOptions || fOptions->GetBool("iBooksWidget") || !*fOptions->GetString("playerServer");
}

bool HTMLExport::ExportHTML() {
    if (!fPage || !fDoc || !fOptions)
        return false;
    fPagePath = fPage->Pathname();
    // The page on disk is still the one that this export replaces.
    fEarlierSheets = fFolder.IsEmpty() ? EarlierStyleSheets() : FindEarlierStyleSheets(fFolder, fPagePath);
    fLinkedSheets.clear();
    // A preview keeps the current ID; any other export runs with 0.
    const ScopedValue exportID(VexoGlobals::ExportID, fOptions->GetBool("preview") ? VexoGlobals::ExportID : 0);
    fPage->Write("<!DOCTYPE html>\n");
    fPage->Write(QK_String::StringWithFormat("<!-- This document was generated using %s %s -->\n\n",
                                             fOptions->GetString("appName"), fOptions->GetString("appVersion")));
    fPage->Write("<html lang=\"en\">\n");
    if (!WriteHead())
        return false;
    fPage->Write("<body>\n\n<div class=\"PVDoc\">\n");
    fPage->Write(QK_String::StringWithFormat("\t<canvas id=\"%s_canvas\" width=\"%d\" height=\"%d\"></canvas>\n",
                                             fProjectName.Buffer(), fDoc->Width(), fDoc->Height()));
    fPage->Write("</div>\n\n</body>\n</html>\n");
    // The lists are emptied and then lent through the options to the layer writers, which add
    // names to them while WriteScript runs.
    fStillLayers.Clear();
    fLeftOutLayers.Clear();
    fLayersWithoutSomeEffects.Clear();
    fSoundFilesLeftOut.Clear();
    fOptions->SetPtr("stillLayers", &fStillLayers);
    fOptions->SetPtr("leftOutLayers", &fLeftOutLayers);
    fOptions->SetPtr("layersWithoutEffects", &fLayersWithoutSomeEffects);
    fOptions->SetPtr("soundFilesLeftOut", &fSoundFilesLeftOut);
    // The options belong to the caller and may outlive this object, so the pointers are taken back
    // on each way out, a failed script included.
    const ScopeGuard forget([this] {
        fOptions->SetPtr("stillLayers", nullptr);
        fOptions->SetPtr("leftOutLayers", nullptr);
        fOptions->SetPtr("layersWithoutEffects", nullptr);
        fOptions->SetPtr("soundFilesLeftOut", nullptr);
    });
    const KeptBoneRecords kept(*fDoc);
    return WriteScript();
}

bool HTMLExport::WriteHead() {
    fPage->Write("<head>\n\t<meta charset=\"utf-8\">\n");
    fPage->Write(
        "\t<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0, "
        "user-scalable=no\">\n");
    if (fOptions->GetBool("preview"))
        fPage->Write(kNoCaching);
    const QK_String name = fDoc->Name();
    // A name such as ".story" stays whole, as cutting at its last dot would leave an empty title;
    // "story.one.vexo" becomes "story.one".
    const QK_String title = name.BeginsWith(".") ? name : name.LeftToLast('.');
    fPage->Write("\t<title>Panelvia - " + title.EscapeXML() + "</title>\n");
    // The result is held back until the head is complete. These links come before the player's own
    // sheet, which therefore wins between rules of equal weight.
    const bool stylesCopied = WriteStyleSheets();

    QK_String player = "pvplayer/";
    if (!LinksLocalPlayer()) {
        // An address that begins with "//" takes the scheme of the page that holds it.
        const char* scheme = fOptions->GetBool("exportForPortal") ? "//" : "https://";
        player = scheme + QK_String(fOptions->GetString("playerServer")).EscapeXML() + "/js/pvplayer/1.3/";
    }
    fPage->Write(StyleSheetLink(player + "panelvia.css"));
    // Scripts linked in this way run in the order of their links, so the player is there before
    // the project's script hands it the story.
    fPage->Write(ScriptLink(player + "panelvia.js"));
    fPage->Write(ScriptLink("scripts/" + fProjectName + ".js"));
    fPage->Write("</head>\n");
    return stylesCopied;
}

/// False when a style sheet could not be copied, as where a file stands in the place of the "css" folder: the page
/// would link to a sheet that is not there. A folder in the style's, such as one of its pictures, is copied whole, for
/// the sheets name what it holds relative to themselves.
bool HTMLExport::WriteStyleSheets() {
    // A style folder that does not exist is no failure: the page then links to the player's sheet
    // alone.
    const QK_Path styles = fOptions->GetString("styleSheetPath");
    if (!styles.DirExists())
        return true;
    const QK_Path copies = fFolder.Child("css");
    bool copied = copies.CreateDir();
    QK_DirLister lister;
    lister.Add(styles.Buffer());
    while (const QK_Path* entry = lister.GetNextFilePath()) {
        // Only folders are judged by a leading dot: ".git" is passed over, while a plain file
        // named ".notes" is copied.
        if (entry->DirExists() ? entry->Name().BeginsWith(".") : !IsPlainFile(*entry))
            continue;  // a version control's folder, as in the folders below; a pipe, a socket, a link to nothing
        const QK_Path copy = copies.Child(entry->Name());
        // After the first failure nothing more is copied, and that failure stays the one reported,
        // though the loop goes on to write the links.
        if (CopyFailure failure; copied && !CopyItem(*entry, copy, &failure)) {
            copied = false;
            fFailedFile = failure.fPath;
            fFailedFileError = failure.fError;
        } else if (!copied && fFailedFile.IsEmpty()) {
            fFailedFile = copy;  // where the "css" folder could not be made
        }
        if (entry->Extension() == "css" && !entry->DirExists()) {
            fPage->Write(StyleSheetLink("css/" + entry->Name().URLEncode()));
            // The set holds the plain file name, not the encoded address that the page was given.
            fLinkedSheets.insert(entry->Name().Std());
        }
    }
    return copied;
}

bool HTMLExport::WriteScript() {
    const QK_Path folder = fFolder.Child("scripts");
    const QK_Path file = folder.Child(fProjectName + ".js");
    QK_FileStream script;
    script.SetReportsWriteErrors(false);
    if (!folder.CreateDir() || script.OpenReplacement(file) != kResultOk) {
        fFailedFile = file;
        fFailedFileError = script.WriteErrorNumber();
        return false;
    }
    fDoc->Export(&script, kExportHTML5, *fOptions);
    // Asked before Commit, so that a script whose pictures or sounds failed is not put in place.
    // This failure is told in words, the others by file and error number.
    if (script.HasError()) {
        fFailureText = script.ErrorMessage();  // a picture or sound, which the message names
        return false;
    }
    if (!script.Commit()) {
        fFailedFile = file;
        fFailedFileError = script.WriteErrorNumber();
        return false;
    }
    return true;
}

// Without a folder in the options nothing is removed, just as no earlier sheets were looked for.
void HTMLExport::RemoveEarlierExports() const {
    if (fFolder.IsEmpty())
        return;
    ::RemoveEarlierExports(fFolder, fPagePath, fProjectName);
    RemoveEarlierStyleSheets(fFolder, fPagePath, fEarlierSheets, fLinkedSheets);
}
