/*
 * Sets up the folder in which users keep their own content. OfferContentFolder asks whether one is
 * wanted and may open the chooser, whose answer arrives as a message to the application, not as a
 * return value. UseAsContentFolder takes a chosen folder, and either asks again or passes it to
 * CopySupportFoldersToUserFolder, which stores the location, creates the folders and copies the
 * documentation behind a progress window.
 */
#include "app/shell/content_folder.h"

#include "app/app_host.h"
#include "app/app_info.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/folder_copy.h"
#include "app/support_folders.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_progress_wnd.h"
#include "gui/window/qk_app.h"

namespace {

constexpr size_t kFilesPerProgressStep = 20;

/// The user gets the documentation, and only the layout of the folders that are theirs to fill.
std::vector<FileCopy> MakeContentFolders() {
    for (const char* name : {kBrushesFolder, kWordBalloonsFolder})
        MirrorFolders(BuiltInSupportFolder(name), UserSupportFolder(name));
    for (const char* name : {kHTMLStylesFolder, kTemplatesFolder})
        UserSupportFolder(name).CreateDir();

    std::vector<FileCopy> files;
    // Handing over `files` makes the difference to the calls above: the files to copy are
    // collected as well. The copying is left to the caller, which needs their number for its
    // progress.
    for (const char* name : {"readme", kManualsFolder})
        MirrorFolders(BuiltInSupportFolder(name), UserSupportFolder(name), &files);
    return files;
}

}  // namespace

bool HasUsableContentFolder() {
    return UserSupportFolder().DirExists() && UserSupportFolder().IsWritablePath();
}

void OfferContentFolder() {
    enum { kChoose, kNotNow, kNever };
    // Cleared before the question, so it stays empty unless a folder is chosen in the end.
    VexoGlobals::EditableFilesDir = "";
    const int button = ShowAlert(
        EngineAlert::Kind::Question,
        {AppString("/Dialogs/FindEditableContent/AskCreateUserFolder1=Would you like to create a folder for your "
                   "custom Panelvia content?"),
         AppString("/Dialogs/FindEditableContent/AskCreateUserFolder2=You may add items to this folder, like brushes "
                   "or word balloons, to use them in the application."),
         AppString("/Dialogs/FindEditableContent/AskCreateUserFolder3=The folder will be created in the location you "
                   "choose, or if an existing content folder is within that location it will be used.")},
        {"Choose...", "Not Now", "Never"});
    if (button == kChoose)
        ShowContentFolderChooser();
    else if (button == kNever)
        VexoGlobals::AskToCopyAppFiles = false;
}

void ShowContentFolderChooser() {
    const char* title = AppString(
        "/Dialogs/FindEditableContent/ChooseWhereToInstallPanelviaContent=Choose a Folder For Your Panelvia Custom "
        "Content");
    QK_App::ChooseFolderDialog(AppHost::Current().Window(), title, QK_App::gApp, Msg::ChooseContentFolder);
}

void UseAsContentFolder(const QK_Path& chosen) {
    if (chosen.IsWritablePath()) {
        CopySupportFoldersToUserFolder(chosen);
        return;
    }
    Warn(AppString("/Dialogs/FindEditableContent/YouDoNotHaveWriteAccess=You do not have permission to write files to "
                   "the folder you selected."),
         AppString("/Dialogs/FindEditableContent/PleaseChooseAnotherFolder=Please choose another folder."));
    // Opens the chooser again, so that a folder without write access leads to another try.
    ShowContentFolderChooser();
}

void CopySupportFoldersToUserFolder(const QK_Path& chosen) {
    // A chosen folder that already bears the application's name is used itself; any other gets a
    // subfolder of that name. Picking an existing content folder therefore does not nest a second
    // one inside it.
    VexoGlobals::EditableFilesDir = chosen.Name() == kApplicationName ? chosen : chosen.Child(kApplicationName);
    VexoGlobals::EditableFilesDir.CreateDir();
    VexoGlobals::SaveGlobals(QK_App::gApp->Prefs());

    auto* progress =
        new QK_ProgressWnd(AppString("/Application/CopyingAppFiles=Copying App Files"), AppHost::Current().Window());
    progress->Go();
    // Creates the folders too, so it has to come before the first file is copied into them.
    const std::vector<FileCopy> files = MakeContentFolders();
    for (size_t done = 0; done < files.size(); ++done) {
        // With 50 files the bar is set at files 0, 20 and 40, to 0, 0.4 and 0.8. Without files the
        // loop is skipped, and nothing is divided by zero.
        if (done % kFilesPerProgressStep == 0)
            progress->SetValue(static_cast<float>(done) / static_cast<float>(files.size()));
        files[done].fSource.CopyFile(files[done].fTarget);
    }
    progress->CloseWindow();
}
