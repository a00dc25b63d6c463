#include "publish/portal/publish_task.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/io/app_paths.h"
#include "base/io/file_replacement.h"
#include "base/message/qk_message.h"
#include "base/message/qk_notification_center.h"
#include "base/text/app_strings.h"
#include "base/thread/caught_failure.h"
#include "base/util/scope_guard.h"
#include "base/util/uuid.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/render_job.h"
#include "portable/nano/json_document.h"
#include "publish/http/http_form.h"
#include "publish/portal/portal_replies.h"
#include "publish/portal/publishing_portal.h"
#include "publish/portal/side_thumbnail.h"
#include "publish/portal/submission_archive.h"
#include "publish/portal/task_notifications.h"

namespace {

constexpr const char* kUnexpectedData = "/PublishingPortal/Error/UnexpectedData=Server responded with unexpected data";
constexpr int kMostLogins = 3;
constexpr int kUnauthorized = 401;
constexpr int kOk = 200;
constexpr const char* kThumbnailName = "thumbnail.jpg";

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void RemoveAllBut(const std::string& folder, const char* kept) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename() != kept)
            std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

/// Posts the completion notification however `main` ends.
class PublishTask::Completer {
public:
    explicit Completer(PublishTask& task) : fTask(task) {}
    ~Completer() { fTask.Notify(kNotifyTaskCompleted, AppString("/PublishingPortal/Progress/Completed=Completed"), 1); }

private:
    PublishTask& fTask;
};

std::string PublishTask::DocumentBaseName(const char* name) {
    std::string base = std::filesystem::path(name ? name : "").filename().string();
    if (const size_t dot = base.rfind('.'); dot != std::string::npos)
        base.resize(dot);
    // The name becomes the archive's top folder. Zip names separate folders with "/" alone, and an unpacker of a
    // system that separates them with a backslash would take "..\..\x" two folders above the submission's.
    std::ranges::replace(base, '\\', '_');
    return base.empty() || base == "." || base == ".." ? "Untitled" : base;
}

PublishTask::PublishTask(std::unique_ptr<VexoDoc> snapshot, std::string savedText, PublishingPortal* portal)
    : fPortal(portal), fDelegate(portal->delegate()), fDocument(std::move(snapshot)) {
    fTempFolder = QK_TempFolder().Std() + "/PanelviaTemp-" + generateUUID().Std();
    // Not below a folder that other users may write in with permissions they could read.
    fTempFolderMade = ::mkdir(fTempFolder.c_str(), 0700) == 0;
    fTempFolderError = fTempFolderMade ? 0 : errno;
    if (fTempFolderMade)
        fTempFolderClaim.emplace(fTempFolder);
    fDocumentName = DocumentBaseName(fDocument->Name());
    // The copy is read while the job signs in and the user chooses the details.
    if (fDelegate && !savedText.empty())
        fSideThumbnail.emplace(*fDelegate, std::move(savedText), fDocument->Name());
    Notify(kNotifyTaskStarted, AppString("/PublishingPortal/Progress/Starting=Starting…"), 0);
    Progress(AppString("/PublishingPortal/Status/Preparing=Preparing to publish…"), 0.1f);
}

PublishTask::~PublishTask() {
    if (fTempFolderMade)
        RemoveTree(fTempFolder);
}

void PublishTask::main() {
    // The queue lets the job go when this returns, and only then is the job deleted, on its own thread: what it holds
    // of the engine must be gone by then, or it may outlive a program that waited for the queue.
    const ScopeGuard releaseStory([this] {
        fSideThumbnail.reset();
        fDocument.reset();
    });
    Completer completer(*this);
    // What the job throws, as when memory runs out while the story is exported, fails it as its own errors do.
    if (const std::exception_ptr thrown = CaughtFailure([this] { Publish(); })) {
        SetError(QK_Error::errorWithCodeAndReason(-1, ExceptionFailureText(thrown), QK_HTTPRequest::kErrorDomain));
        ReportSlot();
    }
}

