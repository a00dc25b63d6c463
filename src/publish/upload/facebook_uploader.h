#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "publish/upload/background_transfer.h"
#include "publish/upload/native_uploader.h"

/// Uploads a movie to the user's videos on Facebook. The program holds no credentials of the service: the user signs
/// in in the browser through the maker's redirect service, which the uploader then polls for the outcome and the
/// access token; the movie goes in one multipart POST, streamed from its file.
class FacebookUploader : public NativeUploader {
public:
    /// How often the redirect service is asked, and for how long after the browser opened.
    struct Polling {
        std::chrono::milliseconds interval{3000};
        std::chrono::milliseconds limit{120000};
    };
    static Polling gPolling;

    FacebookUploader(const QKUploadConfig& config, const UploadServers& servers, std::string productCode,
                     std::string installation);
    ~FacebookUploader() override;

    int upload() override;
    void cancelUpload() override;

    /// The redirect service's address for "fbauth", "fbcheck" or "fbclear".
    std::string urlStringForAction(const char* action) const;
    static constexpr const char* kBoundary = "----------YpNv_Or_aNv_qdqMmtNO_$";

private:
    enum class State { kSigningIn, kPolling, kClearing, kUploading };

    void Authenticate();
    void CheckAuthStatus(std::chrono::milliseconds delay);
    void CheckAuthStatusCompleted(BackgroundTransfer::Result& result);
    void ClearState();
    void UploadVideoFile();
    void UploadVideoFileCompleted(BackgroundTransfer::Result& result);
    void HandleError(const std::string& message, int code);
    void Finish(int code, const std::string& error, const std::string& url = "");
    void Start(BackgroundTransfer::Request request, BackgroundTransfer::Done done);

    std::string fProductCode;
    std::string fInstallation;
    State fState = State::kSigningIn;
    std::unique_ptr<BackgroundTransfer> fConnection;
    std::string fToken;
    std::chrono::steady_clock::time_point fSignInStart;
    bool fDone = false;
};
