#include "portable/pico/pico_net.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <net/route.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_string.h"
#include "portable/pico/pico_thread.h"

struct pico_net {
    std::uint32_t _version = pico_version;
    pico_thread _thread;
    pico_event _stop;
    bool _watching = false;
    pico_net_callback _callback = nullptr;
    void* _user = nullptr;
    std::vector<pico_net_adapter> _list;
    std::size_t _position = 0;
};

namespace {

using pico_detail::Live;

constexpr std::uint32_t kWatchPeriod = 5000;  // milliseconds

struct DefaultRoute {
    std::string interface;
    std::string gateway;
    bool ipv6;
};

bool Accepted(unsigned short hardwareType) {
    return hardwareType == ARPHRD_ETHER || hardwareType == ARPHRD_PPP || hardwareType == ARPHRD_LOOPBACK;
}

std::string Numeric(const sockaddr* address, socklen_t length) {
    char text[NI_MAXHOST];
    return getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0 ? text : "";
}

std::string Status(const char* name) {
    std::ifstream file(std::string("/sys/class/net/") + name + "/operstate");
    std::string status;
    std::getline(file, status);
    return status;
}

// The default routes of both families, in the order of the routing tables.
std::vector<DefaultRoute> DefaultRoutes() {
    std::vector<DefaultRoute> routes;
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line);  // the heading
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string name;
        unsigned destination = 0, gateway = 0, flags = 0;
        fields >> name >> std::hex >> destination >> gateway >> flags;
        if (fields && destination == 0 && (flags & RTF_GATEWAY)) {
            in_addr address = {gateway};  // already in network order
            char text[INET_ADDRSTRLEN];
            routes.push_back({name, inet_ntop(AF_INET, &address, text, sizeof text), false});
        }
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, next, metric, references, uses, flags, name;
        fields >> destination >> prefix >> source >> sourcePrefix >> next >> metric >> references >> uses >> flags >>
            name;
        if (!fields || destination != std::string(32, '0') || prefix != "00" ||
            !(std::stoul(flags, nullptr, 16) & RTF_GATEWAY))
            continue;
        in6_addr address;
        for (int i = 0; i < 16; ++i)
            address.s6_addr[i] = std::uint8_t(std::stoul(next.substr(std::size_t(i) * 2, 2), nullptr, 16));
        char text[INET6_ADDRSTRLEN];
        routes.push_back({name, inet_ntop(AF_INET6, &address, text, sizeof text), true});
    }
    return routes;
}

void ReadLink(pico_net_adapter& adapter, const ifaddrs* entry, int probe) {
    pico_strcpy(adapter.name, sizeof adapter.name, entry->ifa_name);
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    adapter.index = std::uint32_t(link->sll_ifindex);
    adapter.up = entry->ifa_flags & IFF_UP;
    adapter.type = entry->ifa_flags & IFF_POINTOPOINT ? pico_net_point_to_point
                   : entry->ifa_flags & IFF_LOOPBACK  ? pico_net_loopback
                                                      : pico_net_other;
    ifreq request = {};
    pico_strncpy(request.ifr_name, sizeof request.ifr_name, entry->ifa_name, IFNAMSIZ - 1);
    if (ioctl(probe, SIOCGIFMETRIC, &request) == 0)
        adapter.metric = std::uint32_t(request.ifr_metric);
    if (ioctl(probe, SIOCGIFMTU, &request) == 0)
        adapter.mtu = std::uint32_t(request.ifr_mtu);
    char* out = adapter.hardware;
    for (int i = 0; i < link->sll_halen && out + 4 < adapter.hardware + sizeof adapter.hardware; ++i)
        out += std::snprintf(out, 4, i + 1 < link->sll_halen ? "%02x:" : "%02x ", link->sll_addr[i]);
    pico_strcpy(adapter.status, sizeof adapter.status, Status(entry->ifa_name).c_str());
}

void ReadAddress(pico_net_adapter& adapter, const ifaddrs* entry) {
    const int family = entry->ifa_addr->sa_family;
    if (family == AF_INET6) {
        pico_strcpy(adapter.ipv6, sizeof adapter.ipv6, Numeric(entry->ifa_addr, sizeof(sockaddr_in6)).c_str());
    } else if (family == AF_INET) {
        pico_strcpy(adapter.ipv4, sizeof adapter.ipv4, Numeric(entry->ifa_addr, sizeof(sockaddr_in)).c_str());
        const std::string mask = entry->ifa_netmask ? Numeric(entry->ifa_netmask, sizeof(sockaddr_in)) : "0.0.0.0";
        pico_strcpy(adapter.ipv4_mask, sizeof adapter.ipv4_mask, mask.c_str());
    }
}

// A default route marks its own adapter, unless a default route of another adapter came first.
void MarkDefaultRoutes(pico_net_adapter& adapter, const std::vector<DefaultRoute>& routes) {
    for (const DefaultRoute& route : routes) {
        if (adapter.index && route.interface != adapter.name)
            return;
        char* field = route.ipv6 ? adapter.ipv6_gateway : adapter.ipv4_gateway;
        pico_strcpy(field, 48, route.gateway.c_str());
        adapter.default_route = true;
    }
}

