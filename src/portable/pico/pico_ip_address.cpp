/*
 * Holds one IPv4 or IPv6 socket address and converts it to and from host names, text and raw
 * bytes. The current address lives in _storage, whose family decides how the other functions read
 * it. pico_ip_address_resolve fetches a list with getaddrinfo and takes its first entry through
 * pico_ip_address_next; further calls of that function step through the rest. The list belongs to
 * the address and is freed by the next resolve or by pico_ip_address_destroy.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_socket.h"
#include "portable/pico/pico_socket_native.h"
#include "portable/pico/pico_string.h"

namespace {

using pico_detail::Live;

// The IPv6 socket address without its length and family: port, flow information, address and scope.
constexpr std::size_t kIpv6Body = sizeof(sockaddr_in6) - offsetof(sockaddr_in6, sin6_port);
// Port 2, flow information 4, address 16 and scope 4 bytes make 26.
static_assert(kIpv6Body == 26);

// The family numbers of this interface are fixed, while AF_INET6 differs between systems: 10 on
// Linux, 30 on macOS. So they are mapped, not cast.
int NativeFamily(int family) {
    switch (family) {
        case pico_family_unspecified: return AF_UNSPEC;
        case pico_family_ipv4: return AF_INET;
        case pico_family_ipv6: return AF_INET6;
        default: PICO_ASSERT(!"family 0, 2 or 23"); return AF_UNSPEC;
    }
}

void Release(pico_ip_address* address) {
    if (address->_results)
        freeaddrinfo(address->_results);
    // _next points into the list just freed, so both are cleared together.
    address->_results = address->_next = nullptr;
}

}  // namespace

pico_ip_address* pico_ip_address_create(int family) {
    const int native = NativeFamily(family);
    auto* address = static_cast<pico_ip_address*>(pico_memory_alloc(sizeof(pico_ip_address)));
    if (!address)
        return nullptr;
    // The zeros also mean port 0 and no result list, so Release works before the first resolve.
    std::memset(address, 0, sizeof *address);
    // Until an address is set, this is the family that pico_ip_address_resolve asks for.
    address->_storage.ss_family = sa_family_t(native);
    address->_version = pico_version;
    return address;
}

void pico_ip_address_destroy(pico_ip_address* address) {
    if (!address)
        return;
    Release(Live(address));
    address->_version = 0;
    pico_memory_free(address);
}

int pico_ip_address_family(pico_ip_address* address) {
    switch (Live(address)->_storage.ss_family) {
        case AF_INET: return pico_family_ipv4;
        case AF_INET6: return pico_family_ipv6;
        default: return pico_family_unspecified;
    }
}

bool pico_ip_address_resolve(pico_ip_address* address, const char* host, std::uint16_t port, char* name,
                             std::size_t size) {
    Release(Live(address));
    addrinfo hints = {};
    // After a successful resolve or set, this is the family of the current address, so a later
    // resolve looks for that family alone.
    hints.ai_family = address->_storage.ss_family;
    // Without a host, AI_PASSIVE asks for the wildcard address, the one to bind a listening socket
    // to.
    hints.ai_flags = (host ? 0 : AI_PASSIVE) | (name ? AI_CANONNAME : 0);
    const std::string service = port ? std::to_string(port) : std::string();
    // Host and port cannot both be missing: getaddrinfo needs one of them and fails otherwise. No
    // socket type is given, so the same address may come several times, once for each type.
    if (getaddrinfo(host, port ? service.c_str() : nullptr, &hints, &address->_results) != 0) {
        address->_results = nullptr;
        return false;
    }
    address->_next = address->_results;
    return pico_ip_address_next(address, name, size);
}

// Makes the next result the current address. At the end of the list it returns false and the last
// address stays.
bool pico_ip_address_next(pico_ip_address* address, char* name, std::size_t size) {
    Live(address);
    const addrinfo* result = address->_next;
    if (!result)
        return false;
    address->_next = result->ai_next;
    // An IPv4 result is shorter than an IPv6 one, so the rest of an earlier address is cleared
    // first.
    std::memset(&address->_storage, 0, sizeof address->_storage);
    std::memcpy(&address->_storage, result->ai_addr,
                std::min<std::size_t>(result->ai_addrlen, sizeof address->_storage));
    // getaddrinfo gives the canonical name with the first result, so later calls leave the buffer
    // alone. A long name is cut: 11 characters into a buffer of 8 leave 7.
    if (name && size && result->ai_canonname)
        pico_strncpy(name, size, result->ai_canonname, std::min(std::strlen(result->ai_canonname), size - 1));
    return true;
}

std::uint16_t pico_ip_address_get_port(pico_ip_address* address) {
    Live(address);
    // The port is stored in network byte order: the bytes 1F 90 give 8080.
    if (address->_storage.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address->_storage).sin_port);
    if (address->_storage.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address->_storage).sin6_port);
    return 0;
}

char* pico_ip_address_to_string(pico_ip_address* address, char* buffer, std::size_t size) {
    Live(address);
    PICO_ASSERT(buffer && size);
    buffer[0] = 0;
    const void* raw = nullptr;
    if (address->_storage.ss_family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in&>(address->_storage).sin_addr;
    else if (address->_storage.ss_family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6&>(address->_storage).sin6_addr;
    // An unspecified family or a buffer that is too small gives an empty text. INET6_ADDRSTRLEN
    // bytes hold either family.
    if (!raw || !inet_ntop(address->_storage.ss_family, raw, buffer, socklen_t(size)))
        buffer[0] = 0;
    return buffer;
}

// The size tells the form of the data: a bare IPv4 address, a whole socket address, the IPv6 body,
// or 0 for a sockaddr that names its own family.
bool pico_ip_address_set_data(pico_ip_address* address, const void* data, std::size_t size) {
    Live(address);
    auto& v4 = reinterpret_cast<sockaddr_in&>(address->_storage);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address->_storage);
    switch (size) {
        // The port stays as it was; the 26 bytes of the IPv6 body bring their own.
        case 4:
            v4.sin_family = AF_INET;
            std::memcpy(&v4.sin_addr, data, 4);
            return true;
        case sizeof(sockaddr_in):
            // Whole socket addresses are taken when the family matches the current one. 16 bytes
            // are thus read as a sockaddr_in and not as a bare IPv6 address.
            if (address->_storage.ss_family != AF_INET)
                return false;
            std::memcpy(&v4, data, size);
            return true;
        case kIpv6Body:
            v6.sin6_family = AF_INET6;
            std::memcpy(&v6.sin6_port, data, size);
            return true;
        case sizeof(sockaddr_in6):
            if (address->_storage.ss_family != AF_INET6)
                return false;
            std::memcpy(&v6, data, size);
            return true;
        // The data must not be null here: its family is read first and decides how many bytes are
        // copied.
        case 0: {
            const auto* given = static_cast<const sockaddr*>(data);
            if (given->sa_family == AF_INET)
                std::memcpy(&v4, data, sizeof v4);
            else if (given->sa_family == AF_INET6)
                std::memcpy(&v6, data, sizeof v6);
            else
                return false;
            return true;
        }
        default: return false;
    }
}

bool pico_ip_address_get_data(pico_ip_address* address, void* data, std::size_t size) {
    Live(address);
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address->_storage);
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address->_storage);
    const bool ipv4 = address->_storage.ss_family == AF_INET, ipv6 = address->_storage.ss_family == AF_INET6;
    // Size and family must both fit, or nothing is written. The forms are those of
    // pico_ip_address_set_data, except for size 0.
    if (size == 4 && ipv4)
        std::memcpy(data, &v4.sin_addr, 4);
    else if (size == sizeof v4 && ipv4)
        std::memcpy(data, &v4, size);
    else if (size == kIpv6Body && ipv6)
        std::memcpy(data, &v6.sin6_port, size);
    else if (size == sizeof v6 && ipv6)
        std::memcpy(data, &v6, size);
    else
        return false;
    return true;
}

socklen_t pico_ip_address_native_length(const pico_ip_address* address) {
    // An unspecified family gets the IPv4 length.
    return address->_storage.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}
