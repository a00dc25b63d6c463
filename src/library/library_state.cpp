// The server's shared state: questions, announcements to the long poll, the project map, dropped files, state files.

#include <condition_variable>
#include <cstdio>
#include <cstring>

#include "base/io/file_replacement.h"
#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "library/content_library_server.h"
#include "library/library_host.h"
#include "library/library_ids.h"

namespace {

bool ListsIn(const QK_Message& level, const std::string& path) {
    for (int i = 0; i < level.CountKeys(); ++i) {
        const char* key = level.GetKeyName(i);
        if (level.ValueIsQK_Message(i) ? ListsIn(*level.GetMessage(key), path) : path == level.GetString(key))
            return true;
    }
    return false;
}

}  // namespace

/// A task handed to the main thread, and whether its server thread still waits for it.
struct ZephraContentLibraryCommands::OpenQuestion {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
};

bool ZephraContentLibraryCommands::RunOnMain(std::function<void()> task) {
    const std::lock_guard one(fQuestionLock);
    auto open = std::make_shared<OpenQuestion>();
    {
        const std::lock_guard lock(fMapLock);
        if (fShuttingDown)
            return false;
        fOpenQuestion = open;
    }
    // The task holds nothing of this server: the main thread may come to it after the server has gone.
    const bool posted = fHost.PostToMain([open, task = std::move(task)] {
        {
            const std::lock_guard lock(open->lock);
            if (open->abandoned)
                return;
        }
        task();
        const std::lock_guard lock(open->lock);
        open->done = true;
        open->ended.notify_all();
    });
    bool done = false;
    if (posted) {
        std::unique_lock lock(open->lock);
        open->ended.wait(lock, [&open] { return open->done || open->abandoned; });
        done = open->done;
    }
    const std::lock_guard lock(fMapLock);
    fOpenQuestion.reset();
    return done;
}

bool ZephraContentLibraryCommands::Ask(std::function<bool()> question) {
    auto answer = std::make_shared<bool>(false);
    // The answer is read only when the task has ended; an abandoned one may still write it later.
    return RunOnMain([answer, question = std::move(question)] { *answer = question(); }) && *answer;
}

/// Ends the wait of the server thread whose task is with the main thread.
void ZephraContentLibraryCommands::AbandonOpenQuestion() {
    std::shared_ptr<OpenQuestion> open;
    {
        const std::lock_guard lock(fMapLock);
        open = fOpenQuestion;
    }
    if (!open)
        return;
    const std::lock_guard lock(open->lock);
    open->abandoned = true;
    open->ended.notify_all();
}

bool ZephraContentLibraryCommands::LongPollWaiting() const {
    const std::lock_guard lock(fMapLock);
    return fLongPollWaiting;
}

void ZephraContentLibraryCommands::Announce(const std::string& refreshFolder) {
    {
        const std::lock_guard lock(fMapLock);
        fRefreshFolder = refreshFolder;
    }
    fChanged.notify_all();
}

void ZephraContentLibraryCommands::SetProjectMap(std::unique_ptr<QK_Message> projectMap) {
    TakeProjectMap(std::move(projectMap), true);
}

void ZephraContentLibraryCommands::ProjectChanged(std::unique_ptr<QK_Message> projectMap) {
    TakeProjectMap(std::move(projectMap), false);
}

void ZephraContentLibraryCommands::TakeProjectMap(std::unique_ptr<QK_Message> projectMap, bool collapse) {
    {
        const std::lock_guard lock(fMapLock);
        fProjectMap = std::move(projectMap);
        fDocumentChanged = true;
        fCollapseProject = fCollapseProject || collapse;
    }
    fChanged.notify_all();
}

bool ZephraContentLibraryCommands::ListedInProject(const std::string& path) const {
    return fProjectMap && !path.empty() && ListsIn(*fProjectMap, path);
}

void ZephraContentLibraryCommands::AddToUserLibrary(const std::vector<std::string>& paths,
                                                    const std::vector<std::string>& extensions) {
    std::string target;
    {
        const std::lock_guard lock(fMapLock);
        target = fSelectedFolder;
    }
    if (target.empty() || target == "*currentproject")
        target = fMyLibraryLabel;
    if (target.starts_with(fProjectLabel) || target.starts_with("::")) {
        if (!fHost.AskAddToMyLibrary())
            return;
        target = fMyLibraryLabel;
    }
    bool added = false;
    bool unsaved = false;
    bool gone = false;
    {
        const std::lock_guard lock(fMapLock);
        fLibraryMap.TakeOutsideChanges();
        gone = !fLibraryMap.FolderExists(target);
    }
    // Another copy of the program may have removed the folder that the page still shows.
    if (gone) {
        fHost.WarnFolderGone();
        Announce(fMyLibraryLabel);
        return;
    }
    {
        const std::lock_guard lock(fMapLock);
        if (!fLibraryMap.FolderExists(target))
            return;
        for (const std::string& path : paths) {
            const QK_String extension = QK_Path(path.c_str()).Extension();
            bool accepted = false;
            for (const std::string& known : extensions)
                accepted = accepted || (!extension.Std().empty() && known == extension.Std());
            if (accepted)
                added = fLibraryMap.AddFile(target, path, true) || added;
        }
        unsaved = fLibraryMap.TakeSaveFailure();
    }
    if (unsaved)
        fHost.WarnNotSaved();
    if (added)
        Announce(target);
}

void ZephraContentLibraryCommands::ReportUnsaved() {
    bool unsaved = false;
    {
        const std::lock_guard lock(fMapLock);
        unsaved = fLibraryMap.TakeSaveFailure();
    }
    if (unsaved)
        RunOnMain([&host = fHost] { host.WarnNotSaved(); });
}

bool ZephraContentLibraryCommands::WriteStateFile(const std::string& path, const std::string& text) const {
    return ReplaceFileContents(path.c_str(), text);
}

std::string ZephraContentLibraryCommands::ThumbnailUrl(const std::string& file) const {
    // An alias (a symbolic link) shows what its target is; the address keeps the listed path, which the thumbnail
    // service resolves again.
    // The alias is followed once, here, and not again for the type.
    const QK_Path path = QK_Path(file.c_str()).OriginalFile();
    if (path.Extension().Std().empty())
        return {};
    const std::string type = path.TypeOfOwnExtension().Std();
    std::string picture = file;
    if (type == "application/x-vnd.qk_plixdoc")
        picture = ResourcePath("DocumentIcon.png");
    else if (type == "application/x-vnd.qk_vexodoc")
        picture = ResourcePath("ZephraDocumentIcon.png");
    else if (type.starts_with("video/"))
        picture = ResourcePath("VideoDocument.png");
    else if (type.starts_with("audio/"))
        picture = ResourcePath("AudioIcon.png");
    return "http://127.0.0.1:" + std::to_string(fMainPort) + "/virtualContent" + library_ids::UrlPath(picture);
}
