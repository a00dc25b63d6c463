// The portal's replies: the members that the publishing job reads from its JSON answers, and the base address that
// the redirect service gives, which must be one absolute https address ending in "/".

#include "fuzz/support/fuzz_input.h"
#include "publish/portal/portal_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(InputText(data, size));
    std::string value;
    for (const char* member : {"/result", "/user_id", "/access_token", "/submissionId"})
        ValueForKey(body, member, value);
    const std::string address = PortalAddressFromReply(body);
    FUZZ_CHECK(address.empty() || (address.size() > 9 && address.ends_with("/")));
    FUZZ_CHECK(address.find_first_of(" \t\r\n") == std::string::npos);
    return 0;
}