void PublishTask::Publish() {
    if (StopIfCancelled())
        return;
    if (!fTempFolderMade) {
        SetError(QK_Error::errorWithCodeAndReason(fTempFolderError, std::strerror(fTempFolderError),
                                                  QK_HTTPRequest::kErrorDomain));
        return ReportSlot();
    }
    // What publishes of a program that was ended midway left behind.
    RemoveLeftPublishFolders(QK_TempFolder().Std());
    QK_String token;
    if (!SignIn(token))
        return ReportSlot();
    std::vector<QK_String> series = GetSeries(token.Std());
    int frame = fDocument->CurFrame();
    QK_String name, chosenSeries, synopsis;
    for (;;) {
        if (StopIfCancelled())
            return;
        const int answer = AskDetails(series, name, chosenSeries, synopsis, frame);
        if (answer == 1)
            break;
        if (answer != 2) {
            if (!fError)
                SetError(QK_Error::errorWithCodeAndReason(PublishingPortal::kCancelledCode, "user cancelled",
                                                          PublishingPortal::kErrorDomain));
            return;
        }
        // Switch User: the next sign-in asks for e-mail and password, and the new user's series are offered.
        fDelegate->saveAccessToken("");
        fUserId.clear();
        token = QK_String();
        if (!SignIn(token))
            return ReportSlot();
        series = GetSeries(token.Std());
    }
    if (StopIfCancelled())
        return;

    const std::string folder = fTempFolder + "/" + fDocumentName;
    bool sent = false;
    if (MakeSubmission(folder, frame)) {
        // Of the folder, the upload reads only the thumbnail: the rest goes while it is sent.
        // What it cannot remove goes with the folder afterwards.
        const std::jthread sweeping(
            [&folder] { (void)CaughtFailure([&folder] { RemoveAllBut(folder, kThumbnailName); }); });
        sent =
            UploadSigningInAgain(token, folder + ".zip", folder + "/" + kThumbnailName, name, chosenSeries, synopsis);
    }
    RemoveTree(folder);
    if (!sent)
        ReportSlot();
}

bool PublishTask::MakeSubmission(const std::string& folder, int frame) {
    // Everything here is read once, by the archive, and removed: waiting for the disk to hold it buys nothing.
    const ScopedUnflushedWrites temporary;
    RemoveTree(folder);
    Progress(AppString("/PublishingPortal/Status/Exporting=Exporting project as HTML"), 0.2f);
    const std::string thumbnail = folder + "/" + kThumbnailName;
    // The thumbnail is drawn while the story is exported, into the folder that the export then fills. Whatever way
    // this ends, the drawing is over before the folder may go.
    const ScopeGuard drawingEnds([this] { fSideThumbnail.reset(); });
    std::error_code ignored;
    const bool drawnBeside = fSideThumbnail && std::filesystem::create_directory(folder, ignored);
    if (drawnBeside)
        fSideThumbnail->Draw(thumbnail, frame);
    QK_Error* error = nullptr;
    if (!fDelegate->htmlExport(fDocument.get(), folder.c_str(), &error)) {
        SetError(error ? error
                       : QK_Error::errorWithCodeAndReason(-1, "The story could not be exported",
                                                          QK_HTTPRequest::kErrorDomain));
        return false;
    }
    if (StopIfCancelled())
        return false;
    Progress(AppString("/PublishingPortal/Status/GeneratingThumbnail=Generating thumbnail"), 0.3f);
    if (!drawnBeside || !fSideThumbnail->Wait())
        fDelegate->thumbnail(fDocument.get(), thumbnail.c_str(), frame);
    if (StopIfCancelled())
        return false;
    // Without it the upload could not be sent, and would fail for a reason of its own.
    if (!std::filesystem::is_regular_file(thumbnail, ignored)) {
        SetError(QK_Error::errorWithCodeAndReason(
            -1, AppString("/PublishingPortal/Error/ThumbnailFailed=Failed to make the thumbnail"),
            QK_HTTPRequest::kErrorDomain));
        return false;
    }
    Progress(AppString("/PublishingPortal/Status/Archiving=Creating archive"), 0.4f);
    if (std::unique_ptr<QK_Error> failed =
            CreateSubmissionArchive(folder + ".zip", folder, [this] { return isCancelled(); })) {
        if (!StopIfCancelled())
            SetError(failed.release());
        return false;
    }
    return !StopIfCancelled();
}

// Sign-in

bool PublishTask::SignIn(QK_String& token) {
    QK_String stored;
    if (fDelegate->accessToken(stored) && !stored.IsEmpty() && ValidateAccessToken(stored.Std())) {
        token = stored;
        return true;
    }
    if (!fError) {
        std::string base;
        if (UrlForPortal(base))
            token = RequestAccessToken(base);
    }
    if (token.IsEmpty()) {
        if (!fError)
            SetError(QK_Error::errorWithCodeAndReason(PublishingPortal::kCancelledCode, "user cancelled",
                                                      PublishingPortal::kErrorDomain));
        return false;
    }
    fDelegate->saveAccessToken(token);
    return true;
}

