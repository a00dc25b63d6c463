// The query that the browser brings back to the loopback address after signing in, decoded into its fields.

#include "fuzz/support/fuzz_input.h"
#include "publish/upload/loopback_redirect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string query(InputText(data, size));
    for (const auto& [name, value] : LoopbackRedirect::ParseQuery(query))
        FUZZ_CHECK(name.size() + value.size() <= query.size());
    return 0;
}
