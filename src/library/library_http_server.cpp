#include "library/library_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "base/text/ascii.h"
#include "base/thread/caught_failure.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Longer heads are refused; the library's requests are a line and a few headers.
constexpr size_t kMaxHeadBytes = 16 * 1024;
/// Longer bodies are refused: a body is a form of a command's variables.
constexpr size_t kMaxBodyBytes = 4 * 1024 * 1024;
/// Connections whose requests have not all arrived. Past this the oldest is closed to make room.
constexpr size_t kMaxArriving = 512;
/// What the connections whose requests have not all arrived may hold together. Past it the oldest are closed.
constexpr size_t kMaxArrivingBytes = 64 * 1024 * 1024;
/// Connections taken at most before those already there are looked at again, so that a crowd of new ones cannot push
/// out one whose request is on its way.
constexpr int kAcceptsPerRound = 64;

const char* StatusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

/// What is sent when the server itself fails, as when memory runs out; fixed, since making a reply may fail too.
constexpr std::string_view kInternalErrorReply =
    "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kUnavailableReply =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string EmptyReply(int status) {
    return "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

int HexValue(char c) {
    if (IsAsciiDigit(c))
        return c - '0';
    const char lower = ToAsciiLower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

/// The path with every %XX decoded; nothing when an escape is malformed or makes a NUL.
std::optional<std::string> DecodePath(std::string_view text) {
    std::string path;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

/// A form value decoded: '+' is a blank, %XX a byte, and a '%' without two hex digits stays itself. Nothing when it
/// holds a NUL, which would end the value early wherever it is used as a C string, after checks that saw all of it.
std::optional<std::string> FormDecode(std::string_view text) {
    std::string value;
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            value += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            value += text[i] == '+' ? ' ' : text[i];
        }
    }
    if (value.find('\0') != std::string::npos)
        return std::nullopt;
    return value;
}

/// An absolute path without its "." and ".." segments, so that it cannot climb above where it starts.
std::string RemoveDotSegments(std::string_view path) {
    std::vector<std::string_view> kept;
    bool endsInFolder = false;
    for (size_t at = 1;;) {
        const size_t slash = path.find('/', at);
        const bool last = slash == std::string_view::npos;
        const std::string_view segment = path.substr(at, last ? std::string_view::npos : slash - at);
        endsInFolder = last && (segment == "." || segment == "..");
        if (segment == "..") {
            if (!kept.empty())
                kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        if (last)
            break;
        at = slash + 1;
    }
    std::string result;
    for (const std::string_view segment : kept)
        (result += '/') += segment;
    if (endsInFolder || result.empty())
        result += '/';
    return result;
}

bool IsTokenChar(char c) {
    return IsAsciiAlnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

struct Head {
    std::string method;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    size_t bodyLength = 0;
    bool expectsContinue = false;
};

/// Reads a request's head, its lines each ended by CR LF and the blank line left off; 0, or the status that refuses
/// it.
int ParseHead(std::string_view text, Head& head) {
    size_t lineEnd = text.find("\r\n");
    const std::string_view line = text.substr(0, lineEnd);
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last)
        return 400;
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, last - first - 1);
    if (method.empty() || !std::all_of(method.begin(), method.end(), IsTokenChar) ||
        !line.substr(last + 1).starts_with("HTTP/1.") || target.empty() || target.front() != '/')
        return 400;
    const size_t question = target.find('?');
    const std::optional<std::string> path = DecodePath(target.substr(0, question));
    if (!path)
        return 400;
    head.method = method;
    head.path = RemoveDotSegments(*path);
    head.query = question == std::string_view::npos ? "" : target.substr(question + 1);

    bool haveLength = false;
    for (size_t at = lineEnd + 2; at < text.size(); at = lineEnd + 2) {
        lineEnd = text.find("\r\n", at);
        const std::string_view field = text.substr(at, lineEnd - at);
        const size_t colon = field.find(':');
        if (colon == 0 || colon == std::string_view::npos)
            return 400;
        const std::string_view name = field.substr(0, colon);
        const std::string_view value = TrimAsciiSpace(field.substr(colon + 1));
        if (!std::all_of(name.begin(), name.end(), IsTokenChar))
            return 400;
        if (EqualsIgnoringCase(name, "Content-Length")) {
            if (value.empty() || !std::all_of(value.begin(), value.end(), IsAsciiDigit))
                return 400;
            if (value.size() > 12)
                return 413;
            const size_t length = std::stoull(std::string(value));
            if (haveLength && length != head.bodyLength)
                return 400;
            head.bodyLength = length;
            haveLength = true;
        } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
            return 411;  // a body must come with its length, as the page sends its forms
        } else if (EqualsIgnoringCase(name, "Expect")) {
            head.expectsContinue = EqualsIgnoringCase(value, "100-continue");
        }
        head.headers.emplace_back(name, value);
    }
    if (head.bodyLength > kMaxBodyBytes)
        return 413;
    return 0;
}

