#include "base/io/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <utility>

#include "base/io/creation_record.h"
#include "base/util/uuid.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;
constexpr unsigned kNewFilePermissions = 0666;  // Before the umask.
constexpr unsigned kPrivatePermissions = 0600;
constexpr unsigned kPermissionBits = 0777;
constexpr size_t kMaxExtensionBytes = 32;
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kUUIDBytes = 36;
constexpr const char* kOwnDescriptors = "/proc/self/fd";
/// Longer than any file system's clock is coarse.
constexpr std::chrono::seconds kYoungSibling(60);

/// Where a chain of links ends, even when nothing is there yet.
fs::path FollowLinks(fs::path path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code notALink;
        const fs::path next = fs::read_symlink(path, notALink);
        if (notALink)
            break;
        path = path.parent_path() / next;
    }
    return path;
}

thread_local bool gUnflushed = false;
std::atomic<int64_t> gDiskFlushes = 0;

bool Flush(int descriptor) {
    ++gDiskFlushes;
    return fsync(descriptor) == 0 || errno == EINVAL || errno == ENOTSUP;
}

/// Flushes a file or a folder of `folder` (AT_FDCWD for the current one) to the disk. A file system that has no such
/// operation counts as success, and so does a thread that writes temporary files.
bool SyncItemIn(int folder, const char* name) {
    if (gUnflushed)
        return true;
    const int descriptor = openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = Flush(descriptor);
    return close(descriptor) == 0 && synced;
}

bool SyncItem(const fs::path& path) {
    return SyncItemIn(AT_FDCWD, path.c_str());
}

thread_local ScopedFolderFlushesAtEnd* gFolderFlushes = nullptr;

/// After a file took its name there. The file is in place whether or not this works.
void SyncFolderOf(const std::string& file) {
    const fs::path folder = fs::path(file).parent_path();
    if (!gUnflushed && !ScopedFolderFlushesAtEnd::Defer(folder))
        SyncItem(folder);
}

/// As far as the file system and our rights allow; a file that cannot take them is still worth saving.
void CopyOwnerAndPermissions(const char* from, int to) {
    struct stat status {};
    if (stat(from, &status) != 0)
        return;
    if (fchown(to, status.st_uid, status.st_gid) != 0)
        std::ignore = fchown(to, static_cast<uid_t>(-1), status.st_gid);
    fchmod(to, status.st_mode & kPermissionBits);
}

void CopyOwnerAndPermissions(const char* from, int folder, const std::string& to) {
    const int descriptor = openat(folder, to.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        CopyOwnerAndPermissions(from, descriptor);
        close(descriptor);
    }
}

/// Whether the sibling of `target` would be too long a name as ".NAME.ID.EXT".
bool TakesShortSibling(const fs::path& target) {
    const size_t extension = std::min(target.extension().string().size(), kMaxExtensionBytes);
    return 1 + target.filename().string().size() + 1 + kUUIDBytes + extension > kMaxNameBytes;
}

/// ".NAME.ID.EXT", so that the next save of the same file knows it; ".ID.EXT" for a name too long for that.
std::string SiblingName(const fs::path& target) {
    const std::string extension = target.extension().string().substr(0, kMaxExtensionBytes);
    const std::string id = generateUUID().Std();
    if (TakesShortSibling(target))
        return "." + id + extension;
    return "." + target.filename().string() + "." + id + extension;
}

bool IsSiblingOf(const std::string& name, const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + ".";
    const std::string extension = target.extension().string().substr(0, kMaxExtensionBytes);
    return name.size() == prefix.size() + kUUIDBytes + extension.size() && name.starts_with(prefix) &&
           name.ends_with(extension);
}

/// An identifier as `generateUUID` makes them: hex digits in groups of 8, 4, 4, 4 and 12.
bool IsUUID(std::string_view text) {
    if (text.size() != kUUIDBytes)
        return false;
    for (size_t at = 0; at < text.size(); ++at) {
        const bool dash = at == 8 || at == 13 || at == 18 || at == 23;
        if (dash ? text[at] != '-' : !std::isxdigit(static_cast<unsigned char>(text[at])))
            return false;
    }
    return true;
}

