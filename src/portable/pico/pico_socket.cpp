/*
 * Wraps one native socket descriptor in a handle that records its last error number and whether it
 * is connected. Calls go straight to the system; on failure they mostly pass through Fail, which
 * stores errno for pico_socket_error to hand out once. The waits use poll and then look closer,
 * since a descriptor that poll calls ready may only have an error or an ended connection to
 * report. Closing swaps the descriptor for -1 before shutting it down, which is how a thread woken
 * from a wait learns that the socket was closed under it.
 */
#include "portable/pico/pico_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <new>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_socket_native.h"
#include "portable/pico/pico_thread.h"

namespace {

using pico_detail::Live;

constexpr int kClosed = -1;
constexpr std::size_t kFilePiece = 512;

struct NativeOption {
    int code;
    int level;
    int name;
};

// Maps the public option codes to the level and name that setsockopt and getsockopt take. A new
// code needs a row here, or Option asserts on it.
constexpr NativeOption kOptions[] = {
    {pico_option_no_delay, IPPROTO_TCP, TCP_NODELAY},
    {pico_option_ttl, IPPROTO_IP, IP_TTL},
    {pico_option_multicast_loop, IPPROTO_IP, IP_MULTICAST_LOOP},
    {pico_option_multicast_ttl, IPPROTO_IP, IP_MULTICAST_TTL},
    {pico_option_multicast_interface, IPPROTO_IP, IP_MULTICAST_IF},
    {pico_option_add_membership, IPPROTO_IP, IP_ADD_MEMBERSHIP},
    {pico_option_packet_info, IPPROTO_IP, IP_PKTINFO},
    {pico_option_reuse_address, SOL_SOCKET, SO_REUSEADDR},
    {pico_option_linger, SOL_SOCKET, SO_LINGER},
    {pico_option_send_buffer, SOL_SOCKET, SO_SNDBUF},
    {pico_option_receive_buffer, SOL_SOCKET, SO_RCVBUF},
};

const NativeOption& Option(int code) {
    for (const NativeOption& option : kOptions)
        if (option.code == code)
            return option;
    PICO_ASSERT(!"a known option code");
    return kOptions[0];
}

// Must run directly after the failing call, before anything else can change errno. It returns
// false so that callers can write "call == 0 || Fail(s)".
bool Fail(pico_socket* s) {
    s->_error = errno;
    return false;
}

sockaddr* Native(pico_ip_address* address) {
    return reinterpret_cast<sockaddr*>(&address->_storage);
}

// poll takes a signed int and waits forever on a negative one, so long time-outs are capped:
// 3000000000 ms becomes 2147483647 instead of turning negative.
int PollTimeout(std::uint32_t ms) {
    return ms == pico_infinite ? -1 : int(std::min<std::uint32_t>(ms, 0x7FFFFFFF));
}

// Waits on one descriptor with poll, which takes any descriptor number. Gives 0 when ready.
int WaitFor(pico_socket* s, short events, std::uint32_t ms) {
    pollfd entry = {s->_socket, events, 0};
    int got;
    do {
        // A signal restarts the wait with the full time-out, so interruptions can make the whole
        // wait longer than ms.
        got = poll(&entry, 1, PollTimeout(ms));
    } while (got < 0 && errno == EINTR);
    // Looked at before poll's own result, because a close from another thread can end the poll as
    // ready or as an error, and the caller should hear that the socket was closed in either case.
    if (s->_socket == kClosed)
        return pico_wait_closed;
    if (got < 0) {
        Fail(s);
        return pico_wait_error;
    }
    if (got == 0)
        return pico_wait_timeout;
    if (entry.revents & POLLNVAL) {
        s->_error = EBADF;
        return pico_wait_error;
    }
    // POLLERR and POLLHUP also arrive here as ready; the callers find out what lies behind them.
    return pico_wait_ready;
}

int WaitReadable(pico_socket* s, std::uint32_t ms, bool accepting) {
    if (s->_socket == kClosed) {
        s->_error = ENOTSOCK;
        return pico_wait_error;
    }
    const int result = WaitFor(s, POLLIN, ms);
    // A listening socket has connections to take rather than bytes to count, so the byte check
    // below is skipped for it.
    if (result != pico_wait_ready || accepting)
        return result;
    int pending = 0;
    if (ioctl(s->_socket, FIONREAD, &pending) != 0) {
        Fail(s);
        return pico_wait_error;
    }
    // A stream whose peer has closed polls as readable with 0 bytes pending, which is what tells
    // the end of the connection from data.
    if (pending > 0)
        return pico_wait_ready;
    s->_connected = false;
    return pico_wait_peer_closed;
}

bool SetBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// Sends all of the data. A send may take only part of it, which happens on a socket in non-blocking mode whose buffer
// is nearly full; such a socket is then waited on until it takes more.
bool SendAll(pico_socket* s, const char* data, std::size_t length) {
    while (length) {
        // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error instead of a
        // SIGPIPE, which by default ends the process.
        const ssize_t sent = send(s->_socket, data, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry = {s->_socket, POLLOUT, 0};
            // Waits without limit for room in the buffer. An interrupted poll just goes round to
            // try the send again.
            if (poll(&entry, 1, -1) < 0 && errno != EINTR)
                return Fail(s);
            continue;
        }
        if (sent <= 0) {
            Fail(s);
            s->_connected = false;
            return false;
        }
        data += sent;
        length -= std::size_t(sent);
    }
    return true;
}

}  // namespace

