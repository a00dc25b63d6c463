/*
 * Converts path texts between the POSIX, classic and backslash notations, and links, moves and
 * copies items on disk. The conversions between POSIX and classic share one swap of separators and
 * differ in how they treat the front of the path, where the two notations mark absolute and
 * relative in opposite ways. Moving and copying first pass a common check that the source exists
 * and the destination does not. Failures come back as false or -1.
 */
#include "media/support/b_path_functions.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "base/io/app_paths.h"
#include "base/text/ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr BString::Size kMaxClassicNameLength = 31;

// A slash inside a classic name becomes a colon and the reverse, so "a:b/c" gives "a/b:c". A
// backslash also becomes a colon, and that cannot be undone.
BString WithSeparatorsSwapped(std::string path) {
    for (char& byte : path) {
        if (byte == ':')
            byte = '/';
        else if (byte == '/' || byte == '\\')
            byte = ':';
    }
    return path;
}

int StoreInBuffer(const BString& path, char* buffer) {
    // The terminator needs a byte too, so the longest path that fits has 1023. On failure the
    // buffer is left untouched.
    if (!buffer || path.Length() >= kPathBufferSize)
        return -1;
    std::strcpy(buffer, path.c_str());
    return 0;
}

bool Exists(const char* path) {
    std::error_code error;
    // The link itself is examined, so one whose target is gone still counts as an item.
    return fs::exists(fs::symlink_status(path, error));
}

bool CanTransfer(const char* from, const char* to) {
    return from && to && Exists(from) && !Exists(to);
}

}  // namespace

void bsSplitPath(const char* path, BString* folder, BString* name, BString* extension) {
    if (!path)
        return;
    const BString text = path;
    const int slash = text.Find('/', true);
    const int point = text.Find('.', true);
    // For "/a.b/c" the last point, at 2, lies before the last slash, at 4, and so belongs to the
    // folder.
    const bool hasExtension = point > 0 && point > slash;
    if (folder)
        *folder = text.BeforeLast('/');
    if (name)
        *name = text.Left(hasExtension ? point : BString::npos).Mid(slash + 1);
    if (extension)
        *extension = hasExtension ? text.Mid(point + 1) : BString();
}

BString WithoutTrailingSlashes(const BString& path) {
    const BString::Size last = path.find_last_not_of('/');
    return path.Left(last == BString::npos ? 0 : last + 1);
}

BString ClassicToPosix(const BString& path) {
    const BString swapped = WithSeparatorsSwapped(path.Std());
    // "Disk:a" becomes "/Disk/a", while ":a:b" loses its first separator and becomes "a/b".
    return path.IsEmpty() || path.StartsWith(":") ? swapped.Mid(1) : '/' + swapped;
}

BString PosixToClassic(const BString& path) {
    const BString swapped = WithSeparatorsSwapped(path.Std());
    return path.StartsWith("/") ? swapped.Mid(1) : ':' + swapped;
}

int PcToMacPath(const char* backslashPath, char* classicPath) {
    BString path = backslashPath;
    if (path.IsEmpty())
        return -1;
    // Lowering first makes this a test for any ASCII letter, so a drive such as "C:" is dropped.
    if (IsAsciiLower(ToAsciiLower(backslashPath[0])) && backslashPath[1] == ':')
        path.erase(0, 2);
    // A leading backslash marks an absolute path and is removed: "\a\b" ends as "a:b". The
    // relative "a\b" gets a colon in front and ends as ":a:b", but a lone name stays bare.
    if (!path.StartsWith("\\", &path) && path.Find('\\') >= 0)
        path.Prepend(":");
    path.Replace("\\", ":", true);
    return StoreInBuffer(path.StartsWith("::") ? path.Mid(1) : path, classicPath);
}

int MacToPosixPath(const char* classicPath, char* posixPath) {
    return classicPath ? StoreInBuffer(ClassicToPosix(classicPath), posixPath) : -1;
}

void bsUnix2MacFilename(char* path) {
    if (!path)
        return;
    const auto isSeparator = [](char byte) { return byte == '/' || byte == '\\'; };
    // One leading slash or point is dropped. Writing happens in place, which works because the
    // output never gets ahead of the reading position.
    const char* from = path + (*path == '/' || *path == '.');
    for (; *from; ++from) {
        const bool separates = isSeparator(*from);
        *path++ = separates ? ':' : *from;
        // Skipping the two points leaves both separators, so "/a/../b" becomes "a::b", where the
        // double colon means one folder up.
        if (separates && from[1] == '.' && from[2] == '.' && isSeparator(from[3]))
            from += 2;
    }
    *path = '\0';
}

bool CheckLegalMacPath(const char* classicPath) {
    return BString(classicPath).AfterLast(':').Length() <= kMaxClassicNameLength;
}

bool createFileSystemLink(const char* link, const char* contents) {
    return link && contents && symlink(contents, link) == 0;
}

bool moveFile(const char* from, const char* to) {
    if (!CanTransfer(from, to))
        return false;
    std::error_code error;
    fs::rename(from, to, error);
    // A rename cannot cross file systems, so the item is copied and then removed. If the copy
    // fails, the rename's error stands and the source is kept.
    if (error == std::errc::cross_device_link && copyFile(from, to))
        fs::remove_all(from, error);
    return !error;
}

bool copyFile(const char* from, const char* to) {
    if (!CanTransfer(from, to))
        return false;
    std::error_code error;
    // Folders are copied with their contents, and symbolic links as links.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    return !error;
}

void showInFinder(const char* path, bool /*isFolder*/) {
    QK_RevealItemAtPath(path);
}
