/*
 * Splits and joins paths as plain text at their slashes; only the two existence tests ask the file
 * system, and both follow symbolic links.
 */
#include "figure/zlk_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

bool ZlkPath::DirExists() const {
    struct stat info {};
    return !fText.empty() && stat(fText.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ZlkPath::FileExists() const {
    struct stat info {};
    return !fText.empty() && stat(fText.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ZlkPath::Extension() const {
    const size_t slash = fText.rfind('/');
    const size_t dot = fText.rfind('.');
    // A dot before the last slash belongs to a folder's name: "a.b/file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = fText.substr(dot + 1);
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

ZlkPath ZlkPath::Parent() const {
    const size_t slash = fText.rfind('/');
    if (slash == std::string::npos)
        return ZlkPath();
    // The parent of "/x" is the root; cutting at slash 0 would leave an empty path.
    return ZlkPath(slash == 0 ? "/" : fText.substr(0, slash).c_str());
}

ZlkPath ZlkPath::Child(const std::string& name) const {
    // Joining to an empty path would put a slash in front and make a relative name absolute.
    if (fText.empty() || (!name.empty() && name.front() == '/'))
        return ZlkPath(name.c_str());
    return ZlkPath((fText.back() == '/' ? fText + name : fText + "/" + name).c_str());
}
