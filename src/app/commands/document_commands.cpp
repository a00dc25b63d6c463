/*
 * Handles the commands that create, open, save and gather documents and edit their settings. Save
 * As and Gather run in two passes: without a path in the message they open a file dialog that is
 * given the command's own code, and the answer comes back as the same command with a path, which
 * does the work. Most handlers pass the work on to the main window. Gathering also compares the
 * media found before and after, to decide whether the open document must give way to its copy.
 */
#include <algorithm>

#include "app/app_info.h"
#include "app/commands/command.h"
#include "app/commands/undoable_edit.h"
#include "app/commands/window_handlers.h"
#include "app/dialogs/proj_dlog.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/content_folder.h"
#include "app/shell/gathered_project.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/project_template.h"
#include "app/shell/project_wizard.h"
#include "app/shell/save_template_dlog.h"
#include "app/support_folders.h"
#include "app/timeline/timeline_wnd.h"
#include "base/thread/qk_thread.h"
#include "engine/document/vexo_doc.h"
#include "gui/window/qk_app.h"

namespace {

constexpr const char* kOpenNewGathersKey = "OpenNewGathers";

/// The answer is the same command again, with a "path".
void AskWhereToSave(CommandContext& context, const char* defaultName) {
    QK_Wnd* window = context.fHost.Window();
    QK_App::SaveFileDialog(window, AppString("/Windows/Main/SaveAs=Save As"), window, context.Code(), defaultName,
                           QK_Path(context.Doc()->Path()).Parent());
}

// The presence of the key, not its value, records that the question was put: a No is stored as 0
// and is not asked again.
void AskOnceAboutOpeningGathers() {
    QK_Message* prefs = QK_App::gApp->Prefs();
    if (prefs->HasKey(kOpenNewGathersKey))
        return;
    const bool open = AskYesOrNo(AppString("/Windows/Main/SwitchAfterGather=After gathering to a new document, would "
                                           "you prefer to switch to the new document?"),
                                 AppString("/Windows/Main/SelectYesToSwitch=Select Yes to open the new document after "
                                           "gathering and close the current document"),
                                 AppString("/Windows/Main/SelectNoToGatherOnly=Select No to gather without switching. "
                                           "You can change this setting in your preferences."));
    prefs->Set(kOpenNewGathersKey, open ? 1 : 0);
    QK_App::gApp->SavePrefs();
}

// Files that are missing are left out, so a drop between two calls shows that media has gone from
// disk.
int CountMediaOnDisk(const VexoDoc& doc) {
    return int(std::ranges::count_if(doc.GetAllMediaUsed(), [](const QK_Path& path) { return path.FileExists(); }));
}

void GatherInto(PlixWnd& window, const QK_Path& folder) {
    VexoDoc& doc = *window.Doc();
    // Has to be counted before gathering, which may replace the very folder that holds this media.
    const int mediaBefore = CountMediaOnDisk(doc);
    const GatherResult result = GatherProject(doc, folder);
    // A failure leaves here, before the document is marked or another one opened. Media left out
    // only brings a warning, and the steps below still run.
    if (result == GatherResult::Failed) {
        Warn(AppString("/Windows/Main/GatherFailed=The project could not be gathered."),
             AppString("/Windows/Main/GatherFailedDetail=Make sure that all of its media can be found, and that the "
                       "disk is not full or read-only."));
        return;
    }
    if (result == GatherResult::MediaLeftOut)
        Warn(AppString("/Windows/Main/GatherIncomplete=Some media files could not be copied into the project."));

    // Gathered into its own folder, the document's file is the one just written from it.
    if (QK_Path(doc.Path()) == GatheredDocumentPath(folder))
        window.NoteFileWritten();
    // When the folder that was replaced held this document's media, only the gathered copy still finds them.
    const bool superseded = CountMediaOnDisk(doc) < mediaBefore;
    // With 5 files found before and 3 after, the copy supersedes this document; with 5 and 5 the
    // user's preference decides.
    if (superseded)
        doc.SetClean();
    // A superseded document gives way even if the user answered No. Opening comes last, because
    // doc refers to the document that it may replace.
    if (superseded || QK_App::gApp->Prefs()->GetInt(kOpenNewGathersKey) == 1)
        window.OnFileOpen(GatheredDocumentPath(folder), false);
}

}  // namespace

