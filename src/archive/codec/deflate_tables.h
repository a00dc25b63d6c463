#pragma once

#include <array>
#include <cstdint>

namespace deflate {

// The length and distance codes, indexed by length - 3 and by 0-based distance. Distance slots 30 and 31 are
// Deflate64's; 32 to 49 go on by the same rule (two slots a doubling) up to distances of 2^25.
struct slot_tables {
    std::array<uint8_t, 29> length_bits;
    std::array<uint16_t, 29> length_start;
    std::array<uint8_t, 256> length_index;
    std::array<uint8_t, 50> distance_bits;
    std::array<uint32_t, 50> distance_start;
    std::array<uint8_t, 256> distance_index;
};

constexpr slot_tables make_slot_tables() {
    slot_tables t{};
    uint32_t start = 0;
    for (int slot = 0; slot < 28; ++slot) {
        t.length_bits[slot] = static_cast<uint8_t>(slot < 8 ? 0 : slot / 4 - 1);
        t.length_start[slot] = static_cast<uint16_t>(start);
        for (uint32_t i = 0; i < (1u << t.length_bits[slot]); ++i)
            t.length_index[start++] = static_cast<uint8_t>(slot);
    }
    if (start != 256)
        throw "the length slots must cover 256 lengths";
    // Length 258 has a code of its own (symbol 285).
    t.length_bits[28] = 0;
    t.length_start[28] = 255;
    t.length_index[255] = 28;

    uint64_t distance = 0;
    for (int slot = 0; slot < 50; ++slot) {
        t.distance_bits[slot] = static_cast<uint8_t>(slot < 4 ? 0 : slot / 2 - 1);
        t.distance_start[slot] = static_cast<uint32_t>(distance);
        if (slot < 16)
            for (uint32_t i = 0; i < (1u << t.distance_bits[slot]); ++i)
                t.distance_index[distance + i] = static_cast<uint8_t>(slot);
        distance += uint64_t{1} << t.distance_bits[slot];
    }
    if (distance != (uint64_t{1} << 25))
        throw "the distance slots must cover 2^25 distances";
    return t;
}

inline constexpr slot_tables kSlots = make_slot_tables();

inline constexpr auto const& length_slot_bits = kSlots.length_bits;
inline constexpr auto const& length_slot_start = kSlots.length_start;
inline constexpr auto const& length_slot_index = kSlots.length_index;
inline constexpr auto const& distance_slot_bits = kSlots.distance_bits;
inline constexpr auto const& distance_slot_start = kSlots.distance_start;
inline constexpr auto const& distance_slot_index = kSlots.distance_index;

// The extra bits of the code-length alphabet.
inline constexpr std::array<uint8_t, 19> secondary_bits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which code-length-code lengths are sent.
inline constexpr std::array<uint8_t, 19> secondary_map = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// The slot of a 0-based distance.
constexpr unsigned distance_slot(uint64_t d) {
    if (d <= 255)
        return distance_slot_index[d];
    if (d <= 0x7FFF)
        return distance_slot_index[d >> 7] + 14u;
    if (d <= 0x3FFFFF)
        return distance_slot_index[d >> 14] + 28u;
    return distance_slot_index[d >> 21] + 42u;
}

inline constexpr int kEndOfBlock = 256;
inline constexpr int kFirstLength = 257;
inline constexpr int kLiteralSymbols = 286;  // what the compressor uses; the decoder takes 288
inline constexpr int kDistanceSymbols = 50;

}  // namespace deflate
