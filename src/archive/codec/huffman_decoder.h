#pragma once

#include <array>
#include <cstdint>

#include "archive/basic/exception.h"

namespace huffman {

// The bits of a byte in reverse order.
inline constexpr std::array<uint8_t, 256> kReversedBytes = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit)
            r |= ((i >> bit) & 1) << (7 - bit);
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(r);
    }
    return table;
}();

// The low n bits of v in reverse order (n <= 24).
inline uint32_t reverse_bits(uint32_t v, int n) {
    uint32_t const r = uint32_t{kReversedBytes[v & 0xFF]} << 16 | uint32_t{kReversedBytes[(v >> 8) & 0xFF]} << 8 |
                       kReversedBytes[(v >> 16) & 0xFF];
    return r >> (24 - n);
}

// A canonical Huffman decoder of S symbols with codewords of at most M bits. Codewords of up to L bits resolve
// with one look-up in a 2^L table; longer ones with a short search over the limits. LsbFirst streams send each
// codeword's first bit in the lowest bit, so the look-up table is indexed by the reversed codeword.
template <int S, int M, int L, bool LsbFirst = true>
class decoder {
    static_assert(M <= 24 && L <= M);

public:
    // Builds the code from S sizes (0 = unused). An incomplete code is refused unless `incomplete` allows it (the
    // legacy zip codes); its unused patterns then fail as bad codewords.
    template <typename Size>
    void construct(Size const* sizes, bool incomplete = false) {
        int count[M + 1] = {};
        for (int s = 0; s < S; ++s) {
            if (static_cast<uint64_t>(sizes[s]) > M)
                throw basic::algorithm_exception("Huffman codeword is too long");
            ++count[static_cast<int>(sizes[s])];
        }
        uint32_t sum = 0;
        fPosition[0] = 0;
        fLimit[0] = 0;
        uint32_t next_code[M + 2] = {};
        uint32_t code = 0;
        for (int k = 1; k <= M; ++k) {
            sum += static_cast<uint32_t>(count[k]) << (M - k);
            if (sum > (1u << M))
                throw basic::algorithm_exception("invalid Huffman codeword size set");
            fLimit[k] = k == M ? 1u << M : sum;
            fPosition[k] = fPosition[k - 1] + static_cast<uint32_t>(count[k - 1]);
            code = (code + static_cast<uint32_t>(k == 1 ? 0 : count[k - 1])) << 1;
            next_code[k] = k == 1 ? 0 : code;
        }
        if (!incomplete && sum != 0 && sum != (1u << (M - 1)) && sum != (1u << M))
            throw basic::algorithm_exception("incomplete Huffman codeword size set");
        // The codes of size k start at (limit[k-1] >> (M - k)); recompute them from the limits.
        for (int k = 1; k <= M; ++k)
            next_code[k] = fLimit[k - 1] >> (M - k);
        uint32_t fill[M + 1];
        for (int k = 0; k <= M; ++k)
            fill[k] = fPosition[k];
        for (auto& entry : fSymbol)
            entry = 0xFFFFFFFF;
        if constexpr (L > 0)
            for (auto& entry : fTable)
                entry = 0;
        for (int s = 0; s < S; ++s) {
            int const k = static_cast<int>(sizes[s]);
            if (k == 0)
                continue;
            fSymbol[fill[k]++] = static_cast<uint32_t>(s);
            uint32_t const c = next_code[k]++;
            if constexpr (L > 0) {
                if (k <= L) {
                    uint16_t const entry = static_cast<uint16_t>(s << 5 | k);
                    if constexpr (LsbFirst) {
                        uint32_t const base = reverse_bits(c, k);
                        for (uint32_t j = base; j < (1u << L); j += 1u << k)
                            fTable[j] = entry;
                    } else {
                        uint32_t const base = c << (L - k);
                        for (uint32_t j = 0; j < (1u << (L - k)); ++j)
                            fTable[base + j] = entry;
                    }
                }
            }
        }
    }

    // The next symbol; the bit input must hold at least M bits (it is refilled here).
    template <typename Bits>
    int decode(Bits& bits) const {
        bool const full = bits.refill(M);
        if constexpr (L > 0) {
            uint16_t const entry = fTable[bits.peek(L)];
            if (entry != 0) {
                if (!full && (entry & 31) > bits.available())
                    throw basic::algorithm_exception("compressed data ends inside a Huffman codeword");
                bits.consume(entry & 31);
                return entry >> 5;
            }
        }
        if constexpr (L == M)
            throw basic::algorithm_exception("bad Huffman codeword");
        uint32_t v = bits.peek(M);
        if constexpr (LsbFirst)
            v = reverse_bits(v, M);
        int k = L + 1;
        while (k < M && v >= fLimit[k])
            ++k;
        uint32_t const index = ((v - fLimit[k - 1]) >> (M - k)) + fPosition[k];
        if (index >= static_cast<uint32_t>(S))
            throw basic::algorithm_exception("bad Huffman codeword");
        if (!full && k > bits.available())
            throw basic::algorithm_exception("compressed data ends inside a Huffman codeword");
        bits.consume(k);
        return static_cast<int>(fSymbol[index]);
    }

private:
    uint32_t fLimit[M + 1]{};
    uint32_t fPosition[M + 1]{};
    uint32_t fSymbol[S]{};
    std::array<uint16_t, (L > 0 ? (1u << L) : 1)> fTable{};  // symbol << 5 | size; 0 = not resolved here
};

}  // namespace huffman
