#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text/qk_string.h"
#include "base/thread/qk_operation.h"
#include "base/util/qk_error.h"
#include "publish/http/http_request.h"
#include "publish/http/http_session.h"
#include "publish/portal/left_publish_folders.h"
#include "publish/portal/side_thumbnail.h"

class PublishingPortal;
class PublishingPortalDelegate;
class VexoDoc;

/// The job that publishes one snapshot of a story: it signs in, asks for the publication's details, has the story
/// exported as HTML5 with a thumbnail, zips that folder and uploads it. It reports through the task notifications
/// and, for what goes wrong, through the portal's `reportError`.
///
/// Its temporary folder is private to the user (mode 0700) and goes with the job.
class PublishTask : public QK_Operation, public HTTPRequestDelegate {
public:
    /// Posts the task-started and the first progress notification. `savedText` is what the snapshot was read from,
    /// for the copy that the thumbnail is drawn from beside the export; without it the thumbnail follows the export.
    PublishTask(std::unique_ptr<VexoDoc> snapshot, std::string savedText, PublishingPortal* portal);
    ~PublishTask() override;

    void main() override;
    bool uploadProgress(double total, double sent) override;
    bool transferMayGoOn() override { return !isCancelled(); }

    const std::string& TempFolder() const { return fTempFolder; }
    /// The last path component of the snapshot's name without its extension, each backslash made "_"; "Untitled"
    /// when that is empty, "." or "..".
    static std::string DocumentBaseName(const char* name);

private:
    class Completer;

    void Publish();
    bool SignIn(QK_String& token);
    bool ValidateAccessToken(const std::string& token);
    std::string RequestAccessToken(const std::string& base);
    std::vector<QK_String> GetSeries(const std::string& token);
    int AskDetails(const std::vector<QK_String>& names, QK_String& name, QK_String& series, QK_String& synopsis,
                   int& frame);
    bool UrlForPortal(std::string& base);
    /// A request of this job's: it sees Cancel and may take up the connection that the last one left.
    std::unique_ptr<QK_HTTPRequest> NewRequest(const std::string& address);
    bool MakeSubmission(const std::string& folder, int frame);
    enum class Sent { kSent, kFailed, kSignInRefused };
    Sent Upload(const std::string& token, const std::string& archive, const std::string& thumbnail,
                const QK_String& name, const QK_String& series, const QK_String& synopsis);
    /// Uploads; when the portal no longer takes the token, has the user sign in again and uploads once more.
    /// False, with the error in the slot, when the story was not sent.
    bool UploadSigningInAgain(QK_String& token, const std::string& archive, const std::string& thumbnail,
                              const QK_String& name, const QK_String& series, const QK_String& synopsis);
    void GetSubmission(const std::string& id);

    /// Sets the cancelled error unless one is in the slot; returns whether the job was cancelled.
    bool StopIfCancelled();
    void SetError(QK_Error* error);
    void SetUnexpectedData();
    void ReportSlot();

    void Progress(const char* status, float fraction);
    void Notify(int code, const char* status, float fraction);

    QK_HTTPSession fSession;  ///< Before anything that may hold a request.
    PublishingPortal* fPortal;
    PublishingPortalDelegate* fDelegate;
    std::unique_ptr<VexoDoc> fDocument;
    std::optional<SideThumbnail> fSideThumbnail;  ///< Until the export is over.
    std::string fBaseAddress;
    std::string fTempFolder;
    bool fTempFolderMade = false;
    int fTempFolderError = 0;  ///< why it could not be made; the calls between here and `main` change errno
    std::optional<PublishFolderClaim> fTempFolderClaim;  ///< Keeps other publishes' cleaning away from it.
    std::string fDocumentName;
    std::string fUserId;
    std::unique_ptr<QK_Error> fError;
    int fLastPercent = -1;  ///< Of the last progress notification, so that the upload posts one a percent at most.
};
