#include "media/image/codecs/run_deflater.h"

#include <algorithm>
#include <cstring>

#include "archive/codec/deflate_code_lengths.h"
#include "archive/codec/deflate_tables.h"
#include "gfx/image/vector_level.h"
#include "gfx/image/wide_lanes.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

// The scans' helpers that pass wide vectors by value are inlined into the functions compiled for their width, so no
// call passes them in registers that the processor may lack, which is what this warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr uint16_t kFirstMatchSymbol = 256;
/// Symbols a block: smaller blocks fit their codes to the picture's parts more closely, but each costs its codes,
/// built and sent. Against 16,384 the story's frames are 0.5 % larger, and building the codes, a tenth of packing
/// them, takes half the time.
constexpr size_t kBlockSymbols = 32768;
/// Literals from this many on are summed into the checksum by vectors, fewer byte by byte in the loop that reads them.
constexpr size_t kLongLiterals = 64;
/// The most bits a symbol takes: a code of 15 bits and 5 extra bits, then 1 bit for the distance.
constexpr size_t kMostSymbolBits = 21;
/// A block's header: the code-length code and up to 286 + 30 code lengths of 7 + 7 bits.
constexpr size_t kMostHeaderBytes = 600;
constexpr int kDistanceSymbols = 30;
constexpr int kCodeLengthSymbols = 19;
constexpr int kMostCodeLengthBits = 7;
constexpr int kMostCodeBits = 15;
constexpr uint32_t kDynamicBlock = 2;

/// How many bytes from the first are `value`, one byte at a time.
size_t RunLengthBytes(const uint8_t* bytes, size_t size, uint8_t value) {
    size_t length = 0;
    while (length < size && bytes[length] == value)
        ++length;
    return length;
}

/// How many bytes from `at`, which is at least 1, come before a byte that repeats the one before it twice more, or
/// before a run that reaches the end and may go on past it; one byte at a time.
size_t LiteralsBeforeRunBytes(const uint8_t* bytes, size_t size, size_t at) {
    for (; at < size; ++at) {
        const uint8_t before = bytes[at - 1];
        if (bytes[at] == before && (at + 1 == size || bytes[at + 1] == before) &&
            (at + 2 >= size || bytes[at + 2] == before))
            return at;
    }
    return size;
}

#ifdef __SSE2__
// The same scans over 16 or 32 bytes a step, written once over the instructions of each width. Each stops where a
// step no longer fits, for a narrower one to go on. The AVX2 instructions are not forced inline, so that they go
// only into the functions compiled for AVX2 that inline the scans.

struct Sse2Lanes {
    using Vector = __m128i;
    static constexpr size_t kWidth = 16;
    static constexpr unsigned kAll = 0xFFFF;
    static Vector Load(const uint8_t* from) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(from)); }
    static Vector Repeat(uint8_t value) { return _mm_set1_epi8(char(value)); }
    static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector Both(Vector a, Vector b) { return _mm_and_si128(a, b); }
    /// A bit for each byte, set where its lane is all ones.
    static unsigned Bits(Vector lanes) { return unsigned(_mm_movemask_epi8(lanes)); }
    /// Whether the two steps from `from` all hold `wanted`.
    static bool BothRepeat(const uint8_t* from, Vector wanted) {
        return Bits(Both(Equal(Load(from), wanted), Equal(Load(from + kWidth), wanted))) == kAll;
    }
};

// clang refuses a wide vector passed between a function compiled for AVX2 and one compiled without it, which scans
// written once over both widths do; built by it, the scans take SSE2's steps only.
#ifndef __clang__
#define PANELVIA_RUN_SCANS_AVX2 1

