#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "portable/pico/pico_helper_io.h"

namespace {

// More digits than a field's largest length needs.
constexpr std::size_t kMaxDigits = 9;

using Clock = std::chrono::steady_clock;

// What poll waits for until the deadline, in milliseconds; -1 for ever.
int MillisecondsUntil(pico_deadline deadline) {
    if (deadline == pico_no_deadline)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(std::min<decltype(left)>(left, 1 << 30)) : 0;
}

// Moves `size` bytes, a piece each time the socket is ready for the events; `step` moves the piece after the bytes
// done, and gives what send and recv give.
template <typename Step>
bool Transfer(int socket, short events, std::size_t size, pico_deadline deadline, Step step) {
    for (std::size_t done = 0; done < size;) {
        if (!pico_helper_wait(socket, events, deadline))
            return false;
        const ssize_t n = step(done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

bool pico_helper_wait(int socket, short events, pico_deadline deadline) {
    while (true) {
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0)
            return false;
        pollfd ready{socket, events, 0};
        const int count = poll(&ready, 1, wait);
        if (count < 0 && errno == EINTR)
            continue;
        return count > 0;
    }
}

bool pico_helper_send(int socket, const void* data, std::size_t size, pico_deadline deadline) {
    const auto* bytes = static_cast<const char*>(data);
    return Transfer(socket, POLLOUT, size, deadline, [&](std::size_t done) {
        return send(socket, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

bool pico_helper_receive(int socket, void* data, std::size_t size, pico_deadline deadline) {
    auto* bytes = static_cast<char*>(data);
    return Transfer(socket, POLLIN, size, deadline,
                    [&](std::size_t done) { return recv(socket, bytes + done, size - done, MSG_DONTWAIT); });
}

bool pico_helper_send_fields(int socket, std::initializer_list<std::string_view> fields, pico_deadline deadline) {
    std::string request;
    for (const std::string_view field : fields)
        (request += std::to_string(field.size()) + '\n') += field;
    return pico_helper_send(socket, request.data(), request.size(), deadline);
}

bool pico_helper_read_field(int socket, std::size_t max_size, std::string* field) {
    std::size_t length = 0;
    for (std::size_t digits = 0;; ++digits) {
        char c = 0;
        if (!pico_helper_receive(socket, &c, 1, pico_no_deadline))
            return false;
        if (c == '\n' && digits > 0)
            break;
        if (c < '0' || c > '9' || digits == kMaxDigits)
            return false;
        length = length * 10 + std::size_t(c - '0');
    }
    if (length > max_size)
        return false;
    field->resize(length);
    return pico_helper_receive(socket, field->data(), length, pico_no_deadline);
}
