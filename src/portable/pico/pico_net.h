#pragma once

#include <cstddef>
#include <cstdint>

// The machine's network adapters, a watch over them, and ping.

struct pico_net;
struct pico_ping;
struct pico_ip_address;

enum pico_net_adapter_type : int {
    pico_net_other = 1,
    pico_net_loopback = 2,
    pico_net_point_to_point = 10,
};

/// One adapter, cleared by every step of a walk.
struct pico_net_adapter {
    char name[256];
    char description[256];  // not filled here
    char status[256];
    char extra[256];    // not filled here
    char hardware[48];  // "00:1a:2b:3c:4d:5e " with one blank after the last byte
    std::uint32_t index;
    char ipv4[48];
    char ipv4_mask[48];
    char ipv4_gateway[48];
    char ipv6[48];
    char ipv6_gateway[48];
    std::uint32_t type;
    std::uint32_t mtu;
    bool up;
    bool default_route;
    std::uint32_t metric;
};

enum pico_net_info : int {
    pico_net_host_name = 0,
    pico_net_domain_name = 1,
    pico_net_local_address = 2,  // of the first adapter with the default route
    pico_net_gateway = 3,        // of the first adapter of type 1 that is up
};

/// Called on the watch's thread with the user pointer and 0 when the adapters changed.
using pico_net_callback = void (*)(void* user, int value);

pico_net* pico_net_create();
void pico_net_destroy(pico_net* net);
bool pico_net_adapter_first(pico_net* net, pico_net_adapter* adapter);
bool pico_net_adapter_next(pico_net* net, pico_net_adapter* adapter);
bool pico_net_info_get(pico_net* net, int which, char* buffer, std::size_t size);
/// Looks every 5 seconds. A null callback stops the watch and waits for its thread. Always true.
bool pico_net_address_watch(pico_net* net, pico_net_callback callback, void* user);
int pico_net_command_send();
int pico_net_byte_count();
int pico_net_mac_address();
int pico_net_ip_address();

/// A checksum of the adapter list that changes when any byte changes, wherever it is.
std::uint64_t pico_net_checksum(const pico_net_adapter* adapters, std::size_t count);

/// What one ping asks, and what its reply brought.
struct pico_ping_request {
    std::int32_t ttl;
    pico_ip_address* target;
    const void* payload;
    std::size_t payload_length;
    std::uint32_t timeout;  // milliseconds
    std::size_t reply_size;
    std::int32_t reply_ttl;          // -1 for IPv6
    pico_ip_address* reply_address;  // made by the ping; the caller destroys it
};

enum pico_ping_result : int {
    pico_ping_reply = 0,
    pico_ping_timeout = 1,
    pico_ping_time_exceeded = 4,
    pico_ping_not_sent = 5,
};

/// Null when memory is short or the system lets this process open no ICMP socket: ping is then not available.
pico_ping* pico_ping_create();
void pico_ping_destroy(pico_ping* ping);
int pico_ping_send(pico_ping* ping, pico_ping_request* request);

/// The Internet checksum: the one's-complement sum of 16-bit words, complemented.
std::uint16_t checksum(const void* data, std::size_t length);

/// What a received ICMP message is to a ping that sent the identifier and sequence number.
enum pico_ping_reading : int {
    pico_ping_ignore = -1,  // too short, damaged, another program's, or a late reply to an earlier ping
};
/// `data` holds an IPv4 header first when `ip_header`. Gives a ping result or `pico_ping_ignore`.
int pico_ping_read_reply(const unsigned char* data, std::size_t length, bool ipv6, bool ip_header,
                         std::uint16_t identifier, std::uint16_t sequence);
