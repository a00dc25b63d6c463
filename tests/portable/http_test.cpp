#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "portable/pico/pico_core.h"
#include "portable/pico/pico_globals.h"
#include "portable/pico/pico_http.h"
#include "portable/pico/pico_thread.h"
#include "tests/portable/support/stand_in_server.h"
#include "tests/support/found.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

namespace {

std::string StandInScript() {
    return SourcePath("tests/portable/support/http_stand_in.py");
}

// Holds what the callbacks of one response leave behind. The flags are atomic because an
// asynchronous request completes while the test's own thread goes on; the strings have no lock, so
// a test reads them once the request is over or its response is destroyed. The callbacks keep a
// pointer to this object, so it must outlive the response and stay at its address.
struct Received {
    std::string body;
    std::string headers;
    std::atomic<bool> completed = false;
    std::atomic<bool> not_cancelled = false;
    // Compared with the total so far, not with one piece: with 1, a first piece of 11 bytes is
    // stored whole and then answered with false. A negative value sets no limit.
    int stop_after = -1;  // bytes after which the body callback answers false
    pico_event done;

    // The event exists from the start, since Complete sets it without asking whether a test waits
    // for it.
    Received() { pico_event_create(&done, false); }
    ~Received() { pico_event_destroy(&done); }
};

// Stores the piece before it decides, so the body also holds the bytes that led to the
// cancellation. A false answer ends the request.
bool TakeBody(void* user, const char* data, std::size_t length) {
    auto* received = static_cast<Received*>(user);
    received->body.append(data, length);
    return received->stop_after < 0 || int(received->body.size()) < received->stop_after;
}

// Adds nothing between the lines. The status line comes this way too, which the search for
// "HTTP/1.1 200" relies on.
void TakeHeader(void* user, const char* line, std::size_t length) {
    static_cast<Received*>(user)->headers.append(line, length);
}

// Writes both flags before it sets the event, so a test that wakes from pico_event_wait reads
// their final values.
void Complete(void* user, bool not_cancelled) {
    auto* received = static_cast<Received*>(user);
    received->not_cancelled = not_cancelled;
    received->completed = true;
    pico_event_set(&received->done);
}

// A connection and a response with the test's callbacks, released together.
class Exchange {
public:
    Exchange() : fHttp(pico_http_create()), fResponse(pico_http_response_create()) {
        // Members are built before this body runs, so the callbacks get the address of a finished
        // fReceived. From here on the Exchange may not move.
        pico_http_response_callback_set(fResponse, &fReceived, TakeBody, TakeHeader, nullptr, Complete);
    }
    ~Exchange() {
        // The response goes first, while fReceived is still alive: members are destroyed after
        // this body, so a callback that comes during the release still finds its target.
        pico_http_response_destroy(fResponse);
        pico_http_destroy(fHttp);
    }

    // Sets the URL anew for each call, while the other options stay on the connection from one
    // request to the next. On an asynchronous connection true says only that the request began;
    // its outcome comes through Complete.
    bool Request(const std::string& url, int kind = pico_http_get) {
        pico_http_option_string_set(fHttp, pico_http_url, url.c_str());
        return pico_http_request(fHttp, fResponse, kind);
    }
    // Besides the server's status this can be one of the library's own values: -1 for a request
    // that had no URL or reached no server, or pico_http_cancelled_by_body.
    int Status() const { return int(pico_http_response_number_get(fResponse, pico_http_response_status)); }

    pico_http* fHttp;
    pico_http_response* fResponse;
    Received fReceived;
};

class Http : public testing::Test {
protected:
    // Runs once, before the first test of the suite. The variables are removed for the whole
    // process, and before the library is initialized, so that it cannot pick them up there.
    static void SetUpTestSuite() {
        // Proxies of the machine's own would stand between the tests and their stand-ins.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        pico_http_initialize();
    }
    static void TearDownTestSuite() { pico_http_shutdown(); }

