#include "archive/codec/deflate_old_input.h"

#include <algorithm>
#include <cstring>

namespace deflate {

namespace {

struct level_parameters {
    unsigned lazy, nice, chain;
};

// Index level - 1.
constexpr level_parameters kLevels[9] = {{4, 4, 4},      {4, 8, 8},        {8, 16, 16},
                                         {8, 32, 32},    {16, 32, 64},     {32, 128, 128},
                                         {64, 128, 256}, {128, 258, 1024}, {258, 258, 4096}};

constexpr size_t kComparePadding = 512;  // comparisons may read past the data, never past the buffer

uint16_t load16(uint8_t const* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

old_input::old_input(nio::input& source, uint64_t history_size, unsigned max_match_length, int level)
    : fSource(&source), fHistory(history_size), fMaxMatch(max_match_length) {
    level_parameters const& p = kLevels[std::clamp(level, 1, 9) - 1];
    fLazy = p.lazy;
    fNice = std::min(p.nice, fMaxMatch);
    fMaxChain = p.chain;
    tables& spare = _spare();
    if (spare.history == fHistory) {
        fTables = std::move(spare);
        spare = tables();
    } else {
        // `init` clears them: clearing them here too would cost as much again for every item of an archive.
        fTables.history = fHistory;
        fTables.window = std::make_unique_for_overwrite<uint8_t[]>(2 * fHistory + kComparePadding);
        fTables.head = std::make_unique_for_overwrite<uint32_t[]>(kHashSize);
        fTables.prev = std::make_unique_for_overwrite<uint32_t[]>(fHistory);
        fTables.dirty = 2 * fHistory + kComparePadding;
    }
    fWindow = fTables.window.get();
    fHead = fTables.head.get();
    fPrev = fTables.prev.get();
}

old_input::~old_input() {
    tables& spare = _spare();
    if (!spare.window)
        spare = std::move(fTables);
}

old_input::tables& old_input::_spare() {
    thread_local tables spare;
    return spare;
}

void old_input::init() {
    // Only what was written needs clearing: the window up to the highest byte read into it, and the chain links of
    // those positions (all of them once the positions wrapped round the history).
    std::memset(fWindow, 0, size_t(fTables.dirty));
    std::memset(fHead, 0, kHashSize * sizeof(uint32_t));
    std::memset(fPrev, 0, size_t(std::min(fTables.dirty, fHistory)) * sizeof(uint32_t));
    fTables.dirty = 0;
    fStringPosition = fCoderPosition = fMatchStart = fLookahead = 0;
    fInputEnded = false;
    _refill();
    fHash = ((uint32_t{fWindow[0]} << kHashShift) ^ fWindow[1]) & kHashMask;
    fMatchLength = fPrevLength = 2;
    fMatchAvailable = false;
}

bool old_input::ended() {
    if (fLookahead == 0)
        _refill();
    return fLookahead == 0 && !fMatchAvailable;
}

void old_input::_slide() {
    uint32_t const h = static_cast<uint32_t>(fHistory);
    std::memcpy(fWindow, fWindow + h, h);
    fStringPosition -= h;
    fCoderPosition -= h;
    fMatchStart = fMatchStart >= h ? fMatchStart - h : 0;
    fPrevMatch = fPrevMatch >= h ? fPrevMatch - h : 0;
    for (unsigned i = 0; i < kHashSize; ++i)
        fHead[i] = fHead[i] >= h ? fHead[i] - h : 0;
    for (uint64_t i = 0; i < fHistory; ++i)
        fPrev[i] = fPrev[i] >= h ? fPrev[i] - h : 0;
}

void old_input::_refill() {
    while (fLookahead < kMinLookahead && !fInputEnded) {
        if (fStringPosition >= fHistory + (fHistory - kMinLookahead))
            _slide();
        size_t const room = static_cast<size_t>(2 * fHistory - fLookahead - fStringPosition);
        size_t const got = fSource->read(reinterpret_cast<char*>(fWindow + fStringPosition + fLookahead), room);
        if (got == 0)
            fInputEnded = true;
        fLookahead += static_cast<uint32_t>(got);
        fTables.dirty = std::max<uint64_t>(fTables.dirty, fStringPosition + fLookahead);
    }
}

uint32_t old_input::_insert() {
    fHash = ((fHash << kHashShift) ^ fWindow[fStringPosition + 2]) & kHashMask;
    uint32_t const head = fHead[fHash];
    fPrev[fStringPosition & (fHistory - 1)] = head;
    fHead[fHash] = fStringPosition;
    return head;
}

unsigned old_input::_search(uint32_t candidate) {
    uint8_t const* const scan = fWindow + fStringPosition;
    uint8_t const* const scan_end = scan + fMaxMatch;
    uint32_t const max_distance = static_cast<uint32_t>(fHistory - kMinLookahead);
    uint32_t const limit = fStringPosition > max_distance ? fStringPosition - max_distance : 0;
    unsigned best = fPrevLength;
    unsigned chain = fMaxChain;
    uint16_t const scan_start = load16(scan);
    uint16_t scan_tail = load16(scan + best - 1);
    do {
        uint8_t const* match = fWindow + candidate;
        if (load16(match + best - 1) != scan_tail || load16(match) != scan_start)
            continue;
        // Equal hashes and equal first two bytes give an equal third byte.
        uint8_t const* s = scan + 3;
        uint8_t const* m = match + 3;
        while (s < scan_end) {
            uint64_t a, b;
            std::memcpy(&a, s, 8);
            std::memcpy(&b, m, 8);
            if (a != b) {
                s += __builtin_ctzll(a ^ b) >> 3;
                break;
            }
            s += 8;
            m += 8;
        }
        unsigned const length = static_cast<unsigned>(std::min(s, scan_end) - scan);
        if (length > best) {
            fMatchStart = candidate;
            best = length;
            if (length >= fNice)
                break;
            scan_tail = load16(scan + best - 1);
        }
    } while ((candidate = fPrev[candidate & (fHistory - 1)]) > limit && --chain != 0);
    return std::min(best, fLookahead);
}

unsigned old_input::longest_match(uint64_t& distance) {
    for (;;) {
        if (fLookahead < kMinLookahead)
            _refill();
        if (fLookahead == 0) {
            // Only the pending literal is left.
            fMatchAvailable = false;
            fCoderPosition = fStringPosition;
            return 1;
        }
        uint32_t const hash_head = fLookahead >= 3 ? _insert() : 0;
        fPrevLength = fMatchLength;
        fPrevMatch = fMatchStart;
        fMatchLength = 2;
        if (hash_head != 0 && fPrevLength < fLazy && fStringPosition - hash_head <= fHistory - kMinLookahead) {
            fMatchLength = _search(hash_head);
            if (fMatchLength == 3 && fStringPosition - fMatchStart > kLargeDistance)
                fMatchLength = 2;
        }
        if (fPrevLength >= 3 && fMatchLength <= fPrevLength) {
            unsigned const length = fPrevLength;
            distance = fStringPosition - fPrevMatch - 2;
            uint32_t const max_insert = fStringPosition + fLookahead - 3;
            fLookahead -= length - 1;
            for (unsigned k = length - 2; k != 0; --k)
                if (++fStringPosition <= max_insert)
                    _insert();
            fMatchAvailable = false;
            fMatchLength = 2;
            ++fStringPosition;
            fCoderPosition = fStringPosition;
            return length;
        }
        if (fMatchAvailable) {
            fCoderPosition = fStringPosition;
            ++fStringPosition;
            --fLookahead;
            return 1;
        }
        fMatchAvailable = true;
        ++fStringPosition;
        --fLookahead;
    }
}

}  // namespace deflate
