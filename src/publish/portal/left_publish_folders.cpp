/*
 * Cleans the temporary folder of what ended publishes left there. Each entry must pass the name
 * check, then the checks of its type, owner, permissions and age, and last a claim, which is held
 * until the removal is over. A running publish holds the same kind of claim on its own folder, so
 * the cleaning passes it by.
 */
#include "publish/portal/left_publish_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kPrefix = "PanelviaTemp-";
constexpr std::string_view kUUIDForm = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";  // X: a hexadecimal digit in capitals
constexpr std::time_t kLeftAfterSeconds = 24 * 60 * 60;

}  // namespace

bool IsPublishFolderName(const std::string& name) {
    // The length is 13 + 36 = 49; checking it first keeps the indexing below within the name.
    if (name.size() != kPrefix.size() + kUUIDForm.size() || !name.starts_with(kPrefix))
        return false;
    for (std::size_t i = 0; i < kUUIDForm.size(); ++i) {
        const char c = name[kPrefix.size() + i];
        // `isxdigit` takes both cases, so small letters are refused apart: "3F" fits, "3f" does
        // not.
        const bool fits = kUUIDForm[i] == '-' ? c == '-'
                                              : std::isxdigit(static_cast<unsigned char>(c)) &&
                                                    !std::islower(static_cast<unsigned char>(c));
        if (!fits)
            return false;
    }
    return true;
}

void RemoveLeftPublishFolders(const std::string& temporary) {
    const uid_t user = ::getuid();
    const std::time_t now = std::time(nullptr);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, ignored)) {
        if (!IsPublishFolderName(entry.path().filename().string()))
            continue;
        struct stat status;
        // `lstat` describes a link itself, which then fails as no folder. Mode 0700 passes, 0750
        // does not; a folder changed 23 hours ago, or dated in the future, stays.
        if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != user ||
            (status.st_mode & (S_IRWXG | S_IRWXO)) != 0 || now - status.st_mtime < kLeftAfterSeconds)
            continue;
        // Links inside are removed, never followed.
        if (const PublishFolderClaim claim(entry.path()); claim.Held())
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

PublishFolderClaim::PublishFolderClaim(const std::string& folder)
    : fFolder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    // A lock of the open folder, not of its name: every claim opens it anew, so two in one process exclude each other.
    if (fFolder >= 0 && ::flock(fFolder, LOCK_EX | LOCK_NB) != 0) {
        ::close(fFolder);
        // Makes `Held` false and keeps the destructor from closing the descriptor twice.
        fFolder = -1;
    }
}

PublishFolderClaim::~PublishFolderClaim() {
    // Closing the descriptor also gives up the lock.
    if (fFolder >= 0)
        ::close(fFolder);
}
