// What the two video services answer the uploaders: the input's first line is the reply's status line, the rest its
// body, read as the sign-in poll, the token service's answer and the end of each upload. Whatever they say, a sign-in
// that ends carries a token or a reason, and a failed status never counts as an upload that went up.

#include <cstdlib>

#include "fuzz/support/fuzz_input.h"
#include "publish/upload/upload_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = InputText(data, size);
    const size_t end = input.find('\n');
    const std::string statusLine(input.substr(0, end));
    const std::string body(end == std::string_view::npos ? std::string_view() : input.substr(end + 1));
    const size_t blank = statusLine.find(' ');
    const long status = blank == std::string::npos ? 0 : std::strtol(statusLine.c_str() + blank + 1, nullptr, 10);

    const SignInStatus signIn = FacebookSignInStatus(body);
    switch (signIn.kind) {
        case SignInStatus::Kind::kSignedIn: FUZZ_CHECK(!signIn.token.empty() && signIn.error.empty()); break;
        case SignInStatus::Kind::kRefused: FUZZ_CHECK(signIn.token.empty() && !signIn.error.empty()); break;
        case SignInStatus::Kind::kPending: FUZZ_CHECK(signIn.token.empty() && signIn.error.empty()); break;
    }
    if (status < 200 || status > 299)
        FUZZ_CHECK(FacebookUploadFailure(status, statusLine, body).has_value());

    const TokenReply token = YouTubeTokenReply(status, statusLine, body);
    FUZZ_CHECK(token.accessToken.empty() || status == 200);
    FUZZ_CHECK(token.accessToken.empty() || token.error.empty());
    FUZZ_CHECK(token.refreshToken.empty() || !token.accessToken.empty());
    YouTubeErrorMessage(statusLine, body);
    return 0;
}
