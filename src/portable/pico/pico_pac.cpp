#include "portable/pico/pico_pac.h"

#include <cctype>
#include <string>

#include "portable/pico/pico_log.h"
#include "portable/pico/pico_uri.h"

namespace {

struct Target {
    std::string url;
    std::string host;
};

// What a script is told of the URL. An https address loses its path and query, which may carry tokens, as a script
// could hand them to anyone through the names it resolves.
Target TargetOf(const char* url) {
    pico_uri_parts parts;
    pico_uri_parse(&parts, url);
    Target target{url, std::string(parts.host.text ? parts.host.text : "", parts.host.length)};
    if (target.host.size() > 1 && target.host.front() == '[' && target.host.back() == ']')
        target.host = target.host.substr(1, target.host.size() - 2);
    std::string scheme(parts.scheme.text ? parts.scheme.text : "", parts.scheme.length);
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "https" && parts.host.text) {
        target.url = "https://" + std::string(parts.host.text, parts.host.length);
        if (parts.port)
            target.url += ':' + std::to_string(parts.port);
        target.url += '/';
    }
    return target;
}

}  // namespace

void pico_pac_resolve(const std::string& address, const char* url, pico_proxy_result* slot) {
    std::string script;
    int error = pico_pac_fetch(address, &script);
    std::string answer;
    if (!error) {
        const Target target = TargetOf(url);
        error = pico_pac_run(script, target.url, target.host, &answer);
    }
    if (error) {
        pico_log(pico_log_warning, "Proxy auto-configuration failed: %d", error);
        pico_proxy_callback(slot, nullptr, &error);
        return;
    }
    const std::vector<pico_proxy_entry> proxies = pico_pac_parse_answer(answer);
    pico_proxy_callback(slot, &proxies, nullptr);
}
