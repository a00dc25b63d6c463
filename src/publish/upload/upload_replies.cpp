/*
 * Turns the status, status line and JSON body of a service's answer into a result that the
 * uploaders act on. Each function parses the body into a document of its own and keeps no state
 * between calls.
 */
#include "publish/upload/upload_replies.h"

#include <algorithm>

#include "portable/nano/json_document.h"

namespace {

/// Whether a token can travel in a header line as it stands: a line break in it would end the line and begin another.
bool FitsInHeader(const std::string& token) {
    // The space and all below it fail, as does DEL. Taking the character as unsigned keeps bytes
    // from 0x80 up from counting as negative and failing too.
    return std::ranges::none_of(token, [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

}  // namespace

bool IsJsonObject(const std::string& body) {
    // Leading JSON white space is skipped; a blank body or an array such as [] is refused before
    // it is parsed.
    const size_t start = body.find_first_not_of(" \t\r\n");
    nano::json_document reply;
    return start != std::string::npos && body[start] == '{' && reply.parse(body);
}

SignInStatus FacebookSignInStatus(const std::string& body) {
    nano::json_document reply;
    // A body that does not parse gives an empty status, which leaves the outcome pending.
    const std::string status = reply.parse(body) ? reply.get("/status", "") : "";
    SignInStatus outcome;
    if (status == "rejected") {
        outcome.kind = SignInStatus::Kind::kRefused;
        outcome.error = reply.get("/reason", "");
        if (outcome.error.empty())
            outcome.error = "Unspecified Failure";
    } else if (status == "authenticated") {
        outcome.token = reply.get("/accessToken", "");
        outcome.kind = outcome.token.empty() ? SignInStatus::Kind::kRefused : SignInStatus::Kind::kSignedIn;
        if (outcome.token.empty())
            outcome.error = "Missing authentication token";
    }
    return outcome;
}

std::optional<std::string> FacebookUploadFailure(long status, const std::string& statusLine, const std::string& body) {
    nano::json_document reply;
    // IsJsonObject parses into a document of its own, so the body is parsed again here to be read.
    const bool object = IsJsonObject(body) && reply.parse(body);
    // Comes before the status check, so an error object sent with status 200 is still a failure,
    // even if its message is empty.
    if (object && reply.has_object("/error", false))
        return reply.get("/error/message", "");
    if (status < 200 || status > 299)
        return statusLine;
    if (!object)
        return kUnreadableReply;
    return std::nullopt;
}

TokenReply YouTubeTokenReply(long status, const std::string& statusLine, const std::string& body) {
    // A refusal is read too: the service says in it why.
    nano::json_document reply;
    const bool parsed = reply.parse(body);
    TokenReply outcome;
    if (status != 200 || !parsed || reply.get("/access_token", "").empty()) {
        // The most telling text wins: the description, else the error word, else the status line.
        outcome.error = reply.get("/error_description", reply.get("/error", statusLine));
        return outcome;
    }
    outcome.accessToken = reply.get("/access_token", "");
    if (!FitsInHeader(outcome.accessToken)) {
        // The caller takes an empty access token as the sign of failure, so the unusable one must
        // not stay.
        outcome.accessToken.clear();
        outcome.error = "The sign-in service sent an access token that cannot be used";
        return outcome;
    }
    outcome.refreshToken = reply.get("/refresh_token", "");
    return outcome;
}

std::optional<std::string> YouTubeSentFailure(const std::string& body) {
    nano::json_document reply;
    if (!IsJsonObject(body) || !reply.parse(body))
        return kUnreadableReply;
    if (!reply.has_object("/error", false))
        return std::nullopt;
    // The error is an object with a message, or a word of its own.
    std::string message = reply.get("/error/message", reply.get("/error", ""));
    return message.empty() ? kUnexplainedError : message;
}

std::string YouTubeErrorMessage(const std::string& statusLine, const std::string& body) {
    nano::json_document reply;
    reply.parse(body);
    return reply.get("/error/message", statusLine);
}
