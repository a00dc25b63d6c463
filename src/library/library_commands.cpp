// The commands of the library page.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "base/text/ascii.h"
#include "base/text/xml_text.h"
#include "library/content_library_server.h"
#include "library/library_connection.h"
#include "library/library_host.h"
#include "library/library_ids.h"
#include "library/xml_reply.h"

using library_ids::FileOf;
using library_ids::FolderOf;
using library_ids::IsLibraryItem;
using library_ids::IsProjectItem;
using library_ids::LeafOf;
using library_ids::ParentOf;

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Gives -1 for a variable that is empty or not a whole number: "12" gives 12 and "12px" gives -1,
// as strtol stops at the "p".
int IntVar(const LibraryConnection& connection, const char* name) {
    const std::string text = connection.GetVar(name);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end ? -1 : static_cast<int>(value);
}

// In a level of the project map, the string under such a key is the path of a media file. "Name"
// holds the level's title instead, and keys that begin with "BM__" are passed over.
bool IsMediaKey(const char* key) {
    return std::strcmp(key, "Name") != 0 && !StartsWith(key, "BM__");
}

}  // namespace

namespace {

using Server = ZephraContentLibraryCommands;

void Reply(Server&, LibraryConnection& connection, XmlReply& reply) {
    connection.PrintResponseHeader();
    connection.Print(reply.Finish());
}

void ReplyOk(Server& server, LibraryConnection& connection, const char* op, const std::string* id = nullptr) {
    XmlReply reply;
    reply.Open("OK").Attr("op", op);
    if (id)
        reply.Attr("id", *id);
    Reply(server, connection, reply);
}

}  // namespace

/// The handlers, which reach the server's state as its friend.
struct LibraryCommandBodies {
    /// The page sends a folder's id back, so a folder whose id XML cannot carry is left out; its label, such as the
    /// name of a page read from an older story, is only shown, with U+FFFD for what XML cannot carry.
    static void AddFolderEntry(XmlReply& reply, const std::string& id, const std::string& label) {
        if (CanWriteXml(id))
            reply.Leaf("Folder", {"id", id, "label", XmlSafeText(label), "segmentId", "", "thumbnail", ""});
    }

    /// A file whose name XML cannot carry is shown with U+FFFD in the place of each byte it cannot; the page sends
    /// that id back, and `ItemIdFromPage` finds the file again.
    static void AddItemEntry(Server& s, XmlReply& reply, const std::string& id, const std::string& file,
                             const std::string& label) {
        reply.Leaf("Item", {"id", XmlSafeText(id), "label", XmlSafeText(label), "segmentId", "", "thumbnail",
                            s.ThumbnailUrl(file)});
    }

    /// Adds to `found` each listed file of a map level, and in a project map of the levels below it, that is shown
    /// as `shown`.
    static void CollectShown(const QK_Message& level, std::string_view shown, bool project,
                             std::vector<std::string>& found) {
        // Needs fMapLock held by the caller, as the levels belong to the maps.
        for (int i = 0; i < level.CountKeys(); ++i) {
            const char* key = level.GetKeyName(i);
            if (level.ValueIsQK_Message(i)) {
                if (project)
                    CollectShown(*level.GetMessage(key), shown, project, found);
                continue;
            }
            // A library map has the file's path as the key; a project map has it as the value
            // under a media key.
            const std::string file = !project ? key : IsMediaKey(key) ? level.GetString(key) : std::string();
            // A path that XML can carry was listed under its own name, so it is no candidate. A
            // path found twice, such as one used in two panels, counts once and stays unambiguous.
            if (!file.empty() && !CanWriteXml(file) && XmlSafeText(file) == shown &&
                std::find(found.begin(), found.end(), file) == found.end())
                found.push_back(file);
        }
    }

