#include <cstdio>
#include <cstring>
#include <utility>

#include "app/app_host.h"
#include "app/app_info.h"
#include "app/dialogs/anim_dlog.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/autosave.h"
#include "app/shell/document_files.h"
#include "app/shell/kept_settings.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/project_template.h"
#include "app/shell/project_wizard.h"
#include "app/support_folders.h"
#include "app/timeline/timeline_wnd.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/main_layer.h"
#include "app/view/playback.h"
#include "app/view/plix_view.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/window/qk_app.h"

namespace {

constexpr float kScriptDelaySeconds = 2;

/// The file that the preferences want a new run to start from; empty for an empty project.
QK_Path StartupTemplate(QK_Wnd* window) {
    const QK_String policy = VexoGlobals::StartupFile;
    if (policy == "Startup" && (new ProjectWizard(window))->DoModal() == MSG_OK) {
        const QK_Path& chosen = ProjectWizard::fLastSelectedTemplate;
        return chosen == kProjectWizardEmptyProject ? QK_Path() : chosen;
    }
    if (policy == "Startup" || policy == "Demo")
        return BuiltInSupportFolder(kTemplatesFolder).Child("Startup").Child("StartupFile.plix");
    return policy == "LastSaved" || policy == "NoDocument" ? QK_String() : policy;
}

bool UserWantsRecovery() {
    // "No" lets this run's first autosave replace the only copy of that work, so Escape, which usually means "not
    // now", does not answer it.
    EngineAlert question{
        .fKind = EngineAlert::Kind::Warning,
        .fLines = {AppString("/Windows/Main/AutoSaveRecover1=It appears that a file was not properly saved last time."),
                   AppString("/Windows/Main/AutoSaveRecover2=Would you like to recover it?")},
        .fButtons = {AppString("/Strings/Yes=Yes"), AppString("/Strings/No=No")},
        .fEscapeAnswers = false};
    return EngineHost::Current().Alert(question) == 0;
}

/// Lets the document open the way it is being shown now.
void StoreViewState(VexoDoc& doc) {
    if (doc.CountLayers() == 0)
        return;
    QK_Message& metadata = *doc.Layer(0)->Metadata();
    metadata.Set(kViewModeKey, VexoGlobals::PlixViewMode);
    if (const VexoLayer* page = PlixUtils::CurrentPage(&doc))
        metadata.Set(kCurrentSceneKey, page->UUID());
}

/// The styles that new shapes inherit belong to the document.
void ForgetInheritedStyles() {
    M_Shape* shape = VexoGlobals::NewShapeProperties;
    if (!shape)
        return;
    shape->fInheritedStyleName = "";
    shape->fInheritedStyle = nullptr;
    shape->fInheritedStyleName2 = "";
    shape->fInheritedStyle2 = nullptr;
}

ToolScript* ToolNamed(ScriptManager* scripts, const QK_String& tableName) {
    for (int index = 0; scripts && !tableName.IsEmpty() && index < scripts->CountTools(); ++index) {
        ToolScript* tool = scripts->Tool(index);
        if (tool && tool->fTableName == tableName)
            return tool;
    }
    return nullptr;
}

}  // namespace

void PlixWnd::OpenStartupDocument() {
    if (fAutosave->File().FileExists() && UserWantsRecovery()) {
        Restore(fAutosave->File(), true, nullptr);
        // The only copy of that work would be lost to this run's first autosave, or to its quitting; another that a
        // crash left is offered in its place.
        while (!fDoc && fAutosave->LeaveLeftover() && UserWantsRecovery())
            Restore(fAutosave->File(), true, nullptr);
        // With nothing brought back, the run starts as it would have without a crash copy: the story given is
        // opened, or else the one the settings ask for.
        if (fDoc)
            return;
    }
    if (!fStartupPath.IsEmpty()) {
        Restore(fStartupPath, false, nullptr);
    } else if (VexoGlobals::StartupFile == "LastSaved" && !VexoGlobals::LastSavedDocument.IsEmpty()) {
        Restore(VexoGlobals::LastSavedDocument, false, nullptr);
    } else if (const QK_Path file = StartupTemplate(this); file.IsReadableFilePath()) {
        OnFileOpen(file, true);
        if (fDoc)
            fDoc->SetCurFrame(0);
        fMainLayer->RedrawEditViews();
    } else {
        OnFileNew();
    }
}

