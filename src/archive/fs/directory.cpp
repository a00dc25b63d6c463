/*
 * Lists, creates, empties, moves and copies folders. The iterator owns a directory stream and the
 * full path of the current entry; a null stream means the end. The recursive operations are built
 * on that iterator and go down into subfolders through new directory objects. Failures are thrown,
 * or reported through the result by `move` and `copy`, which carry on with the remaining entries.
 */
#include "archive/fs/directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/fs/file.h"
#include "archive/fs/filesystem_exception.h"
#include "archive/fs/paths.h"
#include "archive/fs/random_name.h"

namespace fs {

namespace {

// Names with the prefix "._", as AppleDouble sidecars have, are passed over too, so no loop here
// sees them as entries.
bool IsTrivial(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || std::strncmp(name, "._", 2) == 0;
}

// A real folder, not a link to one.
bool IsPlainFolder(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// The iterator keeps its own copy of the folder, which its copies share, so it does not depend on
// the lifetime of the one passed in.
directory::iterator::iterator(const directory& folder) : fDirectory(std::make_shared<directory>(folder)) {
    open();
}

directory::iterator::iterator(const iterator& other) : fDirectory(other.fDirectory) {
    // A stream of its own, moved on to where the other one stands.
    if (other.fStream) {
        open();
        // Matches by path, not by position; if the entry has gone in the meantime, the copy runs
        // on to the end.
        while (fStream && fPath != other.fPath)
            read_on();
    }
}

directory::iterator& directory::iterator::operator=(const iterator& other) {
    if (this != &other && fStream != other.fStream) {
        // Copied first and then swapped: if opening the folder throws, this iterator is unchanged,
        // and otherwise the old stream is closed with the copy.
        iterator copy(other);
        std::swap(fDirectory, copy.fDirectory);
        std::swap(fStream, copy.fStream);
        std::swap(fPath, copy.fPath);
    }
    return *this;
}

directory::iterator::~iterator() {
    if (fStream)
        closedir(fStream);
}

void directory::iterator::open() {
    fStream = opendir(fDirectory->path().c_str());
    if (!fStream)
        throw filesystem_exception("cannot open directory", fDirectory->path());
    read_on();
}

void directory::iterator::read_on() {
    while (struct dirent* entry = readdir(fStream)) {
        if (IsTrivial(entry->d_name))
            continue;
        fPath = fDirectory->path() + "/" + entry->d_name;
        return;
    }
    // Closed at once at the end; the null stream keeps the destructor from closing it again and
    // makes further increments do nothing.
    closedir(fStream);
    fStream = nullptr;
    fPath = fDirectory->path();
}

directory::iterator& directory::iterator::operator++() {
    if (fStream)
        read_on();
    return *this;
}

// True means only that the folder was made or found under its normalized name, so fPath has
// changed. False covers an empty path, an existing folder and plain success.
bool directory::create() {
    if (fPath.empty() || is_directory(fPath))
        return false;
    create_parents(fPath);
    if (::mkdir(fPath.c_str(), 0777) == 0)
        return false;
    // Taken before the look below, whose own failure would name a missing folder for any cause.
    int error = errno;
    // Someone else may have made the folder since the first check, which is as good as making it
    // here.
    if (is_directory(fPath))
        return false;
    std::string renamed = normalize(fPath);
    if (renamed != fPath && (::mkdir(renamed.c_str(), 0777) == 0 || is_directory(renamed))) {
        fPath = renamed;
        return true;
    }
    // A file in the way, a missing right: no folder stands there.
    throw filesystem_exception("cannot create", fPath, error);
}

void directory::create_temp(const std::string& folder) {
    // mkdir alone: an existing folder of the name is a clash, never taken over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "/" + random_name();
        if (::mkdir(candidate.c_str(), 0700) == 0) {
            fPath = candidate;
            return;
        }
        // Only a name clash is worth another random name; any other error would come back each
        // time.
        if (errno != EEXIST)
            throw filesystem_exception("cannot create", candidate);
    }
    throw filesystem_exception("cannot create", folder, EEXIST);
}

int directory::unlink(bool raise) {
    int result = ::rmdir(fPath.c_str());
    if (result != 0 && raise)
        throw filesystem_exception("cannot delete", fPath);
    return result;
}

void directory::unlink_children(bool raise) {
    for (iterator entry = begin(); entry != end(); ++entry) {
        // A link to a folder is removed as an entry, so the contents of its target are not
        // touched. A real subfolder is emptied first, because rmdir takes only empty folders.
        if (IsPlainFolder(*entry)) {
            directory child(*entry);
            child.unlink_children(raise);
            child.unlink(raise);
        } else {
            file(*entry, file::kNone).unlink(raise);
        }
    }
}

void directory::unlink_with_children(bool raise) {
    unlink_children(raise);
    unlink(raise);
}

bool directory::move(const std::string& to) {
    bool all = true;
    for (iterator entry = begin(); entry != end(); ++entry) {
        std::string target = to + "/" + last_name(*entry);
        // The operation stands before `&& all`, so it still runs after an earlier entry has
        // failed.
        if (IsPlainFolder(*entry))
            all = directory(*entry).move(target) && all;
        else
            all = ::rename(entry->c_str(), target.c_str()) == 0 && all;
    }
    fs::unlink(fPath, false);
    return all;
}

bool directory::copy(const std::string& to) {
    bool all = true;
    for (iterator entry = begin(); entry != end(); ++entry) {
        std::string target = to + "/" + last_name(*entry);
        if (is_directory(*entry)) {
            // The target folder has to stand before the entries below it are copied.
            directory(target).create();
            all = directory(*entry).copy(target) && all;
        } else {
            all = file(*entry, file::kNone).copy(target) && all;
        }
    }
    return all;
}

}  // namespace fs
