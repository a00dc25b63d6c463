// What a BPath does with the item that it names.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/io/app_paths.h"
#include "media/support/b_dir.h"
#include "media/support/b_path.h"
#include "media/support/b_path_functions.h"

namespace {

// The 31 years hold 8 leap days, so 11323 days * 86400 = 978307200. GetTime subtracts this and
// SetTime adds it back.
constexpr double kSecondsFrom1970To2001 = 978'307'200;
constexpr double kNanosecondsPerSecond = 1e9;
constexpr int kOpenToAll = 0777;
constexpr char kSharedDataFolder[] = "/usr/local/share";

/// The folder that an XDG variable names, or else its usual place in the home folder.
BString UserFolder(const char* variable, const char* belowHome) {
    // An empty result means that there is no such folder or that it could not be made.
    const QK_Path folder = QK_XdgUserFolder(variable, belowHome);
    return !folder.IsEmpty() && folder.CreateDirs() ? folder.Std() : std::string();
}

// A null name gives the special folder itself. The result of CreateDir is dropped, so the path
// comes back even when the subfolder could not be made.
BPath Subfolder(BPath::eSpecialPathType kind, const char* name) {
    BPath path(BPath::SpecialPathString(kind).c_str());
    if (name) {
        path.AppendPath(name);
        path.CreateDir(kOpenToAll);
    }
    return path;
}

}  // namespace

bool BPath::DirExists() const {
    return QK_Path(GetFullPath()).DirExists();
}

bool BPath::FileExists() const {
    bool isFolder = false;
    return QK_Path(GetFullPath()).ItemExists(&isFolder) && !isFolder;
}

bool BPath::GetMacFSRef(BFSRef* reference) const {
    if (!reference || !QK_Path(GetPath()).ItemExists())
        return false;
    *reference = BFSRef(QK_Path(GetPath()).AbsolutePath().Std());
    return true;
}

bool BPath::GetTime(eWhichTime which, double& time) const {
    // A file system that keeps no creation time leaves its bit out of stx_mask, and the call then
    // fails instead of giving a meaningless date.
    const unsigned wanted = which == kCreationTime ? STATX_BTIME : STATX_MTIME | STATX_ATIME;
    struct statx status {};
    if (statx(AT_FDCWD, GetFullPath(), 0, wanted, &status) != 0 || !(status.stx_mask & wanted))
        return false;
    // Indexed by eWhichTime, so the order must stay creation, modification, access.
    const statx_timestamp times[] = {status.stx_btime, status.stx_mtime, status.stx_atime};
    time = (times[which].tv_sec - kSecondsFrom1970To2001) + times[which].tv_nsec / kNanosecondsPerSecond;
    return true;
}

bool BPath::SetTime(eWhichTime which, const double& time) const {
    if (which == kCreationTime || !std::isfinite(time))
        return false;
    // Rounding down keeps the fraction from being negative, as tv_nsec requires: -0.25 becomes -1
    // second and 750000000 nanoseconds.
    const double seconds = std::floor(time);
    timespec accessAndModification[] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    // utimensat expects the access time in slot 0 and the modification time in slot 1. The slot
    // not chosen keeps UTIME_OMIT, which leaves that time as it was.
    accessAndModification[which == kModificationTime] = {static_cast<time_t>(seconds + kSecondsFrom1970To2001),
                                                         static_cast<long>((time - seconds) * kNanosecondsPerSecond)};
    return utimensat(AT_FDCWD, GetFullPath(), accessAndModification, 0) == 0;
}

bool BPath::CreateDir(int permissions) const {
    // Parents come first: for "/a/b" the search from 1 skips the leading slash and yields "/a",
    // then finds nothing, and npos makes Left return the whole path. mkdir fails on a folder that
    // exists, which is passed over and keeps its permissions; the final check decides the result.
    for (BString::Size end = 0; end != BString::npos;) {
        end = fFullPath.find('/', end + 1);
        const BString folder = fFullPath.Left(end);
        // Clearing the umask instead would affect the files of other threads.
        if (mkdir(folder.c_str(), permissions) == 0)
            chmod(folder.c_str(), permissions);
    }
    return DirExists();
}

void BPath::DeleteThisFile(bool belowRoot) const {
    // For an absolute path both choices are fPath, so the flag matters only for a relative one.
    std::remove((belowRoot || DirExists() ? ItemPath() : fPath).c_str());
}

void BPath::DeleteFilesInDir() const {
    const BDir folder(fFullPath);
    BString name;
    for (bool more = folder.GetFirst(&name, "", BDir::kFiles | BDir::kHidden); more; more = folder.GetNext(&name))
        BPath((fFullPath + '/' + name).c_str()).DeleteThisFile();
}

bool BPath::MoveToPath(const BPath& destination, bool moveAliasTarget) const {
    const QK_Path item = ItemPath().Std();
    // The destination is taken without resolving an alias at its end, so a link already there
    // counts as an existing item and the move is refused.
    return moveFile(moveAliasTarget ? item.OriginalFile() : item, destination.ItemPath().c_str());
}

bool BPath::CopyTo(const BPath& destination) const {
    return copyFile(GetFullPath(), destination.ItemPath().c_str());
}

bool BPath::CreateLink(const BPath* link) const {
    return link && createFileSystemLink(link->ItemPath().c_str(), GetFullPath());
}

void BPath::ShowInFinder() const {
    showInFinder(GetFullPath(), DirExists());
}

BString BPath::SpecialPathString(eSpecialPathType kind) {
    switch (kind) {
        case kTemporaryItems: return QK_TempFolder().Std();
        case kUserSupport:
        case kUserRoamingSupport:
        case kUserLocalSupport: return UserFolder("XDG_DATA_HOME", ".local/share");
        case kUserPreferences: return UserFolder("XDG_CONFIG_HOME", ".config");
        case kUserDocuments: return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
        case kSharedSupport:
        case kSharedDocuments:
        case kSharedUserSupport: return kSharedDataFolder;
        case kSharedContent: return BString(kSharedDataFolder) + "/Norvale";
    }
    return {};
}

BPath BPath::TempPath(const char* subfolder) {
    return Subfolder(kTemporaryItems, subfolder);
}

BPath BPath::UserPrefsPath(const char* subfolder, bool preferences) {
    return Subfolder(preferences ? kUserPreferences : kUserSupport, subfolder);
}

bool BPath::BPathCreateDirErrNoIsOk() {
    // Looks at what the last failed call on this thread left in errno, so ask before another call
    // can change it.
    return errno == EEXIST;
}
