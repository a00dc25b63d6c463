// The page's own pictures and the thumbnails of listed files.

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/io/file_replacement.h"
#include "base/io/qk_path.h"
#include "library/content_library_server.h"
#include "library/library_connection.h"

// ServeAsset compares these with a name cut free of its folder and extension, so entries are
// written without ".png", and none may be null.
extern const char* const kLibraryAssetNames[25];

namespace {

// The length comes from the bytes in hand and the body goes out by Write with that count, as
// picture data may hold zero bytes.
void SendImage(LibraryConnection& connection, const std::string& bytes, const char* type) {
    connection.Print("HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) +
                     "\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\nConnection: close\r\n\r\n");
    connection.Write(bytes.data(), bytes.size());
}

}  // namespace

bool ZephraContentLibraryCommands::IsRegularFile(const std::string& path) {
    return ::IsRegularFile(path.c_str());
}

// For "/assets/x.png" the last slash is at index 7, which is 8 - 1, and the name becomes "x". With
// a further folder the slash lies later, so the name counts as unknown.
void ZephraContentLibraryCommands::ServeAsset(LibraryConnection& connection, const std::string& uri) {
    std::string name = uri.substr(uri.rfind('/') + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    // Only a bare name under /assets/ is one of ours.
    bool known = uri.rfind('/') == std::strlen("/assets/") - 1;
    if (known) {
        known = name == "catIconcurrentproject" || name == "catIconcurrentprojectSelected";
        for (const char* asset : kLibraryAssetNames)
            known = known || name == asset;
    }
    std::string bytes;
    // The request's name reaches the file path only when it equals a listed one; otherwise
    // missing_img.png is sent.
    if (!ReadFileContents(ResourcePath(known ? name + ".png" : "missing_img.png").c_str(), &bytes))
        return;  // no reply
    connection.PrintPngResponseHeader(bytes.size(), false);
    connection.Write(bytes.data(), bytes.size());
}

bool ZephraContentLibraryCommands::MayServe(const std::string& path) const {
    static const char* const kTypeIcons[] = {"DocumentIcon.png", "ZephraDocumentIcon.png", "VideoDocument.png",
                                             "AudioIcon.png"};
    // ThumbnailUrl points at these icons for documents, video and sound, and they are in neither
    // map.
    for (const char* icon : kTypeIcons)
        if (path == ResourcePath(icon))
            return true;
    // ListedInProject takes no lock itself, so this one must cover both lookups.
    const std::lock_guard lock(fMapLock);
    return fLibraryMap.ListsFile(path) || ListedInProject(path);
}

void ZephraContentLibraryCommands::ServeThumbnail(LibraryConnection& connection, const std::string& requested) {
    std::string path = requested;
    // An alias (a symbolic link) stands for its target.
    if (char resolved[PATH_MAX]; MayServe(path) && ::realpath(path.c_str(), resolved))
        path = resolved;
    else if (!MayServe(path))
        path.clear();
    std::string bytes;
    if (!path.empty() && IsRegularFile(path)) {
        // The type is that of the alias's target, since the path was resolved above.
        const std::string type = QK_Path(path.c_str()).TypeFromExtension().Std();
        // These three types are sent as they are. Other files, and pictures that cannot be read,
        // get an icon.
        if ((type == "image/jpeg" || type == "image/png" || type == "image/gif") &&
            ReadFileContents(path.c_str(), &bytes)) {
            SendImage(connection, bytes, type.c_str());
            return;
        }
        size_t size = 0;
        // The icon's buffer belongs to this method, which copies it and then frees it.
        if (void* icon = QK_Path(path.c_str()).ItemIconAsPngData(size, true)) {
            bytes.assign(static_cast<const char*>(icon), size);
            std::free(icon);
        }
        if (bytes.empty() && !ReadFileContents(ResourcePath("DocumentIcon.png").c_str(), &bytes))
            return;
        SendImage(connection, bytes, "image/png");
        return;
    }
    if (ReadFileContents((fSettings.resourceFolder + "/missing_img.png").c_str(), &bytes))
        SendImage(connection, bytes, "image/png");
}
