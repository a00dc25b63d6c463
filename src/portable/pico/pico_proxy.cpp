#include <cstdlib>
#include <string>
#include <string_view>

#include "portable/pico/pico_string.h"
#include "portable/pico/pico_uri.h"

// The system's proxy settings are the usual environment variables; a lower-case name wins over its capitals.

namespace {

const char* Variable(const char* lower, const char* upper) {
    const char* value = std::getenv(lower);
    if (!value || !*value)
        value = std::getenv(upper);
    return value && *value ? value : nullptr;
}

// Adds an item after a ";" while it still fits, as the list's readers expect.
void Append(std::string& list, std::string_view item, std::size_t size) {
    if (item.empty())
        return;
    if (list.empty()) {
        if (item.size() < size)
            list = item;
    } else if (list.size() + item.size() + 1 < size) {
        list += ';';
        list += item;
    }
}

// "host:port" of a proxy address, which may carry a scheme, user information and a path.
std::string ProxyItem(const char* address) {
    std::string text = address;
    if (text.find("//") == std::string::npos)
        text = "http://" + text;
    pico_uri_parts parts;
    pico_uri_parse(&parts, text.c_str());
    if (!parts.host.length)
        return {};
    std::string item(parts.host.text, parts.host.length);
    item += ':';
    item += std::to_string(parts.port ? parts.port : 1080);
    return item;
}

}  // namespace

bool pico_proxy_get_for_url(const char* url, char* proxy, std::size_t proxy_size, char* bypass,
                            std::size_t bypass_size) {
    if (proxy && proxy_size)
        proxy[0] = 0;
    if (bypass && bypass_size)
        bypass[0] = 0;
    if (!url || !*url || !proxy || !proxy_size)
        return false;

    if (bypass && bypass_size) {
        std::string list;
        if (const char* hosts = Variable("no_proxy", "NO_PROXY")) {
            std::string_view rest = hosts;
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                std::string_view host = rest.substr(0, comma);
                while (!host.empty() && host.front() == ' ')
                    host.remove_prefix(1);
                while (!host.empty() && host.back() == ' ')
                    host.remove_suffix(1);
                Append(list, host, bypass_size);
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        }
        pico_strcpy(bypass, bypass_size, list.c_str());
    }

    pico_uri_parts parts;
    pico_uri_parse(&parts, url);
    const std::string_view scheme(parts.scheme.text ? parts.scheme.text : "", parts.scheme.length);
    const char* address = nullptr;
    if (scheme == "https")
        address = Variable("https_proxy", "HTTPS_PROXY");
    else if (scheme == "http")
        address = Variable("http_proxy", "http_proxy");  // Its capitals may be set by a web server for its scripts.
    if (!address)
        address = Variable("all_proxy", "ALL_PROXY");
    std::string list;
    if (address)
        Append(list, ProxyItem(address), proxy_size);
    pico_strcpy(proxy, proxy_size, list.c_str());
    return true;
}