    /// The item that an id from the page names: the id itself, but for one that a listing showed with U+FFFD, which
    /// names the one listed file shown so. Two files shown alike are told apart by neither.
    static std::string ItemIdFromPage(Server& s, const std::string& id) {
        constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
        if ((!IsLibraryItem(id) && !IsProjectItem(id)) || id.find(kReplacement) == std::string::npos)
            return id;
        const std::string folder = FolderOf(id);
        std::vector<std::string> found;
        {
            // Callers must not hold fMapLock, which is not recursive. The paths collected are
            // copies, so they can be used after it is released.
            const std::lock_guard lock(s.fMapLock);
            s.fLibraryMap.TakeOutsideChanges();
            // A project file is sought in the whole project map, a library file just in the folder
            // that its id names.
            if (IsProjectItem(id) && s.fProjectMap)
                CollectShown(*s.fProjectMap, FileOf(id), true, found);
            else if (const QK_Message* level = IsLibraryItem(id) ? s.fLibraryMap.Folder(folder) : nullptr)
                CollectShown(*level, FileOf(id), false, found);
        }
        if (found.size() != 1)
            return id;
        return IsProjectItem(id) ? library_ids::ProjectItem(found[0], folder)
                                 : library_ids::LibraryItem(found[0], folder);
    }

    /// Lists one level of the project map, the one named by `id`.
    static void ListProject(Server& s, XmlReply& reply, const std::string& id) {
        // The caller holds fMapLock, as the pointers here lead into the map. Without a project
        // map, or with an id that leads nowhere, the reply gets no entries.
        const QK_Message* level = s.fProjectMap.get();
        if (!level)
            return;
        const bool isRoot = id == s.fProjectLabel;
        if (!isRoot) {
            size_t start = id.find('/');
            if (start == std::string::npos)
                return;
            // Each segment names a map key by the text after its last blank: "Current
            // Project/Scene 3/Panel 12" skips the first segment, then takes message "3" and in it
            // message "12". The words before the blank are localised labels and do not count. A
            // key that is missing ends the walk with null.
            while (level && start != std::string::npos) {
                const size_t next = id.find('/', start + 1);
                const std::string segment = id.substr(start + 1, next == std::string::npos ? next : next - start - 1);
                const size_t blank = segment.rfind(' ');
                level = level->GetMessage(segment.substr(blank == std::string::npos ? 0 : blank + 1).c_str());
                start = next;
            }
            if (!level)
                return;
        }
        // Directly under the project lie scenes, and at any depth below that, panels. SearchIn
        // picks the labels the same way, so both give a level the same id, which the walk above
        // can take apart again.
        const std::string& childLabel = isRoot ? s.fSceneLabel : s.fPanelLabel;
        for (int i = 0; i < level->CountKeys(); ++i) {
            const char* key = level->GetKeyName(i);
            if (level->ValueIsQK_Message(i)) {
                AddFolderEntry(reply, id + "/" + childLabel + " " + key, level->GetMessage(key)->GetString("Name"));
            } else if (IsMediaKey(key)) {
                const std::string file = level->GetString(key);
                const std::string item = library_ids::ProjectItem(file, id);
                AddItemEntry(s, reply, item, file, std::string(LeafOf(item)));
            }
        }
    }

    static void ListLibrary(Server& s, XmlReply& reply, const std::string& id) {
        // The caller holds fMapLock. Outside changes are taken in before the folder is looked up,
        // so that the list is current and the pointer comes from the current map.
        s.fLibraryMap.TakeOutsideChanges();
        const QK_Message* folder = s.fLibraryMap.Folder(id);
        if (!folder)
            return;
        for (int i = 0; i < folder->CountKeys(); ++i) {
            // Folder keys are whole ids, so they go to the page unchanged and just their last part
            // is shown.
            const std::string key = folder->GetKeyName(i);
            if (folder->ValueIsQK_Message(i))
                AddFolderEntry(reply, key, std::string(LeafOf(key)));
            else
                AddItemEntry(s, reply, library_ids::LibraryItem(key, id), key, std::string(LeafOf(key)));
        }
    }

    // Serves refreshItem too, and answers it with op "scanFolder" as well. An id in neither tree
    // gets an OK without entries.
    static void ScanFolder(Server& s, LibraryConnection& connection) {
        const std::string id = connection.GetVar("id");
        XmlReply reply;
        reply.Open("OK").Attr("op", "scanFolder").Attr("id", id);
        {
            const std::lock_guard lock(s.fMapLock);
            if (StartsWith(id, s.fProjectScenePrefix) || id == s.fProjectLabel)
                ListProject(s, reply, id);
            else if (StartsWith(id, s.fMyLibraryLabel))
                ListLibrary(s, reply, id);
        }
        Reply(s, connection, reply);
    }

