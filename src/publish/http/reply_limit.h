#pragma once

#include <cstddef>
#include <string>

/// Bytes of one reply that a request holds in memory. The portal, the video services and the update feed answer in a
/// few kilobytes; a server that goes on sending past this is cut off, rather than let it fill the memory.
inline constexpr std::size_t kLargestReply = std::size_t(16) << 20;

/// Appends a piece of a reply to `body`, unless that would take it past `kLargestReply`: then false, and `body` is left
/// as it was.
inline bool AppendReply(std::string& body, const char* data, std::size_t length) {
    if (length > kLargestReply - body.size())
        return false;
    body.append(data, length);
    return true;
}
