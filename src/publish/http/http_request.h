#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

#include "base/text/percent_encode.h"
#include "base/util/qk_error.h"
#include "publish/http/idle_watch.h"

class QK_HTTPForm;
class QK_HTTPSession;

/// What a request asks of its caller while it runs. Both calls come on the request's thread.
class HTTPRequestDelegate {
public:
    /// During a POST, in bytes. False aborts the transfer.
    virtual bool uploadProgress(double total, double sent) = 0;
    /// Asked now and then during every request, so that a cancelled job need not wait for a silent server.
    virtual bool transferMayGoOn() { return true; }

protected:
    ~HTTPRequestDelegate() = default;
};

/// One blocking HTTP request over one transfer handle: GET or multipart POST, the reply gathered in memory.
///
/// Every request connects within 30 s and gives up, with the transfer library's time-out, 60 s after the last byte
/// that went either way, but has no limit on its whole length, which would cut long uploads. A reply longer than
/// `kLargestReply` fails the request with the transfer library's "maximum file size exceeded".
class QK_HTTPRequest {
public:
    static constexpr long kConnectSeconds = 30;
    /// Seconds. Tests shorten it.
    static inline long gIdleSeconds = 60;
    static constexpr const char* kErrorDomain = "QKErrorDomain";

    [[nodiscard]] static QK_HTTPRequest* request(const char* address) { return new QK_HTTPRequest(address); }
    explicit QK_HTTPRequest(const char* address);
    ~QK_HTTPRequest();
    QK_HTTPRequest(const QK_HTTPRequest&) = delete;
    QK_HTTPRequest& operator=(const QK_HTTPRequest&) = delete;

    void setProgressDelegate(HTTPRequestDelegate* delegate) { fDelegate = delegate; }
    /// Lets the request take up a connection that an earlier one of the session left open, and leave its own.
    void joinSession(const QK_HTTPSession& session);
    void ignoreSSLErrors(bool ignore) { fIgnoreSSLErrors = ignore; }
    /// The password never reaches a log: it goes to the transfer library alone.
    void addBasicAuthentication(const char* user, const char* password);
    void addHeader(const char* line);
    bool hasCredentials() const { return !fCredentials.empty(); }

    int responseCode() const { return fResponseCode; }
    /// Null when the reply had none, or no request was made.
    const char* contentType() const { return fHasContentType ? fContentType.c_str() : nullptr; }
    const char* response() const { return fResponse.c_str(); }
    const std::string& address() const { return fAddress; }

    /// Each returns the length of the reply body, or 0 with a transport error in the slot. Any failure of the
    /// transfer counts, also one after the status line; the status is then still the server's.
    int get(const char* suffix, QK_Error** error);
    int post(const char* suffix, const QK_HTTPForm& form, QK_Error** error);

private:
    int Perform(const char* suffix, bool isPost, QK_Error** error);
    static size_t OnBody(char* data, size_t size, size_t count, void* request);
    static int OnProgress(void* request, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded);

    CURL* fHandle = nullptr;
    std::string fAddress;
    std::string fResponse;
    std::string fContentType;
    bool fHasContentType = false;
    HTTPRequestDelegate* fDelegate = nullptr;
    int fResponseCode = 0;
    bool fIgnoreSSLErrors = false;
    bool fPosting = false;
    std::optional<IdleWatch> fIdle;  ///< Of the transfer under way.
    bool fGaveUp = false;            ///< The transfer was ended for its silence.
    bool fTooLarge = false;          ///< The transfer was ended as its reply grew too large to hold.
    std::string fCredentials;        ///< "user:password"
    curl_slist* fHeaders = nullptr;
};

/// The address without the "/" at its end, to which a path is added.
std::string WithoutTrailingSlash(std::string address);