/// Whether `name` is ".ID.EXT", the sibling of some file whose name is too long to say which.
bool IsShortSibling(const std::string& name) {
    if (name.size() < 1 + kUUIDBytes || name[0] != '.' || !IsUUID(std::string_view(name).substr(1, kUUIDBytes)))
        return false;
    const std::string_view extension = std::string_view(name).substr(1 + kUUIDBytes);
    return extension.empty() ||
           (extension.size() <= kMaxExtensionBytes && extension[0] == '.' && extension.find('.', 1) == extension.npos);
}

/// Whether `name` is that of a sibling of some file of the folder.
bool IsSiblingOfAny(const std::string& name) {
    if (IsShortSibling(name))
        return true;
    for (size_t extension = 0; extension <= kMaxExtensionBytes && extension + kUUIDBytes + 3 <= name.size();
         ++extension) {
        const size_t id = name.size() - extension - kUUIDBytes;
        if (name[id - 1] == '.' && IsUUID(std::string_view(name).substr(id, kUUIDBytes)) &&
            IsSiblingOf(name, fs::path(name.substr(1, id - 2))))
            return true;
    }
    return false;
}

/// The folder of `file`, for reaching the files in it by name: the path of a sibling can be longer than a path may
/// be where the target's is not.
int OpenFolderOf(const fs::path& file) {
    return open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

/// Removes a sibling whose writer was killed: a living writer holds the lock of its own.
void RemoveIfStale(const fs::path& sibling) {
    const int folder = OpenFolderOf(sibling);
    if (folder < 0)
        return;
    const std::string name = sibling.filename().string();
    const int descriptor = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor >= 0) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            unlinkat(folder, name.c_str(), 0);
        close(descriptor);
    }
    close(folder);
}

/// Siblings whose writers were killed. In a scope of many files, a folder is swept once, at its first file, for the
/// siblings of all its files, since reading a large folder for each of them would cost more than writing them; those
/// just made are put off, since their writers, which may be writing other files of the folder at the same time, may
/// not have taken their locks yet, and each is tried again when the scope writes the file it belongs to, as a file
/// outside a scope clears its own.
void RemoveStaleSiblings(const fs::path& target) {
    const bool inScope = ScopedFolderFlushesAtEnd::Current() != nullptr;
    if (inScope && !ScopedFolderFlushesAtEnd::FirstSweepOf(target.parent_path())) {
        for (const std::string& sibling : ScopedFolderFlushesAtEnd::TakePutOffSiblingsOf(target))
            RemoveIfStale(sibling);
        return;
    }
    // A sibling of the short form may be this file's or that of any other with a long name, whose writer may have
    // just made it: such a file clears those that are not young.
    const bool mayOwnShortSiblings = TakesShortSibling(target);
    const fs::file_time_type young = fs::file_time_type::clock::now() - kYoungSibling;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        const bool own = IsSiblingOf(name, target);
        const bool other = (inScope && IsSiblingOfAny(name)) || (mayOwnShortSiblings && IsShortSibling(name));
        if (!(own || other) || !entry.is_regular_file(error))
            continue;
        if (own || entry.last_write_time(error) <= young)
            RemoveIfStale(entry.path());
        else if (inScope)
            ScopedFolderFlushesAtEnd::PutOff(entry.path().string());
    }
}

/// Whether the regular file open as `descriptor` is held by nothing else: no other name, no extended attributes (an
/// access list among them), which would pass to what is written into it next, and no other descriptor or mapping.
bool HeldByNothingElse(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1)
        return false;
    const ssize_t attributes = flistxattr(descriptor, nullptr, 0);
    if (attributes > 0 || (attributes < 0 && errno != ENOTSUP))
        return false;
    // A write lease is granted only while no other descriptor or mapping holds the file. Taking one makes this process
    // the one signalled when another opens the file, which in the moment before it is given up again goes to a
    // signal that is ignored unless asked for, then to no one.
    if (fcntl(descriptor, F_SETSIG, SIGURG) != 0 || fcntl(descriptor, F_SETLEASE, F_WRLCK) != 0)
        return false;
    fcntl(descriptor, F_SETOWN, 0);
    return fcntl(descriptor, F_SETLEASE, F_UNLCK) == 0;
}