void PlixWnd::Restore(const QK_Path& path, bool recovered, const char* name) {
    OnFileOpen(path, recovered);
    if (!recovered || !fDoc)
        return;
    fDoc->SetName(name ? name : AppString("/Windows/Main/RecoveredFile=Recovered File.plix"));
    // Its only copy goes when the program ends.
    fDoc->SetDirty();
    UpdateTitle();
}

bool PlixWnd::OnFileNew() {
    OnFileClose();
    if (fDoc)
        return false;
    ShowDocument(NewStoryDocument());
    return true;
}

void PlixWnd::OnFileOpen(const char* path, bool asTemplate) {
    const QK_Path file = QK_Path(path).AbsolutePath().OriginalFile();
    if (!file.IsReadableFilePath()) {
        Warn(
            AppString("/Windows/Main/FileDoesntExist=The file could not be opened because it is missing or could not "
                      "be read due to secure access restrictions."));
        return;
    }
    if (IsScript(file)) {
        OpenScript(file);
        return;
    }

    // Read first and close after, so that a file that cannot be read leaves the open story as it was.
    const bool isMovie = file.Supertype() == "video";
    const auto read = [&] { return isMovie ? DocumentAroundMovieOrWarn(file) : ReadDocumentOrWarn(file); };
    const FileStamp readStamp = FileStamp::Of(file);
    std::unique_ptr<VexoDoc> doc = read();
    if (!doc)
        return;
    OnFileClose();
    if (fDoc)
        return;
    // The file changed while the open story was being closed, as when that story was this file and the user had it
    // saved: what was read before is not what the file holds now.
    if (!(FileStamp::Of(file) == readStamp) && !(doc = read()))
        return;
    if (asTemplate)
        MakeUntitled(*doc);
    ShowDocument(std::move(doc));
    if (isMovie)
        fMainLayer->ActivateToolByName("QK_VideoTracking");
    else if (!asTemplate)
        AddToRecentFiles(file);
}

bool PlixWnd::IsScript(QK_Path file) {
    return file.AbsolutePath().OriginalFile().Extension() == "lua";
}

void PlixWnd::OpenScript(const QK_Path& path) {
    // A story that the user chose to keep is not the script's to change.
    if (!OnFileNew())
        return;
    fDelayedScript = path;
    KillTimer(fDelayedScriptTimer);
    fDelayedScriptTimer = SetTimer(kScriptDelaySeconds, this, Msg::RunDelayedScript);
}

void PlixWnd::RunDelayedScript() {
    // The timer repeats, so the script's turn comes after the dialog.
    if (IsAnyRunningModal())
        return;
    const QK_Path script = std::exchange(fDelayedScript, {});
    KillTimer(std::exchange(fDelayedScriptTimer, 0));
    if (!fDoc || script.IsEmpty() || !fHost->Scripts())
        return;
    ScriptInterface scriptInterface(fDoc.get(), fHost->CurEditView());
    fHost->Scripts()->RunPlainScript(script, &scriptInterface);
    // A script that builds a story for the user to work on, as a rigged figure to try the bone tools on, leaves the
    // window open: from then on a failed save or export must show, or the user would take the work for kept.
    if (!scriptInterface.AskedToQuit())
        QK_App::gApp->HandOverToTheUser();
}

void PlixWnd::ShowDocument(std::unique_ptr<VexoDoc> doc) {
    fDoc = std::move(doc);
    NoteFileWritten();
    VexoGlobals::CurrentDocument = fDoc.get();
    fDoc->OnDirtyChange([this] {
        UpdateTitle();
        // Saved, the story is whole in its file: a crash now would lose nothing.
        if (fDoc && !fDoc->IsDirty())
            fAutosave->Forget();
    });
    UpdateTitle();
    if (TimelineWnd* timeline = fCompanions.Timeline())
        timeline->SetDoc(fDoc.get());
    fCompanions.HandDocumentToLibrary(fDoc.get());
    fMainLayer->OnFileOpen(fDoc.get());
    if (ToolScript* tool = ToolNamed(fHost->Scripts(), fToolName))
        fMainLayer->ActivateTool(tool);
}