    // Answers as scanFolder. The one category with content is "currentproject", whose entries are
    // the two top folders; another id gets an empty OK.
    static void ScanCategory(Server& s, LibraryConnection& connection) {
        const std::string id = connection.GetVar("id");
        XmlReply reply;
        reply.Open("OK").Attr("op", "scanFolder").Attr("id", id);
        if (id == "currentproject") {
            const std::lock_guard lock(s.fMapLock);
            AddFolderEntry(reply, s.fProjectLabel, s.fProjectLabel);
            AddFolderEntry(reply, s.fMyLibraryLabel, s.fMyLibraryLabel);
        }
        Reply(s, connection, reply);
    }

    // Walks the tree below `folder` and adds what matches. The caller holds fSearchLock for the
    // terms and fMapLock for the maps. In the project just files are matched, while in the library
    // folders are too, and the content of a folder is searched whether or not its name matches.
    static void SearchIn(Server& s, XmlReply& reply, const QK_Message& folder, const std::string& folderId,
                         bool project) {
        // By characters, so that case and the composing of accents do not count beyond ASCII either; the terms and
        // names are lower-cased as ASCII still, for a system without the Unicode library.
        auto matches = [&s](const std::string& name) {
            // One term is enough: "red car" finds a name with either word. Without terms nothing
            // matches.
            const QK_String text(Lower(name));
            for (const std::string& term : s.fSearchTerms)
                if (text.Contains_Unicode(term.c_str(), true))
                    return true;
            return false;
        };
        for (int i = 0; i < folder.CountKeys(); ++i) {
            const std::string key = folder.GetKeyName(i);
            if (folder.ValueIsQK_Message(i)) {
                const QK_Message& child = *folder.GetMessage(key.c_str());
                if (!project) {
                    if (matches(std::string(LeafOf(key))))
                        AddFolderEntry(reply, key, std::string(LeafOf(key)));
                    SearchIn(s, reply, child, key, false);
                } else {
                    // Project keys are no ids by themselves, so the child's id is put together as
                    // ListProject does it; the page can then send back the id of what was found.
                    const std::string& label = folderId == s.fProjectLabel ? s.fSceneLabel : s.fPanelLabel;
                    SearchIn(s, reply, child, folderId + "/" + label + " " + key, true);
                }
            } else if (!project) {
                if (matches(std::string(LeafOf(key))))
                    AddItemEntry(s, reply, library_ids::LibraryItem(key, folderId), key, std::string(LeafOf(key)));
            } else if (IsMediaKey(key.c_str())) {
                const std::string file = folder.GetString(key.c_str());
                if (file.find('/') != std::string::npos && matches(std::string(LeafOf(file))))
                    AddItemEntry(s, reply, library_ids::ProjectItem(file, folderId), file, std::string(LeafOf(file)));
            }
        }
    }

    static void ContinueSearch(Server& s, LibraryConnection& connection) {
        // fSearchLock is taken before fMapLock; code that needs both must keep to this order, or
        // two threads could block each other.
        const std::lock_guard searchLock(s.fSearchLock);
        XmlReply reply;
        reply.Open("OK").Attr("op", "search").Attr("more", "false");
        // The whole search is done in one go, hence "more" is false. The flag is cleared at the
        // end, so a repeated continueSearch gets an empty OK instead of the same results again.
        if (s.fSearchPending) {
            const std::lock_guard lock(s.fMapLock);
            if (s.fProjectMap)
                SearchIn(s, reply, *s.fProjectMap, s.fProjectLabel, true);
            s.fLibraryMap.TakeOutsideChanges();
            SearchIn(s, reply, s.fLibraryMap.Root(), "", false);
            s.fSearchPending = false;
        }
        Reply(s, connection, reply);
    }

    static void Search(Server& s, LibraryConnection& connection) {
        {
            // The block releases fSearchLock before ContinueSearch takes it; one thread must not
            // lock a std::mutex twice.
            const std::lock_guard searchLock(s.fSearchLock);
            const std::string key = connection.GetVar("key");
            s.fSearchTerms.clear();
            // "Red Car" gives the terms "red" and "car": the first find stops at index 3 and
            // `start` moves to 4, the second finds no blank and takes the rest. An empty key gives
            // no terms.
            for (size_t start = 0;;) {
                const size_t blank = key.find(' ', start);
                const std::string field = key.substr(start, blank == std::string::npos ? blank : blank - start);
                if (field.empty())
                    break;
                s.fSearchTerms.push_back(Lower(field));
                if (blank == std::string::npos)
                    break;
                start = blank + 1;
            }
            s.fSearchPending = true;
        }
        ContinueSearch(s, connection);
    }

