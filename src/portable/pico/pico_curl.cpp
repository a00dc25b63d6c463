#include "portable/pico/pico_curl.h"

#include "portable/pico/pico_globals.h"

CURL* pico_curl_handle_create() {
    CURL* handle = curl_easy_init();
    if (handle && !pico_curl_handle_prepare(handle)) {
        curl_easy_cleanup(handle);
        return nullptr;
    }
    return handle;
}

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
