#pragma once

#include <chrono>
#include <cstdint>

/// Tells when a transfer has moved no byte, in either direction, for longer than its limit, so that a server that stops
/// answering is given up that long after its last byte. The transfer library's own low-speed check would wait some
/// six seconds more: it compares an average over the last five seconds, sampled once a second, with its limit.
class IdleWatch {
public:
    explicit IdleWatch(std::chrono::seconds limit) : fLimit(limit) {}

    /// Called now and then with the bytes moved so far, both ways together; true once they have stayed the same for
    /// longer than the limit.
    bool Expired(std::uint64_t moved) {
        const auto now = std::chrono::steady_clock::now();
        if (moved != fMoved || fLastMove == std::chrono::steady_clock::time_point()) {
            fMoved = moved;
            fLastMove = now;
        }
        return now - fLastMove > fLimit;
    }

private:
    std::chrono::seconds fLimit;
    std::uint64_t fMoved = 0;
    std::chrono::steady_clock::time_point fLastMove;
};