    static void CancelSearch(Server& s, LibraryConnection& connection) {
        {
            // With the flag down, a later continueSearch has nothing to do. If a search is
            // running, this waits for it to end, as SearchIn runs under the same lock.
            const std::lock_guard searchLock(s.fSearchLock);
            s.fSearchPending = false;
            s.fSearchTerms.clear();
        }
        ReplyOk(s, connection, "cancelSearch");
    }

    static void LongPoll(Server& s, LibraryConnection& connection) {
        XmlReply reply;
        {
            // The wait below gives up fMapLock while it sleeps, so other handlers go on working;
            // the lock is held again when the news is read, so the flags and the reply agree.
            std::unique_lock lock(s.fMapLock);
            if (s.fLongPollWaiting)
                return;  // one waits already: no reply
            s.fLongPollWaiting = true;
            // The condition is tested before the first sleep too, so news that came between two
            // polls is answered at once.
            s.fChanged.wait(lock, [&s] { return s.fShuttingDown || !s.fRefreshFolder.empty() || s.fDocumentChanged; });
            s.fLongPollWaiting = false;
            reply.Open("OK").Attr("op", "longPoll");
            // One piece of news for each poll: shutdown goes before a changed folder, and that
            // before a changed document. When a folder and the document are both waiting,
            // fDocumentChanged stays set and the next poll reports it.
            if (s.fShuttingDown) {
                reply.Leaf("LongPoll", {"continue", "false"});
            } else if (!s.fRefreshFolder.empty()) {
                reply.Leaf("RefreshItem", {"id", std::exchange(s.fRefreshFolder, {})});
            } else {
                reply.Leaf("RefreshItem", {"id", s.fProjectLabel});
                if (std::exchange(s.fCollapseProject, false))
                    reply.Leaf("ExpandOrCollapse", {"id", s.fProjectLabel, "which", "collapse"});
                s.fDocumentChanged = false;
            }
        }
        Reply(s, connection, reply);
    }

    static void AddToStory(Server& s, const std::string& file) {
        // The lambda owns a copy of the path: RunOnMain can return at shutdown while the task
        // still runs, when this frame is gone. The other tasks here keep to the same rule.
        s.RunOnMain([&host = s.fHost, file] { host.AddToStory(file); });
    }

    /// The file an item id names, when one of the maps lists it.
    static std::string ListedFile(Server& s, const std::string& id) {
        // Before the lock, because ItemIdFromPage takes fMapLock itself.
        std::string file = FileOf(ItemIdFromPage(s, id));
        const std::lock_guard lock(s.fMapLock);
        s.fLibraryMap.TakeOutsideChanges();
        // The page can name any path in an id, so handlers that play, reveal or add a file to the
        // story go through this test and get an empty string for a file in neither map.
        return s.fLibraryMap.ListsFile(file) || s.ListedInProject(file) ? file : std::string();
    }

    static void AddItem(Server& s, LibraryConnection& connection, const char* op) {
        const std::string id = connection.GetVar("id");
        // Answered first, so the page does not wait for the main thread; a file that is no longer
        // listed is dropped without a word.
        ReplyOk(s, connection, op, &id);
        if (const std::string file = ListedFile(s, id); !file.empty())
            AddToStory(s, file);
    }

