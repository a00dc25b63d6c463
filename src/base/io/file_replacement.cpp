#include "base/io/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "base/util/uuid.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;
constexpr unsigned kNewFilePermissions = 0666;  // Before the umask.
constexpr unsigned kPrivatePermissions = 0600;
constexpr unsigned kPermissionBits = 0777;
constexpr size_t kMaxExtensionBytes = 32;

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

/// Flushes a file or a folder to the disk. A file system that has no such operation counts as success.
bool SyncItem(const fs::path& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0 || errno == EINVAL || errno == ENOTSUP;
    return close(descriptor) == 0 && synced;
}

/// As far as the file system and our rights allow; a file that cannot take them is still worth saving.
void CopyOwnerAndPermissions(const char* from, const char* to) {
    struct stat status {};
    if (stat(from, &status) != 0)
        return;
    if (chown(to, status.st_uid, status.st_gid) != 0)
        std::ignore = chown(to, static_cast<uid_t>(-1), status.st_gid);
    chmod(to, status.st_mode & kPermissionBits);
}

}  // namespace

FileReplacement::FileReplacement(const char* targetPath) : fTargetPath(targetPath ? targetPath : "") {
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
        return errno == ENOENT && !fTargetPath.empty() && CreateSibling(kNewFilePermissions);
    if (S_ISREG(status.st_mode))
        return access(fTargetPath.c_str(), W_OK) == 0 && CreateSibling(kPrivatePermissions);

    fTempPath = fTargetPath;
    fFile = std::fopen(fTempPath.c_str(), "wbe");
    return IsOpen();
}

bool FileReplacement::CreateSibling(unsigned permissions) {
    // Absolute, so that a change of the current folder before `Commit` does no harm.
    std::error_code error;
    const fs::path target = FollowLinks(fs::absolute(fTargetPath, error));
    const std::string extension = target.extension().string().substr(0, kMaxExtensionBytes);
    fTargetPath = target;
    fTempPath = target.parent_path() / ("." + generateUUID().Std() + extension);

    const int descriptor = open(fTempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (descriptor < 0)
        return false;
    fHasSibling = true;
    fFile = fdopen(descriptor, "w+b");
    if (!fFile)
        close(descriptor);
    return IsOpen();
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
    if (std::fclose(std::exchange(fFile, nullptr)) != 0 || failedEarlier)
        return false;
    if (!fHasSibling)
        return true;

    // By path, because a library may have put a new file there.
    if (!SyncItem(fTempPath))
        return false;
    CopyOwnerAndPermissions(fTargetPath.c_str(), fTempPath.c_str());
    if (std::rename(fTempPath.c_str(), fTargetPath.c_str()) != 0)
        return false;
    fHasSibling = false;
    SyncItem(fs::path(fTargetPath).parent_path());  // The file is in place whether or not this works.
    return true;
}

void FileReplacement::Discard() {
    if (fFile)
        std::fclose(std::exchange(fFile, nullptr));
    if (std::exchange(fHasSibling, false))
        unlink(fTempPath.c_str());
}

bool ReplaceFileContents(const char* path, std::string_view contents) {
    FileReplacement replacement(path);
    if (replacement.IsOpen() && !contents.empty())
        std::fwrite(contents.data(), 1, contents.size(), replacement.File());
    return replacement.Commit();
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
