/*
 * Four decoders turn old compressed streams into plain bytes, each in one _run that reads fSource
 * bit by bit and writes to fSink through a limited_window. Shrinking, reducing and imploding carry
 * no end mark, so their loops run until the window has taken the expected number of bytes, while
 * the fourth decoder stops at an end code inside the stream. Fixed-width fields mostly go through
 * take, which turns the end of input into an exception; imploding peeks and consumes instead and
 * watches the reader's padding count. Decoders with Huffman codes must read their tables and flags
 * in stream order before the first symbol.
 */
#include "archive/codec/legacy_decoders.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/codec/bit_input.h"
#include "archive/codec/huffman_decoder.h"
#include "archive/codec/lz_output_window.h"
#include "archive/nio/limited_input.h"

namespace pk {

namespace {

// Codes whose every bit is sent inverted: the decoder sees the bits flipped back.
template <class Bits>
struct inverted_bits {
    // A reference, so inverted codes and plain fields can be read in turn from the same bit
    // position.
    Bits& bits;
    bool refill(int n) { return bits.refill(n); }
    // The mask drops the high bits that the inversion sets, so three bits 010 come back as 101 and
    // nothing more. n must stay below 32 for the shift.
    uint32_t peek(int n) const { return ~bits.peek(n) & ((1u << n) - 1); }
    void consume(int n) { bits.consume(n); }
    int available() const { return bits.available(); }
};

// Writes at most `limit` bytes in all; the rest of a match past the limit is dropped.
class limited_window {
public:
    // With zero history, the prefilled bytes count towards reach() but not towards produced(), so
    // they never use up the limit.
    limited_window(nio::output& sink, size_t history, uint64_t limit, bool zero_history)
        : fWindow(sink, history, 65536), fLimit(limit) {
        if (zero_history) {
            fWindow.prefill_zeros(history);
            fBase = history;
        }
    }
    bool full() const { return fProduced >= fLimit; }
    uint64_t produced() const { return fProduced; }
    size_t history() const { return fWindow.history(); }
    void add(uint8_t byte) {
        if (!full()) {
            fWindow.add_char(byte);
            ++fProduced;
        }
    }
    // `distance` is 1-based.
    void copy(size_t distance, size_t length) {
        // The subtraction cannot wrap, because add and copy both stop at the limit. With a limit
        // of 10 and 8 bytes produced, a match of 5 is cut to 2.
        length = static_cast<size_t>(std::min<uint64_t>(length, fLimit - fProduced));
        for (size_t done = 0; done < length;) {
            // Each piece must fit the 65536 bytes of slack given to the window. Splitting an
            // overlapping match is harmless, since every piece reads at the same distance from the
            // new write position and so continues the pattern.
            size_t const piece = std::min<size_t>(length - done, 4096);
            // The window counts distances from 0, so a distance of 0 here would wrap around; the
            // callers all add 1 to what they read.
            fWindow.copy(distance - 1, piece);
            done += piece;
        }
        fProduced += length;
    }
    // Bytes a copy may reach: the data so far, and the zero history when there is one.
    uint64_t reach() const { return fProduced + fBase; }
    void flush() { fWindow.flush(); }

private:
    lz::output_window fWindow;
    uint64_t fLimit;
    uint64_t fProduced = 0;
    uint64_t fBase = 0;
};

[[noreturn]] void fail(char const* text) {
    throw basic::algorithm_exception(text);
}

// A negative result marks the end of the input; once it is ruled out, the value can be used as
// unsigned.
template <class Bits>
uint32_t take(Bits& bits, int n, char const* ended) {
    int32_t const value = bits.read_bits(n);
    if (value < 0)
        fail(ended);
    return static_cast<uint32_t>(value);
}

}  // namespace

// Shrinking -------------------------------------------------------------------------------------------------------

void shrink_decoder::_run() {
    // This is 2 to the power of kMaxCodeSize, so a code read at any permitted width is a valid
    // index into the tables.
    constexpr int kCodes = 8192;
    constexpr int kFree = -1;
    constexpr int kMaxCodeSize = 13;
    char const* const ended = "shrink data ends early";
    nio::limited_input limited(*fSource, static_cast<uint64_t>(fSource->tell()), static_cast<int64_t>(fCompressedSize));
    limited.begin();
    nio::bit_input<true, true, true> bits(limited);
    bits.begin();
    // A string is stored as a chain: parent gives the code of its prefix and value its last byte.
    // Entry 256 stays free because that code is a command and never names a string.
    std::vector<int16_t> parent(kCodes, kFree);
    std::vector<uint8_t> value(kCodes, 0);
    std::vector<uint8_t> stack(kCodes);
    // The parent of a single byte only has to differ from kFree. The walk along a chain stops
    // below 256 and never follows it.
    for (int c = 0; c < 256; ++c) {
        parent[static_cast<size_t>(c)] = 0;
        value[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    }
    // Strings are rebuilt from the code table and not copied from earlier output, so a history of
    // one byte is enough.
    limited_window out(*fSink, 1, fSize, false);
    int code_size = 9;
    int free_code = 257;

    // The first code stands outside the loop because there is no previous string yet from which to
    // define an entry.
    int const first = bits.read_bits(code_size);
    if (first < 0)
        fail("end of channel reading the first shrink code");
    if (first > 255)
        fail("shrink data begins with a code that is not a byte");
    int previous = first;
    uint8_t previous_first = static_cast<uint8_t>(first);
    out.add(previous_first);

    while (!out.full()) {
        int const code = static_cast<int>(take(bits, code_size, ended));
        if (code == 256) {
            uint32_t const control = take(bits, code_size, ended);
            if (control == 1) {
                // The width grows only when the stream asks for it, not when the table reaches a
                // certain size.
                if (++code_size > kMaxCodeSize)
                    fail("shrink code size passes 13 bits");
            } else if (control == 2) {
                // Partial clearing: the leaves, codes that no other code extends, become free.
                std::vector<bool> is_parent(kCodes, false);
                // If 257 extends byte 65 and 258 extends 257, then 257 is marked and stays while
                // 258 is freed. All marks are set before anything is freed, so one clearing
                // removes just the present leaves and not the entries they leave bare.
                for (int c = 257; c < kCodes; ++c)
                    if (parent[static_cast<size_t>(c)] != kFree)
                        is_parent[static_cast<size_t>(parent[static_cast<size_t>(c)])] = true;
                for (int c = 257; c < kCodes; ++c)
                    if (!is_parent[static_cast<size_t>(c)])
                        parent[static_cast<size_t>(c)] = kFree;
                // Clearing leaves holes between the entries that stay, so the search starts again
                // from the lowest code.
                free_code = 257;
                while (free_code < kCodes && parent[static_cast<size_t>(free_code)] != kFree)
                    ++free_code;
            }
            continue;
        }
        // The string of the code, last byte first on the stack.
        size_t depth = 0;
        int c = code;
        if (parent[static_cast<size_t>(code)] == kFree) {
            // The only undefined code that may arrive is the one about to be defined. After a
            // previous string "ab" it stands for "aba": the stack is emptied backwards, so the
            // final "a" is pushed first and the walk then starts at the previous code.
            if (code != free_code)
                fail("shrink code names a free entry");
            stack[depth++] = previous_first;  // the string being defined: the previous one and its first byte
            c = previous;
        }
        while (c >= 256) {
            // Partial clearing can free the previous code itself, and an entry defined next then
            // has a parent that is free until it is filled again.
            if (parent[static_cast<size_t>(c)] == kFree)
                fail("shrink code names a free entry");
            // There are 7935 codes above 256, so a chain without a loop cannot fill the stack. A
            // loop can arise when a freed previous code is also the lowest free one and the new
            // entry becomes its own parent.
            if (depth == stack.size())
                fail("shrink string is longer than the table");
            stack[depth++] = value[static_cast<size_t>(c)];
            c = parent[static_cast<size_t>(c)];
        }
        stack[depth++] = static_cast<uint8_t>(c);
        uint8_t const first_byte = static_cast<uint8_t>(c);
        while (depth != 0 && !out.full())
            out.add(stack[--depth]);
        // Define the next entry: the previous string and this string's first byte.
        if (free_code >= kCodes)
            fail("shrink code table is full");
        // When the code just read was the undefined one, this fills that very entry, with the
        // string already written out.
        parent[static_cast<size_t>(free_code)] = static_cast<int16_t>(previous);
        value[static_cast<size_t>(free_code)] = first_byte;
        // The entry just filled is no longer free, so this moves at least one step, and further
        // over entries that survived a clearing.
        while (free_code < kCodes && parent[static_cast<size_t>(free_code)] != kFree)
            ++free_code;
        previous = code;
        previous_first = first_byte;
    }
    // The window holds bytes back until its buffer is full, so the tail reaches the sink only
    // through this call.
    out.flush();
    bits.end();
}

// Reducing --------------------------------------------------------------------------------------------------------

void reduce_decoder::_run() {
    // The tables are indexed by factor, and entry 0 is filler. They split one byte into length
    // bits below and distance bits above: factor 2 gives 6 bits of length and 2 of distance.
    constexpr uint8_t kLengthMask[5] = {0, 127, 63, 31, 15};
    constexpr uint8_t kDistanceShift[5] = {0, 7, 6, 5, 4};
    constexpr uint8_t kDistanceMask[5] = {0, 1, 3, 7, 15};
    constexpr uint8_t kRepeat = 144;  // the byte that starts a match
    constexpr size_t kWindow = 16384;
    char const* const ended = "reduce data ends early";
    if (fFactor < 1 || fFactor > 4)
        fail("bad reduce compression factor");
    nio::bit_input<true, true, true> bits(*fSource);
    bits.begin();
    std::array<std::array<uint8_t, 64>, 256> followers{};
    std::array<uint8_t, 256> count{};
    // The sets arrive from byte 255 down to 0. A 6-bit count is at most 63, so it fits the 64
    // places of a set.
    for (int byte = 255; byte >= 0; --byte) {
        count[static_cast<size_t>(byte)] = static_cast<uint8_t>(take(bits, 6, ended));
        for (int i = 0; i < count[static_cast<size_t>(byte)]; ++i)
            followers[static_cast<size_t>(byte)][static_cast<size_t>(i)] = static_cast<uint8_t>(take(bits, 8, ended));
    }
    // The smallest width, at least 1, that can hold n different indexes. Five followers need 3
    // bits, which can also spell 5 to 7, so the index is checked after it is read.
    auto index_bits = [](int n) {
        int b = 1;
        while ((1 << b) < n)
            ++b;
        return b;
    };
    limited_window out(*fSink, kWindow, fSize, true);
    uint8_t previous = 0;
    int state = 0;
    uint32_t v = 0, length = 0;
    while (!out.full()) {
        uint8_t c;
        int const n = count[previous];
        // The order of the tests matters: a byte with an empty set has no flag bit in the stream,
        // and taking one would shift everything after it.
        if (n == 0 || take(bits, 1, ended) != 0) {
            c = static_cast<uint8_t>(take(bits, 8, ended));
        } else {
            uint32_t const index = take(bits, index_bits(n), ended);
            if (index >= static_cast<uint32_t>(n))
                fail("reduce follower index is beyond its set");
            c = followers[previous][index];
        }
        // The follower set is chosen by the last byte decoded, even when that byte was part of a
        // match and not output.
        previous = c;
        switch (state) {
            case 0:
                if (c == kRepeat)
                    state = 1;
                else
                    out.add(c);
                break;
            case 1:
                // A zero after the repeat byte stands for the byte 144 itself.
                if (c == 0) {
                    out.add(kRepeat);
                    state = 0;
                } else {
                    v = c;
                    length = v & kLengthMask[fFactor];
                    // A length field of all ones means that another byte is added. With factor 1,
                    // a field of 127 and a next byte of 10 give 137, and the copy is 140 bytes
                    // long.
                    state = length == kLengthMask[fFactor] ? 2 : 3;
                }
                break;
            case 2:
                length += c;
                state = 3;
                break;
            default: {
                // With factor 2, v = 133 and c = 4, the upper bits give 2, so the distance is 2 *
                // 256 + 4 + 1 = 517, and the length is 5 + 3 = 8. The largest distance, 4096, lies
                // within the zero history, so early matches read zeros.
                size_t const distance = ((v >> kDistanceShift[fFactor]) & kDistanceMask[fFactor]) * 256 + c + 1;
                out.copy(distance, length + 3);
                state = 0;
            }
        }
    }
    out.flush();
    bits.end();
}

// Imploding -------------------------------------------------------------------------------------------------------

template <class Bits>
bool implode_decoder::read_tree(Bits& bits, uint8_t* sizes, int n) {
    bits.refill(8);
    int bytes = static_cast<int>(bits.peek(8)) + 1;
    bits.consume(8);
    int filled = 0;
    while (bytes-- > 0) {
        bits.refill(8);
        int const byte = static_cast<int>(bits.peek(8));
        bits.consume(8);
        // Both halves of the byte are stored less one: 0x35 gives four codes of size 6.
        int const codes = (byte >> 4) + 1;
        int const size = (byte & 15) + 1;
        if (filled + codes > n)
            return false;  // never past the sizes
        std::fill(sizes + filled, sizes + filled + codes, static_cast<uint8_t>(size));
        filled += codes;
    }
    return filled == n;
}

void implode_decoder::_run() {
    using bits_type = nio::bit_input<true, true, false>;
    constexpr size_t kWindow = 8192;
    constexpr int kMaxPadding = 8;
    bits_type bits(*fSource);
    bits.begin();
    huffman::decoder<256, 16, 9> literals;
    huffman::decoder<64, 16, 7> lengths;
    huffman::decoder<64, 16, 7> distances;
    // Trees must be built in the order they are stored, since each call reads on from where the
    // last one stopped. The 256 sizes are enough for the largest tree.
    auto build = [&](auto& decoder, int n, char const* bad_tree) {
        uint8_t sizes[256] = {};
        if (!read_tree(bits, sizes, n))
            fail(bad_tree);
        try {
            decoder.construct(sizes, true);
        } catch (basic::algorithm_exception const&) {
            fail("bad input, too many Huffman codewords");
        }
    };
    if (fLiteralTree)
        build(literals, 256, "bad implode literal tree");
    build(lengths, 64, "bad implode length tree");
    build(distances, 64, "bad implode distance tree");

    // Only the Huffman codes are inverted; the flag, the low distance bits and the extra length
    // byte are read from bits directly.
    inverted_bits<bits_type> codes{bits};
    auto decode = [&](auto& decoder, char const* bad_code) {
        try {
            return decoder.decode(codes);
        } catch (basic::algorithm_exception const&) {
            fail(bad_code);
        }
    };
    // With 64 distance codes, 7 low bits reach back 8192 bytes, which is kWindow, and 6 reach
    // 4096.
    int const low_bits = fLargeDictionary ? 7 : 6;
    int const min_length = fLiteralTree ? 3 : 2;
    limited_window out(*fSink, kWindow, fSize, true);
    while (!out.full()) {
        // Refills are not tested in this loop, which ends only on the output size. Without this
        // check, a cut stream would go on being decoded from padding.
        if (bits.padding() > kMaxPadding)
            fail("implode data ends early");
        bits.refill(8);
        bool const literal = bits.peek(1) != 0;
        bits.consume(1);
        if (literal) {
            if (fLiteralTree) {
                out.add(static_cast<uint8_t>(decode(literals, "bad implode literal code")));
            } else {
                bits.refill(8);
                out.add(static_cast<uint8_t>(bits.peek(8)));
                bits.consume(8);
            }
            continue;
        }
        bits.refill(low_bits);
        uint32_t const low = bits.peek(low_bits);
        bits.consume(low_bits);
        int const distance_code = decode(distances, "bad implode distance code");
        int const length_code = decode(lengths, "bad implode length code");
        uint32_t length = static_cast<uint32_t>(length_code + min_length);
        // Code 63 adds a further byte: with a minimum of 3 and a byte of 10, the length is 63 + 3
        // + 10 = 76.
        if (length_code == 63) {
            bits.refill(8);
            length += bits.peek(8);
            bits.consume(8);
        }
        // With 6 low bits, distance code 5 and low bits 3 give 5 * 64 + 3 + 1 = 324.
        size_t const distance = (static_cast<size_t>(distance_code) << low_bits) + low + 1;
        out.copy(distance, length);
    }
    out.flush();
    bits.end();
}

// The library's imploding -----------------------------------------------------------------------------------------

namespace {

// For length codes from 8 up, the length is the base plus the extra bits plus 2: code 8 covers 10
// and 11, code 9 covers 12 to 15. The two arrays without initial values are filled by
// make_dcl_tables.
struct dcl_tables {
    std::array<uint8_t, 256> literal_sizes;
    std::array<uint8_t, 16> length_sizes = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
    std::array<uint8_t, 64> distance_sizes;
    std::array<uint8_t, 16> extra_length_bits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::array<uint16_t, 16> length_base = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 22, 38, 70, 134, 262};
};

// The literal code sizes as runs of (size, count).
constexpr uint8_t kLiteralRuns[][2] = {
    {11, 1}, {12, 8}, {8, 1},  {7, 1},  {12, 2}, {7, 1},  {12, 12}, {13, 1}, {12, 5}, {4, 1},   {10, 1},  {8, 1},
    {12, 1}, {10, 1}, {12, 1}, {10, 1}, {8, 1},  {7, 2},  {8, 1},   {9, 1},  {7, 1},  {6, 1},   {7, 1},   {8, 1},
    {7, 1},  {6, 1},  {7, 4},  {8, 1},  {7, 2},  {8, 2},  {12, 1},  {11, 1}, {7, 1},  {9, 1},   {11, 1},  {12, 1},
    {6, 1},  {7, 1},  {6, 2},  {5, 1},  {7, 1},  {8, 2},  {6, 1},   {11, 1}, {9, 1},  {6, 1},   {7, 1},   {6, 2},
    {7, 1},  {11, 1}, {6, 3},  {7, 1},  {9, 1},  {8, 1},  {9, 2},   {11, 1}, {8, 1},  {11, 1},  {9, 1},   {12, 1},
    {8, 1},  {12, 1}, {5, 1},  {6, 3},  {5, 1},  {6, 3},  {5, 1},   {11, 1}, {7, 1},  {5, 1},   {6, 1},   {5, 2},
    {6, 1},  {10, 1}, {5, 4},  {8, 1},  {7, 1},  {8, 2},  {10, 1},  {11, 2}, {12, 3}, {13, 48}, {12, 48}, {13, 1},
    {12, 1}, {13, 3}, {12, 1}, {13, 3}, {12, 1}, {13, 4}, {12, 1},  {13, 3}, {12, 3}, {13, 11}};

constexpr dcl_tables make_dcl_tables() {
    dcl_tables t{};
    size_t at = 0;
    for (auto const& run : kLiteralRuns)
        for (int i = 0; i < run[1]; ++i)
            t.literal_sizes[at++] = run[0];
    // The function is evaluated at compile time for kDcl, so runs that do not add up stop the
    // build.
    if (at != 256)
        throw "the literal runs must give 256 sizes";
    constexpr uint8_t kDistanceRuns[][2] = {{2, 1}, {4, 2}, {5, 4}, {6, 15}, {7, 26}, {8, 16}};
    at = 0;
    for (auto const& run : kDistanceRuns)
        for (int i = 0; i < run[1]; ++i)
            t.distance_sizes[at++] = run[0];
    return t;
}

constexpr dcl_tables kDcl = make_dcl_tables();
// The longest length the codes can spell, 262 + 255 + 2, is given up to mark the end.
constexpr int kDclEndLength = 519;

}  // namespace

void dcl_decoder::_run() {
    using bits_type = nio::bit_input<true, true, true>;
    char const* const ended = "dcl data ends early";
    bits_type bits(*fSource);
    bits.begin();
    uint32_t const literal_flag = take(bits, 8, ended);
    if (literal_flag > 1)
        fail("bad dcl literal flag byte");
    int const dictionary_bits = static_cast<int>(take(bits, 8, ended));
    if (dictionary_bits < 4 || dictionary_bits > 6)
        fail("bad dcl window size flag byte");

    huffman::decoder<256, 13, 8> literals;
    huffman::decoder<16, 7, 7> lengths;
    huffman::decoder<64, 8, 8> distances;
    if (literal_flag)
        literals.construct(kDcl.literal_sizes.data());
    lengths.construct(kDcl.length_sizes.data());
    distances.construct(kDcl.distance_sizes.data());
    inverted_bits<bits_type> codes{bits};
    auto decode = [&](auto& decoder) {
        int const symbol = decoder.decode(codes);
        return symbol;
    };
    // No output size is known, so the limit is never the reason to stop. The 4096 bytes of history
    // match the farthest distance, 64 codes with 6 low bits.
    limited_window out(*fSink, 4096, UINT64_MAX, false);
    for (;;) {
        // A set bit means a match here, the opposite of the flag in implode_decoder.
        if (take(bits, 1, ended) != 0) {
            int const code = decode(lengths);
            int length = code + 2;
            if (code >= 8)
                length = kDcl.length_base[static_cast<size_t>(code)] +
                         static_cast<int>(take(bits, kDcl.extra_length_bits[static_cast<size_t>(code)], ended)) + 2;
            // This test must come before the distance is read, because the end code has none.
            if (length == kDclEndLength)
                break;
            int const d = decode(distances);
            // Matches of two bytes always use 2 low bits and so reach back at most 256 bytes. For
            // d = 3, low bits of 1 give 12 + 1 + 1 = 14; a longer match with 6 dictionary bits and
            // low bits of 5 gives 192 + 5 + 1 = 198.
            size_t const distance =
                length == 2 ? (static_cast<size_t>(d) << 2) + take(bits, 2, ended) + 1
                            : (static_cast<size_t>(d) << dictionary_bits) + take(bits, dictionary_bits, ended) + 1;
            // This window has no zero history, so a distance may only reach bytes already
            // produced.
            if (distance > out.reach())
                fail("dcl distance reaches before the start of the data");
            out.copy(distance, static_cast<size_t>(length));
        } else {
            out.add(static_cast<uint8_t>(literal_flag ? decode(literals) : static_cast<int>(take(bits, 8, ended))));
        }
    }
    out.flush();
    bits.end();
}

}  // namespace pk
