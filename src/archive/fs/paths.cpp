/*
 * Answers questions about paths, and deletes, moves and copies files or whole trees. Both move and
 * copy go through Transfer, which checks the source, runs MoveStep or CopyStep under TryStep, then
 * sends the sidecar after the file. For a folder the steps call fs::move or fs::copy again on its
 * entries, so these pass the same checks. Tests by lstat (Present, IsPlainFolder, is_link) see a
 * link itself, while tests by stat (exists, is_directory, SameFile) see what it leads to.
 */
#include "archive/fs/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "archive/fs/directory.h"
#include "archive/fs/file.h"
#include "archive/fs/filesystem_exception.h"

namespace fs {

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
};

bool StatOf(const std::string& path, Identity& identity) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return false;
    identity = {status.st_dev, status.st_ino};
    return true;
}

// Inode numbers repeat between devices, so both must match. Links are followed and hard links
// share an inode, so two names of one file count as the same. A path that cannot be examined
// matches nothing, which lets a missing destination through.
bool SameFile(const std::string& a, const std::string& b) {
    Identity first, second;
    return StatOf(a, first) && StatOf(b, second) && first.device == second.device && first.inode == second.inode;
}

// By lstat a link to a folder is no folder, so deleting or moving it touches the link and not the
// folder's contents.
bool IsPlainFolder(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Present(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

const char kHex[] = "0123456789abcdef";

}  // namespace

std::string ufs_name(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "._" + path;
    return path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

std::string folder_part(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string last_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

bool exists_ufs(const std::string& path) {
    return exists(ufs_name(path));
}

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    // The sizes are compared first, since the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool is_ntfs_rsrc_name(const std::string& path) {
    return EndsWith(path, ":AFP_Resource");
}

bool is_ntfs_info_name(const std::string& path) {
    return EndsWith(path, ":AFP_AfpInfo");
}

bool is_link(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool is_directory(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string normalize(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    if (trimmed.empty())
        return trimmed;
    std::string result;
    size_t start = 0;
    bool first = true;
    while (true) {
        size_t slash = trimmed.find('/', start);
        std::string field = trimmed.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (first && field.size() == 2 && field[1] == ':') {
            result += field;
        } else {
            bool bracket = false;
            for (char c : field) {
                // System calls would end the path at a NUL. A run of them shares one pair of
                // brackets: a, NUL, NUL, b becomes a[0000]b.
                if (c == '\0') {
                    if (!bracket)
                        result += '[';
                    bracket = true;
                    result += kHex[(unsigned char)c >> 4];
                    result += kHex[c & 15];
                    continue;
                }
                if (bracket)
                    result += ']';
                bracket = false;
                result += c;
            }
            if (bracket)
                result += ']';
        }
        result += '/';
        first = false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    result.pop_back();
    return result;
}

std::string make_unique(const std::string& path, unsigned long tries) {
    if (!exists(path))
        return path;
    std::string folder = folder_part(path), name = last_name(path), extension;
    size_t dot = name.rfind('.');
    // A dot at the start begins no extension: .profile gives .profile_1, while b.txt gives
    // b_1.txt.
    if (dot != std::string::npos && dot != 0) {
        extension = name.substr(dot);
        name.resize(dot);
    }
    std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (unsigned long i = 1; i - 1 < tries; ++i) {
        std::string candidate = prefix + name + "_" + std::to_string(i) + extension;
        if (!exists(candidate))
            return candidate;
    }
    throw filesystem_exception("cannot resolve a name conflict", path, EEXIST);
}

void create_parents(const std::string& path) {
    std::string folder = folder_part(path);
    if (folder.empty() || exists(folder))
        return;
    // Outer folders come first: for a/b/c.txt, a is made before a/b. The path shortens with each
    // call, so the recursion ends at an empty or existing folder.
    create_parents(folder);
    directory(folder).create();
}

std::string temp_directory() {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return "/tmp";
}

// With kNone nothing is opened and the file object only carries the path, so a file that may not
// be read can still be deleted.
void unlink(const std::string& path, bool raise) {
    if (IsPlainFolder(path))
        directory(path).unlink(raise);
    else
        file(path, file::kNone).unlink(raise);
}

void unlink_with_children(const std::string& path, bool raise) {
    if (IsPlainFolder(path))
        directory(path).unlink_with_children(raise);
    else
        file(path, file::kNone).unlink(raise);
}

namespace {

// Moves or copies one path; false on failure. Exceptions of the step count as a failure.
template <class Step>
bool TryStep(Step step) {
    try {
        return step();
    } catch (const basic::exception&) {
        return false;
    }
}

bool MoveStep(const std::string& from, const std::string& to, bool replace, bool raise) {
    if (IsPlainFolder(from)) {
        bool all = true;
        directory source(from);
        // The names are gathered before anything moves, since taking entries out of a folder while
        // reading it leaves open which ones the system still lists.
        std::vector<std::string> entries;
        for (auto entry = source.begin(); entry != source.end(); ++entry)
            entries.push_back(*entry);
        if (!exists(to))
            directory(to).create();
        for (const std::string& entry : entries)
            fs::move(entry, to + "/" + last_name(entry), replace, false, raise);
        // Asks for an exception whatever `raise` says: TryStep turns it into a failed move.
        fs::unlink(from, true);
        return all;
    }
    // Deleting through fs::unlink takes the old file's sidecar too, so the new file does not
    // inherit it.
    if (replace && Present(to) && !IsPlainFolder(to))
        fs::unlink(to, false);
    create_parents(to);
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CopyStep(const std::string& from, const std::string& to, bool replace, bool raise) {
    // Unlike a move, this follows a link to a folder and copies what is inside.
    if (is_directory(from)) {
        directory source(from);
        if (!exists(to))
            directory(to).create();
        for (auto entry = source.begin(); entry != source.end(); ++entry)
            fs::copy(*entry, to + "/" + last_name(*entry), replace, false, raise);
        return true;
    }
    create_parents(to);
    return copy_contents(from, to, replace ? file::kReplace : file::kCreateNew);
}

template <class Step>
std::string Transfer(const char* failure, Step step, const std::string& from, const std::string& to, bool replace,
                     bool rename_on_failure, bool raise,
                     std::string (*again)(const std::string&, const std::string&, bool, bool, bool)) {
    std::string result = to;
    if (!Present(from)) {
        if (raise)
            throw filesystem_exception(failure, from, ENOENT);
        return result;
    }
    // Moving or copying a file onto itself does nothing, and loses nothing.
    if (SameFile(from, to))
        return result;
    bool done = TryStep([&] { return step(from, to, replace, raise); });
    if (!done) {
        if (raise)
            throw filesystem_exception(failure, from);
        if (rename_on_failure) {
            // A second try needs a different name: "a/b " becomes "a/b". Normalising that again
            // changes nothing, so the nested call makes no third try.
            result = normalize(to);
            if (result != to)
                result = again(from, result, true, true, false);
            // Called without `raise`, `again` returns the name even when it failed, so the file
            // itself is looked for.
            done = result != to && Present(result);
        }
    }
    // The sidecar follows only a file that went.
    std::string sidecar = ufs_name(from);
    // The sidecar is named after `result`, to stay beside a file that went under another name. The
    // nested call looks for a sidecar of the sidecar and stops when there is none.
    if (done && Present(sidecar) && !IsPlainFolder(from))
        again(sidecar, ufs_name(result), true, false, raise);
    // Without `raise` the name comes back after a failure too.
    return result;
}

}  // namespace

std::string move(const std::string& from, const std::string& to, bool replace, bool rename_on_failure, bool raise) {
    return Transfer("cannot move", MoveStep, from, to, replace, rename_on_failure, raise, fs::move);
}

std::string copy(const std::string& from, const std::string& to, bool replace, bool rename_on_failure, bool raise) {
    return Transfer("cannot copy", CopyStep, from, to, replace, rename_on_failure, raise, fs::copy);
}

}  // namespace fs
