#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace nio {

// Bits from a byte source, read through a buffer of its own.
// LsbFirst: bits are taken from each byte least significant first (deflate and the legacy zip methods), else most
// significant first (bzip2). ReportsEnd: the end of the source is reported (`read_bits` gives -1); otherwise the
// stream is padded with zero bytes, which are counted. Mirror is kept for the sake of the family's name: peeks in
// codeword order are made by reversing the held bits.
template <bool LsbFirst, bool Mirror, bool ReportsEnd>
class bit_input {
public:
    static constexpr int kMaxBits = 56;  // a refill makes at least this many bits available
    static constexpr size_t kBufferSize = 65536;

    explicit bit_input(input& source) : fSource(&source), fBuffer(std::make_unique<char[]>(kBufferSize + 8)) {}

    void begin() {
        fBits = 0;
        fCount = 0;
        fPadding = 0;
    }

    // Makes at least n bits available (n <= kMaxBits); false when the source ended first.
    bool refill(int n) {
        while (fCount < n) {
            if (fNext == fEnd && !_fill()) {
                if constexpr (ReportsEnd)
                    return false;
                ++fPadding;
                _push(0);
                continue;
            }
            if (fEnd - fNext >= 8 && fCount <= 56) {
                uint64_t word;
                std::memcpy(&word, fNext, 8);
                if constexpr (LsbFirst) {
                    fBits |= word << fCount;
                } else {
                    word = __builtin_bswap64(word);
                    fBits |= word >> fCount;
                }
                fNext += (63 - fCount) >> 3;
                fCount |= 56;
                continue;
            }
            _push(static_cast<unsigned char>(*fNext++));
        }
        return true;
    }

    // The next n bits in stream order (n >= 1), without consuming them; refill first.
    uint32_t peek(int n) const {
        if constexpr (LsbFirst)
            return static_cast<uint32_t>(fBits & ((uint64_t{1} << n) - 1));
        else
            return static_cast<uint32_t>(fBits >> (64 - n));
    }

    void consume(int n) {
        if constexpr (LsbFirst)
            fBits >>= n;
        else
            fBits <<= n;
        fCount -= n;
    }

    // n bits (at most 24) as a number; -1 when they were not available (they count as consumed all the same).
    int32_t read_bits(int n) {
        if (n == 0)
            return 0;
        if (!refill(n)) {
            fBits = 0;
            fCount = 0;
            return -1;
        }
        uint32_t const value = peek(n);
        consume(n);
        return static_cast<int32_t>(value);
    }

    int available() const { return fCount; }

    // A decoder's inner loop keeps the bits in locals, since its stores through byte pointers would otherwise
    // make the compiler reload them after each one: it takes them out, refills them with `refill_fast` while at
    // least 8 bytes are unread, and puts them back before any other call.
    struct state {
        uint64_t bits;
        int count;
        char const* next;
        char const* end;

        size_t unread() const { return static_cast<size_t>(end - next); }
        // At least 56 bits held afterwards; needs 8 unread bytes.
        void refill_fast() {
            static_assert(LsbFirst);
            uint64_t word;
            std::memcpy(&word, next, 8);
            bits |= word << count;
            next += (63 - count) >> 3;
            count |= 56;
        }
        uint64_t peek(int n) const { return bits & ((uint64_t{1} << n) - 1); }
        void consume(int n) {
            bits >>= n;
            count -= n;
        }
    };
    state take_state() const { return {fBits, fCount, fNext, fEnd}; }
    void put_state(state const& s) {
        fBits = s.bits;
        fCount = s.count;
        fNext = s.next;
    }

    // Drops the bits up to the next byte boundary.
    void align() { consume(fCount % 8); }

    // Reads whole bytes (the bits must be aligned); fewer at the end of the source.
    size_t read_bytes(char* out, size_t n) {
        size_t done = 0;
        while (done < n && fCount >= 8) {
            out[done++] = static_cast<char>(peek(8));
            consume(8);
        }
        if (fCount == 0)
            fBits = 0;  // what lay above the held bits is read again from the buffer
        while (done < n) {
            if (fNext == fEnd && !_fill())
                break;
            size_t const taken = std::min(n - done, static_cast<size_t>(fEnd - fNext));
            std::memcpy(out + done, fNext, taken);
            fNext += taken;
            done += taken;
        }
        return done;
    }

    // Bits consumed beyond the end of the source (always 0 when the end is reported).
    bool past_end() const { return fPadding * 8 > fCount; }
    int padding() const { return fPadding; }

    // Gives back to the source, oldest first, the whole bytes read ahead and not used (never the padding).
    void end() {
        align();
        int const held = fCount / 8 - fPadding;
        if (held > 0 || fNext != fEnd) {
            size_t const ahead = static_cast<size_t>(fEnd - fNext);
            auto back = std::make_unique<char[]>(static_cast<size_t>(held > 0 ? held : 0) + ahead);
            size_t k = 0;
            for (int i = 0; i < held; ++i) {
                back[k++] = static_cast<char>(peek(8));
                consume(8);
            }
            std::memcpy(back.get() + k, fNext, ahead);
            fSource->unread(back.get(), k + ahead);
        }
        fBits = 0;
        fCount = 0;
        fNext = fEnd = fBuffer.get();
    }

private:
    bool _fill() {
        size_t const got = fSource->read(fBuffer.get(), kBufferSize);
        fNext = fBuffer.get();
        fEnd = fNext + got;
        return got != 0;
    }

    void _push(unsigned char byte) {
        if constexpr (LsbFirst)
            fBits |= uint64_t{byte} << fCount;
        else
            fBits |= uint64_t{byte} << (56 - fCount);
        fCount += 8;
    }

    input* fSource;
    std::unique_ptr<char[]> fBuffer;
    char const* fNext = nullptr;
    char const* fEnd = nullptr;
    uint64_t fBits = 0;  // LSB first: the next bit is bit 0; MSB first: the next bit is bit 63
    int fCount = 0;
    int fPadding = 0;  // zero bytes supplied past the end
};

}  // namespace nio