bool pico_sockets_initialize() {
    return true;
}

bool pico_sockets_shutdown() {
    return true;
}

pico_socket* pico_socket_create() {
    void* memory = pico_memory_alloc(sizeof(pico_socket));
    if (!memory)
        return nullptr;
    // The atomic fields need a constructed object, so the raw memory gets a placement new here and
    // an explicit destructor call in pico_socket_destroy. Value initialization leaves the
    // descriptor at 0, which is a valid number, so it is set to closed at once.
    auto* s = new (memory) pico_socket{};
    s->_socket = kClosed;
    pico_mutex_create(&s->_lock);
    s->_version = pico_version;
    return s;
}

void pico_socket_destroy(pico_socket* s) {
    if (!s)
        return;
    // Closing takes the lock, so it has to come before the mutex is destroyed.
    pico_socket_close(Live(s));
    pico_mutex_destroy(&s->_lock);
    s->_version = 0;
    s->~pico_socket();
    pico_memory_free(s);
}

bool pico_socket_open(pico_socket* s, int family, int protocol) {
    Live(s);
    // Any family other than pico_family_ipv6, the unspecified one included, opens an IPv4 socket.
    const int native = family == pico_family_ipv6 ? AF_INET6 : AF_INET;
    int type = SOCK_DGRAM, proto = 0;
    switch (protocol) {
        case pico_protocol_icmp: proto = native == AF_INET6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP); break;
        case pico_protocol_tcp: type = SOCK_STREAM, proto = IPPROTO_TCP; break;
        case pico_protocol_udp: proto = IPPROTO_UDP; break;
        default: PICO_ASSERT(!"protocol 1, 6 or 17");
    }
    // SOCK_CLOEXEC keeps the descriptor from being inherited by programs that the process
    // executes.
    const int fd = socket(native, type | SOCK_CLOEXEC, proto);
    if (fd < 0)
        return Fail(s);
    s->_socket = fd;
    s->_connected = false;
    return true;
}

bool pico_socket_open_from_address(pico_socket* s, pico_ip_address* address, int protocol) {
    return pico_socket_open(s, pico_ip_address_family(address), protocol);
}

// Puts an existing descriptor, such as one from pico_socket_accept, behind the handle;
// pico_socket_close will then close it.
void pico_socket_set(pico_socket* s, int descriptor) {
    Live(s)->_socket = descriptor;
    s->_error = 0;
}

void pico_socket_close(pico_socket* s) {
    Live(s);
    pico_mutex_lock(&s->_lock);
    // The exchange lets only one caller obtain the descriptor, so a second close finds -1 and does
    // nothing more. It also has to precede the shutdown, because WaitFor tells a local close by
    // reading -1 after it wakes.
    const int fd = s->_socket.exchange(kClosed);
    s->_connected = false;
    if (fd != kClosed) {
        // Shutting down first wakes a thread that waits on the socket.
        shutdown(fd, SHUT_RDWR);
        if (close(fd) != 0)
            Fail(s);
    }
    pico_mutex_unlock(&s->_lock);
}

