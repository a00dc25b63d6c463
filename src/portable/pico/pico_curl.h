#pragma once

#include <curl/curl.h>

/// A new transfer handle, made the one way that every transfer of the program is made: only http and https, also
/// when following redirects; no signals; proxies from the usual environment variables, which are also what
/// `pico_proxy_get_for_url` reads; certificates and host names
/// verified, trusting the file of `pico_setting_ca_file` besides the system's authorities. Null when it cannot be made.
CURL* pico_curl_handle_create();

/// Applies those settings again, after `curl_easy_reset` for example. False when the transfer library refuses one.
bool pico_curl_handle_prepare(CURL* handle);
