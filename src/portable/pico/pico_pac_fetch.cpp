/*
 * Gets a script's text by the scheme of its address: a file is read directly, http and https go
 * through libcurl, and any other scheme fails. Both ways append to the caller's string and check
 * the size limit before each piece is added. An error can leave part of a script there, so the
 * entry point clears the string again when a fetch fails.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <string_view>

#include "portable/pico/pico_curl.h"
#include "portable/pico/pico_log.h"
#include "portable/pico/pico_pac.h"
#include "portable/pico/pico_uri.h"

namespace {

// These are long because curl_easy_setopt takes its value as a variadic argument and reads these
// options as long. The total time includes connecting.
constexpr long kConnectSeconds = 10;
constexpr long kTotalSeconds = 30;
constexpr long kMaxRedirects = 5;

std::string Scheme(std::string_view address) {
    const std::size_t colon = address.find("://");
    std::string scheme(address.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// A file address is the user's own setting: its path is read as it stands, from this machine only.
int ReadFile(const std::string& address, std::string* script) {
    pico_uri_parts parts;
    pico_uri_parse(&parts, address.c_str());
    const std::string_view host(parts.host.text ? parts.host.text : "", parts.host.length);
    if (!parts.path.length || (!host.empty() && host != "localhost"))
        return pico_proxy_failed;
    // The first call only measures the decoded path; the second fills the buffer, and its result
    // cuts off the spare byte.
    std::string path(pico_uri_decode(nullptr, 0, parts.path.text, parts.path.length) + 1, '\0');
    path.resize(pico_uri_decode(path.data(), path.size(), parts.path.text, parts.path.length));
    // A zero byte in the decoded path would end it early in open, which would then name a
    // different file.
    if (path.find('\0') != std::string::npos)
        return pico_proxy_failed;
    // Only a plain file: a named pipe or a device would hold the lookup, and every transfer behind it, until
    // something writes to it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat status;
    // The check is made on the open descriptor, so it holds for the very file that is read below.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return pico_proxy_failed;
    }
    char buffer[16384];
    int error = 0;
    while (true) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // A file of exactly 1048576 bytes still passes; one byte more fails.
        if (script->size() + std::size_t(got) > pico_pac_max_script) {
            error = pico_proxy_failed;
            break;
        }
        script->append(buffer, std::size_t(got));
    }
    close(fd);
    return error;
}

std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* script = static_cast<std::string*>(user);
    const std::size_t length = size * count;
    // libcurl takes a count other than the one it passed as an error.
    if (script->size() + length > pico_pac_max_script)
        return 0;  // ends the transfer with a write error
    script->append(data, length);
    return length;
}

int Download(const std::string& address, std::string* script) {
    CURL* curl = pico_curl_handle_create();
    if (!curl)
        return pico_proxy_failed;
    // The script decides the proxies, so it is fetched without one.
    const bool set = curl_easy_setopt(curl, CURLOPT_URL, address.c_str()) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalSeconds) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_WRITEDATA, script) == CURLE_OK;
    // If any option was refused, no transfer starts and the status stays 0.
    const CURLcode code = set ? curl_easy_perform(curl) : CURLE_FAILED_INIT;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // libcurl reports success for a 404 page too, so the status must also be 200 before the body
    // counts as a script.
    if (code != CURLE_OK || status != 200) {
        pico_log(pico_log_warning, "Failed %s error %d status %ld", "proxy script download", int(code), status);
        return pico_proxy_failed;
    }
    return 0;
}

}  // namespace

int pico_pac_fetch(const std::string& address, std::string* script) {
    script->clear();
    const std::string scheme = Scheme(address);
    int error = pico_proxy_failed;
    if (scheme == "file")
        error = ReadFile(address, script);
    else if (scheme == "http" || scheme == "https")
        error = Download(address, script);
    if (error)
        script->clear();
    return error;
}
