// The operations on the item that a path names.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "base/io/app_paths.h"
#include "base/io/creation_record.h"
#include "base/io/file_replacement.h"
#include "base/io/qk_file_lister.h"
#include "base/io/qk_path.h"
#include "base/result_codes.h"
#include "base/thread/qk_thread.h"
#include "base/util/scope_guard.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxConflictNumber = 10'000;
constexpr int kDeleteRetryMilliseconds = 1000;
constexpr mode_t kAllPermissions = 0777;
constexpr mode_t kSharedReadWrite = 0066;
constexpr size_t kCopyBlockBytes = 64 * 1024;

// Follows links, so a dangling link gives nothing, just as a null path or a failed stat does.
std::optional<struct stat> Status(const char* path) {
    struct stat status {};
    return path && stat(path, &status) == 0 ? std::optional(status) : std::nullopt;
}

// O_NONBLOCK keeps the open of a FIFO from waiting for its other end. The mode counts only when
// `flags` has O_CREAT.
bool Opens(const char* path, int flags) {
    const int descriptor = open(path, flags | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
    return descriptor >= 0 && close(descriptor) == 0;
}

// O_EXCL refuses any name already taken, even by a dangling link, so the unlink can only remove
// the file that this probe made.
bool CanCreate(const char* path) {
    return Opens(path, O_WRONLY | O_CREAT | O_EXCL) && unlink(path) == 0;
}

/// Returns the errno of a failure, or 0. Links inside are left alone: they may lead out of the folder.
int AddSharedPermissions(const QK_Path& path) {
    const auto status = Status(path);
    // The type bits are masked off because chmod takes permissions alone; 0644 becomes 0666 and
    // 0700 becomes 0766. errno is read here, before the listing below can change it.
    int error = status && chmod(path, (status->st_mode & ~S_IFMT) | kSharedReadWrite) == 0 ? 0 : errno;
    const QK_FileLister contents(path, true);
    for (const QK_String& name : contents.Names()) {
        const QK_Path child = path.Child(name);
        // A failure does not end the walk. The last one is returned, so a child's error replaces
        // its folder's.
        if (const int childError = child.IsAlias() ? 0 : AddSharedPermissions(child))
            error = childError;
    }
    return error;
}

}  // namespace

bool QK_Path::ItemExists(bool* isFolder) const {
    // The answer is about what a link leads to. `isFolder` is written for a missing item too, as
    // false.
    const auto status = Status(*this);
    if (isFolder)
        *isFolder = status && S_ISDIR(status->st_mode);
    return status.has_value();
}

bool QK_Path::FileExists() const {
    bool isFolder = false;
    return ItemExists(&isFolder) && !isFolder;
}

bool QK_Path::DirExists() const {
    bool isFolder = false;
    return ItemExists(&isFolder) && isFolder;
}

bool QK_Path::IsAlias() const {
    std::error_code error;
    return fs::is_symlink(Std(), error);
}

QK_Path QK_Path::OriginalFile() const {
    if (!IsAlias())
        return *this;
    std::error_code error;
    // canonical() resolves the links in every part of the path and needs the target to exist; a
    // dangling link therefore comes back as itself.
    const fs::path target = fs::canonical(Std(), error);
    return error ? *this : QK_Path(target.string());
}

QK_Path QK_Path::LinkedFile() const {
    return QK_Path(WhereLinksLead(Buffer()).c_str());
}

bool QK_Path::IsSameItem(const char* other) const {
    const auto mine = Status(*this);
    const auto theirs = Status(other);
    // Inode numbers are unique only within one device, so both must match. Two hard links to one
    // file count as the same item.
    return mine && theirs && mine->st_dev == theirs->st_dev && mine->st_ino == theirs->st_ino;
}

long long QK_Path::FileSize() const {
    const auto status = Status(*this);
    return status && !S_ISDIR(status->st_mode) ? status->st_size : 0;
}

long long QK_Path::ModificationDate() const {
    const auto status = Status(*this);
    return status ? status->st_mtime : 0;
}

QK_String QK_Path::DisplayName() const {
    return Name();
}

bool QK_Path::IsReadableFilePath() const {
    return !IsRelativePath() && FileExists() && Opens(*this, O_RDONLY);
}

bool QK_Path::IsWritablePath() const {
    if (IsRelativePath() || QK_AppPath().IsInside(*this))
        return false;
    // The answer comes from trying, not from reading mode bits: a folder gets a new file that is
    // removed at once, an existing file is opened without being truncated, and a missing file is
    // created and removed again.
    if (DirExists())
        return CanCreate(Child(UniqueFileName()));
    return FileExists() ? Opens(*this, O_RDWR) : CanCreate(*this);
}

