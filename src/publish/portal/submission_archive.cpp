#include "publish/portal/submission_archive.h"

#include <filesystem>

#include "archive/nrzip/nrzip.h"
#include "base/text/app_strings.h"

namespace {

constexpr int kLevel = 5;

std::unique_ptr<QK_Error> Failure(const char* text, const char* cause) {
    QK_String reason = AppString(text);
    if (cause && *cause) {
        reason += ": ";
        reason += cause;
    }
    return std::make_unique<QK_Error>(-1, reason, "QKErrorDomain");
}

bool AskCancelled(void* cancelled) {
    return (*static_cast<const std::function<bool()>*>(cancelled))();
}

}  // namespace

std::unique_ptr<QK_Error> CreateSubmissionArchive(const std::string& archive, const std::string& folder,
                                                  const std::function<bool()>& cancelled) {
    NRZipHandle handle = nullptr;
    if (!NRZipArchiveCreate(archive.c_str(), true, kNRZipDeflate, kLevel, nullptr, kNRZipNoEncryption, &handle)) {
        const std::string cause = NRZipGetLastErrorMessage(handle);
        if (handle)
            NRZipArchiveFinish(handle, nullptr);
        return Failure("/PublishingPortal/Error/ArchiveCreateFailed=Failed to create archive", cause.c_str());
    }
    if (cancelled)
        NRZipSetCancelCheck(handle, AskCancelled, const_cast<std::function<bool()>*>(&cancelled));
    const std::string root = std::filesystem::path(folder).parent_path().string();
    if (!NRZipAddPath(handle, folder.c_str(), root.c_str(), false)) {
        const std::string cause = NRZipGetLastErrorMessage(handle);
        NRZipArchiveFinish(handle, nullptr);
        return Failure("/PublishingPortal/Error/ArchiveAddFailed=Failed to add html folder to archive", cause.c_str());
    }
    if (!NRZipArchiveFinish(handle, nullptr))
        return Failure("/PublishingPortal/Error/ArchiveFinishFailed=Failed to finish archive",
                       NRZipGetLastErrorMessage(nullptr));
    return nullptr;
}
