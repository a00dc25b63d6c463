#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/thread/main_thread.h"
#include "publish/upload/loopback_redirect.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/support/counting_allocator.h"

namespace {

/// What the browser gets for a visit to `path` at the port: the whole reply, or what came before the connection ended.
std::string Visit(int port, const std::string& path) {
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    std::string reply;
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        (void)::send(connection, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        pollfd waiting{connection, POLLIN, 0};
        ssize_t count = 0;
        while (::poll(&waiting, 1, 10000) > 0 && (count = ::recv(connection, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, size_t(count));
    }
    ::close(connection);
    return reply;
}

/// Runs what the main thread was given, for long enough that a task posted just after a reply is there.
void ServeAWhile() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) {
        RunMainThreadTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    RunMainThreadTasks();
}

}  // namespace

// The browser was told that the user was signed in before the answer was handed to the main thread. Where that failed,
// as when memory ran out, the sign-in waited for an answer that had been lost until its time ran out. Here memory runs
// out at each step of the visit in turn: the browser is told of a sign-in only once its answer is on its way, and a
// visit that came to nothing can be made again.
TEST(SignInAtTheLoopback, TheBrowserIsToldOfASignInOnlyOnceTheAnswerIsOnItsWay) {
    const OpenMainThreadQueue queue;
    const std::string signedIn = "You are signed in.";
    for (int step = 1;; ++step) {
        SCOPED_TRACE("memory ran out at allocation " + std::to_string(step) + " of the visit");
        int delivered = 0;
        std::string code;
        const LoopbackRedirect redirect("state-1", [&](const LoopbackRedirect::Query& query) {
            ++delivered;
            code = query.at("code");
        });
        ASSERT_NE(redirect.Port(), 0);
        bool refused = false;
        std::string reply;
        {
            const OneRefusalToOtherThreads refusal(step);
            reply = Visit(redirect.Port(), "/?code=a%2Fb&state=state-1");
            refused = refusal.Refused();
        }
        ServeAWhile();
        if (reply.find(signedIn) != std::string::npos) {
            EXPECT_EQ(delivered, 1) << "told of a sign-in whose answer was lost";
        } else if (delivered == 0) {
            EXPECT_NE(Visit(redirect.Port(), "/?code=a%2Fb&state=state-1").find(signedIn), std::string::npos);
            ServeAWhile();
        }
        EXPECT_EQ(delivered, 1);
        EXPECT_EQ(code, "a/b");
        if (!refused)
            break;
    }
}
