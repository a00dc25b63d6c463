#pragma once

#include <memory>
#include <string>

#include <curl/curl.h>

/// A new transfer handle, made the one way that every transfer of the program is made: only http and https, also
/// when following redirects; no signals; proxies from the usual environment variables, unless
/// `pico_curl_handle_set_url` sets the system's; certificates and host names verified, trusting the file of
/// `pico_setting_ca_file` besides the system's authorities. Null when it cannot be made.
CURL* pico_curl_handle_create();

/// Owners of a transfer handle and of a header list, which free them on every road out, a throw included.
struct CurlHandleFree {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct CurlListFree {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleFree>;
using CurlList = std::unique_ptr<curl_slist, CurlListFree>;

/// Applies those settings again, after `curl_easy_reset` for example. False when the transfer library refuses one.
bool pico_curl_handle_prepare(CURL* handle);

/// Sets the transfer's address and the proxy that the system prescribes for it (pico_proxy.h): the first of its
/// proxies, and its exceptions as the hosts that go direct. Where the lookup fails the transfer goes direct. False
/// when the transfer library refuses an option.
bool pico_curl_handle_set_url(CURL* handle, const char* url);

/// The first of a ";"-joined list of proxies; the transfer library takes only one.
std::string pico_curl_first_proxy(const char* list);

/// A ";"-joined list of host patterns as the transfer library's list of hosts that go direct: joined by ",", and
/// "*.example.com" written ".example.com", which it reads as the domain and every host in it.
std::string pico_curl_no_proxy_list(const char* patterns);
