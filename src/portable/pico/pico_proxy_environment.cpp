#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "portable/pico/pico_proxy_settings.h"
#include "portable/pico/pico_uri.h"

// The variables that the transfer library reads itself: a lower-case name wins over its capitals, and http_proxy has
// none, since a web server sets HTTP_PROXY for its scripts from a request's "Proxy:" header.

namespace {

const char* Variable(const char* lower, const char* upper) {
    const char* value = std::getenv(lower);
    if ((!value || !*value) && upper)
        value = std::getenv(upper);
    return value && *value ? value : nullptr;
}

// The proxy of an address that may carry a scheme, user information and a path; without a port, the transfer
// library's default port for the proxy's protocol.
pico_proxy_entry Entry(const char* address, pico_proxy_type type) {
    std::string text = address;
    if (text.find("//") == std::string::npos)
        text = "http://" + text;
    pico_uri_parts parts;
    pico_uri_parse(&parts, text.c_str());
    pico_proxy_entry entry;
    if (!parts.host.length)
        return entry;
    entry.type = type;
    entry.host.assign(parts.host.text, parts.host.length);
    std::string scheme(parts.scheme.text, parts.scheme.length);
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The proxy's own protocol, such as socks5h or https, unless the plain http that the transfer library assumes:
    // spoken to in http, any other proxy fails the transfer.
    if (scheme != "http")
        entry.scheme = scheme;
    entry.port = parts.port ? parts.port : scheme == "https" ? 443 : 1080;
    // An authenticating proxy needs them, as every other program that reads these variables hands them on.
    if (parts.user.text)
        entry.credentials.assign(parts.user.text, std::size_t(parts.host.text - 1 - parts.user.text));
    return entry;
}

// The comma-separated hosts of no_proxy, without their surrounding blanks.
std::vector<std::string> Exceptions() {
    std::vector<std::string> hosts;
    const char* list = Variable("no_proxy", "NO_PROXY");
    for (std::string_view rest = list ? list : ""; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        std::string_view host = rest.substr(0, comma);
        while (!host.empty() && host.front() == ' ')
            host.remove_prefix(1);
        while (!host.empty() && host.back() == ' ')
            host.remove_suffix(1);
        if (!host.empty())
            hosts.emplace_back(host);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return hosts;
}

}  // namespace

bool pico_proxy_environment_settings(std::string_view scheme, pico_proxy_settings* settings) {
    const char* http = Variable("http_proxy", nullptr);
    const char* https = Variable("https_proxy", "HTTPS_PROXY");
    const char* all = Variable("all_proxy", "ALL_PROXY");
    if (!http && !https && !all)
        return false;
    const char* address = scheme == "https" ? https : scheme == "http" ? http : nullptr;
    if (!address)
        address = all;
    *settings = {};
    if (address) {
        pico_proxy_entry entry = Entry(address, scheme == "https" ? pico_proxy_type::https : pico_proxy_type::http);
        if (entry.type != pico_proxy_type::direct)
            settings->proxies.push_back(std::move(entry));
    }
    settings->exceptions = Exceptions();
    return true;
}
