/*
 * Works out the proxies for a URL and writes them, with the patterns that bypass them, as lists
 * joined by ";". The URL's scheme selects the settings, first from the environment and otherwise
 * from the desktop. Configuration scripts among them are then replaced by their answers, and the
 * result is written as text. A script's outcome travels through a pico_proxy_result slot that
 * pico_proxy_callback fills once, and the slot must be done when pico_pac_resolve returns.
 */
#include "portable/pico/pico_proxy.h"

#include <cctype>
#include <string>
#include <string_view>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_pac.h"
#include "portable/pico/pico_proxy_settings.h"
#include "portable/pico/pico_string.h"
#include "portable/pico/pico_uri.h"

namespace {

// Separates the items of one exception entry, as some settings keep several patterns in one text.
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";

// Adds an item after a ";" while it still fits, as the list's readers expect.
void Append(std::string& list, std::string_view item, std::size_t size) {
    if (item.empty())
        return;
    // The size includes the closing zero byte. An item that does not fit is left out whole, and a
    // shorter one after it may still go in: with a size of 10, "a:80", "bb:8080" and "c:80" give
    // "a:80;c:80".
    if (list.empty()) {
        if (item.size() < size)
            list = item;
    } else if (list.size() + item.size() + 1 < size) {
        list += ';';
        list += item;
    }
}

std::string Scheme(const char* url) {
    pico_uri_parts parts;
    pico_uri_parse(&parts, url);
    // The parsed part is a pointer with a length, not a text of its own; a URL without a scheme
    // gives the empty text.
    std::string scheme(parts.scheme.text ? parts.scheme.text : "", parts.scheme.length);
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

std::string BypassList(const std::vector<std::string>& exceptions, std::size_t size) {
    std::string list;
    for (std::string_view entry : exceptions) {
        while (true) {
            // Without a separator the whole rest is the last item. Empty pieces, as between two
            // separators, are dropped by Append.
            const std::size_t cut = entry.find(kLineSeparator);
            Append(list, entry.substr(0, cut), size);
            if (cut == std::string_view::npos)
                break;
            entry.remove_prefix(cut + kLineSeparator.size());
        }
    }
    return list;
}

// A bare IPv6 address, as the desktop's settings hold one, in the brackets that keep its colons from the port's.
std::string HostText(const std::string& host) {
    // "::1" becomes "[::1]", while a host already in brackets stays as it is.
    return host.find(':') != std::string::npos && !host.starts_with('[') ? '[' + host + ']' : host;
}

// The user information in front of a proxy, with the characters that end an item or an address escaped; the
// transfer library decodes them.
std::string Credentials(std::string_view credentials) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string text;
    // A ":" stays, as it divides user and password, and so does "%", as escapes in the input are
    // already in place. "a@b:c" becomes "a%40b:c@".
    for (const char c : credentials) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ';' || c == '@' || c == '/' || byte <= ' ')
            text.append({'%', kHexDigits[byte >> 4], kHexDigits[byte & 15]});
        else
            text += c;
    }
    return text.empty() ? text : text + '@';
}

std::string ProxyList(const std::vector<pico_proxy_entry>& proxies, std::size_t size) {
    std::string list;
    for (const pico_proxy_entry& entry : proxies)
        if ((entry.type == pico_proxy_type::http || entry.type == pico_proxy_type::https) && !entry.host.empty() &&
            entry.port)
            Append(list,
                   (entry.scheme.empty() ? "" : entry.scheme + "://") + Credentials(entry.credentials) +
                       HostText(entry.host) + ':' + std::to_string(entry.port),
                   size);
    return list;
}

}  // namespace

bool pico_proxy_get_for_url(const char* url, char* proxy, std::size_t proxy_size, char* bypass,
                            std::size_t bypass_size) {
    // Both buffers are emptied before anything can fail, so an early return leaves no old text in
    // them.
    if (proxy && proxy_size)
        proxy[0] = 0;
    if (bypass && bypass_size)
        bypass[0] = 0;
    if (!url || !*url || !proxy || !proxy_size)
        return false;

    const std::string scheme = Scheme(url);
    pico_proxy_settings settings;
    // If neither source gives settings, whatever they left behind is cleared, and the call
    // succeeds with empty lists.
    if (!pico_proxy_environment_settings(scheme, &settings) && !pico_proxy_desktop_settings(scheme, &settings))
        settings = {};
    if (bypass && bypass_size)
        pico_strcpy(bypass, bypass_size, BypassList(settings.exceptions, bypass_size).c_str());

    std::vector<pico_proxy_entry> expanded;
    // The bypass list is already written by now, so it may be filled even when a script fails and
    // the proxy list stays empty.
    if (pico_process_proxy_servers(url, settings.proxies, &expanded) != 0)
        return false;
    pico_strcpy(proxy, proxy_size, ProxyList(expanded, proxy_size).c_str());
    return true;
}

int pico_process_proxy_servers(const char* url, const std::vector<pico_proxy_entry>& servers,
                               std::vector<pico_proxy_entry>* expanded) {
    // `servers` must be a different vector from `expanded`, which is emptied before the loop reads
    // the entries.
    expanded->clear();
    std::vector<pico_proxy_entry> result;
    int error = 0;
    for (const pico_proxy_entry& entry : servers) {
        if (entry.type != pico_proxy_type::autoconfig) {
            result.push_back(entry);
            continue;
        }
        // The error drops the whole result below, so later scripts need not run.
        if (error)
            continue;
        pico_proxy_result slot;
        pico_pac_resolve(entry.script, url, &slot);
        // The slot lives on this stack frame, so the outcome has to be there before the loop goes
        // on. Its proxies take the script's place in the order: A, script, B with the answer X, Y
        // becomes A, X, Y, B.
        PICO_ASSERT(slot.done);
        if (slot.error)
            error = slot.error;
        else
            result.insert(result.end(), slot.proxies.begin(), slot.proxies.end());
    }
    if (!error)
        *expanded = std::move(result);
    return error;
}

void pico_proxy_callback(pico_proxy_result* slot, const std::vector<pico_proxy_entry>* proxies, const int* error) {
    PICO_ASSERT(slot && !slot->done);
    PICO_ASSERT((proxies != nullptr) != (error != nullptr));
    // An error code of 0 is replaced by pico_proxy_failed, because a 0 in the slot would be read
    // as success.
    if (proxies)
        slot->proxies = *proxies;
    else
        slot->error = *error ? *error : pico_proxy_failed;
    slot->done = true;
}
