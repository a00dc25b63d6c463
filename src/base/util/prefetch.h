#pragma once

#include <cstddef>

/// Asks the processor for the cache lines of `bytes` bytes from `start`, without waiting for them: for data that a
/// loop will read soon and that is likely to have left the cache.
inline void PrefetchBytes(const void* start, size_t bytes) {
    constexpr size_t kCacheLine = 64;
    const char* const first = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes; offset += kCacheLine)
        __builtin_prefetch(first + offset);
}

/// The lines of `object` from its member `first` to the end of its member `last`.
template <class Object, class First, class Last>
void PrefetchMembers(const Object& object, const First Object::*first, const Last Object::*last) {
    const char* const from = reinterpret_cast<const char*>(&(object.*first));
    const char* const to = reinterpret_cast<const char*>(&(object.*last)) + sizeof(Last);
    PrefetchBytes(from, size_t(to - from));
}
