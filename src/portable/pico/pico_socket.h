#pragma once

#include <cstddef>
#include <cstdint>

// IP addresses, sockets and selection sets. Time-outs are milliseconds; `pico_infinite` waits without limit.

struct pico_ip_address;
struct pico_socket;
struct pico_socket_select;

enum pico_family : int {
    pico_family_unspecified = 0,
    pico_family_ipv4 = 2,
    pico_family_ipv6 = 23,
};

enum pico_protocol : int {
    pico_protocol_icmp = 1,  // datagram ICMP or ICMPv6
    pico_protocol_tcp = 6,
    pico_protocol_udp = 17,
};

enum pico_socket_option : int {
    pico_option_no_delay = 1,
    pico_option_ttl = 4,
    pico_option_multicast_loop = 9,
    pico_option_multicast_ttl = 10,
    pico_option_multicast_interface = 11,
    pico_option_add_membership = 12,
    pico_option_packet_info = 19,
    pico_option_reuse_address = 40,
    pico_option_linger = 128,
    pico_option_send_buffer = 4097,
    pico_option_receive_buffer = 4098,
};

enum pico_wait_result : int {
    pico_wait_ready = 0,
    pico_wait_closed = 1,       // closed by another thread while waiting
    pico_wait_peer_closed = 2,  // readable with nothing to read
    pico_wait_timeout = 3,
    pico_wait_error = 4,  // also for a socket that is not open
};

pico_ip_address* pico_ip_address_create(int family);
void pico_ip_address_destroy(pico_ip_address* address);
int pico_ip_address_family(pico_ip_address* address);
/// A null host is the local wildcard. Takes the first result; false when nothing resolves.
bool pico_ip_address_resolve(pico_ip_address* address, const char* host, std::uint16_t port, char* name,
                             std::size_t size);
bool pico_ip_address_next(pico_ip_address* address, char* name, std::size_t size);
std::uint16_t pico_ip_address_get_port(pico_ip_address* address);
char* pico_ip_address_to_string(pico_ip_address* address, char* buffer, std::size_t size);
/// By size: 4 the IPv4 address, 16 an IPv4 socket address, 26 an IPv6 one without its length and family, 28 an IPv6
/// socket address, and 0 (setting only) either, told by its family. False when the size does not fit the family.
bool pico_ip_address_set_data(pico_ip_address* address, const void* data, std::size_t size);
bool pico_ip_address_get_data(pico_ip_address* address, void* data, std::size_t size);

bool pico_sockets_initialize();
bool pico_sockets_shutdown();
pico_socket* pico_socket_create();
void pico_socket_destroy(pico_socket* s);
bool pico_socket_open(pico_socket* s, int family, int protocol);
bool pico_socket_open_from_address(pico_socket* s, pico_ip_address* address, int protocol);
void pico_socket_set(pico_socket* s, int descriptor);
/// May be called from another thread while one waits or transfers on the socket.
void pico_socket_close(pico_socket* s);
bool pico_socket_is_connected(pico_socket* s);
bool pico_socket_bind(pico_socket* s, pico_ip_address* address);
/// A backlog of 0 listens with 128.
bool pico_socket_listen(pico_socket* s, int backlog);
bool pico_socket_accept(pico_socket* s, pico_ip_address* peer, int* descriptor);
bool pico_socket_connect(pico_socket* s, pico_ip_address* address);
bool pico_socket_connect_timeout(pico_socket* s, pico_ip_address* address, std::uint32_t ms);
/// Bytes sent or received; 0 on failure, and from `pico_socket_recv` also when the peer closed.
std::size_t pico_socket_send(pico_socket* s, const void* data, std::size_t length);
std::size_t pico_socket_recv(pico_socket* s, void* buffer, std::size_t size);
std::size_t pico_socket_sendto(pico_socket* s, pico_ip_address* address, const void* data, std::size_t length);
std::size_t pico_socket_recvfrom(pico_socket* s, pico_ip_address* address, void* buffer, std::size_t size);
void pico_socket_shutdown(pico_socket* s);
/// Sends the whole file; true only when every byte went out.
bool pico_socket_send_file(pico_socket* s, int file, bool close_afterwards);
bool pico_socket_multicast(pico_socket* s, const char* group);
bool pico_socket_option_set(pico_socket* s, int option, const void* value, std::size_t length);
bool pico_socket_option_get(pico_socket* s, int option, std::int32_t* value);
/// The last error number, cleared by reading it.
int pico_socket_error(pico_socket* s);
int pico_socket_wait_read(pico_socket* s, std::uint32_t ms);
int pico_socket_wait_accept(pico_socket* s, std::uint32_t ms);
/// The time-out may not be `pico_infinite`.
int pico_socket_wait_write(pico_socket* s, std::uint32_t ms);
int pico_socket_handle_native_get(pico_socket* s);

/// Up to 64 descriptors, each with a context of the caller's. Any descriptor number may be added.
pico_socket_select* pico_socket_select_create();
void pico_socket_select_destroy(pico_socket_select* set);
void pico_socket_select_add(pico_socket_select* set, int descriptor, void* context);
/// Waits until some descriptor can be read; leaves marked only the ready ones.
int pico_socket_select_wait(pico_socket_select* set, std::uint32_t ms);
bool pico_socket_select_first(pico_socket_select* set, void** context);
bool pico_socket_select_next(pico_socket_select* set, void** context);
