/*
 * Runs blocking transfers with libcurl. `get` and `post` both end in `Perform`, which clears the
 * state of the last transfer, sets the handle's options and waits while the library calls back on
 * the same thread: `OnBody` gathers the reply, `OnProgress` watches for silence and asks the
 * delegate. A callback can only stop the transfer, so it leaves its reason in a flag, from which
 * `Perform` then picks the error to report.
 */
#include "publish/http/http_request.h"

#include <mutex>

#include "portable/pico/pico_curl.h"
#include "publish/http/http_form.h"
#include "publish/http/http_session.h"
#include "publish/http/reply_limit.h"

namespace {

// Requests may be made on several threads; the flag lets one of them set up the library while the
// others wait for it.
std::once_flag gCurlReady;

/// Builds the multipart body; file parts are read from disk as they are sent.
curl_mime* MakeMime(CURL* handle, const QK_HTTPForm& form) {
    // The caller owns the result and frees it after the transfer. A form that fails midway is
    // freed here with the parts it already has.
    curl_mime* mime = curl_mime_init(handle);
    for (const QK_HTTPForm::Field& field : form.Fields()) {
        curl_mimepart* part = curl_mime_addpart(mime);
        // A file part keeps just the path, so the file must stay in place until the transfer ends.
        const CURLcode made = field.isFile ? curl_mime_filedata(part, field.value.c_str())
                                           : curl_mime_data(part, field.value.data(), field.value.size());
        if (!part || made != CURLE_OK || curl_mime_name(part, field.name.c_str()) != CURLE_OK) {
            curl_mime_free(mime);
            return nullptr;
        }
    }
    return mime;
}

}  // namespace

QK_HTTPRequest::QK_HTTPRequest(const char* address) : fAddress(address ? address : "") {
    std::call_once(gCurlReady, [] { curl_global_init(CURL_GLOBAL_ALL); });
    fHandle = pico_curl_handle_create();
}

QK_HTTPRequest::~QK_HTTPRequest() {
    // The handle still points to the header list, which the library does not copy, so the handle
    // goes first.
    if (fHandle)
        curl_easy_cleanup(fHandle);
    curl_slist_free_all(fHeaders);
}

void QK_HTTPRequest::joinSession(const QK_HTTPSession& session) {
    if (fHandle && session.Handle())
        curl_easy_setopt(fHandle, CURLOPT_SHARE, session.Handle());
}

void QK_HTTPRequest::addBasicAuthentication(const char* user, const char* password) {
    // The library splits this at the first colon, so a password may hold colons itself.
    fCredentials = std::string(user ? user : "") + ":" + (password ? password : "");
}

void QK_HTTPRequest::addHeader(const char* line) {
    if (line)
        fHeaders = curl_slist_append(fHeaders, line);
}

int QK_HTTPRequest::get(const char* suffix, QK_Error** error) {
    return Perform(suffix, false, error);
}

int QK_HTTPRequest::post(const char* suffix, const QK_HTTPForm& form, QK_Error** error) {
    curl_mime* mime = fHandle ? MakeMime(fHandle, form) : nullptr;
    if (!mime) {
        if (error)
            *error = QK_Error::errorWithCodeAndReason(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY),
                                                      kErrorDomain);
        return 0;
    }
    curl_easy_setopt(fHandle, CURLOPT_MIMEPOST, mime);
    const int length = Perform(suffix, true, error);
    // The handle keeps a pointer to the form; it is detached before the form is freed, or a later
    // transfer would use freed memory.
    curl_easy_setopt(fHandle, CURLOPT_MIMEPOST, nullptr);
    curl_mime_free(mime);
    return length;
}

