/*
 * Takes a movie from sign-in to finished upload as a chain of callbacks. The upload starts either
 * by refreshing a stored token or by opening the browser while a loopback redirect waits for the
 * code; both ways meet in PostToken. From there TokenReceived, UploadVideo, SendVideo and
 * VideoSent follow, each request being started through Start and held in fTicket. Once started,
 * the chain ends in Finish, which drops the pending request and redirect and lets only one DONE
 * out.
 */
#include "publish/upload/youtube_uploader.h"

#include <curl/curl.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <string_view>
#include <utility>

#include "base/io/qk_path.h"
#include "base/text/app_strings.h"
#include "base/text/xml_text.h"
#include "engine/engine_host.h"
#include "platform/secret_store.h"
#include "publish/http/http_request.h"
#include "publish/upload/browser.h"
#include "publish/upload/upload_replies.h"

namespace {

// These values are both the places of the buttons in the question and the answers its result is
// compared with, so the two uses must stay in step.
enum { kUploadButton, kCancelButton, kSwitchButton };

// Encodes three bytes at a time as four digits of the URL alphabet, without padding, so the text
// can stand in an address unescaped. The single byte 0xFF becomes 0xFF0000, whose first two digits
// are 63 and 48, giving "_w".
std::string Base64Url(const unsigned char* bytes, size_t count) {
    constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    for (size_t i = 0; i < count; i += 3) {
        const unsigned value = unsigned(bytes[i]) << 16 | (i + 1 < count ? unsigned(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < count ? unsigned(bytes[i + 2]) : 0);
        // A last group of one byte gives two digits and one of two bytes gives three; 32 bytes
        // thus make 40 digits from ten full groups and 3 from the rest.
        const size_t digits = std::min<size_t>(4, count - i + 1);
        for (size_t d = 0; d < digits; ++d)
            text += kDigits[(value >> (18 - 6 * d)) & 63];
    }
    return text;
}

/// 32 random bytes as 43 characters.
std::string RandomText() {
    unsigned char bytes[32];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // The call may bring fewer bytes than asked for, or fail when a signal interrupts it, so
        // the loop goes on until the array is full.
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0)
            filled += size_t(got);
    }
    return Base64Url(bytes, sizeof bytes);
}

/// The text as a JSON string. A byte that begins no UTF-8 character, as in a file name of an older encoding, becomes
/// U+FFFD: JSON is UTF-8, and the service refuses anything else.
std::string JSONText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : Utf8SafeText(text)) {
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                    quoted += escape;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

}  // namespace

YouTubeUploader::YouTubeUploader(const QKUploadConfig& config, const UploadServers& servers, std::string clientName,
                                 std::string clientSecret, std::string clientId)
    : NativeUploader(config, servers),
      fClientName(std::move(clientName)),
      fClientSecret(std::move(clientSecret)),
      fClientId(std::move(clientId)) {}

YouTubeUploader::~YouTubeUploader() = default;

// Splits at each comma and leaves the pieces as they are, blanks included: "a, b" gives "a" and "
// b".
std::vector<std::string> YouTubeUploader::Tags(const std::string& keywords) {
    std::vector<std::string> tags;
    size_t start = 0;
    for (;;) {
        const size_t comma = keywords.find(',', start);
        // Without a further comma the count is far beyond the end, and substr cuts it to the rest
        // of the text.
        tags.push_back(keywords.substr(start, comma - start));
        if (comma == std::string::npos)
            return tags;
        start = comma + 1;
    }
}

std::string YouTubeUploader::MIMETypeForFilename(const std::string& name, const std::string& fallback) {
    // The types that movie files are registered under. The path's own table, which sorts files into kinds, gives
    // one type to every MPEG family.
    static constexpr std::pair<std::string_view, std::string_view> kMovieTypes[] = {
        {"mp4", "video/mp4"},        {"m4v", "video/x-m4v"}, {"mov", "video/quicktime"}, {"qt", "video/quicktime"},
        {"mpg", "video/mpeg"},       {"mpeg", "video/mpeg"}, {"avi", "video/x-msvideo"}, {"webm", "video/webm"},
        {"mkv", "video/x-matroska"}, {"3gp", "video/3gpp"},
    };
    const QK_String extension = QK_Path(name.c_str()).Extension();
    for (const auto& [known, type] : kMovieTypes)
        if (extension.Std() == known)
            return std::string(type);
    return fallback;
}

