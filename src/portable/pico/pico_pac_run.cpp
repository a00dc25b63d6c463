#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "portable/pico/pico_log.h"
#include "portable/pico/pico_pac.h"
#include "portable/pico/pico_pac_child.h"

// A script runs in a process of its own, since the engine can neither be interrupted nor be trusted with the
// program's memory: the runner program has the engine, the script and one socket to us, and no other descriptor. It is
// a fresh program rather than a copy of this one, because a copy made while other threads hold locks (the allocator's,
// a sanitizer's, any library's) would find them held for ever. It asks us over the socket to resolve names and for our
// address, one line a question, and ends with its answer. Whatever it does, we stop listening at the deadline and kill
// it.

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(5);
// Enough for any answer a browser would take; a longer one is a broken script.
constexpr std::size_t kMaxExchange = 65536;

// The first IPv4 address of the name, or the empty text.
std::string Resolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

// The first IPv4 address of an interface that is up and not the loopback, else the loopback address.
std::string OwnAddress() {
    std::string address = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return address;
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || !(item->ifa_flags & IFF_UP) ||
            (item->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr, text, sizeof text);
        address = text;
        break;
    }
    freeifaddrs(list);
    return address;
}

// Waits until the socket is ready for the events or the deadline has passed; false for the deadline or an error.
bool WaitFor(int socket, short events, Clock::time_point deadline) {
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wait{socket, events, 0};
        const int ready = left.count() > 0 ? poll(&wait, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

// Sends the script, the URL and the host as the runner reads them; false when it does not take them by the deadline.
bool SendRequest(int socket, const std::string& script, const std::string& url, const std::string& host,
                 Clock::time_point deadline) {
    std::string request;
    for (const std::string* field : {&script, &url, &host})
        request += std::to_string(field->size()) + '\n' + *field;
    for (std::size_t sent = 0; sent < request.size();) {
        if (!WaitFor(socket, POLLOUT, deadline))
            return false;
        const ssize_t n = send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

// Answers the runner's questions until its answer, its failure, its end or the deadline. 0 and the answer, or an
// error.
int Converse(int socket, Clock::time_point deadline, std::string* answer) {
    std::string received;
    while (true) {
        const std::size_t end = received.find('\n');
        if (end != std::string::npos) {
            const std::string line = received.substr(0, end);
            received.erase(0, end + 1);
            const char kind = line.empty() ? 0 : line[0];
            const std::string rest = line.substr(std::min<std::size_t>(line.size(), 1));
            if (kind == pico_pac_answer) {
                *answer = rest;
                return 0;
            }
            if (kind == pico_pac_failure) {
                pico_log(pico_log_warning, "Proxy script failed: %.200s", rest.c_str());
                return pico_proxy_failed;
            }
            const bool replied = kind == pico_pac_resolve_name  ? pico_pac_send_line(socket, Resolve(rest))
                                 : kind == pico_pac_own_address ? pico_pac_send_line(socket, OwnAddress())
                                                                : false;
            if (!replied)
                return pico_proxy_failed;
            continue;
        }
        if (!WaitFor(socket, POLLIN, deadline)) {
            pico_log(pico_log_warning, "Proxy script did not answer in time");
            return pico_proxy_failed;
        }
        char buffer[4096];
        const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || received.size() + std::size_t(got) > kMaxExchange)
            return pico_proxy_failed;  // the runner ended without an answer, or talks too much
        received.append(buffer, std::size_t(got));
    }
}

// Starts the runner with the socket as its only descriptor above standard error, every signal at its default and
// none blocked. 0, or the error that kept it from starting.
int Spawn(int socket, pid_t* child) {
    const std::string program = pico_pac_runner();
    if (program.empty()) {
        pico_log(pico_log_warning, "The proxy script runner %s is missing", pico_pac_runner_name);
        return ENOENT;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, pico_pac_runner_socket);
    posix_spawn_file_actions_addclosefrom_np(&actions, pico_pac_runner_socket + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string name = pico_pac_runner_name;
    char* arguments[] = {name.data(), nullptr};
    const int error = posix_spawn(child, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error)
        pico_log(pico_log_warning, "The proxy script runner did not start: %d", error);
    return error;
}

}  // namespace

int pico_pac_run(const std::string& script, const std::string& url, const std::string& host, std::string* answer) {
    answer->clear();
    if (script.size() > pico_pac_max_script || url.size() > pico_pac_max_script || host.size() > pico_pac_max_script)
        return pico_proxy_failed;
    const auto deadline = Clock::now() + kDeadline;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return errno;
    pid_t child = 0;
    const int error = Spawn(sockets[1], &child);
    close(sockets[1]);
    if (error) {
        close(sockets[0]);
        return error;
    }
    const int outcome = SendRequest(sockets[0], script, url, host, deadline) ? Converse(sockets[0], deadline, answer)
                                                                             : pico_proxy_failed;
    close(sockets[0]);
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (outcome)
        answer->clear();
    return outcome;
}