QK_Path QK_Path::RenameOnConflict(const char* numberSeparator) const {
    QK_Path candidate = *this;
    // IsAlias() catches dangling links, which ItemExists() reports as missing. The suffix is added
    // to the original name each time, so numbers replace one another and do not pile up.
    for (int number = 1; number <= kMaxConflictNumber && (candidate.ItemExists() || candidate.IsAlias()); ++number)
        candidate = AddFileNameSuffix(number, numberSeparator);
    return candidate;
}

int QK_Path::CreateAlias(const char* aliasPath) const {
    // This path is the target and `aliasPath` the new link. The target's text is stored as it
    // stands, so a relative one is resolved from the link's folder.
    return aliasPath && symlink(*this, aliasPath) == 0 ? kResultOk : kResultWriteFailed;
}

bool QK_Path::CreateDir(bool openPermissions) const {
    // Only a folder made by this very call is noted; one that was already there still counts as
    // success below.
    if (mkdir(*this, kAllPermissions) == 0)
        ScopedCreationRecord::Note(Std());
    if (!DirExists())
        return false;
    // mkdir() is cut down by the umask (0777 under 022 gives 0755), so open permissions need a
    // chmod. It would follow a link and change the folder behind it, hence the test.
    if (openPermissions && !IsAlias())
        chmod(*this, kAllPermissions);
    return true;
}

bool QK_Path::CreateDirs() const {
    std::error_code error;
    fs::create_directories(Std(), error);
    // The error is dropped because the result rests on whether the folder is there afterwards.
    return DirExists();
}

bool QK_Path::RemoveDir(bool emptyOnly) const {
    if (!DirExists())
        return false;
    if (emptyOnly)
        return rmdir(*this) == 0;
    // Links are removed and not followed, so what they lead to outside the folder stays.
    std::error_code error;
    fs::remove_all(Std(), error);
    return !error;
}

bool QK_Path::DeleteFile() const {
    if (unlink(*this) == 0)
        return true;
    if (errno != EBUSY && errno != ETXTBSY)  // Waiting helps with nothing else.
        return false;
    // Blocks the calling thread for the whole wait, then tries just once more.
    QK_Snooze(kDeleteRetryMilliseconds);
    return unlink(*this) == 0;
}

bool QK_Path::CopyFile(const char* destination) const {
    if (!destination)
        return false;
    // Spelling alone is not enough: a link to the source names the same item under another path,
    // and there is nothing to copy.
    if (*this == destination || IsSameItem(destination))
        return true;
    const auto status = Status(*this);
    // Only regular files are opened, since a FIFO could block here and a folder has no bytes to
    // copy.
    FILE* source = status && S_ISREG(status->st_mode) ? std::fopen(*this, "rbe") : nullptr;
    if (!source)
        return false;
    const ScopeGuard closer([source] { std::fclose(source); });

    FileReplacement copy(destination);
    if (!copy.IsOpen())
        return false;
    // A source of 0444 gives a copy of 0644. The mode of a destination that already exists is not
    // passed on here.
    if (!Status(destination))  // A new copy is as private as its source, but always ours to change.
        fchmod(fileno(copy.File()), (status->st_mode & kAllPermissions) | S_IRUSR | S_IWUSR);
    std::vector<char> block(kCopyBlockBytes);
    while (const size_t count = std::fread(block.data(), 1, block.size(), source)) {
        if (std::fwrite(block.data(), 1, count, copy.File()) != count)
            return false;
    }
    // fread() returns 0 at the end and on an error alike, so ferror() must be asked before
    // Commit(). Every earlier failure returns without committing.
    return !std::ferror(source) && copy.Commit();
}

bool QK_Path::RenameFile(const char* newName) {
    // A separator would turn the renaming into a move to another folder.
    if (!newName || QK_String(newName).Find(separator) >= 0)
        return false;
    // Keeps everything up to and including the last separator: "/a/b.txt" with "c.txt" keeps "/a/"
    // and gives "/a/c.txt".
    const QK_Path renamed = Left(ReverseFind(separator) + 1) + newName;
    if (renamed == *this)
        return true;
    // rename() would silently replace an existing file, so a taken name is refused first, dangling
    // links included. This object takes the new path only after the disk has.
    if (renamed.ItemExists() || renamed.IsAlias() || std::rename(*this, renamed) != 0)
        return false;
    *this = renamed;
    return true;
}

void QK_Path::SetGloballyReadWritable() const {
    if (const int error = AddSharedPermissions(*this))
        std::printf("chmod Zephra shared content folder failed with error: %d\n", error);
}