void PlixWnd::OnFileClose() {
    enum { kYes, kNo, kCancel };
    if (fDoc && fDoc->IsDirty()) {
        const int button = ShowAlert(
            EngineAlert::Kind::Question,
            {AppString("/Windows/Main/SaveChangesToDocument=Save changes to this document?")},
            {AppString("/Strings/Yes=Yes"), AppString("/Strings/No=No"), AppString("/Strings/Cancel=Cancel")});
        if (button == kYes)
            OnFileSave();
        if (button != kNo && fDoc && fDoc->IsDirty())
            return;
    }
    DropDocument();
}

void PlixWnd::DropDocument() {
    if (!fDoc)
        return;
    fHost->SendToPane(Msg::StopPlayback);
    fCompanions.CloseAudioRecording();
    // From here on the host has no document to show to those who are letting go of it.
    const std::unique_ptr<VexoDoc> closing = std::move(fDoc);
    // What it held was saved or given up, and the next story's copy starts afresh.
    fAutosave->Forget();
    closing->OnDirtyChange(nullptr);
    UpdateTitle();
    if (TimelineWnd* timeline = fCompanions.Timeline())
        timeline->SetDoc(nullptr);
    fCompanions.HandDocumentToLibrary(nullptr);
    fMainLayer->ActivateTool(nullptr);
    fMainLayer->OnFileClose();
    VexoGlobals::CurrentDocument = nullptr;
    AnimDlog::fSavedDoc = nullptr;
    fPreview.ForgetDocument();
    ForgetInheritedStyles();
}

void PlixWnd::OnFileSave() {
    if (fDoc && fDoc->HasPath()) {
        if (MayReplaceFile())
            SaveToPath();
    } else if (fDoc)
        SendMessage(Msg::SaveAs);
}

void PlixWnd::SaveAs(const char* path) {
    const QK_String oldName = fDoc->Name();
    const QK_String oldPath = fDoc->Path();
    const bool wasDirty = fDoc->IsDirty();
    fDoc->SetPath(QK_Path(path).AbsolutePath());
    if (SaveToPath())
        return;
    // The story stays with the file it had, which holds what it held.
    fDoc->SetPath(oldPath);
    fDoc->SetName(oldName);
    if (wasDirty || oldPath.IsEmpty())
        fDoc->SetDirty();
    UpdateTitle();
}

bool PlixWnd::SaveToPath() {
    fHost->SendToPane(Msg::StopPlayback);
    StoreViewState(*fDoc);
    QK_BaseImage picture;
    PlixView* view = fMainLayer->Viewport(0);
    const bool withThumbnail = view && VexoGlobals::DocumentThumbnailSize != 0;
    if (withThumbnail)
        view->CapturePixels(picture, true);

    int errorNumber = 0;
    if (fDoc->Save(SaveCaption("Plix"), withThumbnail, &picture, 0, &errorNumber) != kResultOk) {
        const QK_String headline = AppString("/Windows/Main/FailedSave1=The document wasn't saved properly.");
        // The system's reason tells a full disk, or a folder that has gone, from a file that is read-only; the guess
        // is only for when there is none, or it would blame a read-only file for a disk that is full.
        if (errorNumber != 0) {
            const QK_String reason = QK_Path(fDoc->Path()).Name() + ": " + std::strerror(errorNumber);
            Warn(headline, reason);
        } else {
            Warn(headline, AppString("/Windows/Main/FailedSave2=The file may be marked read-only, or you may be trying "
                                     "to save to a read-only disk."));
        }
        return false;
    }
    NoteFileWritten();
    VexoGlobals::LastSavedDocument = fDoc->Path();
    AddToRecentFiles(fDoc->Path());
    UpdateTitle();
    return true;
}

void PlixWnd::NoteFileWritten() {
    fFileSeenPath = fDoc && fDoc->HasPath() ? QK_Path(fDoc->Path()) : QK_Path();
    fFileSeen = FileStamp::Of(fFileSeenPath.IsEmpty() ? nullptr : fFileSeenPath.Buffer());
}

