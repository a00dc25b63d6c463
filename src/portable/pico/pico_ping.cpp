/*
 * Sends one ICMP echo request and waits for the message that answers it, over IPv4 or IPv6.
 * Creating a ping opens one socket per family through Open, which also records the identifier that
 * replies on it will carry. A send picks the socket by the target's family, builds the packet and
 * then reads messages until pico_ping_read_reply accepts one or the time is up. Matching rests on
 * the identifier and a sequence number that grows with each send, so both must be the same in the
 * packet and in the check. The outcome is written into the caller's request.
 */
#include <arpa/inet.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_log.h"
#include "portable/pico/pico_net.h"
#include "portable/pico/pico_socket.h"
#include "portable/pico/pico_socket_native.h"
#include "portable/pico/pico_time.h"

namespace {

constexpr std::size_t kHeader = 8;     // an ICMP header
constexpr std::size_t kIpHeader = 20;  // an IPv4 header without options
constexpr std::size_t kLargest = 1500;
constexpr std::uint16_t kIdentifier = 1;
constexpr std::uint8_t kEchoRequest = 8, kEchoReply = 0, kTimeExceeded = 11;
constexpr std::uint8_t kEchoRequest6 = 128, kEchoReply6 = 129, kTimeExceeded6 = 3;

// An ICMP socket of the family: a datagram socket where the system allows one, else a raw one.
struct IcmpSocket {
    pico_socket* socket = nullptr;
    bool raw = false;
    std::uint16_t identifier = kIdentifier;  // a datagram socket's is its port, which the kernel puts in
};

// Tries a datagram socket first and falls back to a raw one, which usually needs extra privileges.
// On failure the socket object may stay in `icmp`; the caller releases it through
// pico_ping_destroy.
bool Open(IcmpSocket& icmp, int family) {
    icmp.socket = pico_socket_create();
    if (!icmp.socket)
        return false;
    if (pico_socket_open(icmp.socket, family, pico_protocol_icmp)) {
        sockaddr_storage bound = {};
        socklen_t length = sizeof bound;
        getsockname(pico_socket_handle_native_get(icmp.socket), reinterpret_cast<sockaddr*>(&bound), &length);
        // Kept in host byte order, because Read16 gives the identifier of a reply in that order
        // too.
        icmp.identifier = family == pico_family_ipv6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                                     : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
        // Without this option a datagram socket delivers no time-to-live, and ControlTtl would
        // give -1 for each reply.
        if (family == pico_family_ipv4) {
            const int on = 1;
            setsockopt(pico_socket_handle_native_get(icmp.socket), IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
        }
        return true;
    }
    const int fd = family == pico_family_ipv6 ? socket(AF_INET6, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMPV6)
                                              : socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    // The raw descriptor goes into the same socket object, so sending, waiting and destroying work
    // alike for both kinds.
    pico_socket_set(icmp.socket, fd);
    icmp.raw = true;
    return true;
}

std::uint16_t Read16(const unsigned char* at) {
    return std::uint16_t(at[0] << 8 | at[1]);
}

// Gives the reply's time-to-live from the control data of a datagram socket, or -1.
int ControlTtl(msghdr& message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
            // Copied out byte by byte, since the control data need not be aligned for an int.
            int ttl;
            std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
            return ttl;
        }
    return -1;
}

}  // namespace

struct pico_ping {
    std::uint32_t _version;
    std::uint64_t _start;
    IcmpSocket _v4;
    IcmpSocket _v6;
    std::uint16_t _sequence;
    std::size_t _sent;
};

