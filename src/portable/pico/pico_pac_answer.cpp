/*
 * Splits a script's answer at semicolons and turns the items into proxy entries, keeping their
 * order. An item's first word picks the proxy type and its usual port, and the rest is read as
 * host and port. An item of another kind, or with a malformed address, is left out without failing
 * the others, so the list can end up empty.
 */
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

#include "portable/pico/pico_pac.h"

namespace {

// The result is a view into the caller's characters and lives no longer than they do. The casts
// keep bytes above 127 from reaching isspace as negative values.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "host:port" or "host", an IPv6 host in brackets; without a port, the kind's usual one. False when malformed.
bool HostAndPort(std::string_view text, std::uint16_t usual, pico_proxy_entry* entry) {
    const std::size_t colon = text.rfind(':');
    // A colon starts a port only when no bracket closes after it: "[::1]:3128" splits at its last
    // colon, while the last colon of "[::1]" belongs to the address.
    const bool hasPort = colon != std::string_view::npos && text.find(']', colon) == std::string_view::npos;
    std::string_view host = hasPort ? text.substr(0, colon) : text;
    unsigned port = usual;
    if (hasPort) {
        const std::string_view digits = text.substr(colon + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // Everything after the colon must be a number from 1 to 65535, so "cache:", "cache:80x"
        // and "cache:70000" all fail.
        if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535)
            return false;
    }
    if (host.empty() || host.find_first_of(" \t") != std::string_view::npos)
        return false;
    entry->host = host;
    entry->port = std::uint16_t(port);
    return true;
}

}  // namespace

std::vector<pico_proxy_entry> pico_pac_parse_answer(std::string_view answer) {
    std::vector<pico_proxy_entry> proxies;
    while (!answer.empty()) {
        const std::size_t semicolon = answer.find(';');
        const std::string_view item = Trim(answer.substr(0, semicolon));
        // Without a semicolon this was the last item, and the emptied view ends the loop.
        answer = semicolon == std::string_view::npos ? std::string_view() : answer.substr(semicolon + 1);

        const std::size_t blank = item.find_first_of(" \t");
        const std::string_view word = item.substr(0, blank);
        const std::string_view rest = blank == std::string_view::npos ? std::string_view() : Trim(item.substr(blank));
        pico_proxy_entry entry;
        if (SameWord(word, "PROXY") && HostAndPort(rest, 80, &entry))
            entry.type = pico_proxy_type::http;
        else if (SameWord(word, "HTTPS") && HostAndPort(rest, 443, &entry)) {
            // Spoken to in TLS: without its scheme the transfer library would speak plain http to it.
            entry.type = pico_proxy_type::https;
            entry.scheme = "https";
        } else
            continue;  // DIRECT, SOCKS and the like give no entry for a transfer
        proxies.push_back(std::move(entry));
    }
    return proxies;
}
