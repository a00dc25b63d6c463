#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// One request to the library's HTTP server, read whole, head and body, before a handler sees it; and the
/// connection that its reply goes to, which closes when the handler returns.
class LibraryRequest {
public:
    LibraryRequest(int socket, std::string method, std::string path, std::string query,
                   std::vector<std::pair<std::string, std::string>> headers, std::string body);
    ~LibraryRequest();
    LibraryRequest(const LibraryRequest&) = delete;
    LibraryRequest& operator=(const LibraryRequest&) = delete;

    const std::string& Method() const { return fMethod; }
    /// The path, percent-decoded and without "." or ".." segments.
    const std::string& Path() const { return fPath; }
    /// The query as it was sent, without its '?'.
    const std::string& Query() const { return fQuery; }
    /// The value of the first header of that name, in any case; null without one.
    const std::string* Header(std::string_view name) const;
    const std::string& Body() const { return fBody; }

    /// Writes all of the bytes; false, and nothing more is written, once the peer has gone or stopped reading.
    bool Write(const void* bytes, size_t length);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    /// Whether a reply has begun.
    bool HasWritten() const { return fWritten; }

private:
    int fSocket;
    std::string fMethod;
    std::string fPath;
    std::string fQuery;
    std::vector<std::pair<std::string, std::string>> fHeaders;
    std::string fBody;
    bool fBroken = false;
    bool fWritten = false;
};

/// A small HTTP/1.1 server on 127.0.0.1, one request per connection. One thread accepts the connections and waits
/// for each until its whole request has arrived, so that connections that say nothing, or stop halfway, cost a
/// socket and never a worker; only whole requests go to the workers, a fixed number of threads.
class LibraryHttpServer {
public:
    struct Options {
        unsigned short port = 0;
        int workers = 1;
        /// A connection that has sent nothing for this long before its request is whole is closed; a reply that the
        /// peer does not take for this long is given up.
        int idleTimeoutMs = 3000;
    };
    using Handler = std::function<void(LibraryRequest&)>;

    /// Listening, with every thread running; null when the port cannot be had.
    static std::unique_ptr<LibraryHttpServer> Start(Options options, Handler handler);
    /// Stop().
    ~LibraryHttpServer();
    LibraryHttpServer(const LibraryHttpServer&) = delete;
    LibraryHttpServer& operator=(const LibraryHttpServer&) = delete;

    /// Stops listening, closes the connections whose requests are not yet being handled, and waits for the
    /// handlers that run to return.
    void Stop();

    struct State;

private:
    explicit LibraryHttpServer(std::unique_ptr<State> state);
    std::unique_ptr<State> fState;
};

/// Answers a GET or HEAD with the file that the request's path names below the folder, or 404.
void ServeFile(LibraryRequest& request, const std::string& root);

/// The value of a form variable in "a=1&b=2" form, its name matched in any case and its value decoded, '+' as a
/// blank; nothing when the name is not there, or when its value holds a NUL.
std::optional<std::string> FormVariable(std::string_view data, std::string_view name);
/// The values of every cookie of that name in a Cookie header, in their order: a browser sends one for each path and
/// domain that set it.
std::vector<std::string> CookieValues(std::string_view cookies, std::string_view name);
/// Whether a given text is the secret, taking as long whichever byte differs (the length is no secret).
bool SameSecret(std::string_view given, std::string_view secret);