int QK_HTTPRequest::Perform(const char* suffix, bool isPost, QK_Error** error) {
    if (!fHandle) {
        if (error)
            *error = QK_Error::errorWithCodeAndReason(CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT),
                                                      kErrorDomain);
        return 0;
    }
    const std::string address = fAddress + (suffix ? suffix : "");
    fResponse.clear();
    fHasContentType = false;
    fPosting = isPost;
    pico_curl_handle_set_url(fHandle, address.c_str());
    curl_easy_setopt(fHandle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(fHandle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(fHandle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(fHandle, CURLOPT_XFERINFODATA, this);
    // Without this the library does not call `OnProgress`, and neither the idle limit nor a
    // cancellation would work.
    curl_easy_setopt(fHandle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(fHandle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // A reply that announces more is refused before its body comes; one that does not is cut by `OnBody`.
    curl_easy_setopt(fHandle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kLargestReply));
    fTooLarge = false;
    // A new watch for each transfer, made before it starts because `OnProgress` uses it unchecked.
    // Its time runs from the first progress call.
    fIdle.emplace(std::chrono::seconds(gIdleSeconds));
    fGaveUp = false;
    curl_easy_setopt(fHandle, CURLOPT_HTTPHEADER, fHeaders);
    if (fIgnoreSSLErrors) {
        curl_easy_setopt(fHandle, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(fHandle, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    if (!fCredentials.empty()) {
        curl_easy_setopt(fHandle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(fHandle, CURLOPT_USERPWD, fCredentials.c_str());
    }
    // Puts the handle back to GET, as an earlier `post` may have left it set for POST.
    if (!isPost)
        curl_easy_setopt(fHandle, CURLOPT_HTTPGET, 1L);

    CURLcode result = curl_easy_perform(fHandle);
    // The library gives the same code whether the watch or the delegate ended the transfer. Only
    // silence becomes a time-out; a refusal by the delegate stays an abort.
    if (result == CURLE_ABORTED_BY_CALLBACK && fGaveUp)
        result = CURLE_OPERATION_TIMEDOUT;
    if (result == CURLE_WRITE_ERROR && fTooLarge)
        result = CURLE_FILESIZE_EXCEEDED;
    // Read before the failure is handled, so that a reply cut off in its body still yields its
    // status. Zero means that no status line came.
    long status = 0;
    if (curl_easy_getinfo(fHandle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status != 0)
        fResponseCode = int(status);
    if (result != CURLE_OK) {
        if (error)
            *error = QK_Error::errorWithCodeAndReason(result, curl_easy_strerror(result), kErrorDomain);
        return 0;
    }
    const char* type = nullptr;
    if (curl_easy_getinfo(fHandle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
        // The text belongs to the handle and lasts only until its next transfer or cleanup, hence
        // the copy.
        fContentType = type;
        fHasContentType = true;
    }
    // Fits an int, as `OnBody` holds the body to 16,777,216 bytes.
    return int(fResponse.size());
}

size_t QK_HTTPRequest::OnBody(char* data, size_t size, size_t count, void* request) {
    auto* self = static_cast<QK_HTTPRequest*>(request);
    // A piece is taken whole or not at all: with room for 216 bytes left, one of 1000 is refused
    // and ends the transfer.
    if (AppendReply(self->fResponse, data, size * count))
        return size * count;
    self->fTooLarge = true;
    return CURL_WRITEFUNC_ERROR;
}

int QK_HTTPRequest::OnProgress(void* request, curl_off_t, curl_off_t downloaded, curl_off_t uploadTotal,
                               curl_off_t uploaded) {
    auto* self = static_cast<QK_HTTPRequest*>(request);
    // Comes before the delegate is looked at, so the limit also holds for requests without one.
    // With a limit of 60 s and the last byte at second 10, the first call after second 70 gives
    // up.
    if (self->fIdle->Expired(std::uint64_t(downloaded) + std::uint64_t(uploaded))) {
        self->fGaveUp = true;
        return 1;
    }
    HTTPRequestDelegate* delegate = self->fDelegate;
    if (!delegate)
        return 0;
    if (!delegate->transferMayGoOn())
        return 1;
    if (self->fPosting && !delegate->uploadProgress(double(uploadTotal), double(uploaded)))
        return 1;
    return 0;
}

std::string WithoutTrailingSlash(std::string address) {
    // Takes off every slash at the end, so "a//" becomes "a" and "/" becomes empty.
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}