    static void QueryItemOps(Server& s, LibraryConnection& connection) {
        const std::string id = connection.GetVar("id");
        const bool isItem = IsLibraryItem(id) || IsProjectItem(id);
        // A folder can be deleted when it lies below the top of the library; the longer id tells
        // it from the top folder itself.
        const bool canDelete =
            IsLibraryItem(id) || (StartsWith(id, s.fMyLibraryLabel) && id.size() > s.fMyLibraryLabel.size());
        {
            const std::lock_guard lock(s.fMapLock);
            s.fSelectedFolder = FolderOf(id);
        }
        XmlReply reply;
        reply.Open("OK").Attr("op", "queryItemOps").Attr("id", id).Attr("canAdd", isItem ? "true" : "false");
        reply.Attr("canApply", "false").Attr("canDelete", canDelete ? "true" : "false").Attr("canFavorite", "false");
        reply.Attr("canAddFolder", "true").Attr("extendedDetails", "");
        Reply(s, connection, reply);
        // Selecting an entry must not hang the program: a pipe that has the name of a sound is not opened.
        const std::string file = ListedFile(s, id);
        if (!file.empty() && StartsWith(QK_Path(file.c_str()).TypeFromExtension().Std(), "audio/") &&
            Server::IsRegularFile(file))
            s.RunOnMain([&host = s.fHost, file] { host.PreviewSound(file); });
    }

    static void ItemDragStart(Server& s, LibraryConnection& connection) {
        const std::string id = ItemIdFromPage(s, connection.GetVar("id"));
        {
            const std::lock_guard lock(s.fMapLock);
            // ItemDragEnd reads just coordinates from its request, so the path is kept here until
            // then; a new drag replaces it.
            s.fDragPath = FileOf(id);
        }
        XmlReply reply;
        reply.Open("OK");
        Reply(s, connection, reply);
    }

    static void ItemDragMove(Server& s, LibraryConnection& connection) {
        XmlReply reply;
        reply.Open("OK").Attr("feedback", s.Label("/Library/AddToScene=Add to scene."));
        Reply(s, connection, reply);
    }

    static void ItemDragEnd(Server& s, LibraryConnection& connection) {
        const int x = IntVar(connection, "x");
        const int y = IntVar(connection, "y");
        // A drop inside the window is answered with Cancel and adds nothing; one outside it adds
        // the file to the story.
        const bool inside = s.Ask([&host = s.fHost, x, y] { return host.IsInsideWindow(x, y); });
        XmlReply reply;
        reply.Open(inside ? "Cancel" : "OK");
        Reply(s, connection, reply);
        if (inside)
            return;
        std::string path;
        {
            const std::lock_guard lock(s.fMapLock);
            path = s.fDragPath;
        }
        if (const std::string file = ListedFile(s, path); !file.empty())
            AddToStory(s, file);
    }

    static void OpenUrl(Server& s, LibraryConnection& connection) {
        const std::string url = connection.GetVar("id");
        // Eight characters are enough for the longer of the two schemes; case is ignored for the
        // test, while the host gets the address as it came. Other addresses are not opened, yet
        // the answer is OK.
        const std::string lower = Lower(url.substr(0, 8));
        if (StartsWith(lower, "http://") || StartsWith(lower, "https://"))
            s.RunOnMain([&host = s.fHost, url] { host.OpenAddress(url); });
        ReplyOk(s, connection, "openUrl");
    }

    static void ShowInFinder(Server& s, LibraryConnection& connection) {
        const std::string id = connection.GetVar("id");
        ReplyOk(s, connection, "showInFinder", &id);
        if (const std::string file = ListedFile(s, id); !file.empty())
            s.RunOnMain([&host = s.fHost, file] { host.RevealFile(file); });
    }

    /// Makes the folder that the user named, or says why not.
    static void MakeFolder(Server& s, XmlReply& reply, const std::string& parent, const std::string& name) {
        if (!name.empty() && !LibraryMap::IsFolderName(name)) {
            // Said, rather than left to look as if the button had done nothing.
            s.RunOnMain([&host = s.fHost] { host.WarnFolderNameRefused(); });
            return;
        }
        std::string key;
        bool exists = false;
        bool parentGone = false;
        {
            // One lock covers the test, the adding and the look at the parent, so no other request
            // can change the library in between. `key` stays empty when nothing was added, and
            // just then is the parent looked for.
            const std::lock_guard lock(s.fMapLock);
            exists = s.fLibraryMap.FolderExists(parent + "/" + name);
            if (!exists)
                key = s.fLibraryMap.AddFolder(parent, name);
            // Another copy of the program may have removed the parent while the user typed the name.
            parentGone = key.empty() && !s.fLibraryMap.FolderExists(parent);
        }
        // The messages wait until fMapLock is free: RunOnMain blocks for the main thread, which
        // needs that lock itself when it takes a new project map.
        if (exists)
            s.RunOnMain([&host = s.fHost] { host.WarnFolderExists(); });
        if (parentGone)
            WarnFolderGone(s);
        s.ReportUnsaved();
        if (!key.empty())
            reply.Leaf("Folder", {"label", name, "id", key, "segmentId", "", "thumbnail", ""});
    }

