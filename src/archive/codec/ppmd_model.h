#pragma once

#include <cstdint>
#include <cstring>

#include "archive/codec/ppmd_suballocator.h"

namespace ppmdi {

// The sub-range of the symbol just coded.
struct sub_range {
    uint32_t low_count, high_count, scale;
};

// An adaptive escape estimator.
struct see2_context {
    uint16_t sum;
    uint8_t shift;
    uint8_t count;

    void init(int value) {
        sum = static_cast<uint16_t>(value << 3);
        shift = 3;
        count = 7;
    }
    uint32_t mean() {
        uint32_t const e = sum >> shift;
        sum = static_cast<uint16_t>(sum - e);
        return e + (e == 0);
    }
    void update() {
        if (shift < 7 && --count == 0) {
            sum = static_cast<uint16_t>(sum + sum);
            count = static_cast<uint8_t>(3 << shift++);
        }
    }
};

// The context model of PPMd variant I, revision 1. Compressor and decompressor run the same model, so every
// threshold and rounding below decides whether a stream decodes.
//
// A context is one unit: top_index (symbols - 1), flags, then either total_freq and a reference to its states or,
// for a binary context, its one state inline; then its suffix. A state is six bytes: symbol, freq, successor.
class model {
public:
    model();

    // Starts the model anew; an order below 2 builds nothing and only measures the fall from the top context.
    void start(int order, int method);
    suballocator& memory() { return fMemory; }
    int restore_method() const { return fRestoreMethod; }
    // Orders to fall before the model grows again.
    int order_drop() const { return fOrderDrop; }

    // Coding one symbol: the context to start in is `top_context()`; after it `finish_symbol()`.
    uint32_t top_context() const { return fTopContext; }
    bool binary(uint32_t context) const { return top_index(context) == 0; }
    uint32_t suffix(uint32_t context) const { return u32(context + 8); }
    // True when the context has no symbol left unmasked.
    bool all_masked(uint32_t context) const { return top_index(context) == fMaskedCount; }

    // Encoding: each returns false for an escape; the sub-range is in `range`.
    bool encode_binary(uint32_t context, int symbol, sub_range& range);
    bool encode_first(uint32_t context, int symbol, sub_range& range);
    bool encode_masked(uint32_t context, int symbol, sub_range& range);

    // Decoding: `decode` turns a scale into a count; each returns the symbol or -1 for an escape.
    template <class Decode>
    int decode_binary(uint32_t context, Decode&& decode, sub_range& range);
    template <class Decode>
    int decode_first(uint32_t context, Decode&& decode, sub_range& range);
    template <class Decode>
    int decode_masked(uint32_t context, Decode&& decode, sub_range& range);

    // After an escape from `context`: one more order fallen.
    void fall() { ++fOrderDrop; }
    // After the symbol was found in `context`.
    void finish_symbol(uint32_t context);

    int current_symbol() const { return sym(fCurrentState); }

private:
    // Heap access: a 32-bit offset from the start of the heap, which a running model holds.
    ARCHIVE_UNCHECKED_ADDRESSING uint8_t* p(uint32_t at) { return fMemory.base() + at; }
    ARCHIVE_UNCHECKED_ADDRESSING uint8_t const* p(uint32_t at) const { return fMemory.base() + at; }
    ARCHIVE_UNCHECKED_ADDRESSING int byte(uint32_t at) const { return *p(at); }
    ARCHIVE_UNCHECKED_ADDRESSING void set_byte(uint32_t at, int v) { *p(at) = static_cast<uint8_t>(v); }
    ARCHIVE_UNCHECKED_ADDRESSING uint32_t u32(uint32_t at) const {
        uint32_t v;
        std::memcpy(&v, p(at), 4);
        return v;
    }
    ARCHIVE_UNCHECKED_ADDRESSING void set_u32(uint32_t at, uint32_t v) { std::memcpy(p(at), &v, 4); }
    ARCHIVE_UNCHECKED_ADDRESSING uint16_t u16(uint32_t at) const {
        uint16_t v;
        std::memcpy(&v, p(at), 2);
        return v;
    }
    ARCHIVE_UNCHECKED_ADDRESSING void set_u16(uint32_t at, uint32_t v) {
        uint16_t const w = static_cast<uint16_t>(v);
        std::memcpy(p(at), &w, 2);
    }
    ARCHIVE_UNCHECKED_ADDRESSING void copy(uint32_t to, uint32_t from, uint32_t n) { std::memcpy(p(to), p(from), n); }

    // Contexts.
    int top_index(uint32_t c) const { return byte(c); }
    void set_top_index(uint32_t c, int v) { set_byte(c, v); }
    int flags(uint32_t c) const { return byte(c + 1); }
    void set_flags(uint32_t c, int v) { set_byte(c + 1, v); }
    uint32_t total(uint32_t c) const { return u16(c + 2); }
    void set_total(uint32_t c, uint32_t v) { set_u16(c + 2, v); }
    uint32_t states(uint32_t c) const { return u32(c + 4); }
    void set_states(uint32_t c, uint32_t v) { set_u32(c + 4, v); }
    void set_suffix(uint32_t c, uint32_t v) { set_u32(c + 8, v); }
    static uint32_t one_state(uint32_t c) { return c + 2; }