// The digest is taken over the characters of the verifier, not the random bytes behind them,
// because those characters are what ExchangeCode later sends for the service to hash and compare.
std::string YouTubeUploader::CodeChallenge(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return Base64Url(digest, sizeof digest);
}

// Builds the JSON that describes the video. Its two members, snippet and status, are the parts
// that UploadVideo names in its address, so both must change together.
std::string YouTubeUploader::VideoResource() const {
    std::string tags;
    // Even an empty tag adds its two quotes, so an empty list here means that this is the first
    // tag and needs no comma.
    for (const std::string& tag : Tags(fConfig.keywords.Std()))
        tags += (tags.empty() ? "" : ",") + JSONText(tag);
    return "{\"snippet\":{\"title\":" + JSONText(fConfig.title.Std()) +
           ",\"description\":" + JSONText(fConfig.description.Std()) + ",\"tags\":[" + tags +
           "]},\"status\":{\"privacyStatus\":\"" + (fConfig.keepPrivate ? "private" : "public") + "\"}}";
}

// A nonzero result means that nothing was started and no DONE was sent. After 0 the outcome comes
// as DONE, which may already have been sent when the sign-in fails at once.
int YouTubeUploader::upload() {
    fUserCancelled = false;
    fDone = false;
    // The user name and password of the settings play no part in this sign-in, so they are not asked for.
    for (const std::string* value : {&fClientName, &fClientSecret, &fClientId, &fServers.youTubeSignIn,
                                     &fServers.youTubeToken, &fServers.youTubeUpload, &fServers.youTubeScope})
        if (value->empty())
            return kUploadMissingValue;
    if (fConfig.movie.IsEmpty() || fConfig.title.IsEmpty() || fConfig.description.IsEmpty() ||
        fConfig.keywords.IsEmpty())
        return kUploadMissingValue;

    // A stored refresh token spares the user the browser, but the user is asked first whose
    // account is meant.
    if (const std::optional<std::string> stored = SecretStore::Load(KeychainItemName()); stored && !stored->empty()) {
        EngineAlert question{.fKind = EngineAlert::Kind::Question};
        question.fLines[0] = AppString(
            "/Uploader/UploadWithCurrentUserOrSwitch=Upload with the currently signed in user or switch users?");
        question.fButtons[kUploadButton] = AppString("/Uploader/Upload=Upload");
        question.fButtons[kCancelButton] = AppString("/Strings/Cancel=Cancel");
        question.fButtons[kSwitchButton] = AppString("/Uploader/SwitchUsers=Switch Users");
        switch (EngineHost::Current().Alert(question)) {
            case kUploadButton: Refresh(*stored); return 0;
            case kSwitchButton: break;
            // Cancel and any other answer end here, before a request is made and with the stored
            // token untouched.
            default: return kUploadCancelled;
        }
    }
    // Reached without a usable stored token or after Switch Users. The old token goes before the
    // new sign-in begins, so one that is broken off leaves no earlier user stored.
    SignOut();
    SignIn();
    return 0;
}

void YouTubeUploader::cancelUpload() {
    fUserCancelled = true;
    Finish(kUploadCancelled, "");
}

// Makes a new verifier and state for each attempt. The verifier stays in fVerifier until
// ExchangeCode sends it, while the state goes to the redirect, which accepts only a request that
// carries it.
void YouTubeUploader::SignIn() {
    fVerifier = RandomText();
    const std::string state = RandomText();
    // Must listen before the browser opens, since the sign-in address contains its port.
    fRedirect = std::make_unique<LoopbackRedirect>(
        state, [this](const LoopbackRedirect::Query& query) { ExchangeCode(query); });
    if (fRedirect->Port() == 0)
        return Finish(kUploadCantConnect, "No loopback address for the sign-in");
    // The configured address may already hold a query, in which case the parameters go on with an
    // ampersand. State and challenge need no escaping, as both come from Base64Url.
    const std::string address =
        fServers.youTubeSignIn + (fServers.youTubeSignIn.find('?') == std::string::npos ? "?" : "&") +
        "client_id=" + PercentEncode(fClientId) + "&redirect_uri=" + PercentEncode(fRedirect->Address()) +
        "&response_type=code&scope=" + PercentEncode(fServers.youTubeScope) + "&state=" + state +
        "&code_challenge=" + CodeChallenge(fVerifier) + "&code_challenge_method=S256";
    if (!OpenInBrowser(address))
        Finish(kUploadCantConnect, "Could not open authentication url");
}