    // GoogleTest builds a new fixture for each test, so the list of requests starts empty. The
    // tests that count requests depend on it.
    StandInServer fServer{StandInScript()};
};

// The statuses sit on both sides of the upper bound: 302 still answers true and 303 no longer
// does. The last three paths show that a status of 200 alone is not enough.
TEST_F(Http, AnswersTrueOnlyForWholeRepliesFrom200To302) {
    ASSERT_NE(fServer.Port(), 0);
    struct Case {
        const char* path;
        bool answer;
        int status;
    };
    // Replies cut short after their status line keep the server's status but fail.
    const Case cases[] = {{"/hello", true, 200},       {"/status/302", true, 302}, {"/status/303", false, 303},
                          {"/status/404", false, 404}, {"/cut", false, 200},       {"/reset", false, 200},
                          {"/overflow", false, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Exchange exchange;
        // With redirects followed, the 302 could be pursued instead of being reported as it came.
        pico_http_option_bool_set(exchange.fHttp, pico_http_follow_redirects, false);
        EXPECT_EQ(exchange.Request(fServer.Url(c.path)), c.answer);
        EXPECT_EQ(exchange.Status(), c.status);
    }
    Exchange whole;
    ASSERT_TRUE(whole.Request(fServer.Url("/hello")));
    EXPECT_EQ(whole.fReceived.body, "hello world");
    // The 11 bytes of "hello world".
    EXPECT_EQ(pico_http_response_number_get(whole.fResponse, pico_http_response_received), 11);
    char modified[64];
    // The returned size counts the terminating zero: the date has 29 characters, which makes 30.
    EXPECT_EQ(
        pico_http_response_string_get(whole.fResponse, pico_http_response_last_modified, modified, sizeof modified),
        30u);
    EXPECT_STREQ(modified, "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_NE(whole.fReceived.headers.find("HTTP/1.1 200"), std::string::npos);

    Exchange chunked;
    ASSERT_TRUE(chunked.Request(fServer.Url("/chunked")));
    // The pieces arrive joined, without the lengths that frame them on the wire.
    EXPECT_EQ(chunked.fReceived.body, "abcdefg");
    EXPECT_EQ(pico_http_response_number_get(chunked.fResponse, pico_http_response_chunked), 1);
}

// The server's reply is the method, a space and the body it received, so the text shows what was
// really sent. The body is set for all four kinds, yet only the POST carries it: a PUT comes back
// as "PUT " with nothing behind it.
TEST_F(Http, SendsEachKindAndTheBodyOfAPost) {
    ASSERT_NE(fServer.Port(), 0);
    const std::string body = "a=1&b=2";
    const std::pair<int, std::string> kinds[] = {{pico_http_get, "GET "},
                                                 {pico_http_post, "POST a=1&b=2"},
                                                 {pico_http_put, "PUT "},
                                                 {pico_http_delete, "DELETE "}};
    for (const auto& [kind, reply] : kinds) {
        Exchange exchange;
        // The body is passed as pointer and length and is declared outside the loop, so its bytes
        // stay valid through each request.
        pico_http_data_set(exchange.fHttp, pico_http_post_body, body.data(), body.size());
        EXPECT_TRUE(exchange.Request(fServer.Url("/echo"), kind));
        EXPECT_EQ(exchange.fReceived.body, reply);
    }
}

TEST_F(Http, FollowsRedirectsOnlyToHttpAndReplacesThePath) {
    ASSERT_NE(fServer.Port(), 0);
    Exchange redirected;
    EXPECT_TRUE(redirected.Request(fServer.Url("/redirect")));
    EXPECT_EQ(redirected.Status(), 200);
    EXPECT_EQ(redirected.fReceived.body, "hello world");

    // A redirect that leads away from HTTP is not followed and fails the request.
    Exchange elsewhere;
    EXPECT_FALSE(elsewhere.Request(fServer.Url("/redirect-elsewhere")));

    Exchange path;
    // The path option wins over the path in the URL: asked for /a?b, the server answers as it does
    // for /hello.
    pico_http_option_string_set(path.fHttp, pico_http_path, "/hello");
    EXPECT_TRUE(path.Request(fServer.Url("/a?b")));
    EXPECT_EQ(path.fReceived.body, "hello world");
}

TEST_F(Http, BodyCallbackCancelsAndRequestWithoutUrlFails) {
    ASSERT_NE(fServer.Port(), 0);
    Exchange cancelled;
    // The first byte already reaches the limit, since 1 < 1 is false, so the first piece that is
    // not empty cancels the request.
    cancelled.fReceived.stop_after = 1;
    EXPECT_FALSE(cancelled.Request(fServer.Url("/hello")));
    EXPECT_EQ(cancelled.Status(), pico_http_cancelled_by_body);

    Exchange none;
    // Calls the library directly, because Exchange::Request would set a URL.
    EXPECT_FALSE(pico_http_request(none.fHttp, none.fResponse, pico_http_get));
    EXPECT_EQ(none.Status(), -1);
}

TEST_F(Http, OptionsHaveTheirDefaults) {
    pico_http* http = pico_http_create();
    char text[16];
    // Eight characters and the terminating zero make 9.
    EXPECT_EQ(pico_http_option_string_get(http, pico_http_user_agent, text, sizeof text), 9u);
    EXPECT_STREQ(text, "pico-2.0");
    std::uint32_t seconds = 0;
    EXPECT_TRUE(pico_http_option_number_get(http, pico_http_connect_timeout, &seconds));
    EXPECT_EQ(seconds, 60u);
    // Starts as true, so the false seen below can only have been written by the getter. The lookup
    // option refuses to be turned on and keeps its value.
    bool found = true;
    EXPECT_FALSE(pico_http_option_bool_set(http, pico_http_proxy_lookup, true));
    EXPECT_TRUE(pico_http_option_bool_get(http, pico_http_proxy_lookup, &found));
    EXPECT_FALSE(found);
    pico_http_destroy(http);
}

TEST_F(Http, UsesTheFirstProxyOfAListAndBypassesTheHostsOfItsList) {
    ASSERT_NE(fServer.Port(), 0);
    StandInServer proxy(StandInScript());
    ASSERT_NE(proxy.Port(), 0);
    // Two proxies with a semicolon between them. Nothing is expected to listen on port 1, so a
    // request that took the second entry would fail.
    const std::string list = "127.0.0.1:" + std::to_string(proxy.Port()) + ";127.0.0.1:1";

    Exchange through;
    pico_http_option_string_set(through.fHttp, pico_http_proxy, list.c_str());
    // Names under .invalid are reserved and never resolve, so a reply can only come through the
    // proxy.
    EXPECT_TRUE(through.Request("http://portal.invalid/hello"));
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // A proxy is sent the full URL rather than the path alone.
    EXPECT_EQ(First(proxy.Requests()), "GET http://portal.invalid/hello 0");

    // A proxy that refuses everything, which the bypass list keeps out of the way.
    Exchange bypassed;
    pico_http_option_string_set(bypassed.fHttp, pico_http_proxy, "127.0.0.1:1");
    pico_http_option_string_set(bypassed.fHttp, pico_http_proxy_bypass, "localhost;127.0.0.1");
    EXPECT_TRUE(bypassed.Request(fServer.Url("/hello")));
    // The counterpart of the bypassed request: the same dead proxy without a bypass list fails, so
    // the success above is owed to the list.
    Exchange refused;
    pico_http_option_string_set(refused.fHttp, pico_http_proxy, "127.0.0.1:1");
    EXPECT_FALSE(refused.Request(fServer.Url("/hello")));
}

// One connection serves every request here, since the test is about what an earlier request leaves
// behind on it.
TEST_F(Http, AnOptionRemovedBetweenRequestsIsGoneFromTheNext) {
    ASSERT_NE(fServer.Port(), 0);
    StandInServer proxy(StandInScript());
    ASSERT_NE(proxy.Port(), 0);
    Exchange exchange;
    pico_http_option_string_set(exchange.fHttp, pico_http_proxy, ("127.0.0.1:" + std::to_string(proxy.Port())).c_str());
    pico_http_option_string_set(exchange.fHttp, pico_http_header, "X-Story: 1");
    ASSERT_TRUE(exchange.Request(fServer.Url("/hello")));
    ASSERT_EQ(proxy.Requests().size(), 1u);

    // The second request on the same connection goes direct, and sends no header from a list that is freed.
    pico_http_option_string_set(exchange.fHttp, pico_http_proxy, nullptr);
    pico_http_option_string_set(exchange.fHttp, pico_http_header, nullptr);
    EXPECT_TRUE(exchange.Request(fServer.Url("/hello")));
    // The proxy's count stays at 1 and the server's rises from 0 to 1, so the second request went
    // straight to the server.
    EXPECT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(fServer.Requests().size(), 1u);

    // A POST after a PUT is sent as a POST.
    const std::string body = "a=1";
    pico_http_data_set(exchange.fHttp, pico_http_post_body, body.data(), body.size());
    EXPECT_TRUE(exchange.Request(fServer.Url("/echo"), pico_http_put));
    // TakeBody appends, so without this the reply to the PUT would stand in front of "POST a=1".
    exchange.fReceived.body.clear();
    EXPECT_TRUE(exchange.Request(fServer.Url("/echo"), pico_http_post));
    EXPECT_EQ(exchange.fReceived.body, "POST a=1");
}

TEST_F(Http, AsynchronousRequestCompletesAndDestroyingItsResponseCancelsIt) {
    ASSERT_NE(fServer.Port(), 0);
    Exchange done;
    pico_http_option_bool_set(done.fHttp, pico_http_asynchronous, true);
    ASSERT_TRUE(done.Request(fServer.Url("/hello")));
    // The body may be read only after this wait, because until then the transfer may still append
    // to it.
    pico_event_wait(&done.fReceived.done);
    pico_http_close(done.fHttp);
    EXPECT_TRUE(done.fReceived.completed);
    EXPECT_TRUE(done.fReceived.not_cancelled);
    EXPECT_EQ(done.fReceived.body, "hello world");

    // The slow reply would take a minute; destroying the response ends it at the transfer's next progress call, and
    // calls none of its callbacks from then on, not even the completion.
    pico_http* http = pico_http_create();
    // Built by hand rather than as an Exchange, whose destructor would destroy the response a
    // second time.
    pico_http_response* response = pico_http_response_create();
    Received received;
    pico_http_response_callback_set(response, &received, TakeBody, nullptr, nullptr, Complete);
    pico_http_option_bool_set(http, pico_http_asynchronous, true);
    pico_http_option_string_set(http, pico_http_url, fServer.Url("/slow").c_str());
    ASSERT_TRUE(pico_http_request(http, response, pico_http_get));
    // Gives the transfer time to get under way, so that the response is destroyed in the middle of
    // it.
    pico_sleep(300);
    pico_http_response_destroy(response);
    EXPECT_FALSE(received.completed);
    // Read without waiting for the event, which is never set here. That holds only because no
    // callback runs once the response is destroyed.
    EXPECT_LT(received.body.size(), 600u);
    pico_http_destroy(http);
}

TEST_F(Http, DownloadsToAFile) {
    ASSERT_NE(fServer.Port(), 0);
    TempDir dir;
    int status = 0;
    std::uint64_t bytes = 0;
    EXPECT_TRUE(pico_http_to_file(fServer.Url("/hello").c_str(), dir.Path("page").c_str(), &status, &bytes));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(bytes, 11u);
    EXPECT_EQ(ReadWholeFile(dir.Path("page")), "hello world");
    // The byte count is optional and may be null. The status still holds 200 from the download
    // before, so the -1 shows that a failure writes it too.
    EXPECT_FALSE(pico_http_to_file("http://127.0.0.1:1/", dir.Path("none").c_str(), &status, nullptr));
    EXPECT_EQ(status, -1);
}

// Not part of the fixture, so it initializes and shuts down the library itself. The same server is
// asked three times: with no authority named, with one named in the library's setting, and with
// one named on the connection.
TEST(Https, TrustsTheAuthorityOfTheSetting) {
    TempDir dir;
    const TestCertificates made = MakeTestCertificates(dir.Path());
    ASSERT_FALSE(made.authority.empty());
    pico_http_initialize();
    {
        // The inner block destroys the server and the exchanges before pico_http_shutdown runs.
        StandInServer server(StandInScript(), {made.certificate, made.key});
        ASSERT_NE(server.Port(), 0);
        Exchange unknown;
        EXPECT_FALSE(unknown.Request(server.Url("/hello", true)));

        // A setting of the library, not of one connection, and made before the next Exchange is
        // created.
        pico_setting_set(pico_setting_ca_file, made.authority.c_str());
        Exchange trusted;
        EXPECT_TRUE(trusted.Request(server.Url("/hello", true)));
        EXPECT_EQ(trusted.fReceived.body, "hello world");
        pico_setting_set(pico_setting_ca_file, "");

        Exchange option;
        // Names the authority for this connection alone.
        pico_http_option_string_set(option.fHttp, pico_http_ca_file, made.authority.c_str());
        EXPECT_TRUE(option.Request(server.Url("/hello", true)));
    }
    pico_http_shutdown();
}

}  // namespace
