#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_socket.h"
#include "portable/pico/pico_thread.h"

namespace {

using pico_detail::Live;

constexpr int kCapacity = 64;

}  // namespace

// Waits with poll, which takes descriptors of any number, unlike a fixed descriptor set.
struct pico_socket_select {
    std::uint32_t _version;
    pollfd _entries[kCapacity];
    void* _contexts[kCapacity];
    bool _ready[kCapacity];
    int _count;
    int _index;
    int _error;
};

namespace {

bool Walk(pico_socket_select* set, void** context) {
    PICO_ASSERT(context);
    for (; set->_index < set->_count; ++set->_index) {
        if (set->_ready[set->_index]) {
            *context = set->_contexts[set->_index++];
            return true;
        }
    }
    return false;
}

}  // namespace

pico_socket_select* pico_socket_select_create() {
    auto* set = static_cast<pico_socket_select*>(pico_memory_alloc(sizeof(pico_socket_select)));
    if (set) {
        *set = {};
        set->_version = pico_version;
    }
    return set;
}

void pico_socket_select_destroy(pico_socket_select* set) {
    if (!set)
        return;
    Live(set)->_version = 0;
    pico_memory_free(set);
}

void pico_socket_select_add(pico_socket_select* set, int descriptor, void* context) {
    Live(set);
    if (set->_count == kCapacity)
        return;
    set->_entries[set->_count] = {descriptor, POLLIN, 0};
    set->_contexts[set->_count] = context;
    set->_ready[set->_count] = true;  // until a wait says otherwise, as a fresh descriptor set would hold it
    ++set->_count;
}

int pico_socket_select_wait(pico_socket_select* set, std::uint32_t ms) {
    Live(set);
    if (set->_count == 0)
        return pico_wait_error;
    // Only descriptors still in the set are waited on: a wait narrows it, as before.
    pollfd entries[kCapacity];
    for (int i = 0; i < set->_count; ++i)
        entries[i] = {set->_ready[i] ? set->_entries[i].fd : -1, POLLIN, 0};
    int got;
    do {
        got = poll(entries, nfds_t(set->_count), ms == pico_infinite ? -1 : int(std::min(ms, 0x7FFFFFFFu)));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        set->_error = errno;
        return pico_wait_error;
    }
    if (got == 0)
        return pico_wait_timeout;
    // A descriptor that is not open fails the whole wait, as it would a descriptor set's, rather than answering ready
    // with nothing ready.
    for (int i = 0; i < set->_count; ++i)
        if (entries[i].revents & POLLNVAL) {
            set->_error = EBADF;
            return pico_wait_error;
        }
    for (int i = 0; i < set->_count; ++i)
        set->_ready[i] = entries[i].revents & (POLLIN | POLLHUP | POLLERR);
    return pico_wait_ready;
}

bool pico_socket_select_first(pico_socket_select* set, void** context) {
    Live(set)->_index = 0;
    return Walk(set, context);
}

bool pico_socket_select_next(pico_socket_select* set, void** context) {
    return Walk(Live(set), context);
}
