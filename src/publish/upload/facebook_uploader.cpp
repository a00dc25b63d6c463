/*
 * Uploads a movie through a chain of background requests, each started when the one before it
 * completes: polls for the browser sign-in, the clearing request, then the multipart POST.
 * fConnection holds the request in flight, so replacing or resetting it cancels that request and
 * its callbacks. Failures found by upload() itself are returned as its code; later outcomes go
 * through Finish, which reports once per upload.
 */
#include "publish/upload/facebook_uploader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "base/text/xml_text.h"
#include "publish/http/http_request.h"
#include "publish/upload/browser.h"
#include "publish/upload/upload_replies.h"

FacebookUploader::Polling FacebookUploader::gPolling;

namespace {

/// A file extension that can stand inside a quoted header parameter.
std::string SafeExtension(const std::string& extension) {
    // A quote or a line break would end the filename parameter or its header line early, so such
    // characters are dropped: m"p4 becomes mp4.
    std::string safe;
    for (const char c : extension)
        if (c != '"' && c != '\\' && !std::iscntrl(static_cast<unsigned char>(c)))
            safe += c;
    return safe;
}

}  // namespace

FacebookUploader::FacebookUploader(const QKUploadConfig& config, const UploadServers& servers, std::string productCode,
                                   std::string installation)
    : NativeUploader(config, servers), fProductCode(std::move(productCode)), fInstallation(std::move(installation)) {}

FacebookUploader::~FacebookUploader() = default;

std::string FacebookUploader::urlStringForAction(const char* action) const {
    // The three actions carry the same state, which ties the polls to the page opened in the
    // browser.
    return WithoutTrailingSlash(fServers.redirectServer) + "/redirect?f=" + action +
           "&state=" + PercentEncode(fProductCode) + "_" + PercentEncode(fInstallation);
}

// A code other than 0 means that nothing was started and no end is reported. After 0 the outcome
// comes through Finish, which may already have run by then if the browser could not be opened.
int FacebookUploader::upload() {
    fConnection.reset();
    fToken.clear();
    fDone = false;
    if (fProductCode.empty() || fInstallation.empty() || fConfig.movie.IsEmpty() || fConfig.title.IsEmpty() ||
        fConfig.description.IsEmpty() || fServers.redirectServer.empty() || fServers.facebookUpload.empty())
        return kUploadMissingValue;
    if (fConfig.movie.FileSize() <= 0)
        return kUploadNoData;
    // Tries the file before the user is sent to sign in; the body that is really sent is opened
    // later, in UploadVideoFile.
    if (StreamedBody probe("", fConfig.movie.Std(), ""); !probe.Open())
        return kUploadNoStream;
    Authenticate();
    return 0;
}

void FacebookUploader::cancelUpload() {
    // The request in flight, or the wait before the next poll, ends here; nothing it does is reported.
    Finish(kUploadCancelled, "");
}

void FacebookUploader::Authenticate() {
    fConnection.reset();
    fState = State::kSigningIn;
    if (!OpenInBrowser(urlStringForAction("fbauth")))
        return HandleError("Could not open authentication url", kUploadCantConnect);
    fState = State::kPolling;
    // The polling limit counts from here, once the browser has been launched, and the first poll
    // goes out without a delay.
    fSignInStart = std::chrono::steady_clock::now();
    CheckAuthStatus({});
}

void FacebookUploader::Start(BackgroundTransfer::Request request, BackgroundTransfer::Done done) {
    request.headers.push_back("Cache-Control: no-cache");
    // The callbacks can hold `this` because the uploader owns the transfer: destroying either one
    // stops their delivery.
    fConnection = std::make_unique<BackgroundTransfer>(
        std::move(request),
        [this](std::uint64_t sent, std::uint64_t total) {
            // Only the movie's bytes are reported as progress, not the sign-in requests.
            if (fState == State::kUploading)
                SendProgress(sent, total);
        },
        std::move(done));
}

// The delay is spent on the transfer's worker, so the main thread stays free and a cancel cuts the
// wait short.
void FacebookUploader::CheckAuthStatus(std::chrono::milliseconds delay) {
    BackgroundTransfer::Request request;
    request.address = urlStringForAction("fbcheck");
    request.delay = delay;
    Start(std::move(request), [this](BackgroundTransfer::Result& result) { CheckAuthStatusCompleted(result); });
}