bool pico_socket_is_connected(pico_socket* s) {
    return Live(s)->_socket != kClosed && s->_connected;
}

bool pico_socket_bind(pico_socket* s, pico_ip_address* address) {
    Live(s);
    return bind(s->_socket, Native(Live(address)), pico_ip_address_native_length(address)) == 0 || Fail(s);
}

bool pico_socket_listen(pico_socket* s, int backlog) {
    return listen(Live(s)->_socket, backlog ? backlog : 128) == 0 || Fail(s);
}

// The new connection is handed out as a bare descriptor that the caller owns; the listening handle
// keeps its own. The peer may be null when its address is not wanted.
bool pico_socket_accept(pico_socket* s, pico_ip_address* peer, int* descriptor) {
    Live(s);
    PICO_ASSERT(descriptor);
    sockaddr_storage from;
    socklen_t length = sizeof from;
    const int fd = accept4(s->_socket, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
    if (fd < 0)
        return Fail(s);
    *descriptor = fd;
    if (peer)
        pico_ip_address_set_data(Live(peer), &from, 0);
    return true;
}

bool pico_socket_connect(pico_socket* s, pico_ip_address* address) {
    Live(s);
    // A handle already marked connected succeeds without looking at the address.
    if (s->_connected)
        return true;
    s->_connected = connect(s->_socket, Native(Live(address)), pico_ip_address_native_length(address)) == 0;
    return s->_connected || Fail(s);
}

// Bounds a connect by making the socket non-blocking, starting the connection and waiting for it
// to become writable. A time-out of 0 or pico_infinite takes the plain blocking connect instead.
// When the time runs out the result is false, but no error number is stored.
bool pico_socket_connect_timeout(pico_socket* s, pico_ip_address* address, std::uint32_t ms) {
    Live(s);
    if (ms == 0 || ms == pico_infinite)
        return pico_socket_connect(s, address);
    const int fd = s->_socket;
    if (!SetBlocking(fd, false))
        return Fail(s);
    if (connect(fd, Native(Live(address)), pico_ip_address_native_length(address)) == 0) {
        s->_connected = true;
    } else if (errno == EINPROGRESS) {
        // Writable alone does not mean connected: a refused connection polls as writable too, and
        // pico_socket_wait_write tells them apart by reading SO_ERROR.
        s->_connected = pico_socket_wait_write(s, ms) == pico_wait_ready;
    } else {
        Fail(s);
        s->_connected = false;
    }
    // Success, failure and time-out all pass here, so later sends and receives block again.
    SetBlocking(fd, true);
    return s->_connected;
}

// May send fewer bytes than asked; the caller has to send the rest from the returned count
// onwards.
std::size_t pico_socket_send(pico_socket* s, const void* data, std::size_t length) {
    Live(s);
    ssize_t sent;
    do {
        sent = send(s->_socket, data, length, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent <= 0) {
        Fail(s);
        s->_connected = false;
        return 0;
    }
    return std::size_t(sent);
}

std::size_t pico_socket_recv(pico_socket* s, void* buffer, std::size_t size) {
    Live(s);
    ssize_t got;
    do {
        got = recv(s->_socket, buffer, size, 0);
    } while (got < 0 && errno == EINTR);
    // Only a real error is recorded and clears the connected flag. The 0 that marks the peer's end
    // of the stream passes through below and leaves both as they were.
    if (got < 0) {
        Fail(s);
        s->_connected = false;
        return 0;
    }
    return std::size_t(got);
}

std::size_t pico_socket_sendto(pico_socket* s, pico_ip_address* address, const void* data, std::size_t length) {
    Live(s);
    const ssize_t sent =
        sendto(s->_socket, data, length, MSG_NOSIGNAL, Native(Live(address)), pico_ip_address_native_length(address));
    if (sent < 0) {
        Fail(s);
        return 0;
    }
    return std::size_t(sent);
}

std::size_t pico_socket_recvfrom(pico_socket* s, pico_ip_address* address, void* buffer, std::size_t size) {
    Live(s);
    sockaddr_storage from;
    socklen_t length = sizeof from;
    const ssize_t got = recvfrom(s->_socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length);
    // Unlike in pico_socket_recv, a failure here leaves the connected flag alone, as it does in
    // pico_socket_sendto.
    if (got < 0) {
        Fail(s);
        return 0;
    }
    if (address)
        pico_ip_address_set_data(Live(address), &from, 0);
    return std::size_t(got);
}

void pico_socket_shutdown(pico_socket* s) {
    Live(s);
}

// Measures the file by seeking to its end, then sends it from the start whatever its position was.
// A file of 1300 bytes goes out in pieces of 512, 512 and 276. The file descriptor stays open, and
// the socket is closed only on request and after complete success.
bool pico_socket_send_file(pico_socket* s, int file, bool close_afterwards) {
    Live(s);
    const off_t size = lseek(file, 0, SEEK_END);
    if (size < 0 || lseek(file, 0, SEEK_SET) < 0)
        return Fail(s);
    char piece[kFilePiece];
    for (off_t remaining = size; remaining > 0;) {
        const ssize_t got = read(file, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 means the file ended before its measured size; that returns false without
        // storing an error.
        if (got <= 0)
            return got < 0 ? Fail(s) : false;
        // A send may take only part of the piece: the rest follows until it is all out.
        if (!SendAll(s, piece, std::size_t(got)))
            return false;
        remaining -= got;
    }
    if (close_afterwards)
        pico_socket_close(s);
    return true;
}

// Joins an IPv4 group given in dotted form, leaving the choice of interface to the system. Text
// that is not such an address returns false with no error stored. The options are set in turn, and
// the first failure stops the rest.
bool pico_socket_multicast(pico_socket* s, const char* group) {
    Live(s);
    const int on = 1;
    ip_mreq membership = {};
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (inet_pton(AF_INET, group, &membership.imr_multiaddr) != 1)
        return false;
    const in_addr any = {};
    return pico_socket_option_set(s, pico_option_packet_info, &on, sizeof on) &&
           pico_socket_option_set(s, pico_option_add_membership, &membership, sizeof membership) &&
           pico_socket_option_set(s, pico_option_multicast_interface, &any, sizeof any);
}

bool pico_socket_option_set(pico_socket* s, int option, const void* value, std::size_t length) {
    Live(s);
    const NativeOption& native = Option(option);
    return setsockopt(s->_socket, native.level, native.name, value, socklen_t(length)) == 0 || Fail(s);
}

bool pico_socket_option_get(pico_socket* s, int option, std::int32_t* value) {
    Live(s);
    const NativeOption& native = Option(option);
    socklen_t length = sizeof *value;
    return getsockopt(s->_socket, native.level, native.name, value, &length) == 0 || Fail(s);
}

int pico_socket_error(pico_socket* s) {
    // Reading and clearing are one atomic step, so an error stored by another thread in between is
    // not lost.
    return Live(s)->_error.exchange(0);
}

int pico_socket_wait_read(pico_socket* s, std::uint32_t ms) {
    return WaitReadable(Live(s), ms, false);
}

int pico_socket_wait_accept(pico_socket* s, std::uint32_t ms) {
    return WaitReadable(Live(s), ms, true);
}

int pico_socket_wait_write(pico_socket* s, std::uint32_t ms) {
    Live(s);
    PICO_ASSERT(ms != pico_infinite);
    if (s->_socket == kClosed)
        return pico_wait_error;
    const int result = WaitFor(s, POLLOUT, ms);
    if (result != pico_wait_ready)
        return result;
    int pending = 0;
    socklen_t length = sizeof pending;
    // SO_ERROR holds the outcome of an asynchronous operation, such as ECONNREFUSED from a
    // connect. If the query itself fails, its errno takes that place, so one check below covers
    // both.
    if (getsockopt(s->_socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        pending = errno;
    if (pending == 0)
        return pico_wait_ready;
    s->_error = pending;
    s->_connected = false;
    return pico_wait_error;
}

int pico_socket_handle_native_get(pico_socket* s) {
    return Live(s)->_socket;
}
