/*
 * Runs HTTP requests over libcurl: a pico_http holds the options and the curl handle, and a
 * pico_http_response takes the status, header values, counts and error text. pico_http_request
 * clears the response, waits for the connection's earlier thread, loads the handle in SetOptions
 * and runs Perform, either right there or on a thread in RunAsynchronous. During the transfer curl
 * calls OnBody, OnHeader and OnProgress, which fill the response, call the caller's callbacks and
 * can abort. Atomic flags carry an abort from other threads into these callbacks, and the event
 * _done tells pico_http_response_destroy when the record may be freed.
 */
#include "portable/pico/pico_http.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_curl.h"
#include "portable/pico/pico_file.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_log.h"
#include "portable/pico/pico_proxy.h"
#include "portable/pico/pico_string.h"
#include "portable/pico/pico_thread.h"
#include "portable/pico/pico_uri.h"

// The result of one request at a time: pico_http_request clears the result fields at its start,
// while the callbacks and their user pointer stay for the next request.
struct pico_http_response {
    std::uint32_t _version = pico_version;
    char _error[CURL_ERROR_SIZE] = {};
    // Holds -1 from the start of a request until Perform stores the server's status, which is 0
    // when no server answered, or a pico_http_status value from 1001 up.
    int _status = 0;
    std::uint64_t _size = 0;
    // Grows in OnBody, and there only while a body callback is set.
    std::uint64_t _received = 0;
    std::string _last_modified;
    bool _chunked = false;
    bool _length_overflow = false;  // the reply announced a length beyond 64 bits
    void* _user = nullptr;
    pico_http_body_callback _body = nullptr;
    pico_http_header_callback _header = nullptr;
    pico_http_progress_callback _progress = nullptr;
    pico_http_completion_callback _completion = nullptr;
    std::uint64_t _seek = 0;
    std::atomic<bool> _cancelled = false;  // also set from another thread, to abort a request in flight
    std::atomic<bool> _forgotten = false;  // being destroyed: no callback of the caller's is called any more
    pico_event _done;                      // signalled while no request is in flight
};

// The options here reach curl when a request starts, in SetOptions, so a change made later counts
// from the next request on.
struct pico_http {
    std::uint32_t _version = pico_version;
    int _kind = pico_http_get;
    CURL* _curl = nullptr;
    // Borrowed from the caller of pico_http_request, and read by OnProgress and RunAsynchronous,
    // which are handed the connection alone.
    pico_http_response* _response = nullptr;
    // Indexed by pico_http_string. The slot of pico_http_header stays empty, since header lines
    // are collected in _headers.
    std::optional<std::string> _strings[12];
    curl_slist* _headers = nullptr;
    const void* _post = nullptr;
    std::size_t _post_length = 0;
    // Indexed by pico_http_number: connect timeout, transfer timeout, send limit, receive limit.
    std::uint32_t _numbers[4] = {60, 30, 0, 0};
    bool _verbose = false, _follow = true, _use_cookie_file = false, _proxy_found = false, _async = false,
         _keep_alive = false;
    // True from the creation of the thread until JoinRequest has destroyed it; _thread and _stop
    // exist just during that time.
    bool _thread_made = false;
    pico_thread _thread;
    pico_event _stop;
    std::atomic<bool> _stopping = false;
    const void* _user_data[2] = {};
    std::size_t _user_length[2] = {};
};