void FacebookUploader::CheckAuthStatusCompleted(BackgroundTransfer::Result& result) {
    // The transfer may be destroyed inside its own completion: it calls a copy of the callback,
    // and the posted call keeps `result` alive.
    fConnection.reset();
    std::string error;
    // One failed request ends the sign-in; only an answer that is neither signed in nor refused
    // leads to another poll.
    if (result.code != CURLE_OK) {
        error = result.error;
    } else {
        const SignInStatus status = FacebookSignInStatus(result.body);
        if (status.kind == SignInStatus::Kind::kSignedIn) {
            fToken = status.token;
            return ClearState();
        }
        // The limit is tested when an answer arrives, so the sign-in can outlast it: with 3 s and
        // 120 s, an answer at 119 s still brings a poll at 122 s.
        if (status.kind == SignInStatus::Kind::kRefused)
            error = status.error;
        else if (std::chrono::steady_clock::now() - fSignInStart < gPolling.limit)
            return CheckAuthStatus(gPolling.interval);
        else
            error = "Timed Out";
    }
    HandleError(error, kUploadAuthorization);
}

void FacebookUploader::ClearState() {
    fState = State::kClearing;
    BackgroundTransfer::Request request;
    request.address = urlStringForAction("fbclear");
    // Whatever the service answers, the token is what counts.
    Start(std::move(request), [this](BackgroundTransfer::Result&) {
        fConnection.reset();
        if (!fToken.empty())
            UploadVideoFile();
    });
}

void FacebookUploader::UploadVideoFile() {
    if (fConfig.bringToFront)
        fConfig.bringToFront();
    fState = State::kUploading;
    BackgroundTransfer::Request request;
    request.method = "POST";
    // Title, description and token travel in the query, so the multipart body holds nothing but
    // the file. Encoding keeps an "&" in the title from starting a new parameter.
    request.address = WithoutTrailingSlash(fServers.facebookUpload) +
                      "/me/videos?title=" + PercentEncode(Utf8SafeText(fConfig.title.View())) +
                      "&description=" + PercentEncode(Utf8SafeText(fConfig.description.View())) +
                      "&access_token=" + PercentEncode(fToken);
    request.headers.push_back(std::string("Content-Type: multipart/form-data; boundary=") + kBoundary);
    // The delimiter in the body is the boundary with "--" before it, and the closing one has "--"
    // after it too. The blank line ends the part's headers, and the file's bytes follow directly.
    const std::string head = std::string("--") + kBoundary +
                             "\r\nContent-Disposition: form-data; name=\"video\"; filename=\"video." +
                             SafeExtension(fConfig.movie.Extension().Std()) + "\"\r\n\r\n";
    const std::string tail = std::string("\r\n--") + kBoundary + "--\r\n";
    request.streamed = std::make_unique<StreamedBody>(head, fConfig.movie.Std(), tail);
    // The file may have gone or changed during the sign-in, so the earlier probe is not enough.
    if (!request.streamed->Open())
        return HandleError("Error reading file from disk", kUploadNoData);
    Start(std::move(request), [this](BackgroundTransfer::Result& result) { UploadVideoFileCompleted(result); });
}

void FacebookUploader::UploadVideoFileCompleted(BackgroundTransfer::Result& result) {
    fConnection.reset();
    // This comes first because a failed read also aborts the transfer with a code of its own,
    // which FailureKind would report as the service's error.
    if (result.readFailed)
        return Finish(kUploadNoData, "Error reading file from disk");
    if (result.code != CURLE_OK)
        return Finish(BackgroundTransfer::FailureKind(result), result.error);
    // An HTTP error can still be a completed transfer with code 0, so the status and the body are
    // examined too.
    if (const std::optional<std::string> failure = FacebookUploadFailure(result.status, result.statusLine, result.body))
        return Finish(kUploadServiceError, *failure);
    Finish(0, "", fServers.facebookSite.empty() ? "" : WithoutTrailingSlash(fServers.facebookSite) + "/me/videos");
}

void FacebookUploader::HandleError(const std::string& message, int code) {
    Finish(code, message);
}

void FacebookUploader::Finish(int code, const std::string& error, const std::string& url) {
    fConnection.reset();
    fToken.clear();
    if (fDone)
        return;
    // Set before the report, so that a receiver that cancels from within it causes no second one.
    fDone = true;
    SendDone(code, error, url);
}
