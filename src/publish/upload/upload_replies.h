#pragma once

#include <optional>
#include <string>

// How the video uploaders read what the services answer.

/// Where a Facebook sign-in stands, as the redirect service answers a poll.
struct SignInStatus {
    enum class Kind { kPending, kSignedIn, kRefused };
    Kind kind = Kind::kPending;
    std::string token;  ///< Never empty once signed in.
    std::string error;  ///< Never empty once refused.
};
/// Anything but an "authenticated" or "rejected" object is still pending. Signed in without a token is refused.
SignInStatus FacebookSignInStatus(const std::string& body);

/// The failure of an upload that a service answered as done, but in words other than a JSON object, such as a page of a
/// proxy in the way: nothing says that the video went up.
inline constexpr char kUnreadableReply[] = "The service's answer could not be read";

/// The failure of an upload that a service answered with an error that says nothing of why.
inline constexpr char kUnexplainedError[] = "The service reported an error without a message";

/// Whether `body` is one JSON object, as both services answer a finished upload.
bool IsJsonObject(const std::string& body);

/// Why the Facebook upload failed, or nothing when it went up: the service's error message, else for a status outside
/// 2xx the status line, else for an answer that is not a JSON object `kUnreadableReply`.
std::optional<std::string> FacebookUploadFailure(long status, const std::string& statusLine, const std::string& body);

/// The token service's answer: an access token, or why there is none.
struct TokenReply {
    std::string accessToken;
    std::string refreshToken;  ///< Empty when the service keeps the old one.
    std::string error;
};
TokenReply YouTubeTokenReply(long status, const std::string& statusLine, const std::string& body);

/// Why a YouTube upload that the service answered with a 2xx status did not go up, or nothing when it did: the service
/// answers a finished upload with the video it made, so an answer that is not a JSON object, or one that holds an
/// "error" member, is a failure. The service's message, else `kUnexplainedError`.
std::optional<std::string> YouTubeSentFailure(const std::string& body);

/// The message of a failed YouTube request: the service's, else the status line.
std::string YouTubeErrorMessage(const std::string& statusLine, const std::string& body);
