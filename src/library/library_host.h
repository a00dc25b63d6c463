#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// What the content library's server needs of the program around it. The server asks its questions and has its
/// actions done through `PostToMain`, so every member below but that one runs on the main thread, while the server's
/// thread waits; once the library shuts down it stops waiting and takes the answer as "no".
class LibraryHost {
public:
    virtual ~LibraryHost() = default;

    /// Hands a task to the main thread; false when it cannot. A host without a main thread of its own runs it at once.
    virtual bool PostToMain(std::function<void()> task) {
        task();
        return true;
    }

    virtual bool ConfirmDelete() = 0;
    /// The name typed for a new folder in `parent`, or nothing when cancelled.
    virtual std::optional<std::string> AskFolderName(const std::string& parent) = 0;
    /// The current project is read-only: add to "My Library" instead?
    virtual bool AskAddToMyLibrary() = 0;
    virtual void WarnProjectReadOnly() = 0;
    /// A folder that already exists cannot be made again.
    virtual void WarnFolderExists() = 0;
    /// The name typed for a new folder holds what a folder's name cannot: "/" or "::".
    virtual void WarnFolderNameRefused() = 0;
    /// The folder that the user chose is no longer in the library, as another copy of the program removed it, and
    /// nothing was added to it.
    virtual void WarnFolderGone() = 0;
    /// A change to the library was not made, as the library's file could not be saved.
    virtual void WarnNotSaved() = 0;
    /// Empty when cancelled.
    virtual std::vector<std::string> ChooseFiles() = 0;

    /// Adds the file to the story as a layer, or opens it without a story.
    virtual void AddToStory(const std::string& path) = 0;
    virtual void OpenAddress(const std::string& url) = 0;
    virtual void RevealFile(const std::string& path) = 0;
    virtual void PreviewSound(const std::string& path) = 0;
    /// Whether the point, in the library window's own coordinates, lies in the window, edges included.
    virtual bool IsInsideWindow(int x, int y) = 0;

    /// On the main thread, when no port is free.
    virtual void WarnNoPort() = 0;
    /// On the main thread, when the library's file was damaged and the library begins empty. `keptAs` is where the
    /// damaged file was moved, empty when it could not be moved.
    virtual void WarnMapUnreadable(const std::string& keptAs) = 0;
};
