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

namespace {

constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr uint16_t kFirstMatchSymbol = 256;
/// Symbols a block: smaller blocks fit their codes to the picture's parts more closely, but each costs its codes,
/// built and sent. A frame of the sample story has 60,000 to 110,000 symbols; against 32,768 a block, its 409 frames
/// take 0.28 % more bytes, and the codes are built and sent a third less often.
/// The literals of one block at most are summed into the checksum between its reductions, and its sums hold this many.
constexpr size_t kBlockSymbols = 65536;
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

/// Bytes scanned at a time: their repeats' bits fit on the stack.
constexpr size_t kScanBytes = 4096;
constexpr size_t kWordBits = 64;
/// A word for each 64 bytes of a scan, and one more of ones past its end.
constexpr size_t kScanWords = kScanBytes / kWordBits + 1;

/// Bit k of the words tells whether bytes[k + 1] repeats bytes[k]. Each level clears the words, marks the pairs
/// and then the end.
void ClearRepeats(size_t size, uint64_t* words) {
    std::fill_n(words, (size - 1) / kWordBits + 2, 0);
}

/// Sets every bit from the last pair's on, so that a run that reaches the end goes on past it: the next bytes may
/// continue it.
void MarkEnd(size_t size, uint64_t* words) {
    const size_t pairs = size - 1;  // At least one byte is given.
    words[pairs / kWordBits] |= ~uint64_t{0} << (pairs % kWordBits);
    words[pairs / kWordBits + 1] = ~uint64_t{0};
}

/// Marks the pairs from `k` byte by byte.
void MarkPairsBytes(const uint8_t* bytes, size_t size, uint64_t* words, size_t k) {
    for (; k + 1 < size; ++k)
        words[k / kWordBits] |= uint64_t{bytes[k + 1] == bytes[k]} << (k % kWordBits);
}

#ifdef __SSE2__
/// Sets the bits of a step's pairs from pair `k` on, wherever in the words they fall.
void MarkPairs(uint64_t* words, size_t k, uint64_t bits) {
    const unsigned shift = unsigned(k % kWordBits);
    words[k / kWordBits] |= bits << shift;
    if (shift != 0)
        words[k / kWordBits + 1] |= bits >> (kWordBits - shift);
}

uint64_t PairsSse2(const uint8_t* at) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
}

/// Steps of 16 pairs, the last of them over pairs that the one before marked already where the pairs are not a
/// whole number of steps; fewer pairs than a step go byte by byte.
void MarkPairsSse2(const uint8_t* bytes, size_t size, uint64_t* words) {
    constexpr size_t kWidth = 16;
    if (size <= kWidth)
        return MarkPairsBytes(bytes, size, words, 0);
    size_t k = 0;
    for (; k + kWidth < size; k += kWidth)
        MarkPairs(words, k, PairsSse2(bytes + k));
    if (k + 1 < size)
        MarkPairs(words, size - 1 - kWidth, PairsSse2(bytes + size - 1 - kWidth));
}

PANELVIA_AVX2 uint64_t PairsAvx2(const uint8_t* at) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, next)));
}

/// As MarkPairsSse2, 32 pairs a step.
PANELVIA_AVX2 void MarkPairsAvx2(const uint8_t* bytes, size_t size, uint64_t* words) {
    constexpr size_t kWidth = 32;
    if (size <= kWidth)
        return MarkPairsSse2(bytes, size, words);
    size_t k = 0;
    for (; k + kWidth < size; k += kWidth)
        MarkPairs(words, k, PairsAvx2(bytes + k));
    if (k + 1 < size)
        MarkPairs(words, size - 1 - kWidth, PairsAvx2(bytes + size - 1 - kWidth));
}
#endif

/// Bit k of the words is set where bytes[k + 1] repeats bytes[k], and at every k from `size` - 1 on.
void MarkRepeats(const uint8_t* bytes, size_t size, uint64_t* words, VectorLevel level) {
    ClearRepeats(size, words);
#ifdef __SSE2__
    if (level == VectorLevel::kAvx2)
        MarkPairsAvx2(bytes, size, words);
    else if (level == VectorLevel::kSse2)
        MarkPairsSse2(bytes, size, words);
    else
#endif
        MarkPairsBytes(bytes, size, words, 0);
    MarkEnd(size, words);
}

/// How many bits from bit `k` on are set, at most `most`.
inline size_t SetBitsFrom(const uint64_t* words, size_t k, size_t most) {
    for (size_t count = 0;;) {
        const unsigned shift = unsigned(k % kWordBits);
        // The bits of the word from `k` on that are clear; none when the word is set up to its end.
        if (const uint64_t clear = ~words[k / kWordBits] >> shift; clear != 0)
            return std::min(count + unsigned(__builtin_ctzll(clear)), most);
        count += kWordBits - shift;
        k += kWordBits - shift;
        if (count >= most)
            return most;
    }
}

/// The first bit from bit `k` on that is set with the two after it: where bytes[k + 1] starts a run of 3 or more
/// that repeats bytes[k]. There is one at the scan's end at the latest.
size_t FirstTripleFrom(const uint64_t* words, size_t k) {
    for (size_t word = k / kWordBits;; ++word) {
        const uint64_t here = words[word], next = words[word + 1];
        const uint64_t triples = here & (here >> 1 | next << 63) & (here >> 2 | next << 62);
        const uint64_t from = word == k / kWordBits ? triples >> (k % kWordBits) << (k % kWordBits) : triples;
        if (from != 0)
            return word * kWordBits + unsigned(__builtin_ctzll(from));
    }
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
    uint64_t repeats[kScanWords];
    for (size_t done = 0; done < size; done += kScanBytes)
        Scan(bytes + done, std::min(size - done, kScanBytes), repeats);
}

/// Finds the runs of up to `kScanBytes` bytes by the bits of their repeats, all marked first.
void RunDeflater::Scan(const uint8_t* bytes, size_t size, uint64_t* repeats) {
    MarkRepeats(bytes, size, repeats, fLevel);
    size_t at = 0;
    if (fHasPrevious) {
        const size_t run = bytes[0] == fPrevious ? 1 + SetBitsFrom(repeats, 0, size - 1) : 0;
        at += run;
        fRun += run;
        if (at == size)
            return;  // The run may go on in the next bytes.
        EndRun();
    }
    for (;;) {
        // A byte unlike the one before it matches nothing at distance 1, and starts literals.
        const size_t runFrom = std::min(FirstTripleFrom(repeats, at) + 1, size);
        AddLiterals(bytes + at, runFrom - at);
        at = runFrom;
        if (at == size)
            return;
        const size_t run = SetBitsFrom(repeats, at - 1, size - at);
        at += run;
        fRun += run;
        if (at == size)
            return;
        EndRun();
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
            uint32_t* const frequencies = fLiterals.frequencies();
            fChecksum.AddEach(bytes + done, room, [&](uint8_t byte, size_t i) {
                symbols[i] = byte;
                ++frequencies[byte];
            });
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
    // The stores through `out` may write anything as far as the compiler knows: what the loop reads stays in locals.
    const uint16_t* const symbols = fSymbols.get();
    const size_t symbolCount = fSymbolCount;
    const uint32_t* const codes = fCodes;
    const uint8_t* const codeSizes = fCodeSizes;
    const auto put = [&](unsigned symbol) {
        bits |= uint64_t(codes[symbol]) << count;
        count += codeSizes[symbol];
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
    for (; i + 2 <= symbolCount; i += 2) {
        put(symbols[i]);
        put(symbols[i + 1]);
        store();
    }
    if (i < symbolCount) {
        put(symbols[i]);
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