namespace {

using pico_detail::Live;

// Builds a record in memory from pico_memory_alloc. The placement new runs the member
// initialisers, which set _version and the defaults; a failed allocation gives null.
template <typename T>
T* Make() {
    void* memory = pico_memory_alloc(sizeof(T));
    return memory ? new (memory) T : nullptr;
}

// Counterpart of Make for a record that is not null. The destructor is called by hand because the
// memory did not come from new, and _version is cleared so that the dead record no longer carries
// pico_version.
template <typename T>
void Free(T* record) {
    record->_version = 0;
    record->~T();
    pico_memory_free(record);
}

// Gives null for an unset option and for an empty one alike, and null makes curl drop the value
// that it held for a string option.
const char* Text(const pico_http* http, int option) {
    const auto& text = http->_strings[option];
    return text && !text->empty() ? text->c_str() : nullptr;
}

template <typename Value>
bool Set(CURL* curl, CURLoption option, Value value) {
    const CURLcode code = curl_easy_setopt(curl, option, value);
    if (code != CURLE_OK)
        pico_log(pico_log_error, "Failed %s error %d", "curl_easy_setopt", int(code));
    return code == CURLE_OK;
}

// The value of a header line after its name and blanks, up to the line end, never beyond the line.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
    // The length is compared first: curl does not promise a terminating zero after a header line,
    // so strncasecmp must not be given a line shorter than the name.
    if (line.size() < name.size() || strncasecmp(line.data(), name.data(), name.size()) != 0)
        return std::nullopt;
    line.remove_prefix(name.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

// Curl's write callback. Returning the full length goes on, so a request without a body callback
// reads the body and drops it.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* record) {
    auto* response = static_cast<pico_http_response*>(record);
    const std::size_t length = size * count;
    if (response->_forgotten)
        return CURL_WRITEFUNC_ERROR;
    if (!response->_body)
        return length;
    // Counted before the callback is asked, so a piece that it refuses is part of the total too.
    response->_received += length;
    // Answering fewer bytes than were given makes the transfer fail with a write error.
    return response->_body(response->_user, data, length) ? length : CURL_WRITEFUNC_ERROR;
}

// Curl calls this once for each header line, status lines included. When redirects are followed,
// the lines of every reply pass here, and a later value replaces an earlier one.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* record) {
    auto* response = static_cast<pico_http_response*>(record);
    const std::string_view line(data, size * count);
    if (response->_header && !response->_forgotten)
        response->_header(response->_user, data, line.size());
    if (auto value = HeaderValue(line, "Last-Modified:"))
        response->_last_modified = *value;
    else if (auto encoding = HeaderValue(line, "Transfer-Encoding:"))
        response->_chunked = *encoding == "chunked";
    else if (auto length = HeaderValue(line, "Content-Length:")) {
        // The transfer library reads a body of such a length up to the end of the connection and calls it whole.
        std::uint64_t bytes = 0;
        // 18446744073709551615 still fits; one more is out of range. Text that is no number gives
        // another error code and lets the transfer go on.
        if (std::from_chars(length->data(), length->data() + length->size(), bytes).ec ==
            std::errc::result_out_of_range) {
            // Perform sees the same curl error for this as for a refused body piece, and tells the
            // two apart by this flag.
            response->_length_overflow = true;
            return 0;  // ends the transfer with a write error
        }
    }
    return line.size();
}

struct ProgressTarget {
    pico_http* http;
    pico_http_response* response;
};

// Installed for every request, so that a destroyed response or a closed connection aborts the transfer.
int OnProgress(void* record, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    // Any result but 0 from here ends the transfer as CURLE_ABORTED_BY_CALLBACK. Curl also calls
    // this while no data flows, about once a second, so a stalled transfer notices the flags as
    // well.
    auto* http = static_cast<pico_http*>(record);
    pico_http_response* response = http->_response;
    if (response->_cancelled || response->_forgotten || http->_stopping)
        return 1;
    // Curl passes 0 while the size is unknown; skipping it keeps a size that was already learned.
    if (total != 0)
        response->_size = std::uint64_t(total);
    if (response->_progress && !response->_progress(response->_user, std::uint64_t(total), std::uint64_t(received)))
        return 1;
    return 0;
}

// The URL with its path replaced by the path text, when there is one.
std::string RequestUrl(const pico_http* http) {
    // The URL has to be set, which pico_http_request checks before it calls SetOptions.
    std::string url = *http->_strings[pico_http_url];
    const char* path = Text(http, pico_http_path);
    if (!path)
        return url;
    // The parts point into the text of url, so their offsets are found by subtraction and url must
    // stay unchanged until the cut.
    pico_uri_parts parts;
    pico_uri_parse(&parts, url.c_str());
    std::size_t cut = url.size();
    if (parts.path.text)
        cut = std::size_t(parts.path.text - url.c_str());
    else if (parts.query.text)
        cut = std::size_t(parts.query.text - url.c_str()) - (parts.query.text[0] == '#' ? 0 : 1);
    return url.substr(0, cut) + path;
}

