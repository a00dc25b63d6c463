#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The proxies that the system prescribes for a URL.
//
// The settings come from the usual environment variables when one of them names a proxy (http_proxy, https_proxy or
// HTTPS_PROXY, all_proxy or ALL_PROXY; no_proxy or NO_PROXY then lists the exceptions), as a user who sets them in a
// shell expects them to win for the programs started there. Otherwise they are the desktop's own: none, manual hosts
// and ports for http and https with "ignore-hosts" as the exceptions, or an automatic-configuration script, whose
// FindProxyForURL is run in a child process of bounded time and memory that can reach nothing but the helper
// functions such scripts call.

/// The kinds of entry in the system's proxies for a URL. Only HTTP and HTTPS proxies reach a transfer; an
/// automatic-configuration entry stands for what its script answers.
enum class pico_proxy_type { direct, http, https, socks, autoconfig };

/// One entry of the system's proxies for a URL: a proxy's host and port, or a configuration script's address.
struct pico_proxy_entry {
    pico_proxy_type type = pico_proxy_type::direct;
    std::string host;
    std::uint16_t port = 0;
    std::string script;  ///< the script's address, for an automatic-configuration entry
    /// "user" or "user:password" as the proxy's address wrote them, percent escapes kept; empty without them.
    std::string credentials = {};
    /// The proxy's own protocol in the transfer library's words ("https", "socks5h"), empty for plain http.
    std::string scheme = {};

    bool operator==(const pico_proxy_entry&) const = default;
};

/// Where a script run leaves its outcome: either the proxies it gave or an error code.
struct pico_proxy_result {
    bool done = false;
    std::vector<pico_proxy_entry> proxies;
    int error = 0;
};

/// The failure of a lookup or a script run that no operating system error number describes.
constexpr int pico_proxy_failed = -4960;

/// The proxies that apply to the URL, "host:port" items joined by ";", and the host patterns that bypass them, joined
/// by ";"; each list holds what fits its buffer. True also when no proxy applies; false when the settings or a script
/// fail, for an empty URL or a null proxy buffer.
bool pico_proxy_get_for_url(const char* url, char* proxy, std::size_t proxy_size, char* bypass,
                            std::size_t bypass_size);

/// Replaces each automatic-configuration entry of `servers` by the proxies that its script gives for the URL. Gives 0
/// and the expanded list, or an error code (an operating system error number, or `pico_proxy_failed`) and an empty
/// list; after a script fails no further one runs.
int pico_process_proxy_servers(const char* url, const std::vector<pico_proxy_entry>& servers,
                               std::vector<pico_proxy_entry>* expanded);

/// The completion of a script run: stores either the proxies or the error in the empty slot, which ends the wait for
/// it. Exactly one of the two is given.
void pico_proxy_callback(pico_proxy_result* slot, const std::vector<pico_proxy_entry>* proxies, const int* error);