bool PublishTask::UrlForPortal(std::string& base) {
    if (!fBaseAddress.empty()) {
        base = fBaseAddress;
        return true;
    }
    bool isFinal = false;
    const std::string server = fPortal->serverURL(isFinal);
    if (server.empty()) {
        SetError(QK_Error::errorWithCodeAndReason(
            -1, AppString("/PublishingPortal/Error/NoAddress=No address of the publishing portal is set"),
            QK_HTTPRequest::kErrorDomain));
        return false;
    }
    if (isFinal) {
        fBaseAddress = base = server;
        return true;
    }
    // Only a plain https address may receive the password that the next requests carry.
    std::unique_ptr<QK_HTTPRequest> request = NewRequest(server);
    QK_Error* error = nullptr;
    const int length = request->get(nullptr, &error);
    if (error) {
        SetError(error);
        return false;
    }
    const std::string address =
        request->responseCode() == kOk && length > 0 ? PortalAddressFromReply(request->response()) : std::string();
    if (address.empty()) {
        SetUnexpectedData();
        return false;
    }
    fBaseAddress = base = address;
    return true;
}

bool PublishTask::ValidateAccessToken(const std::string& token) {
    std::string base;
    if (!UrlForPortal(base))
        return false;
    std::unique_ptr<QK_HTTPRequest> request =
        NewRequest(base + "api/validateAccessToken.json?access_token=" + PercentEncode(token));
    QK_Error* error = nullptr;
    const bool answered = request->get(nullptr, &error) > 0;
    // An unanswered check only leads on to a new token.
    delete error;
    std::string result, user;
    if (!answered || request->responseCode() != kOk || !ContentIsJSON(*request) ||
        !ValueForKey(request->response(), "/result", result))
        return false;
    if (ValueForKey(request->response(), "/user_id", user))
        fUserId = user;
    return result == "true";
}

std::string PublishTask::RequestAccessToken(const std::string& base) {
    const std::string address = base + "api/requestAccessToken.json";
    std::unique_ptr<QK_HTTPRequest> request;
    int status = 0, logins = 0;
    for (;;) {
        request = NewRequest(address);
        if (status == kUnauthorized) {
            if (logins > 0)
                fPortal->reportError(fDocument.get(), QK_Error::errorWithCodeAndReason(
                                                          PublishingPortal::kAuthFailedCode,
                                                          AppString("/PublishingPortal/Error/AuthFailed=Your email "
                                                                    "or password is incorrect."),
                                                          PublishingPortal::kErrorDomain));
            if (logins == kMostLogins || isCancelled() || !fDelegate->authenticate(fPortal, request.get()))
                return {};
            ++logins;
        }
        QK_Error* error = nullptr;
        request->get(nullptr, &error);
        if (error) {
            SetError(error);
            return {};
        }
        status = request->responseCode();
        if (status != kUnauthorized)
            break;
    }
    std::string token, user;
    if (status != kOk || !ContentIsJSON(*request) || !ValueForKey(request->response(), "/access_token", token) ||
        token.empty()) {
        SetUnexpectedData();
        return {};
    }
    if (ValueForKey(request->response(), "/user_id", user))
        fUserId = user;
    return token;
}

std::vector<QK_String> PublishTask::GetSeries(const std::string& token) {
    std::vector<QK_String> names;
    std::string base;
    if (!UrlForPortal(base))
        return names;
    const std::string address = base + "api/getUserSeriesNames.json/" + PercentEncodePathStep(fUserId) +
                                "?access_token=" + PercentEncode(token);
    std::unique_ptr<QK_HTTPRequest> request = NewRequest(address);
    QK_Error* error = nullptr;
    const bool answered = request->get(nullptr, &error) > 0;
    // The job goes on without series, and a later failure must not show this one.
    delete error;
    nano::json_document json;
    if (!answered || !ContentIsJSON(*request) || !json.parse(request->response()) ||
        !json.has_object("/seriesNames", false))
        return names;
    const int count = json.size("/seriesNames");
    for (int i = 0; i < count; ++i)
        names.emplace_back(json.get("/seriesNames[%d]", i, ""));
    return names;
}

int PublishTask::AskDetails(const std::vector<QK_String>& names, QK_String& name, QK_String& series,
                            QK_String& synopsis, int& frame) {
    name = fDocumentName;
    return fDelegate->details(fDocument.get(), names, name, series, synopsis, frame);
}

std::unique_ptr<QK_HTTPRequest> PublishTask::NewRequest(const std::string& address) {
    std::unique_ptr<QK_HTTPRequest> request(QK_HTTPRequest::request(address.c_str()));
    request->setProgressDelegate(this);
    request->joinSession(fSession);
    return request;
}

// Upload

