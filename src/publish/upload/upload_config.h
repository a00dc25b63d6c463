#pragma once

#include <functional>

#include "base/io/qk_path.h"
#include "base/text/qk_string.h"

class QK_Handler;

constexpr const char* kQKUploadService_YouTube = "kQKUploadService_YouTube";
constexpr const char* kQKUploadService_Facebook = "kQKUploadService_Facebook";

/// What an upload sends, and where its messages go.
struct QKUploadConfig {
    QK_String service;
    QK_String userName;
    QK_String password;
    QK_String title;
    QK_String description;
    QK_String keywords;  ///< comma-separated
    QK_Path movie;
    bool keepPrivate = false;
    int messageCode = 0;
    QK_Handler* messageHandler = nullptr;
    /// Brings the program back in front of the browser that signed in, on the main thread; may be empty.
    std::function<void()> bringToFront;
};

/// The outside addresses of the two services, all from the settings. An empty one stops its upload with code 4.
struct UploadServers {
    std::string redirectServer;  ///< the maker's support host, whose redirect service signs in to Facebook
    std::string facebookUpload;  ///< the video service's upload host; "/me/videos" is appended
    std::string facebookSite;    ///< its web site, for the page of the user's videos
    std::string youTubeSignIn;   ///< the sign-in page the browser shows
    std::string youTubeToken;    ///< where codes and refresh tokens become access tokens
    std::string youTubeRevoke;
    std::string youTubeUpload;  ///< the data interface's upload host
    std::string youTubeSite;    ///< its web site, for "/my_videos"
    std::string youTubeScope;
};

/// The keys and codes of the uploader message.
namespace UploadKey {
constexpr const char* kUploader = "UPLOADER";
constexpr const char* kDone = "DONE";
constexpr const char* kError = "ERROR";
constexpr const char* kErrorCode = "ERRORCODE";
constexpr const char* kURL = "URL";
constexpr const char* kBytesDone = "BYTESDONE";
constexpr const char* kBytesTotal = "BYTESTOTAL";
}  // namespace UploadKey

enum UploadFailure {
    kUploadNoData = 1,
    kUploadTooLarge = 2,
    kUploadAuthorization = 3,
    kUploadMissingValue = 4,
    kUploadNoStream = 5,
    kUploadServiceError = 6,
    kUploadTimedOut = 7,
    kUploadCantConnect = 8,
    kUploadCancelled = 9,
    kUploadBadConfig = -3,
};
