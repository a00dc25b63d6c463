#include "base/io/app_paths.h"
#include "gui/window/event_scope.h"
#include "gui/window/movie_options.h"
#include "gui/window/qk_app.h"
#include "platform/file_dialog.h"
#include "platform/user_settings.h"

namespace {

QK_Path gResourceDirOverride;

std::vector<std::string> ExtensionsIn(const QK_String& patterns) {
    std::vector<std::string> extensions;
    for (const QK_String& pattern : patterns.Split(";")) {
        if (pattern.IsEmpty())
            break;
        QK_String extension = pattern.RightAfter('.');
        extension.ToLower();
        if (!extension.IsEmpty())
            extensions.push_back(extension.Std());
    }
    return extensions;
}

FileDialog MakeDialog(FileDialog::Kind kind, const QK_String& title, const QK_Path& startFolder = {}) {
    FileDialog dialog{.kind = kind, .title = title.Std()};
    if (startFolder.DirExists())
        dialog.startFolder = startFolder.Std();
    if (kind == FileDialog::kChooseFolder)
        dialog.acceptLabel = QK_App::AppString("/Strings/Choose=Choose");
    return dialog;
}

/// `complete` may add to the message, or act on the dialog's options, before it is sent.
template <class Completion>
bool AskAndSend(FileDialog& dialog, QK_Handler* handler, int what, Completion complete) {
    const EventScope waiting(nullptr);
    const std::vector<std::string> paths = dialog.Run();
    if (paths.empty())
        return false;

    QK_Message message(what);
    if (dialog.kind == FileDialog::kOpenFiles) {
        QK_Message* list = message.GetOrAddMessage("path");
        for (const std::string& path : paths)
            list->Set(path.c_str(), "");
    } else {
        message.Set("path", paths.front().c_str());
    }
    complete(message);
    if (handler)
        handler->SendMessage(&message);
    return true;
}

bool AskAndSend(FileDialog& dialog, QK_Handler* handler, int what) {
    return AskAndSend(dialog, handler, what, [](QK_Message&) {});
}

}  // namespace

QK_Path QK_App::AppDir() {
    return QK_AppDir();
}

QK_Path QK_App::ResourceDir() {
    static const QK_Path found = QK_ResourceFolder();
    return gResourceDirOverride.IsEmpty() ? found : gResourceDirOverride;
}

void QK_App::SetResourceDir(const char* folder) {
    gResourceDirOverride = folder;
}

QK_Path QK_App::UserDocumentsDir() {
    return UserSettings::DocumentsFolder();
}

QK_Path QK_App::SharedDocumentsDir() {
    return AppDir();  // The desktop names no folder that all users share.
}

QK_Path QK_App::TempDir() {
    const QK_Path folder = QK_TempFolder();
    return folder.CreateDirs() ? folder : AppDir();
}

QK_Path QK_App::FontDir() const {
    return fPrefs.GetOr("FontDir", "/usr/share/fonts");
}

bool QK_App::OpenFileDialog(QK_Wnd*, const char* title, QK_Handler* handler, int what, const char*,
                            const char* patterns, const char* startFolder, bool multiple) {
    FileDialog dialog = MakeDialog(multiple ? FileDialog::kOpenFiles : FileDialog::kOpenFile, title, startFolder);
    dialog.extensions = ExtensionsIn(patterns);
    return AskAndSend(dialog, handler, what);
}

bool QK_App::SaveFileDialog(QK_Wnd*, const char* title, QK_Handler* handler, int what, const char* defaultName,
                            const char* startFolder) {
    FileDialog dialog = MakeDialog(FileDialog::kSaveFile, title, startFolder);
    dialog.defaultName = QK_String(defaultName).Std();
    if (const QK_String extension = QK_Path("/").Child(defaultName).Extension(); !extension.IsEmpty())
        dialog.extensions = {extension.Std()};
    return AskAndSend(dialog, handler, what);
}

bool QK_App::SaveFileGroupDialog(QK_Wnd*, const char* title, QK_Handler* handler, int what,
                                 const char* defaultSubItemName, const char* startFolder, const char* subItemLabel) {
    FileDialog dialog = MakeDialog(FileDialog::kChooseFolder, title, startFolder);
    if (subItemLabel)
        dialog.options.push_back({.label = subItemLabel, .text = QK_String(defaultSubItemName).Std()});
    return AskAndSend(dialog, handler, what, [&dialog](QK_Message& message) {
        message.Set("subItemName", dialog.options.empty() ? "" : dialog.options.front().text.c_str());
    });
}

bool QK_App::SaveMovieDialog(QK_Wnd*, const char* title, QK_Handler* handler, int what, const char* defaultName,
                             const char* startFolder) {
    FileDialog dialog = MakeDialog(FileDialog::kSaveFile, title, startFolder);
    dialog.defaultName = QK_String(defaultName).Std();
    dialog.extensions = {"mov"};
    dialog.options = MovieOptionsFrom(fPrefs);
    return AskAndSend(dialog, handler, what, [&](QK_Message&) { StoreMovieOptions(dialog.options, fPrefs); });
}

bool QK_App::ChooseFolderDialog(QK_Wnd*, const char* title, QK_Handler* handler, int what) {
    FileDialog dialog = MakeDialog(FileDialog::kChooseFolder, title);
    return AskAndSend(dialog, handler, what);
}