bool PublishTask::UploadSigningInAgain(QK_String& token, const std::string& archive, const std::string& thumbnail,
                                       const QK_String& name, const QK_String& series, const QK_String& synopsis) {
    Sent sent = Upload(token.Std(), archive, thumbnail, name, series, synopsis);
    if (sent != Sent::kSignInRefused)
        return sent == Sent::kSent;
    // The token expired, or was revoked, while the story was made ready: a new sign-in asks for e-mail and password.
    fDelegate->saveAccessToken("");
    token = QK_String();
    if (!SignIn(token))
        return false;
    sent = Upload(token.Std(), archive, thumbnail, name, series, synopsis);
    if (sent == Sent::kSignInRefused)
        SetError(QK_Error::errorWithCodeAndReason(
            -1,
            AppString("/PublishingPortal/Error/UploadSignInRefused=The portal did not accept your sign-in for the "
                      "upload. Nothing was published."),
            QK_HTTPRequest::kErrorDomain));
    return sent == Sent::kSent;
}

PublishTask::Sent PublishTask::Upload(const std::string& token, const std::string& archive,
                                      const std::string& thumbnail, const QK_String& name, const QK_String& series,
                                      const QK_String& synopsis) {
    Progress(AppString("/PublishingPortal/Status/Uploading=Uploading archive"), 0.5f);
    std::string base;
    if (!UrlForPortal(base))
        return Sent::kFailed;
    QK_HTTPForm form;
    form.addParameter(token.c_str(), "access_token");
    form.addParameter(name, "name");
    form.addParameter(fDocumentName.c_str(), "filename");
    form.addParameter(series, "series");
    form.addParameter(synopsis, "synopsis");
    form.addFileParameter(archive.c_str(), "zipfile");
    form.addFileParameter(thumbnail.c_str(), "thumbnail");
    std::unique_ptr<QK_HTTPRequest> request = NewRequest(base + "api/uploadSubmission.json");
    QK_Error* error = nullptr;
    request->post(nullptr, form, &error);
    std::printf("upload result: %d\n", error ? 0 : request->responseCode());
    // The series request may have left its own failure behind.
    fError.reset();
    if (error) {
        SetError(error);
        return Sent::kFailed;
    }
    if (request->responseCode() == kUnauthorized)
        return Sent::kSignInRefused;
    std::string id;
    if (request->responseCode() != kOk || !ContentIsJSON(*request) ||
        !ValueForKey(request->response(), "/submissionId", id)) {
        SetUnexpectedData();
        return Sent::kFailed;
    }
    GetSubmission(id);
    return Sent::kSent;
}

void PublishTask::GetSubmission(const std::string& id) {
    std::string base;
    if (!UrlForPortal(base))
        return;
    std::unique_ptr<QK_HTTPRequest> request = NewRequest(base + "api/getSubmission.json/" + PercentEncodePathStep(id));
    QK_Error* error = nullptr;
    if (request->get(nullptr, &error) > 0 && ContentIsJSON(*request))
        std::fprintf(stderr, "%s\n", request->response());
    delete error;
}

bool PublishTask::uploadProgress(double total, double sent) {
    if (isCancelled())
        return false;
    const float share = total > 0 ? float(sent / total) : 0.0f;
    Progress(AppString("/PublishingPortal/Progress/Uplopading=Uploading"), 0.5f + share / 2);
    return true;
}

// Errors and notifications

bool PublishTask::StopIfCancelled() {
    if (!isCancelled())
        return false;
    if (!fError)
        SetError(QK_Error::errorWithCodeAndReason(PublishingPortal::kCancelledCode, "user cancelled",
                                                  PublishingPortal::kErrorDomain));
    return true;
}

void PublishTask::SetError(QK_Error* error) {
    fError.reset(error);
}

void PublishTask::SetUnexpectedData() {
    SetError(QK_Error::errorWithCodeAndReason(-1, AppString(kUnexpectedData), QK_HTTPRequest::kErrorDomain));
}

void PublishTask::ReportSlot() {
    // A job that the user cancelled ends without a word.
    if (fError && !isCancelled())
        fPortal->reportError(fDocument.get(), fError.release());
}

void PublishTask::Progress(const char* status, float fraction) {
    const int percent = int(fraction * 100);
    if (percent == fLastPercent)
        return;
    fLastPercent = percent;
    Notify(kNotifyTaskProgress, status, fraction);
}

void PublishTask::Notify(int code, const char* status, float fraction) {
    QK_Message message(code);
    message.Set("status", status);
    if (code == kNotifyTaskProgress)
        message.Set("percent", fraction);
    message.SetPtr("identifier", static_cast<QK_Operation*>(this));
    QK_NotificationCenter::SharedCenter()->PostNotification(message);
}