/// Gives the file open as `descriptor`, written over from its start, the length `size`. Where it has that length
/// already, its old bytes being no more than the new, it is not cut: a cut costs the file system about as much where
/// the length stays as where it frees blocks.
bool CutToSize(int descriptor, int64_t size) {
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && status.st_size == size)
        return true;
    return ftruncate(descriptor, size) == 0;
}

/// Gives the open file behind `descriptor`, which has no name, the name `name` in `folder`.
bool LinkUnnamed(int descriptor, int folder, const std::string& name) {
    const std::string self = std::string(kOwnDescriptors) + "/" + std::to_string(descriptor);
    return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
           linkat(descriptor, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

}  // namespace

std::string WhereLinksLead(const std::string& path) {
    return FollowLinks(path).string();
}

std::string WithoutStepsBack(const std::string& path) {
    fs::path folded;
    for (const fs::path& name : fs::path(path)) {
        std::error_code error;
        if (name == "..") {
            if (folded.empty() || folded.filename() == ".." || folded == folded.root_path())
                folded /= name;
            else if (!fs::is_symlink(folded, error))
                folded = folded.parent_path();
            else if (const fs::path real = fs::canonical(folded, error); !error)
                folded = real.parent_path();
            else
                folded /= name;
        } else if (name != "." || folded.empty()) {
            folded /= name;
        }
    }
    return folded.string();
}

void RemoveLeftTemporariesOf(const char* targetPath) {
    std::error_code error;
    const fs::path target = FollowLinks(fs::absolute(targetPath, error));
    if (!error)
        RemoveStaleSiblings(target);
}

bool FlushFileToDisk(int descriptor) {
    return gUnflushed || Flush(descriptor);
}

bool FlushFolderOfFile(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return SyncItem(folder.empty() ? fs::path(".") : folder);
}

FileReplacement::FileReplacement(const char* targetPath) : FileReplacement(targetPath, SIZE_MAX) {}

FileReplacement::FileReplacement(const char* targetPath, size_t wholeSize)
    : fTargetPath(targetPath ? targetPath : ""), fWholeSize(wholeSize == SIZE_MAX ? -1 : int64_t(wholeSize)) {
    if (!Open()) {
        fErrorNumber = errno;
        Discard();
    }
}

FileReplacement::~FileReplacement() {
    Discard();
}

bool FileReplacement::Open() {
    struct stat status {};
    if (stat(fTargetPath.c_str(), &status) != 0)
        return errno == ENOENT && !fTargetPath.empty() && CreateTemporary(kNewFilePermissions);
    if (S_ISREG(status.st_mode))
        return access(fTargetPath.c_str(), W_OK) == 0 && CreateTemporary(kPrivatePermissions);

    fTempPath = fTargetPath;
    return OpenDirectly();
}

bool FileReplacement::OpenDirectly() {
    // Opening a named pipe waits for a reader, maybe for ever: with none, it fails at once. Writing then waits for
    // the reader as a pipe's writer does.
    const int descriptor = open(fTempPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    if (fcntl(descriptor, F_SETFL, 0) == 0)
        fFile = fdopen(descriptor, "wb");
    if (!fFile)
        close(descriptor);
    return IsOpen();
}

bool FileReplacement::CreateTemporary(unsigned permissions) {
    // Absolute, so that a change of the current folder before `Commit` does no harm.
    std::error_code error;
    const fs::path target = FollowLinks(fs::absolute(fTargetPath, error));
    fTargetPath = target;
    RemoveStaleSiblings(target);
    fFolder = OpenFolderOf(target);
    if (fFolder < 0)
        return false;
    // A new file takes the rights that the umask gives; a replaced one is written privately and takes the old one's.
    if (permissions == kPrivatePermissions && fWholeSize >= 0 && ReuseSpare())
        return true;

    // Without /proc only a privileged process could link the file in at the end.
    const int descriptor = access(kOwnDescriptors, F_OK) == 0
                               ? open(target.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, permissions)
                               : -1;
    if (descriptor < 0)
        return CreateSibling(permissions);
    // Locked, as a named sibling is, for the moment between its link and the rename.
    flock(descriptor, LOCK_EX);
    fUnnamed = true;
    fFile = fdopen(descriptor, "w+b");
    if (!fFile)
        close(descriptor);
    return IsOpen();
}

bool FileReplacement::CreateSibling(unsigned permissions) {
    NameSibling(SiblingName(fTargetPath));
    const int descriptor = openat(fFolder, fTempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (descriptor < 0)
        return false;
    flock(descriptor, LOCK_EX);
    fHasSibling = true;
    fFile = fdopen(descriptor, "w+b");
    if (!fFile) {
        close(descriptor);
        Discard();
    }
    return IsOpen();
}

bool FileReplacement::ReuseSpare() {
    std::string name;
    const int descriptor = ScopedFolderFlushesAtEnd::TakeSpare(fs::path(fTargetPath).parent_path().string(), &name);
    if (descriptor < 0)
        return false;
    NameSibling(name);
    fHasSibling = true;  // Removed by `Discard` on any failure.
    fReused = true;
    // Its old bytes are written over, and what is left of them cut off at the end, which frees fewer blocks.
    if (fchmod(descriptor, kPrivatePermissions) != 0 || !(fFile = fdopen(descriptor, "w+b"))) {
        close(descriptor);
        Discard();
        return false;
    }
    return true;
}

bool FileReplacement::NameUnnamedSibling() {
    if (!fUnnamed)
        return true;
    const std::string name = SiblingName(fTargetPath);
    if (std::fflush(fFile) != 0 || !LinkUnnamed(fileno(fFile), fFolder, name))
        return false;
    NameSibling(name);
    fUnnamed = false;
    fHasSibling = true;
    return true;
}

const char* FileReplacement::TempPath() {
    if (IsOpen() && !NameUnnamedSibling())
        fErrorNumber = errno;
    return fTempPath.c_str();
}

std::string FileReplacement::OpenablePath() {
    if (!fUnnamed)
        return fTempPath;
    if (std::fflush(fFile) != 0)
        fErrorNumber = errno;
    return std::string(kOwnDescriptors) + "/" + std::to_string(fileno(fFile));
}

bool FileReplacement::Commit() {
    if (!IsOpen())
        return false;
    errno = 0;
    const bool finished = Finish();
    if (!finished)
        fErrorNumber = errno != 0 ? errno : EIO;
    Discard();
    return finished;
}

bool FileReplacement::Finish() {
    const bool failedEarlier = std::ferror(fFile);
    const bool wasUnnamed = fUnnamed;
    if (wasUnnamed) {
        const int descriptor = fileno(fFile);
        if (std::fflush(fFile) != 0 || failedEarlier)
            return false;
        if (!gUnflushed && !Flush(descriptor))
            return false;
        CopyOwnerAndPermissions(fTargetPath.c_str(), descriptor);
        // A new file takes its name at once, so that no kill can leave a sibling under a name that is never saved
        // again; a file that is replaced goes by way of a named sibling, which the next save of it removes.
        struct stat status {};
        if (lstat(fTargetPath.c_str(), &status) != 0 && errno == ENOENT &&
            LinkUnnamed(descriptor, fFolder, TargetName())) {
            ScopedCreationRecord::Note(fTargetPath);
            fUnnamed = false;
            const bool closed = std::fclose(std::exchange(fFile, nullptr)) == 0;
            SyncFolderOf(fTargetPath);
            return closed;
        }
        if (!NameUnnamedSibling())
            return false;
    }
    if (fReused) {
        // Written through this descriptor alone, so flushed and given the old file's rights through it.
        const int descriptor = fileno(fFile);
        if (std::fflush(fFile) != 0 || failedEarlier || !CutToSize(descriptor, fWholeSize) ||
            !FlushFileToDisk(descriptor))
            return false;
        CopyOwnerAndPermissions(fTargetPath.c_str(), descriptor);
    }
    if (std::fclose(std::exchange(fFile, nullptr)) != 0 || failedEarlier)
        return false;
    if (!fHasSibling)
        return true;

    // By name, because a library may have put a new file there.
    const bool byName = !wasUnnamed && !fReused;
    if (byName && !SyncItemIn(fFolder, fTempName.c_str()))
        return false;
    if (byName)
        CopyOwnerAndPermissions(fTargetPath.c_str(), fFolder, fTempName);
    struct stat status {};
    const bool isNew = ScopedCreationRecord::Current() &&
                       fstatat(fFolder, TargetName().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    if (!PutInPlace())
        return false;
    if (isNew)
        ScopedCreationRecord::Note(fTargetPath);
    fHasSibling = false;
    SyncFolderOf(fTargetPath);
    return true;
}

bool FileReplacement::PutInPlace() {
    const std::string target = TargetName();
    struct stat old {};
    const bool exchange = ScopedFolderFlushesAtEnd::WritesReplacedFilesAgain() &&
                          fstatat(fFolder, target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode) &&
                          old.st_nlink == 1;
    if (exchange && renameat2(fFolder, fTempName.c_str(), fFolder, target.c_str(), RENAME_EXCHANGE) == 0) {
        // The old file now has the sibling's name.
        if (!ScopedFolderFlushesAtEnd::KeepSpare(fFolder, fs::path(fTargetPath).parent_path().string(), fTempName))
            unlinkat(fFolder, fTempName.c_str(), 0);
        return true;
    }
    return renameat(fFolder, fTempName.c_str(), fFolder, target.c_str()) == 0;
}

int64_t FileReplacement::DiskFlushes() {
    return gDiskFlushes;
}

ScopedUnflushedWrites::ScopedUnflushedWrites() : fWasActive(std::exchange(gUnflushed, true)) {}

ScopedUnflushedWrites::~ScopedUnflushedWrites() {
    gUnflushed = fWasActive;
}

bool ScopedUnflushedWrites::Active() {
    return gUnflushed;
}

ScopedFolderFlushesAtEnd::ScopedFolderFlushesAtEnd(ScopedFolderFlushesAtEnd* shared)
    : fPrevious(gFolderFlushes),
      fTarget(shared           ? shared->fTarget
              : gFolderFlushes ? gFolderFlushes
                               : this) {
    gFolderFlushes = fTarget;
}

ScopedFolderFlushesAtEnd::ScopedFolderFlushesAtEnd(ReplacedFiles replaced) : ScopedFolderFlushesAtEnd() {
    if (fTarget == this)
        fWritesReplacedAgain = replaced == kReplacedFilesWrittenAgain;
}

ScopedFolderFlushesAtEnd::~ScopedFolderFlushesAtEnd() {
    gFolderFlushes = fPrevious;
    if (fTarget != this)
        return;
    for (const Spare& spare : fSpares) {
        unlinkat(spare.folderDescriptor, spare.name.c_str(), 0);
        close(spare.folderDescriptor);
        close(spare.descriptor);
    }
    for (const std::string& folder : fFolders)
        SyncItem(folder);
}

bool ScopedFolderFlushesAtEnd::FirstSweepOf(const std::string& folder) {
    ScopedFolderFlushesAtEnd* scope = gFolderFlushes;
    if (!scope)
        return false;
    const std::scoped_lock lock(scope->fLock);
    if (std::find(scope->fSwept.begin(), scope->fSwept.end(), folder) != scope->fSwept.end())
        return false;
    scope->fSwept.push_back(folder);
    return true;
}

void ScopedFolderFlushesAtEnd::PutOff(std::string sibling) {
    if (ScopedFolderFlushesAtEnd* scope = gFolderFlushes) {
        const std::scoped_lock lock(scope->fLock);
        scope->fPutOff.push_back(std::move(sibling));
    }
}

std::vector<std::string> ScopedFolderFlushesAtEnd::TakePutOffSiblingsOf(const std::string& target) {
    std::vector<std::string> taken;
    ScopedFolderFlushesAtEnd* scope = gFolderFlushes;
    if (!scope)
        return taken;
    const fs::path file(target);
    const auto belongs = [&file](const std::string& sibling) {
        const fs::path path(sibling);
        return path.parent_path() == file.parent_path() && IsSiblingOf(path.filename().string(), file);
    };
    const std::scoped_lock lock(scope->fLock);
    const auto kept = std::stable_partition(scope->fPutOff.begin(), scope->fPutOff.end(),
                                            [&](const std::string& sibling) { return !belongs(sibling); });
    std::move(kept, scope->fPutOff.end(), std::back_inserter(taken));
    scope->fPutOff.erase(kept, scope->fPutOff.end());
    return taken;
}

int ScopedFolderFlushesAtEnd::TakeSpare(const std::string& folder, std::string* name) {
    ScopedFolderFlushesAtEnd* scope = gFolderFlushes;
    if (!scope)
        return -1;
    const std::scoped_lock lock(scope->fLock);
    const auto spare = std::find_if(scope->fSpares.begin(), scope->fSpares.end(),
                                    [&](const Spare& kept) { return kept.folder == folder; });
    if (spare == scope->fSpares.end())
        return -1;
    const int descriptor = spare->descriptor;
    *name = std::move(spare->name);
    close(spare->folderDescriptor);
    scope->fSpares.erase(spare);
    return descriptor;
}

bool ScopedFolderFlushesAtEnd::WritesReplacedFilesAgain() {
    return gFolderFlushes && gFolderFlushes->fWritesReplacedAgain;
}

bool ScopedFolderFlushesAtEnd::KeepSpare(int folderDescriptor, const std::string& folder, const std::string& name) {
    ScopedFolderFlushesAtEnd* scope = gFolderFlushes;
    if (!scope || !scope->fWritesReplacedAgain)
        return false;
    // Not waiting for a lease that another holds; locked, as a sibling whose writer lives is.
    const int descriptor = openat(folderDescriptor, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const int folderCopy = fcntl(folderDescriptor, F_DUPFD_CLOEXEC, 0);
    if (folderCopy < 0 || !HeldByNothingElse(descriptor) || flock(descriptor, LOCK_EX | LOCK_NB) != 0 ||
        fcntl(descriptor, F_SETFL, 0) != 0) {
        if (folderCopy >= 0)
            close(folderCopy);
        close(descriptor);
        return false;
    }
    const std::scoped_lock lock(scope->fLock);
    scope->fSpares.push_back({folder, name, descriptor, folderCopy});
    return true;
}

ScopedFolderFlushesAtEnd* ScopedFolderFlushesAtEnd::Current() {
    return gFolderFlushes;
}

bool ScopedFolderFlushesAtEnd::Defer(const std::string& folder) {
    ScopedFolderFlushesAtEnd* scope = gFolderFlushes;
    if (!scope)
        return false;
    const std::scoped_lock lock(scope->fLock);
    if (std::find(scope->fFolders.begin(), scope->fFolders.end(), folder) == scope->fFolders.end())
        scope->fFolders.push_back(folder);
    return true;
}

void FileReplacement::Discard() {
    if (fFile)
        std::fclose(std::exchange(fFile, nullptr));
    if (std::exchange(fHasSibling, false))
        unlinkat(fFolder, fTempName.c_str(), 0);
    if (fFolder >= 0)
        close(std::exchange(fFolder, -1));
}

void FileReplacement::NameSibling(const std::string& name) {
    fTempName = name;
    fTempPath = (fs::path(fTargetPath).parent_path() / name).string();
}

std::string FileReplacement::TargetName() const {
    return fs::path(fTargetPath).filename().string();
}

bool ReplaceFileContents(const char* path, std::string_view contents, int* errorNumber) {
    FileReplacement replacement(path, contents.size());
    int writeError = 0;  // a full disk refuses the bytes that do not fit its buffer at once
    if (replacement.IsOpen() && !contents.empty()) {
        // The bytes are all there: unbuffered, they go to the file in one call, where a buffer would send the whole
        // blocks at once and keep the rest for a second call when the file is flushed.
        std::setvbuf(replacement.File(), nullptr, _IONBF, 0);
        if (std::fwrite(contents.data(), 1, contents.size(), replacement.File()) < contents.size())
            writeError = errno;
    }
    const bool written = replacement.Commit();
    if (!written && errorNumber)
        *errorNumber = writeError != 0 ? writeError : replacement.ErrorNumber();
    return written;
}

bool IsRegularFile(const char* path) {
    struct stat info {};
    return path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadFileContents(const char* path, std::string* contents) {
    std::error_code error;
    FILE* file = path && fs::is_regular_file(path, error) ? std::fopen(path, "rbe") : nullptr;
    if (!file)
        return false;
    std::string bytes;
    char block[BUFSIZ];
    while (const size_t count = std::fread(block, 1, sizeof block, file))
        bytes.append(block, count);
    const bool complete = !std::ferror(file);
    std::fclose(file);
    if (complete)
        *contents = std::move(bytes);
    return complete;
}