struct Avx2Lanes {
    using Vector = __m256i;
    static constexpr size_t kWidth = 32;
    static constexpr unsigned kAll = 0xFFFFFFFF;
    PANELVIA_AVX2 static Vector Load(const uint8_t* from) {
        return _mm256_loadu_si256(reinterpret_cast<const Vector*>(from));
    }
    PANELVIA_AVX2 static Vector Repeat(uint8_t value) { return _mm256_set1_epi8(char(value)); }
    PANELVIA_AVX2 static Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    PANELVIA_AVX2 static Vector Both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    PANELVIA_AVX2 static unsigned Bits(Vector lanes) { return unsigned(_mm256_movemask_epi8(lanes)); }
    PANELVIA_AVX2 static bool BothRepeat(const uint8_t* from, Vector wanted) {
        const Vector differ =
            _mm256_or_si256(_mm256_xor_si256(Load(from), wanted), _mm256_xor_si256(Load(from + kWidth), wanted));
        return _mm256_testz_si256(differ, differ);
    }
};
#endif

template <class Lanes>
[[gnu::always_inline]] inline size_t RunLengthLanes(const uint8_t* bytes, size_t size, uint8_t value) {
    const auto wanted = Lanes::Repeat(value);
    size_t length = 0;
    // Runs are mostly long: two steps a test while they last.
    while (length + 2 * Lanes::kWidth <= size && Lanes::BothRepeat(bytes + length, wanted))
        length += 2 * Lanes::kWidth;
    for (; length + Lanes::kWidth <= size; length += Lanes::kWidth) {
        const unsigned equal = Lanes::Bits(Lanes::Equal(Lanes::Load(bytes + length), wanted));
        if (equal != Lanes::kAll)
            return length + unsigned(__builtin_ctz(~equal));
    }
    return length;
}

/// From `at`, as LiteralsBeforeRunBytes.
template <class Lanes>
[[gnu::always_inline]] inline size_t LiteralsBeforeRunLanes(const uint8_t* bytes, size_t size, size_t at) {
    for (; at + 2 + Lanes::kWidth <= size; at += Lanes::kWidth) {
        const auto before = Lanes::Load(bytes + at - 1);
        const auto repeats = Lanes::Both(Lanes::Equal(before, Lanes::Load(bytes + at)),
                                         Lanes::Both(Lanes::Equal(before, Lanes::Load(bytes + at + 1)),
                                                     Lanes::Equal(before, Lanes::Load(bytes + at + 2))));
        if (const unsigned starts = Lanes::Bits(repeats); starts != 0)
            return at + unsigned(__builtin_ctz(starts));
    }
    return at;
}

#ifdef PANELVIA_RUN_SCANS_AVX2
PANELVIA_AVX2 size_t RunLengthAvx2(const uint8_t* bytes, size_t size, uint8_t value) {
    return RunLengthLanes<Avx2Lanes>(bytes, size, value);
}

PANELVIA_AVX2 size_t LiteralsBeforeRunAvx2(const uint8_t* bytes, size_t size) {
    return LiteralsBeforeRunLanes<Avx2Lanes>(bytes, size, 1);
}
#endif
#endif

/// How many bytes from the first are `value`: as wide a step as the level has, then narrower ones.
size_t RunLength(const uint8_t* bytes, size_t size, uint8_t value, VectorLevel level) {
    size_t length = 0;
#ifdef __SSE2__
    // A scan that stops with room for another of its steps has found the run's end.
#ifdef PANELVIA_RUN_SCANS_AVX2
    if (level == VectorLevel::kAvx2) {
        length = RunLengthAvx2(bytes, size, value);
        if (length + Avx2Lanes::kWidth <= size)
            return length;
    }
#endif
    if (level != VectorLevel::kScalar) {
        length += RunLengthLanes<Sse2Lanes>(bytes + length, size - length, value);
        if (length + Sse2Lanes::kWidth <= size)
            return length;
    }
#endif
    return length + RunLengthBytes(bytes + length, size - length, value);
}

