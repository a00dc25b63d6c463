#pragma once

#include <cstdint>

namespace deflate {

// How the compressor sees its input: a sliding window that yields one symbol a call, a literal or a match.
class match_input {
public:
    virtual ~match_input() = default;

    // Reads the first input.
    virtual void init() = 0;
    // True when no symbol is left.
    virtual bool ended() = 0;
    // The bytes at hand ahead of the finder's position.
    virtual uint64_t available() const = 0;
    // The finder's position in its window.
    virtual uint64_t position() const = 0;
    // The byte at an offset from the coder's position (the next byte not yet coded).
    virtual uint8_t const* at(long offset) const = 0;
    uint8_t char_at(long offset) const { return *at(offset); }
    // False once bytes that far before the coder's position have left the window.
    virtual bool holds(uint64_t bytes_before) const = 0;
    // The previous block's code lengths, which an optimal parser turns into prices.
    virtual void set_literal_costs(uint8_t const* /*lengths*/) {}
    virtual void set_distance_costs(uint8_t const* /*lengths*/) {}
    // The length of the next symbol: 1 for a literal (`char_at(-1)` then gives it), else 3 to the longest match,
    // with the 0-based distance in `distance`.
    virtual unsigned longest_match(uint64_t& distance) = 0;
    // True when the parser holds no decided steps (a block may end here).
    virtual bool at_step_boundary() const { return true; }
};

}  // namespace deflate