/// Closes a connection after its reply. Bytes of the peer's left unread would make the close a reset, which can cost
/// the peer the end of the reply.
void CloseAfterReply(int socket) {
    ::shutdown(socket, SHUT_WR);
    char rest[4096];
    while (::recv(socket, rest, sizeof rest, MSG_DONTWAIT) > 0) {
    }
    ::close(socket);
}

/// Sends what fits at once to a socket that does not block, and closes it.
void SendAndClose(int socket, std::string_view reply) {
    [[maybe_unused]] const ssize_t sent = ::send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    CloseAfterReply(socket);
}

void AnswerAndClose(int socket, int status) {
    SendAndClose(socket, EmptyReply(status));
}

std::string ContentType(const std::string& path) {
    static constexpr std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".gif", "image/gif"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& [extension, type] : kTypes)
        if (path.size() > std::strlen(extension) &&
            EqualsIgnoringCase(std::string_view(path).substr(path.size() - std::strlen(extension)), extension))
            return type;
    return "application/octet-stream";
}

/// A connection whose request has not all arrived.
struct Arriving {
    int socket = -1;
    Clock::time_point lastHeard;
    std::string bytes;
    size_t headLength = 0;  ///< With its blank line; 0 until the head is whole.
    Head head;
};

enum class Progress { kWaiting, kWhole, kGone };

}  // namespace

struct LibraryHttpServer::State {
    Options options;
    Handler handler;
    int listening = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> stopping = false;
    std::thread listener;
    std::vector<std::thread> workers;

    std::mutex lock;
    std::condition_variable requestReady;
    std::deque<std::unique_ptr<LibraryRequest>> requests;  ///< Whole, waiting for a worker. Guarded by `lock`.
    bool closed = false;                                   ///< Guarded by `lock`.

    ~State() {
        for (const int socket : {listening, wakeRead, wakeWrite})
            if (socket >= 0)
                ::close(socket);
    }

    void Listen();
    /// A request that cannot be held, as when memory runs out, is refused; the others go on.
    Progress Receive(Arriving& connection);
    Progress ReceiveMore(Arriving& connection);
    void HandOver(Arriving& connection);
    void Work();
};