    static void AddFolderClick(Server& s, LibraryConnection& connection) {
        std::string parent = connection.GetVar("folderId");
        if (parent.empty())
            parent = s.fMyLibraryLabel;
        XmlReply reply;
        reply.Open("OK").Attr("op", "addFolderClick");
        // Shared with the task, which may still be writing the name after RunOnMain gave up at
        // shutdown; a local variable would be gone by then. While the optional is empty, no folder
        // is made.
        auto name = std::make_shared<std::optional<std::string>>();
        if (StartsWith(parent, s.fProjectLabel))
            s.RunOnMain([&host = s.fHost] { host.WarnProjectReadOnly(); });
        else if (!CurrentFolderExists(s, parent))
            WarnFolderGone(s);  // rather than ask for a name that can go nowhere
        else if (s.RunOnMain([&host = s.fHost, name, parent] { *name = host.AskFolderName(parent); }) && *name)
            MakeFolder(s, reply, parent, **name);
        Reply(s, connection, reply);
    }

    /// Whether the library holds the folder, after taking in what another copy of the program saved.
    static bool CurrentFolderExists(Server& s, const std::string& folder) {
        const std::lock_guard lock(s.fMapLock);
        s.fLibraryMap.TakeOutsideChanges();
        return s.fLibraryMap.FolderExists(folder);
    }

    /// Says that the folder the user chose has gone from the library, and has the page show the folders as they are.
    static void WarnFolderGone(Server& s) {
        s.RunOnMain([&host = s.fHost] { host.WarnFolderGone(); });
        s.Announce(s.fMyLibraryLabel);
    }

    static void MoveItems(Server& s, LibraryConnection& connection) {
        const std::string target = connection.GetVar("folderId");
        const std::string id = ItemIdFromPage(s, connection.GetVar("id"));
        bool done = false;
        if (StartsWith(target, s.fMyLibraryLabel)) {
            const std::lock_guard lock(s.fMapLock);
            // Library files and folders are moved, while a project file is added and stays in the
            // project. It has to be listed there, so an id made up by the page adds nothing. A
            // target outside the library leaves `done` false.
            if (IsLibraryItem(id))
                done = s.fLibraryMap.MoveFile(FolderOf(id), FileOf(id), target);
            else if (StartsWith(id, s.fMyLibraryLabel))
                done = s.fLibraryMap.MoveFolder(id, target);
            else if (IsProjectItem(id) && s.ListedInProject(FileOf(id)))
                done = s.fLibraryMap.AddFile(target, FileOf(id), true);
        }
        // After the block above, so that fMapLock is free while the user is told.
        s.ReportUnsaved();
        XmlReply reply;
        reply.Open(done ? "OK" : "Cancel").Attr("op", "moveItemsToFolder");
        Reply(s, connection, reply);
        if (done)
            s.Announce(s.fMyLibraryLabel);
    }

    static void DelItem(Server& s, LibraryConnection& connection) {
        const std::string id = connection.GetVar("id");
        bool done = false;
        if (!IsProjectItem(id)) {
            const std::string path = FileOf(ItemIdFromPage(s, id));
            const bool isFolder = StartsWith(path, s.fMyLibraryLabel) && !IsLibraryItem(id);
            bool removable = false;
            {
                // What cannot be removed, such as the top folder itself, is refused before the user is asked.
                const std::lock_guard lock(s.fMapLock);
                removable =
                    isFolder ? s.fLibraryMap.CanRemoveFolder(path) : s.fLibraryMap.HoldsFile(FolderOf(id), path);
            }
            // fMapLock is not held during the question, which waits for the user; other requests
            // go on meanwhile.
            if (removable && (isFolder || !StartsWith(path, s.fProjectLabel)) &&
                s.Ask([&host = s.fHost] { return host.ConfirmDelete(); })) {
                // The map may have changed while the user was deciding, so `done` takes the result
                // of the removal itself, not of the test before the question.
                const std::lock_guard lock(s.fMapLock);
                // Removing "My Library/A/B" turns a selection of that folder or of "My
                // Library/A/B/C" into "My Library/A". The slash in the test keeps "My
                // Library/A/BC" out of it.
                done = isFolder ? s.fLibraryMap.RemoveFolder(path) : s.fLibraryMap.RemoveFile(FolderOf(id), path);
                // A selection inside the folder that went moves to the folder that held it, so that files dropped on
                // the page afterwards go somewhere.
                if (done && isFolder && (s.fSelectedFolder == path || StartsWith(s.fSelectedFolder, path + "/")))
                    s.fSelectedFolder = path.substr(0, path.rfind('/'));
            }
            s.ReportUnsaved();
        }
        XmlReply reply;
        if (done)
            reply.Open("OK").Attr("op", "delItem").Attr("id", id);
        else
            reply.Open("Cancel");
        Reply(s, connection, reply);
        if (done)
            s.Announce(s.fMyLibraryLabel);
    }