    // States.
    static constexpr uint32_t kStateSize = 6;
    int sym(uint32_t s) const { return byte(s); }
    void set_sym(uint32_t s, int v) { set_byte(s, v); }
    int freq(uint32_t s) const { return byte(s + 1); }
    void set_freq(uint32_t s, int v) { set_byte(s + 1, v); }
    uint32_t successor(uint32_t s) const { return u32(s + 2); }
    void set_successor(uint32_t s, uint32_t v) { set_u32(s + 2, v); }
    ARCHIVE_UNCHECKED_ADDRESSING void swap_states(uint32_t a, uint32_t b) {
        uint8_t t[kStateSize];
        std::memcpy(t, p(a), kStateSize);
        std::memcpy(p(a), p(b), kStateSize);
        std::memcpy(p(b), t, kStateSize);
    }
    uint32_t find_state(uint32_t c, int symbol) const;

    void _restart();
    uint16_t& binary_prob(uint32_t context);
    see2_context* escape_estimator(uint32_t context, uint32_t& escape);
    void update1(uint32_t context, uint32_t state);
    void update2(uint32_t context, uint32_t state);
    void rescale(uint32_t context);
    void update(uint32_t context);
    uint32_t create_successors(bool skip, uint32_t s1, uint32_t context);
    uint32_t _raise(uint32_t c, int symbol, bool move_forward);
    uint32_t reduce_order(uint32_t s1, uint32_t context);
    void restore(uint32_t stop, uint32_t context, uint32_t successor);
    void refresh(uint32_t context, uint32_t old_units, int scale);
    uint32_t cut_off(uint32_t context, int order);
    uint32_t remove_binary_contexts(uint32_t context, int order);
    // The masks are indexed by byte value.
    void mask(uint8_t symbol) { fMasks[symbol] = fMaskStamp; }
    bool masked(uint8_t symbol) const { return fMasks[symbol] == fMaskStamp; }

    suballocator fMemory;
    int fMaxOrder = 0;
    int fRestoreMethod = 0;
    int fOrderDrop = 0;
    int32_t fSuccessRun = 0;
    int32_t fRunStart = 0;
    int fEscapeSeed = 0;
    int fLastHit = 0;
    int fMaskedCount = 0;
    uint8_t fMaskStamp = 1;
    uint8_t fMasks[256] = {};
    uint8_t fCountClass[260] = {};
    uint8_t fBinaryClass[256] = {};
    uint16_t fBinaryProbs[25 * 64 + 256] = {};  // the column may run past its row
    see2_context fSee[24][32] = {};
    see2_context fSeeDummy = {};
    uint32_t fCurrentState = 0;
    uint32_t fContext = 0;
    uint32_t fTopContext = 0;
};

// Sixteen escape seeds of the binary contexts.
inline constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

template <class Decode>
int model::decode_binary(uint32_t context, Decode&& decode, sub_range& range) {
    uint32_t const s = one_state(context);
    uint16_t& b = binary_prob(context);
    if (decode(14) < b) {
        fCurrentState = s;
        if (freq(s) < 196)
            set_freq(s, freq(s) + 1);
        range = {0, b, 1u << 14};
        b = static_cast<uint16_t>(b + 128 - ((b + 32) >> 7));
        fLastHit = 1;
        ++fSuccessRun;
        return sym(s);
    }
    range = {b, 1u << 14, 1u << 14};
    b = static_cast<uint16_t>(b - ((b + 32) >> 7));
    fEscapeSeed = kExpEscape[b >> 10];
    mask(sym(s));
    fMaskedCount = 0;
    fLastHit = 0;
    return -1;
}

template <class Decode>
int model::decode_first(uint32_t context, Decode&& decode, sub_range& range) {
    uint32_t const scale = total(context);
    uint32_t const count = decode(scale);
    uint32_t s = states(context);
    uint32_t high = static_cast<uint32_t>(freq(s));
    if (count < high) {
        range = {0, high, scale};
        fLastHit = 2 * high >= scale;
        fSuccessRun += fLastHit;
        fCurrentState = s;
        set_freq(s, freq(s) + 4);
        set_total(context, scale + 4);
        if (freq(s) > 124)
            rescale(context);
        return sym(fCurrentState);
    }
    fLastHit = 0;
    int const n = top_index(context);
    for (int i = 1; i <= n; ++i) {
        s += kStateSize;
        uint32_t const low = high;
        high += static_cast<uint32_t>(freq(s));
        if (count < high) {
            range = {low, high, scale};
            int const symbol = sym(s);
            update1(context, s);
            return symbol;
        }
    }
    range = {high, scale, scale};
    for (uint32_t t = states(context), i = 0; i <= static_cast<uint32_t>(n); ++i, t += kStateSize)
        mask(sym(t));
    fMaskedCount = n;
    return -1;
}

template <class Decode>
int model::decode_masked(uint32_t context, Decode&& decode, sub_range& range) {
    uint32_t escape = 0;
    see2_context* see = escape_estimator(context, escape);
    int const unmasked = top_index(context) - fMaskedCount;
    uint32_t found[256];
    uint32_t sum = 0;
    uint32_t s = states(context);
    int k = 0;
    for (int i = 0; i <= top_index(context) && k < unmasked; ++i, s += kStateSize) {
        if (masked(sym(s)))
            continue;
        found[k++] = s;
        sum += static_cast<uint32_t>(freq(s));
    }
    uint32_t const scale = sum + escape;
    uint32_t const count = decode(scale);
    if (count < sum) {
        uint32_t high = 0;
        for (k = 0;; ++k) {
            high += static_cast<uint32_t>(freq(found[k]));
            if (count < high)
                break;
        }
        range = {high - static_cast<uint32_t>(freq(found[k])), high, scale};
        see->update();
        int const symbol = sym(found[k]);
        update2(context, found[k]);
        return symbol;
    }
    range = {sum, scale, scale};
    see->sum = static_cast<uint16_t>(see->sum + scale);
    for (int i = 0; i < k; ++i)
        mask(sym(found[i]));
    fMaskedCount = top_index(context);
    return -1;
}

}  // namespace ppmdi