/// How many bytes from the first, which is a literal, come before a run of 3 or more begins (a byte that repeats the
/// one before it twice more), or before a run that reaches the end and may go on past it.
size_t LiteralsBeforeRun(const uint8_t* bytes, size_t size, VectorLevel level) {
    size_t at = 1;
#ifdef __SSE2__
    // As in RunLength, a scan that stops with room for another step has found the start of a run.
#ifdef PANELVIA_RUN_SCANS_AVX2
    if (level == VectorLevel::kAvx2) {
        at = LiteralsBeforeRunAvx2(bytes, size);
        if (at + 2 + Avx2Lanes::kWidth <= size)
            return at;
    }
#endif
    if (level != VectorLevel::kScalar) {
        at = LiteralsBeforeRunLanes<Sse2Lanes>(bytes, size, at);
        if (at + 2 + Sse2Lanes::kWidth <= size)
            return at;
    }
#endif
    return LiteralsBeforeRunBytes(bytes, size, at);
}

}  // namespace

RunDeflater::RunDeflater()
    : fSymbols(std::make_unique_for_overwrite<uint16_t[]>(kBlockSymbols)), fLevel(CurrentVectorLevel()) {
    fLiterals.init(deflate::kLiteralSymbols, deflate::length_slot_bits.data(), deflate::kFirstLength, kMostCodeBits);
    fDistances.init(kDistanceSymbols, deflate::distance_slot_bits.data(), 0, kMostCodeBits);
    fCodeLengths.init(kCodeLengthSymbols, deflate::secondary_bits.data(), 0, kMostCodeLengthBits);
    fLiterals.begin();
    fDistances.begin();
}

RunDeflater::~RunDeflater() = default;

void RunDeflater::Add(const uint8_t* bytes, size_t size) {
    const VectorLevel level = fLevel;
    for (size_t at = 0; at < size;) {
        if (fHasPrevious) {
            const size_t run = RunLength(bytes + at, size - at, fPrevious, level);
            at += run;
            fRun += run;
            if (at == size)
                return;  // The run may go on in the next bytes.
            EndRun();
        }
        // A byte unlike the one before it matches nothing at distance 1, and starts literals.
        const size_t literals = LiteralsBeforeRun(bytes + at, size - at, level);
        AddLiterals(bytes + at, literals);
        at += literals;
    }
}

void RunDeflater::AddZeros(size_t count) {
    if (count == 0)
        return;
    if (!fHasPrevious || fPrevious != 0) {
        // The first zero matches nothing before it; the rest go on as its run.
        EndRun();
        static constexpr uint8_t kZero = 0;
        AddLiterals(&kZero, 1);
        --count;
    }
    fRun += count;
}

void RunDeflater::AddLiterals(const uint8_t* bytes, size_t count) {
    // As many as the block has room for at a time, so that the loop has no test but its end.
    for (size_t done = 0; done < count;) {
        if (fSymbolCount == kBlockSymbols)
            WriteBlock(false);
        const size_t room = std::min(count - done, kBlockSymbols - fSymbolCount);
        uint16_t* const symbols = &fSymbols[fSymbolCount];
        // Most literals come a few bytes at a time, and are summed into the checksum here, as they are read; a long
        // stretch (a noisy picture's) is summed apart, 16 bytes a step.
        static_assert(kBlockSymbols <= AdlerSums::kMostUnreducedBytes);
        if (count >= kLongLiterals) {
            for (size_t i = 0; i < room; ++i) {
                symbols[i] = bytes[done + i];
                fLiterals.add(bytes[done + i]);
            }
            fChecksum.Add(bytes + done, room);
        } else {
            for (size_t i = 0; i < room; ++i) {
                const uint8_t byte = bytes[done + i];
                symbols[i] = byte;
                fLiterals.add(byte);
                fChecksum.AddByte(byte);
            }
            fChecksum.ReduceWhenLarge();
        }
        fSymbolCount += room;
        done += room;
    }
    fPrevious = bytes[count - 1];
    fHasPrevious = true;
}

void RunDeflater::EndRun() {
    if (fRun >= kMinMatch) {
        AddRun(fRun);
        fChecksum.AddRun(fPrevious, fRun);
    } else {
        for (size_t i = 0; i < fRun; ++i)
            AddLiterals(&fPrevious, 1);
    }
    fRun = 0;
}