/// The choice comes first and the question about the open story after it, so that Cancel leaves that story alone.
void NewFromTemplate(CommandContext& context) {
    PlixWnd& window = context.MainWindow();
    if ((new ProjectWizard(&window))->DoModal() != MSG_OK)
        return;
    const QK_Path chosen = ProjectWizard::fLastSelectedTemplate;
    // An empty choice and the marker for an empty project both start a new document. A template
    // that cannot be read does nothing, and the open story stays.
    if (chosen.IsEmpty() || chosen == kProjectWizardEmptyProject)
        window.OnFileNew();
    else if (chosen.IsReadableFilePath())
        window.OnFileOpen(chosen, true);
}

void NewEmptyDocument(CommandContext& context) {
    context.MainWindow().OnFileNew();
}

// With a path the file opens at once, as a template if the message says so; otherwise the dialog
// sends its answer as Msg::Open.
void OpenFile(CommandContext& context) {
    PlixWnd& window = context.MainWindow();
    if (context.Path()) {
        window.OnFileOpen(context.Path(), context.fMessage.GetBool("template"));
        return;
    }
    QK_App::OpenFileDialog(&window, AppString("/Windows/Main/Open=Open"), &window, Msg::Open,
                           QK_String(kApplicationName) + " Files", "*.plix");
}

void OpenRecentFile(CommandContext& context) {
    // The code's offset is the place in the list: FirstRecentFile + 2 asks for entry 2. An empty
    // path means that there is nothing to open.
    const QK_Path file = context.MainWindow().Recent().At(context.Code() - Msg::FirstRecentFile);
    if (!file.IsEmpty())
        context.MainWindow().OnFileOpen(file, false);
}

void ClearRecentFiles(CommandContext& context) {
    context.MainWindow().ClearRecentFiles();
}

void CloseDocument(CommandContext& context) {
    context.MainWindow().OnFileClose();
}

void SaveDocument(CommandContext& context) {
    context.MainWindow().OnFileSave();
}

void SaveDocumentAs(CommandContext& context) {
    if (!context.Doc())
        return;
    if (context.Path()) {
        context.MainWindow().SaveAs(context.Path());
        return;
    }
    // An old name such as "a.b.vexo" keeps "a.b" and takes the current extension; other names are
    // offered unchanged.
    const QK_String name = context.Doc()->Name();
    AskWhereToSave(context, name.EndsWith(".vexo") ? name.LeftToLast('.') + kDocumentExtension : name);
}

void SaveAsTemplate(CommandContext& context) {
    if (!context.Doc()) {
        QK_Beep();
    } else if (UserSupportFolder().DirExists()) {
        (new SaveTemplateDlog(context.fHost.Window(), context.Doc()))->DoModal();
    } else if (AskYesOrNo(AppString("/Windows/Main/SaveAsTemplateRequiresUserContentFolder=To save a project as a "
                                    "template you must set up a folder for your Panelvia custom content."),
                          AppString("/Windows/Main/WouldYouLikeToDoThisNow=Would you like to set up a custom content "
                                    "folder now?"))) {
        // The command ends with the chooser; the template dialog is not opened from this branch.
        ShowContentFolderChooser();
    }
}

void GatherMedia(CommandContext& context) {
    if (!context.Doc())
        return;
    if (context.Path()) {
        GatherInto(context.MainWindow(), context.Path());
        return;
    }
    // Asked before the dialog, so that the answer is already stored when the second pass reaches
    // GatherInto.
    AskOnceAboutOpeningGathers();
    // The extension is dropped because the name is for a folder.
    AskWhereToSave(context, QK_String(context.Doc()->Name()).LeftToLast('.'));
}

void EditProjectSettings(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!doc)
        return;
    const bool accepted = (new ProjDlog(doc, context.fHost.Window()))->DoModal() == MSG_OK;
    // The timeline is handed the document again only after OK, and only if there is a timeline.
    if (TimelineWnd* timeline = context.MainWindow().Companions().Timeline(); timeline && accepted)
        timeline->SetDoc(doc);
    // Runs after Cancel as well.
    RefreshAfterEdit(doc, kAfterValueChange);
}
