#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "portable/pico/pico_proxy.h"

// Where the system's proxy settings come from; see pico_proxy.h for the order.

/// The system's proxy settings for one URL: the entries it would use, in order, and its exceptions.
struct pico_proxy_settings {
    std::vector<pico_proxy_entry> proxies;
    std::vector<std::string> exceptions;
};

/// The environment variables' settings for a URL of the scheme ("http" or "https"). False when no variable names a
/// proxy, so that the desktop decides.
bool pico_proxy_environment_settings(std::string_view scheme, pico_proxy_settings* settings);

/// The desktop's settings for a URL of the scheme. False when the desktop keeps none.
bool pico_proxy_desktop_settings(std::string_view scheme, pico_proxy_settings* settings);