    static void SaveItem(Server& s, LibraryConnection& connection) {
        std::string target = connection.GetVar("folderId");
        if (target.empty() || target == "*currentproject")
            target = s.fMyLibraryLabel;
        bool proceed = true;
        if (StartsWith(target, s.fProjectLabel)) {
            // The project takes no files, so the user is offered the library's top folder instead;
            // after a no, no files are chosen and the target is just announced.
            proceed = s.Ask([&host = s.fHost] { return host.AskAddToMyLibrary(); });
            if (proceed)
                target = s.fMyLibraryLabel;
        }
        // Tested before the user chooses files, so that none are picked for a folder that is gone.
        // A user who declined above gets no such warning.
        const bool exists = CurrentFolderExists(s, target);
        if (proceed && !exists) {
            connection.PrintResponseHeader();
            WarnFolderGone(s);
            return;
        }
        if (proceed) {
            // As in AddFolderClick, the result must outlive this call if shutdown ends the wait
            // early, and it is read only when the task has ended.
            auto chosen = std::make_shared<std::vector<std::string>>();
            if (s.RunOnMain([&host = s.fHost, chosen] { *chosen = host.ChooseFiles(); })) {
                const std::lock_guard lock(s.fMapLock);
                for (const std::string& path : *chosen)
                    s.fLibraryMap.AddFile(target, path, false);
            }
            s.ReportUnsaved();
        }
        connection.PrintResponseHeader();
        s.Announce(target);
    }

    // `name` is fixed for saveState but comes from the page for writeXMLDocument, hence the test:
    // "LibraryState.xml" passes, while "a/b.xml" and ".xml" do not.
    static void WriteState(Server& s, LibraryConnection& connection, const std::string& name, const char* op) {
        // Plain names ending in ".xml" only: settings, the library map and autosaves live in the same folder.
        const bool plain = name.size() > 4 && name.ends_with(".xml") && name.find('/') == std::string::npos &&
                           name.find('\\') == std::string::npos && name[0] != '.';
        bool written = !plain;  // a refused name answers as before: OK, nothing written
        if (plain) {
            std::string text = connection.GetVar("xml");
            text.push_back('\0');  // the state files end with a zero byte
            written = s.WriteStateFile(s.fSettings.prefsFolder + "/" + name, text);
        }
        XmlReply reply;
        reply.Open(written ? "OK" : "Cancel").Attr("op", op);
        Reply(s, connection, reply);
    }

    // Copies the parameter text line by line but puts the program's own values in place of those
    // below the Software label. From "<label>Software</label>" and a next line of values come the
    // label line and the inserted one; the page's values line is dropped.
    static void FilterSearchParams(Server&, LibraryConnection& connection) {
        const std::string params = connection.GetVar("params");
        std::string out;
        bool skipNext = false;
        for (size_t start = 0; start < params.size();) {
            // CR and LF each end a line, so "\r\n" yields an additional empty piece, which is
            // dropped below; blank lines go with it. The output has LF alone.
            size_t end = params.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = params.size();
            const std::string line = params.substr(start, end - start);
            start = end + 1;
            if (line.empty() && end < params.size())
                continue;
            // The exchange takes the flag down as it reads it, so one line is left out. The test
            // follows the one for empty lines, which therefore do not use it up.
            if (std::exchange(skipNext, false))
                continue;
            out += line + "\n";
            std::string trimmed = line;
            // For a line of blanks, find_first_not_of gives npos and the whole copy is erased; the
            // search on the next line then gives npos too, and npos + 1 wraps to 0, which erase
            // accepts on an empty string.
            trimmed.erase(0, trimmed.find_first_not_of(" \t"));
            trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
            if (Lower(trimmed) == "<label>software</label>") {
                out += "<values>Zephra Studio~Zephra Studio|Wavefront OBJ~Wavefront OBJ</values>\n";
                skipNext = true;
            }
        }
        connection.PrintResponseHeader();
        connection.Print(out);
    }
};

