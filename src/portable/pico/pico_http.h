#pragma once

#include <cstddef>
#include <cstdint>

// An HTTP client: a connection carries the options of its requests, a response receives what a request brings back.
// Requests run on the caller's thread, or on the connection's own thread when it is asynchronous.

struct pico_http;
struct pico_http_response;

enum pico_http_string : int {
    pico_http_url = 0,
    pico_http_user_agent = 1,    // "pico-2.0" at first
    pico_http_header = 2,        // appends one header line; null empties the list
    pico_http_cookie_file = 3,   // "-" at first
    pico_http_proxy = 4,         // "host:port" items joined by ";": the first is used
    pico_http_proxy_bypass = 5,  // hosts joined by ";"
    pico_http_proxy_user = 6,
    pico_http_proxy_password = 7,
    pico_http_path = 8,  // replaces the path of the URL
    pico_http_ca_file = 9,
    pico_http_string_user1 = 10,
    pico_http_string_user2 = 11,
};

enum pico_http_bool : int {
    pico_http_verbose = 0,
    pico_http_follow_redirects = 1,  // on at first
    pico_http_use_cookie_file = 2,
    pico_http_proxy_lookup = 4,  // looks up the system's proxy for the URL; reading it tells whether one was found
    pico_http_asynchronous = 5,
    pico_http_keep_alive = 6,
};

enum pico_http_number : int {
    pico_http_connect_timeout = 0,   // seconds, 60 at first
    pico_http_transfer_timeout = 1,  // seconds, 30 at first; 0 for no limit
    pico_http_send_limit = 2,        // bytes a second, 0 for no limit
    pico_http_receive_limit = 3,
};

enum pico_http_data : int {
    pico_http_post_body = 0,  // not copied: it must outlive the request
    pico_http_data_user1 = 1,
    pico_http_data_user2 = 2,
};

enum pico_http_kind : int {
    pico_http_get = 0,
    pico_http_post = 1,
    pico_http_put = 2,  // sent without a body
    pico_http_delete = 3,
};

/// A response's status: the server's HTTP status, -1 before a request, or one of these.
enum pico_http_status : int {
    pico_http_cancelled_by_progress = 1001,
    pico_http_cancelled_by_body = 1002,
    pico_http_too_many_redirects = 1003,
    pico_http_timed_out = 1004,
};

enum pico_http_response_number : int {
    pico_http_response_status = 0,
    pico_http_response_size = 1,      // the download size that the server announced
    pico_http_response_received = 2,  // body bytes handed to the body callback
    pico_http_response_chunked = 3,
};

enum pico_http_response_string : int {
    pico_http_response_error = 0,  // the transfer library's text
    pico_http_response_last_modified = 1,
};

/// True to go on, false to cancel the transfer.
using pico_http_body_callback = bool (*)(void* user, const char* data, std::size_t length);
/// The raw line, its line end included.
using pico_http_header_callback = void (*)(void* user, const char* line, std::size_t length);
/// True to go on. The total is 0 while unknown.
using pico_http_progress_callback = bool (*)(void* user, std::uint64_t total, std::uint64_t received);
/// Asynchronous requests only, on the connection's thread.
using pico_http_completion_callback = void (*)(void* user, bool not_cancelled);

/// For the whole process, once it is ready to run, and at quit.
void pico_http_initialize();
void pico_http_shutdown();

pico_http* pico_http_create();
void pico_http_destroy(pico_http* http);
/// Waits for a request in flight, then forgets every option.
void pico_http_close(pico_http* http);

bool pico_http_option_string_set(pico_http* http, int option, const char* text);
/// Options 1, 3 and 8: gives the length plus one, 0 when unset or not readable.
std::size_t pico_http_option_string_get(pico_http* http, int option, char* buffer, std::size_t size);
bool pico_http_option_bool_set(pico_http* http, int option, bool value);
bool pico_http_option_bool_get(pico_http* http, int option, bool* value);
bool pico_http_option_number_set(pico_http* http, int option, std::uint32_t value);
bool pico_http_option_number_get(pico_http* http, int option, std::uint32_t* value);
bool pico_http_data_set(pico_http* http, int option, const void* data, std::size_t length);

/// Synchronous: true when the transfer ended without an error and with a status from 200 to 302. Asynchronous: true
/// when the request started; the completion callback follows.
bool pico_http_request(pico_http* http, pico_http_response* response, int kind);

/// Downloads the URL into the file, created or emptied. The status is -1 when no request was made.
bool pico_http_to_file(const char* url, const char* filename, int* response_code, std::uint64_t* bytes);

pico_http_response* pico_http_response_create();
/// Cancels a request in flight and waits for it to end; none of the response's callbacks is called after this begins.
void pico_http_response_destroy(pico_http_response* response);
void pico_http_response_callback_set(pico_http_response* response, void* user, pico_http_body_callback body,
                                     pico_http_header_callback header, pico_http_progress_callback progress,
                                     pico_http_completion_callback completion);
void pico_http_response_callback_seek_set(pico_http_response* response, std::uint64_t position);
std::int64_t pico_http_response_number_get(pico_http_response* response, int which);
std::size_t pico_http_response_string_get(pico_http_response* response, int which, char* buffer, std::size_t size);
