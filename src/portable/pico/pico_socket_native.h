#pragma once

#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>

#include "portable/pico/pico_mutex.h"

// The records behind the socket handles, shared by the library's own network files.

struct pico_ip_address {
    std::uint32_t _version;
    sockaddr_storage _storage;
    addrinfo* _results;
    addrinfo* _next;
};

// Another thread may close the socket while one waits on it, hence the atomic fields.
struct pico_socket {
    std::uint32_t _version;
    std::atomic<int> _socket;  // -1 when closed
    std::atomic<int> _error;
    pico_mutex _lock;  // held while the socket is closed
    std::atomic<bool> _connected;
};

/// The length of the address record's native form.
socklen_t pico_ip_address_native_length(const pico_ip_address* address);