// Loads the handle for one request. The &= does not stop at a failure: the remaining options are
// still set, each failure is logged by Set, and the result is false if one of them failed.
bool SetOptions(pico_http* http, pico_http_response* response) {
    CURL* curl = http->_curl;
    // Every option is set for every request, also to its default where the connection has no value for it: the
    // handle keeps what an earlier request set, such as a proxy or header list since removed, the list freed.
    bool ok = Set(curl, CURLOPT_VERBOSE, long(http->_verbose));
    const char* proxy = Text(http, pico_http_proxy);
    // The temporary string lives until the end of this statement, which is long enough because
    // curl copies string options. The same holds for the bypass list below.
    ok &= Set(curl, CURLOPT_PROXY, proxy ? pico_curl_first_proxy(proxy).c_str() : nullptr);
    ok &= Set(curl, CURLOPT_PROXYAUTH, long(proxy ? CURLAUTH_ANY & ~CURLAUTH_DIGEST_IE : CURLAUTH_BASIC));
    const char* bypass = Text(http, pico_http_proxy_bypass);
    ok &= Set(curl, CURLOPT_NOPROXY, bypass ? pico_curl_no_proxy_list(bypass).c_str() : nullptr);
    ok &= Set(curl, CURLOPT_CONNECTTIMEOUT, long(http->_numbers[pico_http_connect_timeout]));
    const std::uint32_t timeout = http->_numbers[pico_http_transfer_timeout];
    // A limit of 0 is passed as 134217727 seconds, more than four years; 30 is passed as 30.
    ok &= Set(curl, CURLOPT_TIMEOUT, long(timeout ? timeout : 134217727));
    ok &= Set(curl, CURLOPT_PROXYUSERNAME, Text(http, pico_http_proxy_user));
    ok &= Set(curl, CURLOPT_PROXYPASSWORD, Text(http, pico_http_proxy_password));
    ok &= Set(curl, CURLOPT_FOLLOWLOCATION, long(http->_follow));
    const char* cookies = Text(http, pico_http_cookie_file);
    ok &= Set(curl, CURLOPT_COOKIEFILE, http->_use_cookie_file && cookies ? cookies : "");
    ok &= Set(curl, CURLOPT_USERAGENT, Text(http, pico_http_user_agent));
    // Curl keeps the pointer to this list and does not copy it, so the list must not be freed
    // while a transfer runs.
    ok &= Set(curl, CURLOPT_HTTPHEADER, http->_headers);
    ok &= Set(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    // The progress callback gets the connection, since it needs _stopping as well as the response;
    // the body and header callbacks get the response.
    ok &= Set(curl, CURLOPT_XFERINFODATA, http);
    ok &= Set(curl, CURLOPT_NOPROGRESS, 0L);
    ok &= Set(curl, CURLOPT_WRITEFUNCTION, OnBody);
    ok &= Set(curl, CURLOPT_WRITEDATA, response);
    ok &= Set(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    ok &= Set(curl, CURLOPT_HEADERDATA, response);
    ok &= Set(curl, CURLOPT_ERRORBUFFER, response->_error);
    // PUT and DELETE are sent as a GET with another method name. For GET and POST the name is
    // null, which removes one left in the handle by an earlier request.
    const char* method = http->_kind == pico_http_put ? "PUT" : http->_kind == pico_http_delete ? "DELETE" : nullptr;
    if (http->_kind == pico_http_post) {
        ok &= Set(curl, CURLOPT_POST, 1L);
        ok &= Set(curl, CURLOPT_POSTFIELDS, http->_post);
        // With the length given, curl does not look for a terminating zero, so the body may
        // contain zero bytes.
        ok &= Set(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(http->_post_length));
    } else {
        // Also takes the handle out of the POST mode that an earlier request may have left.
        ok &= Set(curl, CURLOPT_HTTPGET, 1L);
    }
    ok &= Set(curl, CURLOPT_CUSTOMREQUEST, method);
    ok &= Set(curl, CURLOPT_TCP_KEEPALIVE, long(http->_keep_alive));
    ok &= Set(curl, CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t(http->_numbers[pico_http_send_limit]));
    ok &= Set(curl, CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(http->_numbers[pico_http_receive_limit]));
    if (const char* authorities = Text(http, pico_http_ca_file)) {
        // The value 2 makes curl require that the certificate names the host asked for.
        ok &= Set(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        ok &= Set(curl, CURLOPT_CAINFO, authorities);
        ok &= Set(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    } else {
        // The authorities of every transfer: the built-in ones, and the setting's file when there is one.
        char* builtIn = nullptr;
        // An earlier request may have put its own authority file into the handle, so the path that
        // curl was built with is asked for and set again.
        curl_easy_getinfo(curl, CURLINFO_CAINFO, &builtIn);
        ok &= Set(curl, CURLOPT_CAINFO, builtIn);
        ok &= pico_curl_handle_prepare(curl);
    }
    ok &= Set(curl, CURLOPT_MAXREDIRS, 10L);
    // The joined URL replaces the stored one. Doing this again for the next request gives the same
    // URL, since the path is cut off and appended anew; removing the path option later does not
    // bring the first URL back.
    if (Text(http, pico_http_path))
        http->_strings[pico_http_url] = RequestUrl(http);
    ok &= Set(curl, CURLOPT_URL, http->_strings[pico_http_url]->c_str());
    return ok;
}

// The user information of a proxy address, "user:password@", as it stands in the address; empty without one.
std::string_view ProxyCredentials(std::string_view proxy) {
    const std::size_t scheme = proxy.find("://");
    const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::string_view authority = proxy.substr(start, proxy.find('/', start) - start);
    const std::size_t at = authority.rfind('@');
    return at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
}

// The transfer library quotes a proxy address it cannot use in its message, password and all: the message reaches
// the caller, and often a log.
void HideProxyCredentials(const pico_http* http, char* message) {
    // The message must be a buffer of CURL_ERROR_SIZE bytes, as _error is.
    const char* proxy = Text(http, pico_http_proxy);
    if (!proxy)
        return;
    // Copied into a string within this statement, because the view points into the temporary that
    // pico_curl_first_proxy returns.
    const std::string credentials(ProxyCredentials(pico_curl_first_proxy(proxy)));
    if (credentials.empty())
        return;
    std::string text = message;
    for (std::size_t found; (found = text.find(credentials)) != std::string::npos;)
        text.erase(found, credentials.size());
    pico_strcpy(message, CURL_ERROR_SIZE, text.c_str());
}

// Runs the transfer and sets the response's status. Any error of the transfer is a failure, even when the server's
// status line had already come: a body cut short is not a success.
bool Perform(pico_http* http, pico_http_response* response) {
    const CURLcode code = curl_easy_perform(http->_curl);
    long status = 0;
    // Read after a failure too: a reply cut short still has its status, and 0 means that no status
    // line came.
    curl_easy_getinfo(http->_curl, CURLINFO_RESPONSE_CODE, &status);
    response->_status = int(status);
    if (code == CURLE_OK)
        return true;
    pico_log(pico_log_error, "Failed %s error %d", "curl_easy_perform", int(code));
    pico_log(pico_log_error, "Failed %s error %d", "curl_easy_perform failed - HTTP response", int(status));
    // Has to come before the plain write error. The server's status stays and _cancelled is not
    // set, so this counts as a failed request and not as a cancelled one.
    if (code == CURLE_WRITE_ERROR && response->_length_overflow) {
        pico_strcpy(response->_error, sizeof response->_error, "The reply's length is beyond 64 bits");
    } else if (code == CURLE_WRITE_ERROR) {
        response->_status = pico_http_cancelled_by_body;
        // Marks the request as cancelled for pico_http_request and for the completion callback,
        // also when no other thread had asked for it.
        response->_cancelled = true;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        response->_status = pico_http_timed_out;
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        response->_status = pico_http_cancelled_by_progress;
        response->_cancelled = true;
    } else if (code == CURLE_TOO_MANY_REDIRECTS && status != 305) {
        response->_status = pico_http_too_many_redirects;
    }
    // Curl does not write a message for every error, so its general text for the code fills the
    // gap.
    if (!response->_error[0])
        pico_strcpy(response->_error, sizeof response->_error, curl_easy_strerror(code));
    // Comes last, once the message has its final text.
    HideProxyCredentials(http, response->_error);
    return false;
}

// Body of the connection's thread. The completion callback learns whether the request was
// cancelled, not whether it succeeded: a timeout or a 404 gives true too, and the status tells the
// rest.
void* RunAsynchronous(void* record) {
    auto* http = static_cast<pico_http*>(record);
    pico_http_response* response = http->_response;
    Perform(http, response);
    if (response->_completion && !response->_forgotten)
        response->_completion(response->_user, !response->_cancelled);
    // Must be the last use of the response: pico_http_response_destroy may free it as soon as the
    // event is set.
    pico_event_set(&response->_done);
    return nullptr;
}

// Waits for the thread to end and frees what belongs to it, doing nothing without a thread. It
// does not abort the transfer; a caller that wants this sets _stopping first. The request's
// callbacks run on that thread, so they must not get here, or it would wait for itself.
void JoinRequest(pico_http* http) {
    if (!http->_thread_made)
        return;
    pico_thread_join(&http->_thread);
    pico_thread_destroy(&http->_thread);
    pico_event_destroy(&http->_stop);
    http->_thread_made = false;
}

}  // namespace

void pico_http_initialize() {
    // Sets up the state that all curl handles share, so it has to run before the first request.
    curl_global_init(CURL_GLOBAL_ALL);
}

void pico_http_shutdown() {
    curl_global_cleanup();
}

pico_http* pico_http_create() {
    pico_http* http = Make<pico_http>();
    if (http) {
        // Set here and not again after pico_http_close, so a closed connection that is used again
        // has neither text.
        http->_strings[pico_http_user_agent] = "pico-2.0";
        http->_strings[pico_http_cookie_file] = "-";
    }
    return http;
}

void pico_http_destroy(pico_http* http) {
    if (!http)
        return;
    pico_http_close(Live(http));
    Free(http);
}

// Aborts a request in flight through _stopping, then frees the handle, the headers and the
// strings. Numbers, switches and data pointers stay. The connection can be used again once it has
// a URL, as the next request makes a new handle.
void pico_http_close(pico_http* http) {
    Live(http);
    if (http->_thread_made) {
        http->_stopping = true;
        pico_event_set(&http->_stop);
        // The thread uses the handle and the header list, so it must have ended before they are
        // freed.
        JoinRequest(http);
        // Left set, it would make OnProgress abort the next request.
        http->_stopping = false;
    }
    curl_slist_free_all(http->_headers);
    http->_headers = nullptr;
    if (http->_curl)
        curl_easy_cleanup(http->_curl);
    http->_curl = nullptr;
    for (auto& text : http->_strings)
        text.reset();
}

bool pico_http_option_string_set(pico_http* http, int option, const char* text) {
    Live(http);
    PICO_ASSERT(option >= 0 && option < 12);
    if (option == pico_http_header) {
        if (!text) {
            curl_slist_free_all(http->_headers);
            http->_headers = nullptr;
        } else if (curl_slist* list = curl_slist_append(http->_headers, text)) {
            http->_headers = list;
        } else {
            return false;
        }
        return true;
    }
    // A proxy set by the caller is not one that the lookup found.
    if (option == pico_http_proxy || option == pico_http_proxy_bypass)
        http->_proxy_found = false;
    if (text)
        http->_strings[option] = text;
    else
        http->_strings[option].reset();
    return true;
}

std::size_t pico_http_option_string_get(pico_http* http, int option, char* buffer, std::size_t size) {
    Live(http);
    // The other strings, the proxy password among them, cannot be read back.
    if (option != pico_http_user_agent && option != pico_http_cookie_file && option != pico_http_path)
        return 0;
    const auto& text = http->_strings[option];
    if (!text)
        return 0;
    if (buffer && size)
        pico_strncpy(buffer, size, text->c_str(), std::min(text->size(), size - 1));
    // The size needed with the terminating zero, whatever was copied: "pico-2.0" gives 9, and a
    // buffer of 4 gets "pic". A null buffer just asks for the size, and an option set to an empty
    // text gives 1.
    return text->size() + 1;
}

bool pico_http_option_bool_set(pico_http* http, int option, bool value) {
    Live(http);
    switch (option) {
        case pico_http_verbose: http->_verbose = value; return true;
        case pico_http_follow_redirects: http->_follow = value; return true;
        case pico_http_use_cookie_file: http->_use_cookie_file = value; return true;
        case pico_http_keep_alive: http->_keep_alive = value; return true;
        case pico_http_asynchronous:
            // Turning this off ends a running request and also drops the URL, the headers and the
            // other strings, which have to be set again.
            if (!value && http->_async)
                pico_http_close(http);
            http->_async = value;
            return true;
        case pico_http_proxy_lookup: {
            // The lookup is made for the URL, so the URL has to be set first.
            const char* url = Text(http, pico_http_url);
            if (!url)
                return false;
            // Room for a proxy address with its user information, and for a long list of exceptions.
            char proxy[2048], bypass[2048];
            const bool found = pico_proxy_get_for_url(url, proxy, sizeof proxy, bypass, sizeof bypass);
            if (found) {
                pico_http_option_string_set(http, pico_http_proxy, proxy);
                pico_http_option_string_set(http, pico_http_proxy_bypass, bypass);
            }
            // Must follow the two calls above, since setting either string clears the flag.
            http->_proxy_found = found;
            return found;
        }
        default: return false;
    }
}

bool pico_http_option_bool_get(pico_http* http, int option, bool* value) {
    Live(http);
    switch (option) {
        case pico_http_verbose: *value = http->_verbose; return true;
        case pico_http_follow_redirects: *value = http->_follow; return true;
        case pico_http_use_cookie_file: *value = http->_use_cookie_file; return true;
        case pico_http_proxy_lookup: *value = http->_proxy_found; return true;
        // An option that cannot be read leaves *value as it was.
        default: return false;
    }
}

bool pico_http_option_number_set(pico_http* http, int option, std::uint32_t value) {
    Live(http);
    if (option < 0 || option > 3)
        return false;
    http->_numbers[option] = value;
    return true;
}

bool pico_http_option_number_get(pico_http* http, int option, std::uint32_t* value) {
    Live(http);
    // The two speed limits can be set but not read.
    if (option != pico_http_connect_timeout && option != pico_http_transfer_timeout)
        return false;
    *value = http->_numbers[option];
    return true;
}

bool pico_http_data_set(pico_http* http, int option, const void* data, std::size_t length) {
    Live(http);
    if (option == pico_http_post_body) {
        http->_post = data;
        http->_post_length = length;
    } else if (option == pico_http_data_user1 || option == pico_http_data_user2) {
        // Options 1 and 2 use slots 0 and 1. The pointer is kept, not a copy of the data.
        http->_user_data[option - 1] = data;
        http->_user_length[option - 1] = length;
    } else {
        return false;
    }
    return true;
}

bool pico_http_request(pico_http* http, pico_http_response* response, int kind) {
    Live(http);
    Live(response);
    response->_chunked = false;
    response->_length_overflow = false;
    response->_status = -1;
    response->_size = response->_received = 0;
    response->_error[0] = 0;
    response->_last_modified.clear();
    response->_cancelled = false;
    http->_kind = kind;
    // One curl handle runs one transfer at a time, so an earlier asynchronous request is awaited
    // to its own end before _response and the handle's options change.
    JoinRequest(http);
    if (!http->_curl && !(http->_curl = pico_curl_handle_create()))
        return false;
    if (!Text(http, pico_http_url))
        return false;
    // Must be set before the transfer starts, as OnProgress reads it without a check for null.
    http->_response = response;
    if (!SetOptions(http, response))
        return false;
    if (http->_async) {
        pico_event_create(&http->_stop, false);
        pico_thread_create(&http->_thread);
        // Set before the start, so that JoinRequest also cleans up a thread that could not be
        // started.
        http->_thread_made = true;
        // Reset before the start: a quick request could otherwise signal the event first, and the
        // reset would erase that signal and leave pico_http_response_destroy waiting.
        pico_event_reset(&response->_done);
        if (pico_thread_start(&http->_thread, RunAsynchronous, http))
            return true;
        // No thread will signal the event now, so it is put back here.
        pico_event_set(&response->_done);
        JoinRequest(http);
        return false;
    }
    const bool ok = Perform(http, response);
    if (response->_cancelled)
        return false;
    // With redirects not followed, a 301 or 302 counts as success; a 304 or 404 gives false
    // although the transfer itself went well.
    return ok && response->_status >= 200 && response->_status <= 302;
}

namespace {

// Body callback of pico_http_to_file. Curl's pieces are at most CURL_MAX_WRITE_SIZE bytes, so the
// length fits 32 bits. A failed write cancels the transfer, and the caller gets the code 1002.
bool WritePiece(void* file, const char* data, std::size_t length) {
    return pico_file_write(static_cast<pico_file*>(file), data, std::uint32_t(length));
}

}  // namespace

bool pico_http_to_file(const char* url, const char* filename, int* response_code, std::uint64_t* bytes) {
    PICO_ASSERT(url);
    PICO_ASSERT(filename);
    PICO_ASSERT(response_code);
    *response_code = -1;
    if (bytes)
        *bytes = 0;
    pico_file* file = pico_file_create();
    pico_http* http = pico_http_create();
    pico_http_response* response = pico_http_response_create();
    // The file is opened before the request, so a name that cannot be opened costs no transfer and
    // leaves the code at -1.
    bool ok = file && http && response && pico_file_open(file, filename, pico_file_create_or_empty);
    if (ok) {
        pico_http_option_string_set(http, pico_http_url, url);
        pico_http_response_callback_set(response, file, WritePiece, nullptr, nullptr, nullptr);
        ok = pico_http_request(http, response, pico_http_get);
        // Also passes on the codes from 1001 up. An error reply such as a 404 returns false, but
        // its body has been written to the file.
        if (response->_status > 0)  // 0: no server answered
            *response_code = response->_status;
        if (bytes)
            *bytes = response->_received;
        pico_file_close(file);
    }
    pico_http_response_destroy(response);
    pico_http_destroy(http);
    pico_file_destroy(file);
    return ok;
}

pico_http_response* pico_http_response_create() {
    pico_http_response* response = Make<pico_http_response>();
    if (response) {
        pico_event_create(&response->_done, false);
        // Signalled from the start, so that a response never used can be destroyed without
        // waiting.
        pico_event_set(&response->_done);
    }
    return response;
}

void pico_http_response_destroy(pico_http_response* response) {
    if (!response)
        return;
    Live(response);
    // A request in flight still calls into the record: make it abort, and wait for it however long that takes. The
    // caller's callbacks are done with from here on.
    response->_forgotten = true;
    response->_cancelled = true;
    // The request's thread signals this after its last callback has returned. Called from a
    // callback of its own asynchronous request, this would therefore wait for ever.
    pico_event_wait(&response->_done);
    pico_event_destroy(&response->_done);
    Free(response);
}

// Replaces all the callbacks at once; one that is null is skipped. The user pointer is shared by
// all four.
void pico_http_response_callback_set(pico_http_response* response, void* user, pico_http_body_callback body,
                                     pico_http_header_callback header, pico_http_progress_callback progress,
                                     pico_http_completion_callback completion) {
    Live(response);
    response->_user = user;
    response->_body = body;
    response->_header = header;
    response->_progress = progress;
    response->_completion = completion;
    response->_seek = 0;
}

void pico_http_response_callback_seek_set(pico_http_response* response, std::uint64_t position) {
    Live(response)->_seek = position;
}

std::int64_t pico_http_response_number_get(pico_http_response* response, int which) {
    Live(response);
    switch (which) {
        case pico_http_response_status: return response->_status;
        case pico_http_response_size: return std::int64_t(response->_size);
        case pico_http_response_received: return std::int64_t(response->_received);
        case pico_http_response_chunked: return response->_chunked;
        // An unknown number gives 0, which a known one can give as well.
        default: return 0;
    }
}

std::size_t pico_http_response_string_get(pico_http_response* response, int which, char* buffer, std::size_t size) {
    Live(response);
    std::string_view text;
    if (which == pico_http_response_error)
        text = response->_error;
    else if (which == pico_http_response_last_modified)
        text = response->_last_modified;
    else {
        pico_log(pico_log_error, "pico_http_response_string_get unhandled pico_http_response_string: %d", which);
        return 0;
    }
    if (buffer && size)
        pico_strncpy(buffer, size, text.data(), std::min(text.size(), size - 1));
    // The size with the terminating zero, so an empty text gives 1, while 0 is left for an unknown
    // string.
    return text.size() + 1;
}
