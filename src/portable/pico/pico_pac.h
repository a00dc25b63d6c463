#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "portable/pico/pico_proxy.h"

// Proxy auto-configuration: a script, fetched from the address in the system's settings, whose
// FindProxyForURL(url, host) answers with proxies such as "PROXY cache:3128; DIRECT".

/// The largest script fetched, in bytes; a longer one is a failed lookup.
constexpr std::size_t pico_pac_max_script = 1 << 20;

/// Fetches the script at the address and runs it for the URL; completes through `pico_proxy_callback`.
void pico_pac_resolve(const std::string& address, const char* url, pico_proxy_result* slot);

/// The script at an http or https address, through the transfer library with certificates checked and no proxy, or
/// at a file address, read directly. Gives 0, an operating system error number or `pico_proxy_failed`.
int pico_pac_fetch(const std::string& address, std::string* script);

/// Runs `FindProxyForURL(url, host)` of the script in a program of its own that can use nothing but the helper
/// functions, within limits of time and memory. Gives 0 and the answer, or an error code.
int pico_pac_run(const std::string& script, const std::string& url, const std::string& host, std::string* answer);

/// The proxies of an answer, in order: "PROXY host:port" and "HTTPS host:port" give entries; "DIRECT", "SOCKS" and
/// anything unknown give none.
std::vector<pico_proxy_entry> pico_pac_parse_answer(std::string_view answer);

/// The helper functions that scripts call, in JavaScript, over the two that the parent answers.
extern const char pico_pac_helpers[];
