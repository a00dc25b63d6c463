#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "library/library_map.h"

class LibraryHost;
class LibraryHttpServer;
class LibraryRequest;
class QK_Message;
class LibraryConnection;
struct LibraryCommandBodies;

/// The content library's command server: a web server of our own on 127.0.0.1 that serves the library page, answers
/// its commands with XML, and serves its images and the thumbnails of listed files. Every request must name the Host
/// 127.0.0.1:port, and every one that acts must also carry the token made at start-up; else it gets 403.
class ZephraContentLibraryCommands {
public:
    struct Settings {
        std::string prefsFolder;     ///< Holds LibraryMap.txt and the state files.
        std::string resourceFolder;  ///< The program's resources: the page, "Library RSRC", missing_img.png.
        unsigned short firstPort = 11830;
        /// The first of the ports tried when `firstPort` is taken; they run to 65534.
        unsigned short fallbackPort = 49152;
    };

    ZephraContentLibraryCommands(LibraryHost& host, Settings settings);
    ~ZephraContentLibraryCommands();
    ZephraContentLibraryCommands(const ZephraContentLibraryCommands&) = delete;
    ZephraContentLibraryCommands& operator=(const ZephraContentLibraryCommands&) = delete;

    /// False, after the host's warning, when no port is free.
    bool Startup();
    /// Ends every wait of a server thread at once, then stops the server and its threads. Main thread.
    void Shutdown();

    unsigned short MainPort() const { return fMainPort; }
    const std::string& Token() const { return fToken; }
    /// The page's address, with the token.
    std::string PageAddress() const;
    bool ShuttingDown() const { return fShuttingDown; }
    /// Whether the page waits for news in a long poll.
    bool LongPollWaiting() const;

    /// Main thread. Takes the project map of a new document (null without one); the page reloads the project folder
    /// and collapses it.
    void SetProjectMap(std::unique_ptr<QK_Message> projectMap);
    /// Main thread: the same document has changed; the page reloads the project folder.
    void ProjectChanged(std::unique_ptr<QK_Message> projectMap);
    /// Main thread: files dropped on the page.
    void AddToUserLibrary(const std::vector<std::string>& paths, const std::vector<std::string>& extensions);

    /// The localised text of a "key=default".
    std::string Label(const char* keyAndDefault) const;

private:
    friend struct LibraryCommandBodies;

    struct OpenQuestion;
    /// Server threads: runs the task on the main thread, one at a time, and waits for it. False, at once, when the
    /// library shuts down before the task has ended (also while it runs), or when it cannot be handed over.
    bool RunOnMain(std::function<void()> task);
    /// The question's answer, or "no" as RunOnMain fails.
    bool Ask(std::function<bool()> question);
    void AbandonOpenQuestion();
    /// Server threads: tells the user when the map refused a change because it could not be saved.
    void ReportUnsaved();
    bool WriteStateFile(const std::string& path, const std::string& text) const;

    /// Every request: the page's files, or what HandleRequest serves.
    void Dispatch(LibraryRequest& request);
    /// The commands, the page's images and the thumbnails, for a request with the token.
    void HandleRequest(LibraryRequest& request);
    /// Whether the request names this server as its Host, "127.0.0.1:port". Every request must.
    bool AddressedToUs(const LibraryRequest& request) const;
    bool Authorized(const LibraryRequest& request) const;
    void HandleCommand(const std::string& op, LibraryConnection& connection);
    void ServeAsset(LibraryConnection& connection, const std::string& uri);
    void ServeThumbnail(LibraryConnection& connection, const std::string& path);
    bool ChoosePort();
    void Announce(const std::string& refreshFolder);
    /// Built on the main thread, so that the long poll only reads it.
    void TakeProjectMap(std::unique_ptr<QK_Message> projectMap, bool collapse);
    bool MayServe(const std::string& path) const;
    /// Not a folder, nor a pipe or device, whose opening could wait for ever. An alias counts as its target.
    static bool IsRegularFile(const std::string& path);
    bool ListedInProject(const std::string& path) const;
    std::string ThumbnailUrl(const std::string& file) const;
    std::string ResourcePath(const std::string& name) const;

    LibraryHost& fHost;
    Settings fSettings;
    unsigned short fMainPort = 0;
    std::string fToken;
    std::unique_ptr<LibraryHttpServer> fServer;

    // Guarded by fMapLock.
    mutable std::mutex fMapLock;
    LibraryMap fLibraryMap;
    std::unique_ptr<QK_Message> fProjectMap;
    std::string fDragPath;
    std::string fSelectedFolder;
    std::string fRefreshFolder;
    bool fDocumentChanged = false;
    bool fCollapseProject = false;

    // The long poll waits on fChanged under fMapLock.
    std::condition_variable fChanged;
    bool fLongPollWaiting = false;
    std::atomic<bool> fShuttingDown = false;

    std::mutex fSearchLock;
    std::vector<std::string> fSearchTerms;
    bool fSearchPending = false;

    std::mutex fQuestionLock;                     ///< One question to the user at a time.
    std::shared_ptr<OpenQuestion> fOpenQuestion;  ///< Guarded by fMapLock.

    std::string fProjectLabel;
    std::string fSceneLabel;
    std::string fPanelLabel;
    std::string fProjectScenePrefix;
    std::string fMyLibraryLabel;
};
