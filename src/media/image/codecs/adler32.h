#pragma once

#include <cstddef>
#include <cstdint>

/// The checksum that ends a zlib stream, continued from `adler` (1 for none yet) over `size` more bytes. The same
/// numbers as zlib's `adler32`, four times as fast: a frame's file sums a few megabytes.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);

/// The same, continued over `length` bytes that all hold `value`, in a few steps whatever the length: most of a
/// filtered picture is runs.
uint32_t Adler32OfRun(uint32_t adler, uint8_t value, uint64_t length);

/// An Adler-32 summed over many small pieces, such as the literals and runs of a deflater, which come in thousands a
/// frame of a few bytes each: the bytes are summed by the loop that reads them anyway, and the two sums are kept
/// unreduced, taken modulo the prime only when they grow large and when the checksum is asked for.
class AdlerSums {
public:
    /// Continues over `size` more bytes, 16 at a step.
    void Add(const uint8_t* data, size_t size) { Set(Adler32(Value(), data, size)); }
    static constexpr size_t kMostUnreducedBytes = 65536;
    /// Continues over `size` more bytes one at a time, handing each to `each` with its place, for a loop that reads
    /// them anyway: the sums stay in registers while `each` stores what it likes. `ReduceWhenLarge` must follow
    /// within every `kMostUnreducedBytes`.
    template <class Each>
    void AddEach(const uint8_t* data, size_t size, Each&& each) {
        uint64_t first = fFirst, second = fSecond;
        for (size_t i = 0; i < size; ++i) {
            const uint8_t byte = data[i];
            each(byte, i);
            first += byte;
            second += first;
        }
        fFirst = first;
        fSecond = second;
    }
    /// Takes the sums modulo the prime once they have grown large.
    void ReduceWhenLarge() {
        if (fFirst >= kLargeFirst || fSecond >= kLargeSecond)
            Set(Value());
    }
    /// Continues over `length` bytes that all hold `value`.
    void AddRun(uint8_t value, uint64_t length);
    /// Forgets every byte given, as a new checksum.
    void Clear() { Set(1); }
    /// The checksum of all the bytes given, as `Adler32` gives it.
    uint32_t Value() const;

private:
    /// Below these, `kMostUnreducedBytes` or a run (whose length counts modulo the prime) cannot overflow either sum.
    static constexpr uint64_t kLargeFirst = uint64_t{1} << 32;
    static constexpr uint64_t kLargeSecond = uint64_t{1} << 56;

    void Set(uint32_t adler) {
        fFirst = adler & 0xFFFF;
        fSecond = adler >> 16;
    }

    uint64_t fFirst = 1;  // Adler-32 starts at 1.
    uint64_t fSecond = 0;
};
