// The answer of a proxy auto-configuration script, as the lookup turns it into proxies: each one kept is an HTTP or
// HTTPS proxy with a host and a port, which joins the list of "host:port" items without breaking it apart.

#include "fuzz/support/fuzz_input.h"
#include "portable/pico/pico_pac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const pico_proxy_entry& entry : pico_pac_parse_answer(InputText(data, size))) {
        FUZZ_CHECK(entry.type == pico_proxy_type::http || entry.type == pico_proxy_type::https);
        FUZZ_CHECK(!entry.host.empty() && entry.port != 0);
        FUZZ_CHECK(entry.host.find_first_of("; \t") == std::string::npos);
    }
    return 0;
}
