/*
 * Prepares libcurl handles for HTTP and HTTPS, then gives them an address together with the proxy
 * settings for it. The proxy lookup answers with lists separated by semicolons, which two helpers
 * turn into the single proxy and the comma-separated exceptions that libcurl takes.
 */
#include "portable/pico/pico_curl.h"

#include <string_view>

#include "portable/pico/pico_globals.h"
#include "portable/pico/pico_log.h"
#include "portable/pico/pico_proxy.h"

// Returns a handle with every option set, or null; one that is only partly prepared is freed here.
CURL* pico_curl_handle_create() {
    CURL* handle = curl_easy_init();
    if (handle && !pico_curl_handle_prepare(handle)) {
        curl_easy_cleanup(handle);
        return nullptr;
    }
    return handle;
}

// The chain stops at the first option refused. Redirects are held to the same protocols, and host
// check 2 demands that the certificate names the host. NOSIGNAL keeps libcurl from using signals,
// which suits programs with threads.
bool pico_curl_handle_prepare(CURL* handle) {
    bool ok = curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // The system's authorities stay trusted through the library's built-in folder of certificates.
    if (ok && pico_global_ca_file[0])
        ok = curl_easy_setopt(handle, CURLOPT_CAINFO, pico_global_ca_file) == CURLE_OK;
    return ok;
}

bool pico_curl_handle_set_url(CURL* handle, const char* url) {
    if (curl_easy_setopt(handle, CURLOPT_URL, url) != CURLE_OK)
        return false;
    // Room for a proxy address with its user information, and for a long list of exceptions.
    char proxy[2048], bypass[2048];
    if (!pico_proxy_get_for_url(url, proxy, sizeof proxy, bypass, sizeof bypass)) {
        pico_log(pico_log_warning, "No proxy found for a transfer: it goes direct");
        // An empty proxy is set on purpose: left unset, libcurl would look for one in environment
        // variables such as http_proxy.
        return curl_easy_setopt(handle, CURLOPT_PROXY, "") == CURLE_OK;
    }
    if (!proxy[0])
        return curl_easy_setopt(handle, CURLOPT_PROXY, "") == CURLE_OK;
    return curl_easy_setopt(handle, CURLOPT_PROXY, pico_curl_first_proxy(proxy).c_str()) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_NOPROXY, pico_curl_no_proxy_list(bypass).c_str()) == CURLE_OK;
}

std::string pico_curl_first_proxy(const char* list) {
    const std::string_view text = list;
    // "a:80;b:81" gives "a:80"; without a semicolon the whole text is kept.
    return std::string(text.substr(0, text.find(';')));
}

// "*.example.com;;localhost" becomes ".example.com,localhost": only the star goes, its dot stays,
// and empty items leave no stray comma.
std::string pico_curl_no_proxy_list(const char* patterns) {
    std::string list;
    for (std::string_view rest = patterns; !rest.empty();) {
        const std::size_t cut = rest.find(';');
        std::string_view item = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (item.starts_with("*."))
            item.remove_prefix(1);
        if (item.empty())
            continue;
        if (!list.empty())
            list += ',';
        list += item;
    }
    return list;
}
