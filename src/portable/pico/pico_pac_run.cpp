#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "portable/pico/pico_log.h"
#include "portable/pico/pico_pac.h"
#include "portable/pico/pico_pac_child.h"

// A script runs in a child process, since the engine can neither be interrupted nor be trusted with the program's
// memory: the child has the engine, the script and one socket to us, and no other descriptor. It asks us over the
// socket to resolve names and for our address, one line a question, and ends with its answer. Whatever it does, we
// stop listening at the deadline and kill it.

namespace {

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

// Answers the child's questions until its answer, its failure, its end or the deadline. 0 and the answer, or an error.
int Converse(int socket, std::string* answer) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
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
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{socket, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&wait, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            pico_log(pico_log_warning, "Proxy script did not answer in time");
            return pico_proxy_failed;
        }
        char buffer[4096];
        const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || received.size() + std::size_t(got) > kMaxExchange)
            return pico_proxy_failed;  // the child ended without an answer, or talks too much
        received.append(buffer, std::size_t(got));
    }
}

}  // namespace

int pico_pac_run(const std::string& script, const std::string& url, const std::string& host, std::string* answer) {
    // One script runs at a time. A child is a copy of this process made while other threads may hold the
    // allocator's locks; the C library's own allocator takes care of that, but a replacement such as the address
    // sanitizer's may not, and then a child made while another lookup's thread allocates waits for ever. Scripts run
    // seldom and take milliseconds, so taking turns costs nothing that counts.
    static std::mutex turns;
    const std::lock_guard<std::mutex> turn(turns);
    answer->clear();
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return errno;
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(sockets[0]);
        close(sockets[1]);
        return error;
    }
    if (child == 0) {
        close(sockets[0]);
        pico_pac_child(sockets[1], script, url, host);
    }
    close(sockets[1]);
    const int outcome = Converse(sockets[0], answer);
    close(sockets[0]);
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (outcome)
        answer->clear();
    return outcome;
}
