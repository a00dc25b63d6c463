#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "archive/crc/folding.h"
#include "archive/nio/digest.h"

namespace crc {

/// The CRC table of a polynomial, either bit-reversed (bytes enter least significant bit first) or straight.
template <uint32_t Polynomial, bool Reflected>
constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> table{};
    uint32_t reversed = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (Polynomial & (1u << bit))
            reversed |= 1u << (31 - bit);
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t value = Reflected ? byte : byte << 24;
        for (int step = 0; step < 8; ++step) {
            if (Reflected)
                value = (value & 1) ? (value >> 1) ^ reversed : value >> 1;
            else
                value = (value & 0x80000000u) ? (value << 1) ^ Polynomial : value << 1;
        }
        table[byte] = value;
    }
    return table;
}

/// Sixteen tables that take sixteen bytes a step: table k gives the CRC of a byte followed by k zero bytes.
template <uint32_t Polynomial>
constexpr std::array<std::array<uint32_t, 256>, 16> make_slices() {
    std::array<std::array<uint32_t, 256>, 16> slices{};
    slices[0] = make_table<Polynomial, true>();
    for (size_t k = 1; k < 16; ++k)
        for (size_t byte = 0; byte < 256; ++byte)
            slices[k][byte] = (slices[k - 1][byte] >> 8) ^ slices[0][slices[k - 1][byte] & 0xFF];
    return slices;
}

template <uint32_t Polynomial>
inline constexpr std::array<std::array<uint32_t, 256>, 16> slices = make_slices<Polynomial>();

/// The reflected register after `n` more bytes, sixteen at a time (the words are read little-endian).
template <uint32_t Polynomial>
uint32_t step_reflected(uint32_t crc, const unsigned char* p, size_t n) {
    if constexpr (Polynomial == 0x04C11DB7) {
        size_t const whole = n;
        if (fold_crc32(crc, p, n))
            p += whole - n;
    }
    const auto& t = slices<Polynomial>;
    for (; n >= 16; p += 16, n -= 16) {
        uint32_t a, b, c, d;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + 4, 4);
        std::memcpy(&c, p + 8, 4);
        std::memcpy(&d, p + 12, 4);
        a ^= crc;
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^ t[11][b & 0xFF] ^
              t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^ t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^
              t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^ t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^
              t[0][d >> 24];
    }
    for (; n != 0; --n)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

/// A 32-bit CRC. `Reflected` processes bytes least significant bit first; `Initial` starts the register and `Final`
/// is XORed in at the end. The finished value is stored most significant byte first.
template <int Bits, uint32_t Polynomial, bool Reflected, bool Straight, uint32_t Initial, uint32_t Final>
class digest : public nio::digest<4> {
    static_assert(Bits == 32, "only 32-bit CRCs are used");
    static_assert(Reflected != Straight, "a CRC is either reflected or straight");

public:
    static constexpr std::array<uint32_t, 256> table = make_table<Polynomial, Reflected>();

    void begin() override { fRegister = Initial; }
    void end() override {
        uint32_t v = fRegister ^ Final;
        fValue[0] = uint8_t(v >> 24);
        fValue[1] = uint8_t(v >> 16);
        fValue[2] = uint8_t(v >> 8);
        fValue[3] = uint8_t(v);
    }
    void update(const char* bytes, size_t n) override { fRegister = step(fRegister, bytes, n); }

    /// The register after `n` more bytes.
    static uint32_t step(uint32_t crc, const char* bytes, size_t n) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes);
        if constexpr (Reflected) {
            static_assert(std::endian::native == std::endian::little, "the sliced CRC reads little-endian words");
            crc = step_reflected<Polynomial>(crc, p, n);
        } else {
            for (size_t i = 0; i < n; ++i)
                crc = (crc << 8) ^ table[(crc >> 24) ^ p[i]];
        }
        return crc;
    }
    /// The finished CRC as a number.
    uint32_t result() const { return fRegister ^ Final; }

private:
    uint32_t fRegister = Initial;
};

/// The CRC-32 of zip, gzip and PNG.
using crc32 = digest<32, 79764919u, true, false, 4294967295u, 4294967295u>;
/// The CRC-32 of bzip2.
using crc32_bzip2 = digest<32, 79764919u, false, true, 4294967295u, 4294967295u>;

/// Continues a finished zip CRC-32 `crc` over more bytes; start with 0.
inline uint32_t update_crc32(uint32_t crc, const char* bytes, size_t n) {
    return crc32::step(crc ^ 0xFFFFFFFFu, bytes, n) ^ 0xFFFFFFFFu;
}

}  // namespace crc