void YouTubeUploader::ExchangeCode(const LoopbackRedirect::Query& query) {
    // Read before the redirect is dropped: the token request must name the same address as the
    // sign-in did.
    const std::string redirect = fRedirect->Address();
    fRedirect.reset();
    // A user who declines in the browser counts as having cancelled; other errors are reported as
    // failed authorization.
    if (const auto error = query.find("error"); error != query.end())
        return Finish(error->second == "access_denied" ? kUploadCancelled : kUploadAuthorization, error->second);
    const auto code = query.find("code");
    if (code == query.end())
        return Finish(kUploadAuthorization, "The sign-in brought no code");
    // The verifier goes out only now, and proves that the code is redeemed by the one who began
    // the sign-in.
    PostToken("grant_type=authorization_code&code=" + PercentEncode(code->second) +
              "&client_id=" + PercentEncode(fClientId) + "&client_secret=" + PercentEncode(fClientSecret) +
              "&redirect_uri=" + PercentEncode(redirect) + "&code_verifier=" + fVerifier);
}

void YouTubeUploader::Refresh(const std::string& refreshToken) {
    PostToken("grant_type=refresh_token&refresh_token=" + PercentEncode(refreshToken) +
              "&client_id=" + PercentEncode(fClientId) + "&client_secret=" + PercentEncode(fClientSecret));
}

// Sends a form that the caller has already escaped. Code exchange and refresh differ only in that
// form, so both continue in TokenReceived.
void YouTubeUploader::PostToken(const std::string& form) {
    BackgroundTransfer::Request request;
    request.method = "POST";
    request.address = fServers.youTubeToken;
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    request.body = form;
    Start(std::move(request), [this](BackgroundTransfer::Result& result) { TokenReceived(result); });
}

void YouTubeUploader::TokenReceived(BackgroundTransfer::Result& result) {
    fTicket.reset();
    // A transfer that failed has no answer to read, so its own error is reported before the body
    // is looked at.
    if (result.code != CURLE_OK)
        return Finish(BackgroundTransfer::FailureKind(result), result.error);
    const TokenReply reply = YouTubeTokenReply(result.status, result.statusLine, result.body);
    if (reply.accessToken.empty())
        return Finish(kUploadAuthorization, reply.error);
    fAccessToken = reply.accessToken;
    // An answer without a refresh token leaves the stored one in place, so it must not be
    // overwritten with an empty text.
    if (!reply.refreshToken.empty())
        SecretStore::Save(KeychainItemName(), reply.refreshToken);
    UploadVideo();
}

void YouTubeUploader::SignOut() {
    // Loaded before it is removed, because the revocation has to name it.
    const std::optional<std::string> stored = SecretStore::Load(KeychainItemName());
    SecretStore::Remove(KeychainItemName());
    if (!stored || stored->empty() || fServers.youTubeRevoke.empty())
        return;
    // Nobody waits for the answer; the request runs while the uploader lives.
    BackgroundTransfer::Request revoke;
    revoke.method = "POST";
    revoke.address = fServers.youTubeRevoke;
    revoke.headers = {"Content-Type: application/x-www-form-urlencoded"};
    revoke.body = "token=" + PercentEncode(*stored);
    // Kept apart from fTicket, which the sign-in's next request takes over and Finish clears;
    // either would drop the revocation.
    fRevoke = std::make_unique<BackgroundTransfer>(std::move(revoke), nullptr, nullptr);
}