void AppConfig(Server& s, LibraryConnection& connection);
void Categories(Server& s, LibraryConnection& connection);
void Poll(Server& s, LibraryConnection& connection);

namespace {
// For ops that the table knows but leaves unanswered: neither header nor body is written here.
void NoReply(Server&, LibraryConnection&) {}
}  // namespace

namespace {

using Handler = void (*)(Server&, LibraryConnection&);

// Built at the first call, which C++ lets one thread do while others wait; after that the server
// threads just read it, so no lock is needed.
const std::unordered_map<std::string, Handler>& CommandTable() {
    using B = LibraryCommandBodies;
    static const std::unordered_map<std::string, Handler> table = {
        {"appConfig", AppConfig},
        {"categories", Categories},
        {"librariesChoices", NoReply},
        {"removeLibrary", NoReply},
        {"addLibraryClick", NoReply},
        {"addFolderClick", B::AddFolderClick},
        {"addFolder", [](Server& s, LibraryConnection& c) { ReplyOk(s, c, "addFolder"); }},
        {"moveItemsToFolder", B::MoveItems},
        {"poll", Poll},
        {"scanFolder", B::ScanFolder},
        {"scanCategory", B::ScanCategory},
        {"refreshItem", B::ScanFolder},
        {"applyItem", NoReply},
        {"addItem", [](Server& s, LibraryConnection& c) { B::AddItem(s, c, "addItem"); }},
        {"doubleClickItem", [](Server& s, LibraryConnection& c) { B::AddItem(s, c, "doubleClickItem"); }},
        {"delItem", B::DelItem},
        {"saveItem", B::SaveItem},
        {"addToFavorites", [](Server& s, LibraryConnection& c) { ReplyOk(s, c, "addToFavorites"); }},
        {"queryItemOps", B::QueryItemOps},
        {"queryItemCategory",
         [](Server& s, LibraryConnection& c) {
             XmlReply reply;
             reply.Open("OK").Attr("op", "queryItemCategory").Attr("categoryId", "currentproject");
             Reply(s, c, reply);
         }},
        {"windowDragStart", NoReply},
        {"windowDragMove", NoReply},
        {"windowDragEnd", NoReply},
        {"itemDragStart", B::ItemDragStart},
        {"itemDragMove", B::ItemDragMove},
        {"itemDragMoveNative", B::ItemDragMove},
        {"itemDragEnd", B::ItemDragEnd},
        {"saveState", [](Server& s, LibraryConnection& c) { B::WriteState(s, c, "LibraryState.xml", "saveState"); }},
        {"getState", [](Server& s, LibraryConnection& c) { ReplyOk(s, c, "getState"); }},
        {"readXMLDocument", [](Server& s, LibraryConnection& c) { ReplyOk(s, c, "readXMLDocument"); }},
        {"writeXMLDocument",
         [](Server& s, LibraryConnection& c) { B::WriteState(s, c, c.GetVar("file"), "writeXMLDocument"); }},
        {"filterSearchParams", B::FilterSearchParams},
        {"search", B::Search},
        {"continueSearch", B::ContinueSearch},
        {"cancelSearch", B::CancelSearch},
        {"openUrl", B::OpenUrl},
        {"showInFinder", B::ShowInFinder},
        {"keyEvent", NoReply},
        {"longPoll", B::LongPoll},
        {"libraryWindowStateChanged", NoReply},
    };
    return table;
}

}  // namespace

void ZephraContentLibraryCommands::HandleCommand(const std::string& op, LibraryConnection& connection) {
    const auto& table = CommandTable();
    // An op that is not in the table is treated like NoReply, with nothing written here.
    if (const auto found = table.find(op); found != table.end())
        found->second(*this, connection);
}
