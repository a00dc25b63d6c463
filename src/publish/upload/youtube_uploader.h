#pragma once

#include <memory>
#include <string>
#include <vector>

#include "publish/upload/background_transfer.h"
#include "publish/upload/loopback_redirect.h"
#include "publish/upload/native_uploader.h"

/// Uploads a movie to the user's YouTube channel through the service's data interface. The user signs in in the
/// browser, which sends a code back to a loopback address of the program (with PKCE and a checked state); the
/// refresh token is kept in the secret store under "NAME: YouTube Login". The movie goes up as a resumable upload,
/// streamed from its file.
class YouTubeUploader : public NativeUploader {
public:
    YouTubeUploader(const QKUploadConfig& config, const UploadServers& servers, std::string clientName,
                    std::string clientSecret, std::string clientId);
    ~YouTubeUploader() override;

    int upload() override;
    void cancelUpload() override;

    /// The name of the stored sign-in.
    std::string KeychainItemName() const { return fClientName + ": YouTube Login"; }
    /// Keywords "a, b" become the tags "a" and " b".
    static std::vector<std::string> Tags(const std::string& keywords);
    /// The MIME type of a movie by its extension; `fallback` for an extension of no known movie type.
    static std::string MIMETypeForFilename(const std::string& name, const std::string& fallback);
    /// The JSON of the video resource: snippet and status.
    std::string VideoResource() const;
    /// The S256 challenge of a PKCE verifier.
    static std::string CodeChallenge(const std::string& verifier);

private:
    void SignIn();
    void ExchangeCode(const LoopbackRedirect::Query& query);
    void Refresh(const std::string& refreshToken);
    void TokenReceived(BackgroundTransfer::Result& result);
    void SignOut();
    void UploadVideo();
    void SendVideo(BackgroundTransfer::Result& result);
    void VideoSent(BackgroundTransfer::Result& result);
    void PostToken(const std::string& form);
    void Finish(int code, const std::string& error, const std::string& url = "");
    /// Done with the code of an HTTP failure: 3 for 403, else 6 with the service's message.
    void FinishWithReply(const BackgroundTransfer::Result& result);
    void Start(BackgroundTransfer::Request request, BackgroundTransfer::Done done, bool progress = false);

    std::string fClientName, fClientSecret, fClientId;
    std::string fVerifier;
    std::unique_ptr<LoopbackRedirect> fRedirect;
    std::unique_ptr<BackgroundTransfer> fTicket;
    std::unique_ptr<BackgroundTransfer> fRevoke;
    std::string fAccessToken;
    bool fUserCancelled = false;
    bool fDone = false;
};