/// A run of the byte before, of at least the shortest match, as matches of the longest length.
void RunDeflater::AddRun(size_t length) {
    size_t left = length % kMaxMatch;
    size_t whole = length / kMaxMatch;
    if (left != 0 && left < kMinMatch && whole > 0) {
        // The last whole match and the rest become two matches, the second as short as matches go.
        --whole;
        left += kMaxMatch - kMinMatch;
        AddMatch(left);
        left = kMinMatch;
    }
    for (; whole > 0; --whole)
        AddMatch(kMaxMatch);
    if (left != 0)
        AddMatch(left);
}

void RunDeflater::AddMatch(size_t length) {
    const size_t code = length - kMinMatch;
    PushSymbol(uint16_t(kFirstMatchSymbol + code));
    fLiterals.add(deflate::kFirstLength + deflate::length_slot_index[code]);
    fDistances.add(0);
}

void RunDeflater::PushSymbol(uint16_t symbol) {
    if (fSymbolCount == kBlockSymbols)
        WriteBlock(false);
    fSymbols[fSymbolCount++] = symbol;
}

void RunDeflater::Finish() {
    EndRun();
    WriteBlock(true);
    Reserve(8);
    for (; fBitCount > 0; fBitCount -= 8, fBits >>= 8)
        fOut[fUsed++] = uint8_t(fBits);
    fBitCount = 0;
    fBits = 0;
}

void RunDeflater::Restart() {
    fSymbolCount = 0;
    fHasPrevious = false;
    fPrevious = 0;
    fRun = 0;
    fChecksum.Clear();
    fLiterals.begin();
    fDistances.begin();
    fUsed = 0;
    fBits = 0;
    fBitCount = 0;
}

void RunDeflater::Take(size_t size) {
    // Nothing is left to move when everything is taken, and an output never grown has no bytes at all.
    if (fUsed > size)
        std::memmove(fOut.data(), fOut.data() + size, fUsed - size);
    fUsed -= size;
}