bool Fetch(pico_net* net) {
    net->_list.clear();
    net->_position = 0;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return false;
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const std::vector<DefaultRoute> routes = DefaultRoutes();
    for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET ||
            !Accepted(reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr)->sll_hatype))
            continue;
        pico_net_adapter adapter = {};
        ReadLink(adapter, entry, probe);
        for (const ifaddrs* other = all; other; other = other->ifa_next)
            if (other->ifa_addr && std::strcmp(other->ifa_name, entry->ifa_name) == 0)
                ReadAddress(adapter, other);
        MarkDefaultRoutes(adapter, routes);
        net->_list.push_back(adapter);
    }
    if (probe >= 0)
        close(probe);
    freeifaddrs(all);
    return true;
}

bool Step(pico_net* net, pico_net_adapter* adapter) {
    std::memset(adapter, 0, sizeof *adapter);
    if (net->_position >= net->_list.size())
        return false;
    *adapter = net->_list[net->_position++];
    return true;
}

std::uint64_t WalkChecksum(pico_net* net) {
    return Fetch(net) ? pico_net_checksum(net->_list.data(), net->_list.size()) : 0;
}

void* Watch(void* record) {
    auto* net = static_cast<pico_net*>(record);
    std::uint64_t previous = WalkChecksum(net);
    while (!pico_event_wait_time(&net->_stop, kWatchPeriod)) {
        const std::uint64_t now = WalkChecksum(net);
        if (now != previous)
            net->_callback(net->_user, 0);
        previous = now;
    }
    return nullptr;
}

void StopWatch(pico_net* net) {
    if (!net->_watching)
        return;
    pico_event_set(&net->_stop);
    pico_thread_join(&net->_thread);
    pico_thread_destroy(&net->_thread);
    pico_event_destroy(&net->_stop);
    net->_watching = false;
}

}  // namespace

std::uint64_t pico_net_checksum(const pico_net_adapter* adapters, std::size_t count) {
    if (count == 0)
        return 0;
    // FNV-1a: unlike a plain sum of bytes, it sees bytes that trade places, such as .12 becoming .21.
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(adapters);
    for (std::size_t i = 0; i < count * sizeof *adapters; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

pico_net* pico_net_create() {
    void* memory = pico_memory_alloc(sizeof(pico_net));
    return memory ? new (memory) pico_net : nullptr;
}

void pico_net_destroy(pico_net* net) {
    if (!net)
        return;
    StopWatch(Live(net));
    net->_version = 0;
    net->~pico_net();
    pico_memory_free(net);
}

bool pico_net_adapter_first(pico_net* net, pico_net_adapter* adapter) {
    Live(net);
    PICO_ASSERT(adapter);
    std::memset(adapter, 0, sizeof *adapter);
    return Fetch(net) && Step(net, adapter);
}

bool pico_net_adapter_next(pico_net* net, pico_net_adapter* adapter) {
    Live(net);
    PICO_ASSERT(adapter);
    return Step(net, adapter);
}

bool pico_net_info_get(pico_net* net, int which, char* buffer, std::size_t size) {
    Live(net);
    PICO_ASSERT(buffer && size > 0);
    buffer[0] = 0;
    if (which == pico_net_host_name || which == pico_net_domain_name) {
        char name[256] = {};
        const int got =
            which == pico_net_host_name ? gethostname(name, sizeof name - 1) : getdomainname(name, sizeof name - 1);
        if (got != 0 || !name[0] || std::strcmp(name, "(none)") == 0)
            return false;
        pico_strncpy(buffer, size, name, std::min(std::strlen(name), size - 1));
        return true;
    }
    if (which != pico_net_local_address && which != pico_net_gateway)
        return false;
    pico_net_adapter adapter;
    for (bool more = pico_net_adapter_first(net, &adapter); more; more = pico_net_adapter_next(net, &adapter)) {
        const char* found = nullptr;
        if (which == pico_net_local_address && adapter.default_route && adapter.ipv4[0] &&
            std::strcmp(adapter.ipv4, "0.0.0.0") != 0)
            found = adapter.ipv4;
        if (which == pico_net_gateway && adapter.type == pico_net_other && adapter.up && adapter.ipv4_gateway[0] &&
            std::strcmp(adapter.ipv4_gateway, "0.0.0.0") != 0)
            found = adapter.ipv4_gateway;
        if (found) {
            pico_strncpy(buffer, size, found, std::min(std::strlen(found), size - 1));
            return true;
        }
    }
    return false;
}

bool pico_net_address_watch(pico_net* net, pico_net_callback callback, void* user) {
    Live(net);
    if (!callback) {
        StopWatch(net);
        return true;
    }
    if (net->_watching)
        return true;
    net->_callback = callback;
    net->_user = user;
    pico_event_create(&net->_stop, false);
    pico_thread_create(&net->_thread);
    net->_watching = pico_thread_start(&net->_thread, Watch, net);
    if (!net->_watching) {
        pico_thread_destroy(&net->_thread);
        pico_event_destroy(&net->_stop);
    }
    return true;
}

int pico_net_command_send() {
    return 0;
}

int pico_net_byte_count() {
    return 0;
}

int pico_net_mac_address() {
    return 0;
}

int pico_net_ip_address() {
    return 0;
}