void YouTubeUploader::UploadVideo() {
    // Opens the file only to test it, so an unreadable movie fails before the service is asked for
    // a session. The probe closes it again at the end of the statement.
    if (StreamedBody probe("", fConfig.movie.Std(), ""); !probe.Open())
        return Finish(kUploadNoData, "Error reading file from disk");
    BackgroundTransfer::Request request;
    request.method = "POST";
    request.address = WithoutTrailingSlash(fServers.youTubeUpload) +
                      "/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status";
    const QK_Path movie = fConfig.movie;
    // This first request carries only the description and announces the size and type of the movie
    // that SendVideo sends afterwards.
    request.headers = {"Authorization: Bearer " + fAccessToken, "Content-Type: application/json; charset=UTF-8",
                       "X-Upload-Content-Length: " + std::to_string(movie.FileSize()),
                       "X-Upload-Content-Type: " + MIMETypeForFilename(movie.Name().Std(), "video/mp4")};
    request.body = VideoResource();
    Start(std::move(request), [this](BackgroundTransfer::Result& result) { SendVideo(result); });
}

void YouTubeUploader::SendVideo(BackgroundTransfer::Result& result) {
    fTicket.reset();
    if (result.code != CURLE_OK)
        return Finish(BackgroundTransfer::FailureKind(result), result.error);
    // Even a 2xx answer is a failure without a location, for there is then no session address to
    // send the movie to.
    if (result.status < 200 || result.status > 299 || result.location.empty())
        return FinishWithReply(result);
    BackgroundTransfer::Request request;
    request.method = "PUT";
    // The session address carries the authorisation; the token itself stays with the service's own host.
    request.address = result.location;
    request.headers = {"Content-Type: " + MIMETypeForFilename(fConfig.movie.Name().Std(), "video/mp4")};
    request.streamed = std::make_unique<StreamedBody>("", fConfig.movie.Std(), "");
    // Opened anew, as the file may have gone since the probe, and before the transfer starts,
    // since the body's size is known only once it is open.
    if (!request.streamed->Open())
        return Finish(kUploadNoData, "Error reading file from disk");
    // Only this request reports progress, so the byte counts the handler sees are those of the
    // movie and not of the small requests before it.
    Start(
        std::move(request), [this](BackgroundTransfer::Result& sent) { VideoSent(sent); }, true);
}

void YouTubeUploader::VideoSent(BackgroundTransfer::Result& result) {
    fTicket.reset();
    // Looked at before the transfer's code, so that a file that reads short is reported as a disk
    // error and not as trouble with the connection.
    if (result.readFailed)
        return Finish(kUploadNoData, "Error reading file from disk");
    if (result.code != CURLE_OK)
        return Finish(BackgroundTransfer::FailureKind(result), result.error);
    if (result.status < 200 || result.status > 299)
        return FinishWithReply(result);
    // A 2xx status alone does not prove success; the body must be an object without an error.
    if (const std::optional<std::string> failure = YouTubeSentFailure(result.body))
        return Finish(kUploadServiceError, *failure);
    // The address given is the page of the user's videos, not of this one; without a configured
    // site, DONE carries no URL.
    Finish(0, "", fServers.youTubeSite.empty() ? "" : WithoutTrailingSlash(fServers.youTubeSite) + "/my_videos");
}

// Status 403 is reported as failed authorization and every other one as a service error, including
// a 2xx answer that lacked the session address.
void YouTubeUploader::FinishWithReply(const BackgroundTransfer::Result& result) {
    Finish(result.status == 403 ? kUploadAuthorization : kUploadServiceError,
           YouTubeErrorMessage(result.statusLine, result.body));
}

// Takes over fTicket, so a request still held there is dropped. The progress callback is set for
// each request but passes nothing on unless asked to.
void YouTubeUploader::Start(BackgroundTransfer::Request request, BackgroundTransfer::Done done, bool progress) {
    fTicket = std::make_unique<BackgroundTransfer>(
        std::move(request),
        [this, progress](std::uint64_t sent, std::uint64_t total) {
            if (progress)
                SendProgress(sent, total);
        },
        std::move(done));
}

void YouTubeUploader::Finish(int code, const std::string& error, const std::string& url) {
    // Done ahead of the check, so a repeated call still drops whatever is pending, though it sends
    // nothing.
    fTicket.reset();
    fRedirect.reset();
    if (fDone)
        return;
    // Set before the message goes out, because the handler runs within SendDone and may cancel
    // from there; that call then finds the upload done and sends no second DONE.
    fDone = true;
    SendDone(code, error, url);
}
