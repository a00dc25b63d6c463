#include <gmock/gmock.h>

#include <memory>

#include "publish/http/http_form.h"
#include "publish/http/http_request.h"
#include "publish/portal/portal_replies.h"
#include "tests/portable/support/stand_in_server.h"
#include "tests/support/project_paths.h"

namespace {

class Request : public testing::Test {
protected:
    int Get(const std::string& path, std::unique_ptr<QK_Error>& error) {
        // Starts null so that success leaves the caller's pointer empty; the reset below takes
        // ownership and frees the error of an earlier call.
        QK_Error* slot = nullptr;
        const int length = fRequest->get(path.c_str(), &slot);
        error.reset(slot);
        return length;
    }

    // Must stay declared before fRequest, whose initializer asks this server for its address.
    StandInServer fServer{SourcePath("tests/portable/support/http_stand_in.py")};
    std::unique_ptr<QK_HTTPRequest> fRequest{QK_HTTPRequest::request(fServer.Url("").c_str())};
};

TEST_F(Request, ASuffixIsAddedToTheStoredAddressAnewEachTime) {
    std::unique_ptr<QK_Error> error;
    EXPECT_EQ(Get("/hello", error), 11);
    EXPECT_STREQ(fRequest->response(), "hello world");
    // An error status is no transport error: the caller reads it.
    EXPECT_EQ(Get("/status/503", error), 6);
    EXPECT_EQ(error, nullptr);
    EXPECT_STREQ(fRequest->response(), "status");
    EXPECT_EQ(fRequest->responseCode(), 503);
}

TEST_F(Request, ABodyCutShortIsATransportErrorWithTheServersStatus) {
    for (const char* path : {"/cut", "/reset"}) {
        std::unique_ptr<QK_Error> error;
        EXPECT_EQ(Get(path, error), 0) << path;
        ASSERT_NE(error, nullptr) << path;
        EXPECT_EQ(error->fDomain, "QKErrorDomain");
        EXPECT_NE(error->fCode, 0);
        // The status arrived before the body broke off, so 200 alone does not prove a complete
        // reply.
        EXPECT_EQ(fRequest->responseCode(), 200);
    }
}

TEST_F(Request, AReplyTooLargeToHoldFailsTheRequest) {
    for (const char* path : {"/large", "/large-announced"}) {
        std::unique_ptr<QK_Error> error;
        EXPECT_EQ(Get(path, error), 0) << path;
        ASSERT_NE(error, nullptr) << path;
        EXPECT_EQ(error->fCode, CURLE_FILESIZE_EXCEEDED) << path;
    }
    // The same request goes on to serve a reply of a usual size.
    std::unique_ptr<QK_Error> error;
    EXPECT_EQ(Get("/hello", error), 11);
}

class Refusing : public HTTPRequestDelegate {
public:
    // Returning false makes the transfer stop with CURLE_ABORTED_BY_CALLBACK.
    bool uploadProgress(double, double) override { return false; }
};

TEST_F(Request, APostThatItsDelegateRefusesIsAborted) {
    Refusing refusing;
    fRequest->setProgressDelegate(&refusing);
    QK_HTTPForm form;
    EXPECT_TRUE(form.addParameter("value", "name"));
    EXPECT_FALSE(form.addParameter("value", nullptr));
    QK_Error* error = nullptr;
    EXPECT_EQ(fRequest->post("/echo", form, &error), 0);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->fCode, CURLE_ABORTED_BY_CALLBACK);
    // The caller owns the error that post hands out.
    delete error;
}

TEST(PortalReplies, OnlyOneHttpsAddressIsAPortal) {
    // Accepted replies lose surrounding whitespace and end in one slash: "/x\n" becomes "/x/",
    // while a slash already there is not doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"https://portal.example/x\n", "https://portal.example/x/"},
        {"  https://portal.example/ ", "https://portal.example/"},
        {"http://portal.example/", ""},
        {"https://a b", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"file:///etc/passwd", ""},
        {"<html>error</html>", ""},
    };
    for (const auto& [body, address] : cases)
        EXPECT_EQ(PortalAddressFromReply(body), address) << body;
}

TEST(PortalReplies, PercentEncodingLeavesOnlyTheUnreservedBytes) {
    EXPECT_EQ(PercentEncode("aZ09-._~"), "aZ09-._~");
    // Encoding works byte by byte, so the two UTF-8 bytes of one accented letter give %C3%A9, and
    // a space gives %20 rather than a plus.
    EXPECT_EQ(PercentEncode("a b/&?=#%\xC3\xA9"), "a%20b%2F%26%3F%3D%23%25%C3%A9");
}

}  // namespace
