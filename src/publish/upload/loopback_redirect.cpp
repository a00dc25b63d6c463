/*
 * Waits on a local port for the browser to come back from a sign-in, and hands the query of the
 * first visit with the expected state to the main thread. The constructor opens the socket and
 * starts the worker; Listen takes one connection at a time, and Answer reads and judges it.
 * Refused visits leave the worker listening, an accepted one ends it. The flag behind fStopped
 * ends the worker's loops and silences a delivery that is still queued.
 */
#include "publish/upload/loopback_redirect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "base/thread/caught_failure.h"
#include "base/thread/main_thread.h"
#include "portable/pico/pico_uri.h"

namespace {

// Also the longest time a waiting loop takes to notice fStopped.
constexpr int kPollMilliseconds = 100;
// Tested before each read of up to 2048 bytes, so a request can exceed it by up to 2047.
constexpr size_t kLargestRequest = 16384;
constexpr auto kReadLimit = std::chrono::seconds(10);

/// A query value as a form sends it: "+" for a blank, and "%XX" escapes.
std::string Decoded(std::string text) {
    // Must come before the escapes are decoded, so that an escaped plus survives: "a+b%2Bc" gives
    // "a b+c".
    std::ranges::replace(text, '+', ' ');
    std::string plain(text.size() + 1, '\0');
    // Decoding never lengthens a text, so its own length bounds the count that is kept.
    plain.resize(std::min(pico_uri_decode(plain.data(), plain.size(), text.c_str(), text.size()), text.size()));
    return plain;
}

void Reply(int connection, const char* status, const char* text) {
    const std::string page = std::string("<!DOCTYPE html><html><body><p>") + text + "</p></body></html>";
    const std::string reply = std::string("HTTP/1.1 ") + status +
                              "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(page.size()) + "\r\n\r\n" + page;
    size_t sent = 0;
    while (sent < reply.size()) {
        // One send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a
        // connection closed by the browser into an error instead of a SIGPIPE, which would end the
        // program by default.
        const ssize_t count = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += size_t(count);
    }
}

}  // namespace

LoopbackRedirect::LoopbackRedirect(std::string state, Received received)
    : fState(std::move(state)), fReceived(std::move(received)) {
    fSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one, which getsockname then reads back. The
    // loopback address keeps other machines from connecting.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fSocket < 0 || ::bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fSocket, 4) != 0 || ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fSocket >= 0)
            ::close(fSocket);
        fSocket = -1;
        return;
    }
    fPort = ntohs(address.sin_port);
    // Started last, as the worker uses the socket, the state and the callback at once.
    fWorker = std::jthread([this] { Listen(); });
}

LoopbackRedirect::~LoopbackRedirect() {
    *fStopped = true;
    // The worker may still be polling the socket, so it is joined before the descriptor is closed
    // and its number can be reused.
    if (fWorker.joinable())
        fWorker.join();
    if (fSocket >= 0)
        ::close(fSocket);
}

std::string LoopbackRedirect::Address() const {
    return "http://127.0.0.1:" + std::to_string(fPort) + "/";
}

// "code=a%20b&&x" gives code "a b" and x "": empty pairs are skipped, and a name without "=" gets
// an empty value. Names are split off before decoding, so an escaped "&" or "=" stays inside its
// value. A repeated name keeps its last value.
LoopbackRedirect::Query LoopbackRedirect::ParseQuery(const std::string& query) {
    Query values;
    size_t start = 0;
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            values[Decoded(pair.substr(0, equals))] =
                equals == std::string::npos ? "" : Decoded(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return values;
}

void LoopbackRedirect::Listen() {
    while (!*fStopped) {
        // Polling with a time-out, rather than blocking in accept, lets the loop see fStopped.
        pollfd waiting{fSocket, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMilliseconds) <= 0)
            continue;
        const int connection = ::accept4(fSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        bool done = false;
        // A visit that cannot be answered, as when memory runs out, is dropped; the sign-in's own visit may follow.
        (void)CaughtFailure([&] { done = Answer(connection); });
        ::close(connection);
        if (done)
            return;
    }
}

// True only once the query has been posted to the main thread; false lets Listen wait for another
// visit.
bool LoopbackRedirect::Answer(int connection) {
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + kReadLimit;
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kLargestRequest && !*fStopped &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMilliseconds) <= 0)
            continue;
        char buffer[2048];
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        // The other side closed or the read failed; what has arrived so far is still judged below.
        if (count <= 0)
            break;
        request.append(buffer, size_t(count));
    }
    // "GET /?code=...&state=... HTTP/1.1"
    const size_t line = request.find("\r\n");
    const std::string first = request.substr(0, line);
    // Equal positions mean a line with a single blank, such as "GET /", which has no version. In
    // "GET /?a=1 HTTP/1.1" they are 3 and 9, so the path is the 5 characters "/?a=1".
    const size_t target = first.find(' '), version = first.rfind(' ');
    if (!first.starts_with("GET ") || target == version) {
        Reply(connection, "400 Bad Request", "This is not a sign-in.");
        return false;
    }
    const std::string path = first.substr(target + 1, version - target - 1);
    const size_t mark = path.find('?');
    const Query query = ParseQuery(mark == std::string::npos ? "" : path.substr(mark + 1));
    // The path before "?" is not compared. A browser's extra request, as for an icon, carries no
    // state and is refused without ending the wait.
    const auto state = query.find("state");
    if (state == query.end() || state->second != fState) {
        Reply(connection, "400 Bad Request", "This sign-in was not asked for by Panelvia.");
        return false;
    }
    // The query is on its way before the browser says that all is done: where it cannot be sent, as when memory runs
    // out, the user is told to load the page again, and the sign-in does not wait for an answer that never comes.
    const std::exception_ptr thrown = CaughtFailure([&] {
        // The query is copied, as this function may return before the main thread runs the call.
        // The flag is read first, through the call's own copy of the pointer, since the object may
        // be gone by then.
        PostToMainThread([this, stopped = fStopped, query] {
            if (!*stopped) {
                // Copied because the receiver may destroy this object, and the member with it,
                // while it runs.
                const Received received = fReceived;
                received(query);
            }
        });
    });
    if (thrown) {
        Reply(connection, "503 Service Unavailable",
              "The sign-in could not be taken in. Load this page again to try once more.");
        return false;
    }
    // The sign-in goes on even where the page cannot be sent.
    (void)CaughtFailure(
        [&] { Reply(connection, "200 OK", "You are signed in. You may close this window and go back to Panelvia."); });
    return true;
}
