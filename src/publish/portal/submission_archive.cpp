/*
 * Packs a folder into a zip archive with NRZip and turns a failure at any step into an error that
 * names its cause. The handle is created, given the cancel check, filled from the folder and
 * finished, and each path that has a handle finishes it. Warnings count as failure too: they are
 * collected before the finish, and the completed archive is then deleted.
 */
#include "publish/portal/submission_archive.h"

#include <filesystem>

#include "archive/nrzip/nrzip.h"
#include "base/text/app_strings.h"

namespace {

constexpr int kLevel = 5;
constexpr int kWarningsShown = 5;  // lines of the packing's warnings in a report; the rest are counted

// A null or empty cause leaves the text alone, without a dangling ": ".
std::unique_ptr<QK_Error> Failure(const char* text, const char* cause) {
    QK_String reason = AppString(text);
    if (cause && *cause) {
        reason += ": ";
        reason += cause;
    }
    return std::make_unique<QK_Error>(-1, reason, "QKErrorDomain");
}

// The packing's warnings, with the folder's names as the archive has them, at most kWarningsShown lines.
std::string Shown(const std::string& warnings, const std::string& root) {
    // With root "/tmp/job", the line's first "/tmp/job/" is cut, so "/tmp/job/story/a.png" reads
    // "story/a.png".
    const std::string prefix = root.empty() ? std::string() : root + "/";
    std::string shown;
    int lines = 0;
    size_t start = 0;
    while (start < warnings.size()) {
        size_t end = warnings.find('\n', start);
        // The last line need not end in a newline.
        if (end == std::string::npos)
            end = warnings.size();
        std::string line = warnings.substr(start, end - start);
        start = end + 1;
        // Lines past the limit are still counted, so that 8 warnings give 5 lines and a closing
        // count of 3.
        if (++lines > kWarningsShown)
            continue;
        if (size_t at = prefix.empty() ? std::string::npos : line.find(prefix); at != std::string::npos)
            line.erase(at, prefix.size());
        shown += (shown.empty() ? "" : "\n") + line;
    }
    if (lines > kWarningsShown)
        shown += "\n" + std::to_string(lines - kWarningsShown) + " " + AppString("/PublishingPortal/Error/More=more");
    return shown;
}

// Adapts the library's plain callback to the caller's std::function, whose address comes in as the
// `void*`. That address stays good because the handle is finished before CreateSubmissionArchive
// returns.
bool AskCancelled(void* cancelled) {
    return (*static_cast<const std::function<bool()>*>(cancelled))();
}

}  // namespace

std::unique_ptr<QK_Error> CreateSubmissionArchive(const std::string& archive, const std::string& folder,
                                                  const std::function<bool()>& cancelled) {
    NRZipHandle handle = nullptr;
    if (!NRZipArchiveCreate(archive.c_str(), true, kNRZipDeflate, kLevel, nullptr, kNRZipNoEncryption, &handle)) {
        const std::string cause = NRZipGetLastErrorMessage(handle);
        // A failed create may still have set the handle, which then has to be finished. The
        // message is copied first, so that it does not depend on the handle.
        if (handle)
            NRZipArchiveFinish(handle, nullptr);
        return Failure("/PublishingPortal/Error/ArchiveCreateFailed=Failed to create archive", cause.c_str());
    }
    if (cancelled)
        NRZipSetCancelCheck(handle, AskCancelled, const_cast<std::function<bool()>*>(&cancelled));
    // For "/tmp/job/story" the root is "/tmp/job", which keeps "story" in the entry names. The
    // folder must come without a trailing slash, since parent_path would then give the folder
    // itself.
    const std::string root = std::filesystem::path(folder).parent_path().string();
    if (!NRZipAddPath(handle, folder.c_str(), root.c_str(), false)) {
        const std::string cause = NRZipGetLastErrorMessage(handle);
        NRZipArchiveFinish(handle, nullptr);
        return Failure("/PublishingPortal/Error/ArchiveAddFailed=Failed to add html folder to archive", cause.c_str());
    }
    // A file passed over, cut short or grown while it was packed would be missing or wrong in the story on the portal,
    // without a word to the user.
    const char* warnings = NRZipGetWarnings(handle);
    // Copied now, because the finish below ends the handle that the warnings come from.
    const std::string passed = warnings ? Shown(warnings, root) : std::string();
    if (!NRZipArchiveFinish(handle, nullptr))
        return Failure("/PublishingPortal/Error/ArchiveFinishFailed=Failed to finish archive",
                       NRZipGetLastErrorMessage(nullptr));
    if (!passed.empty()) {
        // A failed removal is ignored, so that the report stays about the files that were not
        // packed.
        std::error_code ignored;
        std::filesystem::remove(archive, ignored);
        return Failure(
            "/PublishingPortal/Error/ArchiveIncomplete=Some files of the exported story could not be packed, so it "
            "was not sent",
            passed.c_str());
    }
    return nullptr;
}
