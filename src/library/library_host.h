#pragma once

#include <optional>
#include <string>
#include <vector>

/// What the content library's server needs of the program around it. The questions are asked on server threads and
/// block them until the user has answered; while the library shuts down each answers "no" at once.
class LibraryHost {
public:
    virtual ~LibraryHost() = default;

    virtual bool ConfirmDelete() = 0;
    /// The name typed for a new folder in `parent`, or nothing when cancelled.
    virtual std::optional<std::string> AskFolderName(const std::string& parent) = 0;
    /// The current project is read-only: add to "My Library" instead?
    virtual bool AskAddToMyLibrary() = 0;
    virtual void WarnProjectReadOnly() = 0;
    /// A folder that already exists cannot be made again.
    virtual void WarnFolderExists() = 0;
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
};
