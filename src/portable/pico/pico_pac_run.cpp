#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "portable/pico/pico_helper.h"
#include "portable/pico/pico_log.h"
#include "portable/pico/pico_pac.h"
#include "portable/pico/pico_pac_child.h"

// A script runs in a helper program (pico_helper.h), since the engine can neither be interrupted nor be trusted with
// the program's memory: the runner has the engine, the script and one socket to us. It asks us over the socket to
// resolve names and for our address, one line a question, and ends with its answer. Whatever it does, we stop
// listening at the deadline and kill it.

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

// Answers the runner's questions until its answer, its failure, its end or the deadline. 0 and the answer, or an
// error.
int Converse(int socket, pico_deadline deadline, std::string* answer) {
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
            const bool replied = kind == pico_pac_resolve_name  ? pico_pac_send_line(socket, Resolve(rest), deadline)
                                 : kind == pico_pac_own_address ? pico_pac_send_line(socket, OwnAddress(), deadline)
                                                                : false;
            if (!replied)
                return pico_proxy_failed;
            continue;
        }
        if (!pico_helper_wait(socket, POLLIN, deadline)) {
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

}  // namespace

int pico_pac_run(const std::string& script, const std::string& url, const std::string& host, std::string* answer) {
    answer->clear();
    if (script.size() > pico_pac_max_script || url.size() > pico_pac_max_script || host.size() > pico_pac_max_script)
        return pico_proxy_failed;
    const auto deadline = Clock::now() + kDeadline;
    pico_helper runner;
    if (const int error = pico_helper_start(&runner, pico_pac_runner(), pico_pac_runner_name))
        return error;
    const int outcome = pico_helper_send_fields(runner.socket, {script, url, host}, deadline)
                            ? Converse(runner.socket, deadline, answer)
                            : pico_proxy_failed;
    pico_helper_stop(&runner);
    if (outcome)
        answer->clear();
    return outcome;
}