// The Internet checksum in network byte order, ready to be copied into a header. The checksum
// field itself must be zero while summing. The bytes 08 00 00 00 00 01 00 01 add up to 0x0802,
// whose complement is stored as F7 FD.
std::uint16_t checksum(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t sum = 0;
    for (; length > 1; bytes += 2, length -= 2)
        sum += std::uint32_t(bytes[0] << 8 | bytes[1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (length)
        sum += std::uint32_t(bytes[0] << 8);
    // One fold can carry again: 0x1FFFF becomes 0x10000 and only the second pass gives 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return htons(std::uint16_t(~sum));
}

// Classifies one received message as the reply, a time-exceeded notice for this request, or
// something to ignore. Identifier and sequence are in host byte order, and `ip_header` tells that
// an IPv4 header of 20 bytes comes first.
int pico_ping_read_reply(const unsigned char* data, std::size_t length, bool ipv6, bool ip_header,
                         std::uint16_t identifier, std::uint16_t sequence) {
    // A datagram shorter than its headers is nobody's reply.
    const std::size_t skip = ip_header ? kIpHeader : 0;
    if (length < skip + kHeader)
        return pico_ping_ignore;
    const unsigned char* icmp = data + skip;
    const std::size_t size = length - skip;
    const std::uint8_t type = icmp[0];
    // The ICMPv6 checksum also covers the addresses, which are not passed in, so only IPv4
    // messages are summed here. The sum is taken over a copy with its checksum field zeroed.
    if (!ipv6) {
        std::vector<unsigned char> copy(icmp, icmp + size);
        copy[2] = copy[3] = 0;
        if (checksum(copy.data(), copy.size()) != htons(Read16(icmp + 2)))
            return pico_ping_ignore;
    }
    const bool echoReply = type == (ipv6 ? kEchoReply6 : kEchoReply);
    const bool timeExceeded = type == (ipv6 ? kTimeExceeded6 : kTimeExceeded);
    const unsigned char* echo = icmp;  // the echo header that the message answers
    if (timeExceeded) {
        // The message quotes the request: its IP header, then the first 8 bytes of the echo request.
        const std::size_t quoted = kHeader + (ipv6 ? 40 : std::size_t(icmp[kHeader] & 0x0F) * 4);
        // With a quoted IPv4 header that starts with 0x45, 5 * 4 = 20 bytes follow the 8 of the
        // ICMP header: the echo request begins at 28 and the message needs 36 bytes. For IPv6 the
        // numbers are 48 and 56.
        if (size < quoted + kHeader)
            return pico_ping_ignore;
        echo = icmp + quoted;
        // A router quotes what was sent, so the type here is that of a request, not of a reply.
        if (echo[0] != (ipv6 ? kEchoRequest6 : kEchoRequest))
            return pico_ping_ignore;
    } else if (!echoReply) {
        return pico_ping_ignore;
    }
    // A late reply to an earlier ping, or one to another program, is not this ping's answer.
    if (Read16(echo + 6) != sequence || Read16(echo + 4) != identifier)
        return pico_ping_ignore;
    return echoReply ? pico_ping_reply : pico_ping_time_exceeded;
}

pico_ping* pico_ping_create() {
    auto* ping = static_cast<pico_ping*>(pico_memory_alloc(sizeof(pico_ping)));
    if (!ping)
        return nullptr;
    *ping = {};
    // Set before the sockets are opened, because pico_ping_destroy asserts it when it cleans up
    // after a failure. One family that cannot be opened fails the whole ping.
    ping->_version = pico_version;
    if (!Open(ping->_v4, pico_family_ipv4) || !Open(ping->_v6, pico_family_ipv6)) {
        pico_log(pico_log_warning, "ping is not available: no ICMP socket may be opened");
        pico_ping_destroy(ping);
        return nullptr;
    }
    return ping;
}

void pico_ping_destroy(pico_ping* ping) {
    if (!ping)
        return;
    PICO_ASSERT(ping->_version == pico_version);
    pico_socket_destroy(ping->_v4.socket);
    pico_socket_destroy(ping->_v6.socket);
    ping->_version = 0;
    pico_memory_free(ping);
}

int pico_ping_send(pico_ping* ping, pico_ping_request* request) {
    PICO_ASSERT(ping && ping->_version == pico_version);
    PICO_ASSERT(request && request->target);
    // The timeout runs from here, so building and sending the packet count towards it.
    ping->_start = pico_time_units();
    const int ttl = request->ttl;
    PICO_ASSERT(pico_socket_option_set(ping->_v4.socket, pico_option_ttl, &ttl, sizeof ttl));

    const bool ipv6 = pico_ip_address_family(request->target) == pico_family_ipv6;
    IcmpSocket& icmp = ipv6 ? ping->_v6 : ping->_v4;
    // Starts at 1 and wraps from 65535 to 0, so late answers to the previous sends are told apart.
    const std::uint16_t sequence = ++ping->_sequence;
    // The vector starts zeroed, which leaves the code byte at 0 and the checksum field at the 0
    // that checksum() needs.
    std::vector<unsigned char> packet(kHeader + request->payload_length);
    packet[0] = ipv6 ? kEchoRequest6 : kEchoRequest;
    packet[4] = std::uint8_t(icmp.identifier >> 8), packet[5] = std::uint8_t(icmp.identifier);
    packet[6] = std::uint8_t(sequence >> 8), packet[7] = std::uint8_t(sequence);
    if (request->payload_length)
        std::memcpy(packet.data() + kHeader, request->payload, request->payload_length);
    if (!ipv6) {  // the kernel sums ICMPv6 messages itself, over their pseudo-header
        const std::uint16_t sum = checksum(packet.data(), packet.size());
        std::memcpy(&packet[2], &sum, 2);
    }
    // An address created here stays in the request, whatever the outcome, and is used again if the
    // request is sent once more.
    if (!request->reply_address)
        request->reply_address = pico_ip_address_create(ipv6 ? pico_family_ipv6 : pico_family_ipv4);
    ping->_sent = pico_socket_sendto(icmp.socket, request->target, packet.data(), packet.size());
    if (ping->_sent == 0)
        return pico_ping_not_sent;

    // Raw IPv4 sockets deliver the IP header with each message; raw IPv6 and datagram sockets do
    // not.
    const bool ipHeader = icmp.raw && !ipv6;
    for (;;) {
        // The remaining time is worked out anew on each pass, so unrelated messages cannot extend
        // the wait: with a timeout of 1000 ms and a stray message after 300, the next wait lasts
        // at most 700. A timeout of 0 sends and gives up without reading.
        const std::uint64_t spent = pico_time_ms(pico_time_units() - ping->_start);
        if (spent >= request->timeout)
            return pico_ping_timeout;
        if (pico_socket_wait_read(icmp.socket, std::uint32_t(request->timeout - spent)) != pico_wait_ready)
            continue;
        unsigned char reply[kLargest];
        sockaddr_storage from = {};
        alignas(cmsghdr) char control[64];
        iovec part = {reply, sizeof reply};
        msghdr message = {&from, sizeof from, &part, 1, control, sizeof control, 0};
        const ssize_t got = recvmsg(pico_socket_handle_native_get(icmp.socket), &message, 0);
        if (got <= 0)
            continue;
        const int result = pico_ping_read_reply(reply, std::size_t(got), ipv6, ipHeader, icmp.identifier, sequence);
        if (result == pico_ping_ignore)
            continue;
        // The sender is the target for an echo reply, but the router that dropped the request for
        // a time-exceeded notice.
        pico_ip_address_set_data(request->reply_address, &from, 0);
        // Cannot go below zero, as pico_ping_read_reply has checked the length against the same
        // headers. A raw IPv4 reply of 60 bytes gives 60 - 8 - 20 = 32.
        request->reply_size = std::size_t(got) - kHeader - (ipHeader ? kIpHeader : 0);
        // Byte 8 of an IPv4 header is its time-to-live; IPv6 replies report -1.
        request->reply_ttl = ipv6 ? -1 : ipHeader ? reply[8] : ControlTtl(message);
        return result;
    }
}
