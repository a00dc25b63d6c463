/*
 * Checks the walk over network adapters, the checksum of the address watch and the ping code. The
 * reader of ping replies gets datagrams built byte by byte, so short, late, damaged and expired
 * ones need no network; a last test pings the loopback over IPv4 and IPv6. The function checksum
 * is tested by itself and also used to build those datagrams, so a fault in it would show in
 * several tests.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <vector>

#include "portable/pico/pico_net.h"
#include "portable/pico/pico_socket.h"

namespace {

TEST(Net, WalksTheAdaptersAndFindsTheLoopback) {
    pico_net* net = pico_net_create();
    pico_net_adapter adapter;
    bool loopback = false;
    for (bool more = pico_net_adapter_first(net, &adapter); more; more = pico_net_adapter_next(net, &adapter)) {
        if (adapter.type != pico_net_loopback)
            continue;
        loopback = true;
        EXPECT_STREQ(adapter.ipv4, "127.0.0.1");
        EXPECT_STREQ(adapter.ipv4_mask, "255.0.0.0");
        EXPECT_TRUE(adapter.up);
        EXPECT_GT(adapter.mtu, 0u);
    }
    EXPECT_TRUE(loopback);
    char name[256];
    EXPECT_TRUE(pico_net_info_get(net, pico_net_host_name, name, sizeof name));
    EXPECT_FALSE(pico_net_info_get(net, 9, name, sizeof name));
    EXPECT_TRUE(pico_net_address_watch(net, nullptr, nullptr));  // none runs: nothing to stop
    // Captures nothing, so it converts to the plain function pointer that the watch takes.
    auto ignore = [](void*, int) {};
    EXPECT_TRUE(pico_net_address_watch(net, ignore, nullptr));
    EXPECT_TRUE(pico_net_address_watch(net, ignore, nullptr));  // still the one thread
    pico_net_destroy(net);                                      // stops it
}

TEST(Net, WatchChecksumSeesBytesThatTradePlaces) {
    // Zeroed, so the two differ in their address alone. The addresses hold the same characters in
    // another order, 12 against 21, which a plain sum of the bytes could not tell apart.
    pico_net_adapter a = {}, b = {};
    std::strcpy(a.ipv4, "192.168.1.12");
    std::strcpy(b.ipv4, "192.168.1.21");
    EXPECT_NE(pico_net_checksum(&a, 1), pico_net_checksum(&b, 1));
    EXPECT_EQ(pico_net_checksum(&a, 1), pico_net_checksum(&a, 1));
    EXPECT_EQ(pico_net_checksum(nullptr, 0), 0u);
}

TEST(Ping, ChecksumOfAMessageHoldingItsChecksumIsZero) {
    // Nine bytes, an odd number, so the last one has no partner in its 16-bit word. Bytes 2 and 3,
    // the place of the checksum, are zero while it is computed.
    unsigned char message[9] = {8, 0, 0, 0, 0, 1, 0, 7, 'x'};
    const std::uint16_t sum = checksum(message, sizeof message);
    // Copied as it is, with no swap: the function's result already has the byte order of the
    // message.
    std::memcpy(message + 2, &sum, 2);
    EXPECT_EQ(checksum(message, sizeof message), 0);
}

// An echo reply with an IPv4 header in front, for the identifier 1 and the given sequence number.
std::vector<unsigned char> Reply(std::uint8_t type, std::uint16_t sequence) {
    // 20 bytes of IPv4 header, 8 of ICMP header and 4 of payload.
    std::vector<unsigned char> datagram(20 + 8 + 4, 0);
    // Version 4 and a header of 5 words of 4 bytes, which is 20 bytes.
    datagram[0] = 0x45;
    unsigned char* icmp = datagram.data() + 20;
    icmp[0] = type;
    // The low byte of the identifier; its high byte stays zero.
    icmp[5] = 1;
    icmp[6] = std::uint8_t(sequence >> 8), icmp[7] = std::uint8_t(sequence);
    // Comes last, since the sum covers the type, identifier and sequence number set above.
    const std::uint16_t sum = checksum(icmp, 12);
    std::memcpy(icmp + 2, &sum, 2);
    return datagram;
}

TEST(Ping, IgnoresShortDatagramsAndRepliesToOtherPings) {
    const auto good = Reply(0, 7);
    EXPECT_EQ(pico_ping_read_reply(good.data(), good.size(), false, true, 1, 7), pico_ping_reply);
    // 27 is one byte less than the two headers need together, 20 + 8.
    for (std::size_t length : {0, 5, 20, 27})
        EXPECT_EQ(pico_ping_read_reply(good.data(), length, false, true, 1, 7), pico_ping_ignore);
    EXPECT_EQ(pico_ping_read_reply(good.data(), good.size(), false, true, 1, 6), pico_ping_ignore);  // a late one
    EXPECT_EQ(pico_ping_read_reply(good.data(), good.size(), false, true, 2, 7), pico_ping_ignore);  // another's
    auto damaged = good;
    // One flipped bit of the payload makes the checksum wrong.
    damaged.back() ^= 1;
    EXPECT_EQ(pico_ping_read_reply(damaged.data(), damaged.size(), false, true, 1, 7), pico_ping_ignore);
    // The same message without its IP header, as the second flag now says, so it begins 20 bytes
    // later and is 12 long.
    EXPECT_EQ(pico_ping_read_reply(good.data() + 20, 12, false, false, 1, 7), pico_ping_reply);

    // A time-exceeded message quotes the IP header and the start of the request that expired.
    std::vector<unsigned char> exceeded(8 + 20 + 8, 0);
    exceeded[0] = 11;
    exceeded[8] = 0x45;
    exceeded[28] = 8;
    // The identifier and sequence number within the quoted request, at 28 + 5 and 28 + 7. They
    // link the message to a ping, so asking for sequence 8 ignores it.
    exceeded[33] = 1, exceeded[35] = 7;
    const std::uint16_t sum = checksum(exceeded.data(), exceeded.size());
    std::memcpy(exceeded.data() + 2, &sum, 2);
    EXPECT_EQ(pico_ping_read_reply(exceeded.data(), exceeded.size(), false, false, 1, 7), pico_ping_time_exceeded);
    EXPECT_EQ(pico_ping_read_reply(exceeded.data(), exceeded.size(), false, false, 1, 8), pico_ping_ignore);
}

TEST(Ping, LoopbackAnswersOnBothFamilies) {
    pico_ping* ping = pico_ping_create();
    if (!ping)
        GTEST_SKIP() << "ping needs a datagram ICMP socket or, on this system, root for a raw one";
    for (const char* host : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(host);
        pico_ip_address* target = pico_ip_address_create(pico_family_unspecified);
        ASSERT_TRUE(pico_ip_address_resolve(target, host, 0, nullptr, 0));
        const char payload[] = "panelvia";
        pico_ping_request request = {64, target, payload, sizeof payload, 5000, 0, 0, nullptr};
        EXPECT_EQ(pico_ping_send(ping, &request), pico_ping_reply);
        // The payload's size includes its terminating zero, 9 bytes in all, and all of them come
        // back.
        EXPECT_EQ(request.reply_size, sizeof payload);
        char from[48];
        EXPECT_STREQ(pico_ip_address_to_string(request.reply_address, from, sizeof from), host);
        // For an IPv6 host, known here by its leading colon, the reply's TTL is -1.
        EXPECT_EQ(request.reply_ttl, host[0] == ':' ? -1 : 64);
        // The reply's address belongs to the caller after the send and is released for each host.
        pico_ip_address_destroy(request.reply_address);
        pico_ip_address_destroy(target);
    }
    pico_ping_destroy(ping);
}

}  // namespace