void LibraryHttpServer::State::Listen() {
    ::pthread_setname_np(::pthread_self(), "libhttp-listen");
    const auto idle = std::chrono::milliseconds(options.idleTimeoutMs);
    std::vector<Arriving> arriving;  // in the order they came
    std::vector<pollfd> polled;
    // Made whole now, so that no connection that comes later finds the memory gone.
    arriving.reserve(kMaxArriving);
    polled.reserve(kMaxArriving + 2);
    Clock::time_point pausedUntil;
    size_t held = 0;  // the bytes of the arriving connections
    const auto closeOldest = [&arriving, &held] {
        held -= arriving.front().bytes.size();
        ::close(arriving.front().socket);
        arriving.erase(arriving.begin());
    };
    while (!stopping) {
        Clock::time_point now = Clock::now();
        const bool accepting = now >= pausedUntil;
        Clock::time_point wakeAt = accepting ? now + std::chrono::hours(1) : pausedUntil;
        polled.assign({{wakeRead, POLLIN, 0}, {accepting ? listening : -1, POLLIN, 0}});
        for (const Arriving& connection : arriving) {
            polled.push_back({connection.socket, POLLIN, 0});
            wakeAt = std::min(wakeAt, connection.lastHeard + idle);
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
        if (::poll(polled.data(), polled.size(), static_cast<int>(std::max<decltype(wait)>(wait, 0))) < 0 &&
            errno != EINTR)
            break;
        if (stopping)
            break;
        if (polled[0].revents) {
            char drained[64];
            while (::read(wakeRead, drained, sizeof drained) > 0) {
            }
        }
        now = Clock::now();
        size_t kept = 0;
        size_t oldest = 0;  // the first of the kept ones that is still open
        held = 0;
        for (size_t i = 0; i < arriving.size(); ++i) {
            Arriving& connection = arriving[i];
            const Progress progress = polled[2 + i].revents ? Receive(connection) : Progress::kWaiting;
            if (progress == Progress::kWhole) {
                HandOver(connection);
            } else if (progress == Progress::kWaiting && now - connection.lastHeard >= idle) {
                ::close(connection.socket);  // silent for too long
            } else if (progress == Progress::kWaiting) {
                held += connection.bytes.size();
                if (kept != i)
                    arriving[kept] = std::move(connection);
                ++kept;
                // Too much is held: the oldest go, however far their requests have come.
                for (; held > kMaxArrivingBytes && oldest < kept; ++oldest) {
                    held -= arriving[oldest].bytes.size();
                    ::close(arriving[oldest].socket);
                }
            }
        }
        arriving.resize(kept);
        arriving.erase(arriving.begin(), arriving.begin() + static_cast<std::ptrdiff_t>(oldest));
        if (!polled[1].revents)
            continue;
        for (int accepts = 0; accepts < kAcceptsPerRound;) {
            const int socket = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (socket >= 0) {
                // A request is mostly there with its connection: read it now.
                ++accepts;
                Arriving connection{socket, Clock::now(), {}, 0, {}};
                const Progress progress = Receive(connection);
                if (progress == Progress::kWhole) {
                    HandOver(connection);
                } else if (progress == Progress::kWaiting) {
                    if (arriving.size() >= kMaxArriving)
                        closeOldest();
                    held += connection.bytes.size();
                    arriving.push_back(std::move(connection));
                    while (held > kMaxArrivingBytes)
                        closeOldest();
                }
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of sockets: make room, or look again a little later.
                if (!arriving.empty()) {
                    closeOldest();
                    continue;
                }
                pausedUntil = Clock::now() + std::chrono::milliseconds(100);
            }
            break;
        }
    }
    for (const Arriving& connection : arriving)
        ::close(connection.socket);
}

Progress LibraryHttpServer::State::Receive(Arriving& connection) {
    Progress progress = Progress::kGone;
    if (CaughtFailure([&] { progress = ReceiveMore(connection); })) {
        SendAndClose(connection.socket, kUnavailableReply);
        return Progress::kGone;
    }
    return progress;
}

Progress LibraryHttpServer::State::ReceiveMore(Arriving& connection) {
    const auto refuse = [&connection](int status) {
        AnswerAndClose(connection.socket, status);
        return Progress::kGone;
    };
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::recv(connection.socket, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Progress::kWaiting;
        if (got <= 0) {  // gone before its request was whole
            ::close(connection.socket);
            return Progress::kGone;
        }
        connection.lastHeard = Clock::now();
        const size_t before = connection.bytes.size();
        connection.bytes.append(buffer, static_cast<size_t>(got));
        if (connection.headLength == 0) {
            const size_t end = connection.bytes.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
            if (end == std::string::npos && connection.bytes.size() > kMaxHeadBytes)
                return refuse(431);
            if (end == std::string::npos)
                continue;
            connection.headLength = end + 4;
            if (connection.headLength > kMaxHeadBytes)
                return refuse(431);
            if (const int status = ParseHead(std::string_view(connection.bytes).substr(0, end + 2), connection.head))
                return refuse(status);
            if (connection.head.expectsContinue &&
                connection.bytes.size() < connection.headLength + connection.head.bodyLength) {
                static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                ::send(connection.socket, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        if (connection.bytes.size() >= connection.headLength + connection.head.bodyLength)
            return Progress::kWhole;
    }
}

void LibraryHttpServer::State::HandOver(Arriving& connection) {
    // The worker writes its reply in blocking calls, each given up when the peer takes nothing for the time-out.
    ::fcntl(connection.socket, F_SETFL, ::fcntl(connection.socket, F_GETFL) & ~O_NONBLOCK);
    const timeval wait{options.idleTimeoutMs / 1000, (options.idleTimeoutMs % 1000) * 1000};
    ::setsockopt(connection.socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    Head& head = connection.head;
    std::unique_ptr<LibraryRequest> request;
    if (CaughtFailure([&] {
            request = std::make_unique<LibraryRequest>(connection.socket, std::move(head.method), std::move(head.path),
                                                       std::move(head.query), std::move(head.headers),
                                                       connection.bytes.substr(connection.headLength, head.bodyLength));
        }))
        return SendAndClose(connection.socket, kUnavailableReply);
    {
        const std::lock_guard guard(lock);
        // Refused as one that cannot be held; the request closes its connection.
        if (CaughtFailure([&] { requests.push_back(std::move(request)); }))
            return (void)request->Write(kUnavailableReply);
    }
    requestReady.notify_one();
}

void LibraryHttpServer::State::Work() {
    ::pthread_setname_np(::pthread_self(), "libhttp-worker");
    for (;;) {
        std::unique_ptr<LibraryRequest> request;
        {
            std::unique_lock guard(lock);
            requestReady.wait(guard, [this] { return closed || !requests.empty(); });
            if (closed)
                return;
            request = std::move(requests.front());
            requests.pop_front();
        }
        // A handler that throws, as when memory runs out, fails its own request; the worker goes on to the next.
        if (CaughtFailure([&] { handler(*request); }) && !request->HasWritten())
            request->Write(kInternalErrorReply);
    }
}

LibraryHttpServer::LibraryHttpServer(std::unique_ptr<State> state) : fState(std::move(state)) {}

LibraryHttpServer::~LibraryHttpServer() {
    Stop();
}

std::unique_ptr<LibraryHttpServer> LibraryHttpServer::Start(Options options, Handler handler) {
    auto state = std::make_unique<State>();
    state->options = std::move(options);
    state->handler = std::move(handler);
    state->listening = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (state->listening < 0)
        return nullptr;
    const int on = 1;
    ::setsockopt(state->listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(state->options.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int wake[2];
    if (::bind(state->listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(state->listening, SOMAXCONN) != 0 || ::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0)
        return nullptr;
    state->wakeRead = wake[0];
    state->wakeWrite = wake[1];
    State& running = *state;
    running.listener = std::thread([&running] { running.Listen(); });
    for (int i = 0; i < running.options.workers; ++i)
        running.workers.emplace_back([&running] { running.Work(); });
    return std::unique_ptr<LibraryHttpServer>(new LibraryHttpServer(std::move(state)));
}

void LibraryHttpServer::Stop() {
    State& state = *fState;
    if (!state.listener.joinable())
        return;
    state.stopping = true;
    [[maybe_unused]] const ssize_t woken = ::write(state.wakeWrite, "x", 1);
    state.listener.join();
    {
        const std::lock_guard guard(state.lock);
        state.closed = true;
        state.requests.clear();
    }
    state.requestReady.notify_all();
    for (std::thread& worker : state.workers)
        worker.join();
    state.workers.clear();
}

void ServeFile(LibraryRequest& request, const std::string& root) {
    const bool headOnly = request.Method() == "HEAD";
    if (!headOnly && request.Method() != "GET") {
        request.Write(EmptyReply(405));
        return;
    }
    const std::string path = root + request.Path();
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (file >= 0)
            ::close(file);
        request.Write(EmptyReply(404));
        return;
    }
    bool open = request.Write("HTTP/1.1 200 OK\r\nContent-Type: " + ContentType(path) +
                              "\r\nContent-Length: " + std::to_string(info.st_size) + "\r\nConnection: close\r\n\r\n");
    char buffer[65536];
    for (ssize_t got; open && !headOnly && (got = ::read(file, buffer, sizeof buffer)) > 0;)
        open = request.Write(buffer, static_cast<size_t>(got));
    ::close(file);
}

LibraryRequest::LibraryRequest(int socket, std::string method, std::string path, std::string query,
                               std::vector<std::pair<std::string, std::string>> headers, std::string body)
    : fSocket(socket),
      fMethod(std::move(method)),
      fPath(std::move(path)),
      fQuery(std::move(query)),
      fHeaders(std::move(headers)),
      fBody(std::move(body)) {}

LibraryRequest::~LibraryRequest() {
    CloseAfterReply(fSocket);
}

const std::string* LibraryRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : fHeaders)
        if (EqualsIgnoringCase(key, name))
            return &value;
    return nullptr;
}

bool LibraryRequest::Write(const void* bytes, size_t length) {
    fWritten = true;
    const char* next = static_cast<const char*>(bytes);
    while (!fBroken && length > 0) {
        const ssize_t sent = ::send(fSocket, next, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            fBroken = true;
            break;
        }
        next += sent;
        length -= static_cast<size_t>(sent);
    }
    return !fBroken;
}

std::optional<std::string> FormVariable(std::string_view data, std::string_view name) {
    for (size_t at = 0; at < data.size();) {
        const size_t end = std::min(data.find('&', at), data.size());
        const std::string_view pair = data.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && EqualsIgnoringCase(pair.substr(0, equals), name))
            return FormDecode(pair.substr(equals + 1));
        at = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> CookieValues(std::string_view cookies, std::string_view name) {
    std::vector<std::string> values;
    for (size_t at = 0; at < cookies.size();) {
        const size_t end = std::min(cookies.find(';', at), cookies.size());
        const std::string_view pair = TrimAsciiSpace(cookies.substr(at, end - at));
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && TrimAsciiSpace(pair.substr(0, equals)) == name) {
            std::string_view value = TrimAsciiSpace(pair.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            values.emplace_back(value);
        }
        at = end + 1;
    }
    return values;
}

bool SameSecret(std::string_view given, std::string_view secret) {
    if (given.size() != secret.size() || secret.empty())
        return false;
    unsigned char difference = 0;
    for (size_t at = 0; at < secret.size(); ++at)
        difference |= static_cast<unsigned char>(given[at] ^ secret[at]);
    return difference == 0;
}