bool PlixWnd::MayReplaceFile() {
    // A file that is gone holds nobody's work.
    const FileStamp now = FileStamp::Of(fDoc->Path());
    if (fFileSeenPath.IsEmpty() || !(fFileSeenPath == fDoc->Path()) || !now.IsFound() || now == fFileSeen)
        return true;
    // Escape, the close box and an alert that cannot be shown take the last button, which declines.
    enum { kSaveAnyway, kCancel };
    // A question, so that a script run from the command line asks it too.
    return ShowAlert(EngineAlert::Kind::Question,
                     {AppString("/Windows/Main/FileChanged1=This document's file was changed by another program, or "
                                "by another copy of this one, since it was opened or saved here."),
                      AppString("/Windows/Main/FileChanged2=Saving replaces the file, and those changes are lost.")},
                     {AppString("/Windows/Main/SaveAnyway=Save Anyway"), AppString("/Strings/Cancel=Cancel")}) ==
           kSaveAnyway;
}

void PlixWnd::AutosaveIfSafe() {
    if (!fDoc || !VexoGlobals::AutoSave)
        return;
    // The pages are laid end to end while the story plays, and while a dialog or a render that pauses autosave is
    // open. The tick is owed until that ends, or a steady rhythm of playing could skip every tick for as long as it
    // lasts, and a dialog held open past a tick would put the next copy a whole interval after it closed.
    fAutosaveOwed = fHost->IsPlaying() || fAutosave->IsPaused();
    if (fAutosaveOwed)
        return;
    // A crash copy of a story that holds no unsaved work would be offered after the crash, as if it held some. It
    // also goes for a copy that a crash left and the user chose not to recover.
    if (fDoc->IsDirty())
        fAutosave->Write(*fDoc);
    else
        fAutosave->Forget();
}

void PlixWnd::TakeHeldBackAutosave() {
    // Posted, so that it runs once playback, or what paused autosave, has put the pages back.
    if (std::exchange(fAutosaveOwed, false))
        PostMessageToQueue(new QK_Message(Msg::AutosaveTick));
}

void PlixWnd::KeepUnsavedWork() {
    const bool unsaved = fDoc && fDoc->IsDirty();
    if (unsaved) {
        fHost->SendToPane(Msg::StopPlayback);
        // Should this write fail, the last autosave is still whole and is kept.
        fAutosave->Write(*fDoc);
    }
    fAutosave->KeepForNextRun(unsaved);
}

void PlixWnd::KeepUnsavedWorkWithoutDisplay() {
    const bool unsaved = fDoc && fDoc->IsDirty();
    // Standard error is the only way left to tell of a failure; the last autosave, if any, is still whole then.
    if (unsaved) {
        fMainLayer->Player().ReleaseDocument();
        if (!fAutosave->Write(*fDoc))
            std::fprintf(stderr, "The unsaved work could not be written to %s.\n", fAutosave->File().Buffer());
    }
    fAutosave->KeepForNextRun(unsaved);
    fAutosave->Release();
}

void PlixWnd::AddToRecentFiles(const char* path) {
    // One read of the settings file serves both the list that another copy may have changed and the save.
    const SettingsFileNow onDisk = QK_App::gApp->ReadPrefsFile();
    fRecentFiles.Add(path, onDisk.readable ? &onDisk.settings : nullptr);
    fMainLayer->UpdateRecentFilesMenu();
    // Saved at once, with the last saved story beside them.
    KeepSettingsNow(onDisk);
}

void PlixWnd::ClearRecentFiles() {
    fRecentFiles.Clear();
    RecentFilesChanged();
}

void PlixWnd::RecentFilesChanged() {
    fMainLayer->UpdateRecentFilesMenu();
    // Saved at once, with the last saved story beside them.
    KeepSettingsNow();
}

/// As on the rest of the desktop, a star before the name marks changes that are not saved.
void PlixWnd::UpdateTitle() {
    if (!fDoc) {
        SetTitle(kApplicationName);
        return;
    }
    SetTitle(QK_String(fDoc->IsDirty() ? "*" : "") + fDoc->Name() + " - " + kApplicationName);
}
