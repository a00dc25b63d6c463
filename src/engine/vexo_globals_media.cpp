// The search for media files that are not where a document says.

#include <algorithm>

#include "base/io/qk_file_lister.h"
#include "base/io/travelled_path.h"
#include "base/text/app_strings.h"
#include "engine/engine_host.h"
#include "engine/vexo_globals.h"

namespace {

using G = VexoGlobals;

/// "picture.psd*2*" means layer 2 of the file.
constexpr char kLayerMark = '*';
constexpr int kYesButton = 0;

/// A path of another machine may separate its folders with backslashes ("C:\Users\ann\art\wood.png").
QK_String FileNameOf(const QK_Path& file) {
    return TravelledFileName(file.View());
}

/// The file's folders, separated by slashes, with the separators on both sides.
std::string SlashedFolders(const QK_Path& file) {
    std::string slashed(file.View());
    std::ranges::replace(slashed, '\\', QK_Path::separator);
    return '/' + slashed.substr(0, slashed.rfind('/') == slashed.npos ? 0 : slashed.rfind('/')) + '/';
}

/// The document's own name, and after it the folders that follow the last one of that name in the file's path.
QK_Path DocumentSubPath(const QK_Path& file, const QK_Path& document) {
    const QK_String name = document.BaseName();
    const std::string folders = SlashedFolders(file);
    const size_t found = folders.rfind('/' + name.Std() + '/');
    return found == std::string::npos ? name : QK_String(folders.substr(found + 1));
}

/// The name of the folder that holds the file.
QK_String ParentNameOf(const QK_Path& file) {
    const std::string folders = SlashedFolders(file);
    return TravelledFileName(std::string_view(folders).substr(0, folders.size() - 1));
}

std::vector<QK_Path> FoldersToSearch(const QK_Path& file, const QK_Path& document) {
    std::vector<QK_Path> folders;
    if (G::AdditionalSearchPaths > 0) {
        const auto firstEmpty = std::ranges::find_if(G::SearchPaths, &QK_Path::IsEmpty);
        folders.insert(folders.end(), G::SearchPaths.begin(), firstEmpty);
    }
    for (const QK_Path& shared : G::SharedUserResourceDirs) {
        if (!document.IsEmpty()) {
            folders.push_back(shared.Child(DocumentSubPath(file, document)));
            folders.push_back(shared.Child(ParentNameOf(file)));
        }
        folders.push_back(shared);
    }
    return folders;
}

/// The document's folder first, where the file may lie beside it or in its folders.
QK_Path SearchFolders(const QK_Path& file, const QK_Path& document) {
    if (!G::DocumentSearchPath.IsEmpty()) {
        if (QK_Path travelled = FindTravelledFile(G::DocumentSearchPath, file.View()); !travelled.IsEmpty())
            return travelled;
    }
    for (const QK_Path& folder : FoldersToSearch(file, document)) {
        QK_Path candidate = folder.Child(FileNameOf(file));
        if (candidate.FileExists())
            return candidate;
    }
    return {};
}

void RememberFolder(const QK_Path& folder) {
    if (G::AdditionalSearchPaths < 0 || G::AdditionalSearchPaths >= G::kMaxSearchPaths)
        G::AdditionalSearchPaths = 0;
    G::SearchPaths[G::AdditionalSearchPaths++] = folder;
}

/// Asks until the user picks an existing file or declines. The question starts where the user would look first: in the
/// story's folder.
QK_Path AskUserFor(const QK_Path& file, const QK_Path& document) {
    const QK_Path startFolder = !G::DocumentSearchPath.IsEmpty() ? G::DocumentSearchPath : document.Parent();
    const QK_String name = FileNameOf(file);
    const QK_String extension = file.Extension();
    EngineHost& host = EngineHost::Current();
    QK_Path chosen;
    bool dontAskAgain = false;
    while (!chosen.FileExists()) {
        EngineAlert question{
            EngineAlert::Kind::Question,
            {AppString("/Vexo/Globals/TheFollowingFileCouldNotBeLocated=The following file could not be located:"),
             name, AppString("/Vexo/Globals/WouldYouLikeToLocateItManually=Would you like to locate it manually?")},
            {AppString("/Strings/Yes=Yes"), AppString("/Strings/No=No")},
            AppString("/Vexo/Globals/DontAskAgain=Don't ask again"),
            dontAskAgain};
        const int answer = host.Alert(question);
        dontAskAgain = question.fChecked;
        chosen = "";
        if (answer != kYesButton)
            break;
        chosen = host.ChooseFile(QK_String(AppString("/Vexo/Globals/Find=Find")) + " " + name,
                                 extension + AppString("/Vexo/Globals/Files=Files"), "*." + extension, startFolder);
    }
    if (dontAskAgain)
        G::AllowMissingMediaAlerts = false;
    if (!chosen.IsEmpty())
        RememberFolder(chosen.Parent());
    return chosen;
}

}  // namespace

void VexoGlobals::LocateMissingMedia(QK_Path& path, const char* documentPath) {
    if (!AllowMissingMediaAlerts && AdditionalSearchPaths <= 0 && SharedUserResourceDirs.empty())
        return;
    const bool namesLayer = path.View().ends_with(kLayerMark);
    const QK_Path file = namesLayer ? path.LeftTo(kLayerMark) : QK_String(path);
    if (file.IsEmpty() || file.FileExists())
        return;

    QK_Path found = SearchFolders(file, documentPath);
    if (found.IsEmpty() && AllowMissingMediaAlerts)
        found = AskUserFor(file, documentPath);
    if (!found.IsEmpty())
        path = QK_Path(found + path.Right(path.Length() - file.Length()));
}

void VexoGlobals::UpdateUserSharedResourceFoldersList(const QK_Path* folder) {
    if (!folder) {
        SharedUserResourceDirs.clear();
        const QK_Path root = EditableFilesDir.Child("Shared Resources");
        if (!EditableFilesDir.IsEmpty())
            UpdateUserSharedResourceFoldersList(&root);
        return;
    }
    const QK_FileLister lister(*folder);
    for (const QK_String& name : lister.Names()) {
        const QK_Path child = lister.Folder().Child(name);
        if (!child.DirExists())
            continue;
        SharedUserResourceDirs.push_back(child);
        // A link may lead back to a folder above it.
        if (!child.IsAlias())
            UpdateUserSharedResourceFoldersList(&child);
    }
}