void RunDeflater::WriteBlock(bool last) {
    // Eight bytes more, which the last symbol's store may pass.
    Reserve(kMostHeaderBytes + (fSymbolCount + 1) * kMostSymbolBits / 8 + 1 + 8);
    fLiterals.add(deflate::kEndOfBlock);
    uint8_t literalSizes[deflate::kLiteralSymbols];
    uint8_t distanceSizes[kDistanceSymbols];
    fLiterals.make_tree(literalSizes);
    fDistances.make_tree(distanceSizes);
    int literals = deflate::kLiteralSymbols;
    while (literals > deflate::kFirstLength && literalSizes[literals - 1] == 0)
        --literals;
    int distances = kDistanceSymbols;
    while (distances > 1 && distanceSizes[distances - 1] == 0)
        --distances;

    PutBits(last ? 1 : 0, 1);
    PutBits(kDynamicBlock, 2);
    // Both sets of code lengths run together, which the code-length code may do.
    uint8_t sizes[deflate::kLiteralSymbols + kDistanceSymbols];
    std::copy_n(literalSizes, literals, sizes);
    std::copy_n(distanceSizes, distances, sizes + literals);
    fCodeLengths.begin();
    deflate::walk_code_length_runs(sizes, literals + distances, [this](int symbol, int) { fCodeLengths.add(symbol); });
    uint8_t codeLengthSizes[kCodeLengthSymbols];
    fCodeLengths.make_tree(codeLengthSizes);
    int codeLengths = kCodeLengthSymbols;
    while (codeLengths > 4 && codeLengthSizes[deflate::secondary_map[size_t(codeLengths) - 1]] == 0)
        --codeLengths;
    PutBits(uint32_t(literals - deflate::kFirstLength), 5);
    PutBits(uint32_t(distances - 1), 5);
    PutBits(uint32_t(codeLengths - 4), 4);
    for (int i = 0; i < codeLengths; ++i)
        PutBits(codeLengthSizes[deflate::secondary_map[size_t(i)]], 3);
    deflate::walk_code_length_runs(sizes, literals + distances, [this](int symbol, int extra) {
        PutBits(fCodeLengths.codeword(symbol), fCodeLengths.size(symbol));
        if (const int extraBits = deflate::secondary_bits[size_t(symbol)]; extraBits != 0)
            PutBits(uint32_t(extra), extraBits);
    });

    // Each symbol's bits, a match's with its extra bits and its distance (1, the first distance code, which has no
    // extra bits), so that the loop below looks up one code a symbol.
    const uint32_t distanceCode = fDistances.codeword(0);
    const int distanceSize = fDistances.size(0);
    for (int literal = 0; literal < kFirstMatchSymbol; ++literal) {
        fCodes[size_t(literal)] = fLiterals.codeword(literal);
        fCodeSizes[size_t(literal)] = uint8_t(fLiterals.size(literal));
    }
    for (unsigned code = 0; code <= kMaxMatch - kMinMatch; ++code) {
        const unsigned slot = deflate::length_slot_index[code];
        const int lengthSymbol = deflate::kFirstLength + int(slot);
        const int size = fLiterals.size(lengthSymbol);
        const int extraBits = deflate::length_slot_bits[slot];
        const uint32_t extra = code - deflate::length_slot_start[slot];
        fCodes[kFirstMatchSymbol + code] =
            fLiterals.codeword(lengthSymbol) | extra << size | distanceCode << (size + extraBits);
        fCodeSizes[kFirstMatchSymbol + code] = uint8_t(size + extraBits + distanceSize);
    }
    // The pending bits go out whole bytes at a time after each pair of symbols, without a branch: eight bytes are
    // stored, of which those complete are kept. Fewer than 8 bits then wait, so two symbols' 42 bits always fit.
    uint8_t* out = fOut.data() + fUsed;
    uint64_t bits = fBits;
    int count = fBitCount;
    for (; count >= 8; count -= 8, bits >>= 8)
        *out++ = uint8_t(bits);
    const auto put = [&](unsigned symbol) {
        bits |= uint64_t(fCodes[symbol]) << count;
        count += fCodeSizes[symbol];
    };
    const auto store = [&] {
        const uint8_t word[8] = {uint8_t(bits),       uint8_t(bits >> 8),  uint8_t(bits >> 16), uint8_t(bits >> 24),
                                 uint8_t(bits >> 32), uint8_t(bits >> 40), uint8_t(bits >> 48), uint8_t(bits >> 56)};
        std::memcpy(out, word, 8);
        const int whole = count >> 3;
        out += whole;
        bits >>= whole * 8;
        count &= 7;
    };
    size_t i = 0;
    for (; i + 2 <= fSymbolCount; i += 2) {
        put(fSymbols[i]);
        put(fSymbols[i + 1]);
        store();
    }
    if (i < fSymbolCount) {
        put(fSymbols[i]);
        store();
    }
    fUsed = size_t(out - fOut.data());
    fBits = bits;
    fBitCount = count;
    PutBits(fLiterals.codeword(deflate::kEndOfBlock), fLiterals.size(deflate::kEndOfBlock));
    fSymbolCount = 0;
    fLiterals.begin();
    fDistances.begin();
}

void RunDeflater::PutBits(uint32_t value, int count) {
    fBits |= uint64_t(value) << fBitCount;
    fBitCount += count;
    if (fBitCount >= 32) {
        const uint32_t word = uint32_t(fBits);
        const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        std::memcpy(fOut.data() + fUsed, bytes, 4);
        fUsed += 4;
        fBits >>= 32;
        fBitCount -= 32;
    }
}

/// Room for `bytes` more, which `PutBits` then needs not check.
void RunDeflater::Reserve(size_t bytes) {
    if (fOut.size() < fUsed + bytes)
        fOut.resize(std::max(fUsed + bytes, 2 * fOut.size()));
}
