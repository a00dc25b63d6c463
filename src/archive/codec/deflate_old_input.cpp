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

// Moves chain positions `by` back; those that leave the window become 0, no match. `count` is a multiple of 64:
// the fixed inner loop is one the compiler turns into vector code.
void rebase(uint32_t* positions, uint64_t count, uint32_t by) {
    for (uint64_t i = 0; i < count; i += 64)
        for (unsigned k = 0; k < 64; ++k)
            positions[i + k] = std::max(positions[i + k], by) - by;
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
    _clear_heads();
    std::memset(fWindow, 0, size_t(fTables.dirty));
    std::memset(fPrev, 0, size_t(std::min(fTables.dirty, fHistory)) * sizeof(uint32_t));
    fTables.dirty = 0;
    fTables.slid = false;
    fStringPosition = fCoderPosition = fMatchStart = fLookahead = 0;
    fWindowStart = 0;
    fInputEnded = false;
    _refill();
    fHash = ((uint32_t{fWindow[0]} << kHashShift) ^ fWindow[1]) & kHashMask;
    fMatchLength = 2;
    fMatchAvailable = false;
}

void old_input::_clear_heads() {
    // A head was written only for the hash of three window bytes at a position read; while the window has not
    // moved, hashing those positions again finds every one. A short item is cheaper to clear that way than the
    // whole table.
    uint64_t const written = fTables.dirty;
    if (fTables.slid || written >= kHashSize / 8) {
        std::memset(fHead, 0, kHashSize * sizeof(uint32_t));
        return;
    }
    for (uint64_t p = 0; p < written; ++p)
        fHead[((uint32_t{fWindow[p]} << (2 * kHashShift)) ^ (uint32_t{fWindow[p + 1]} << kHashShift) ^ fWindow[p + 2]) &
              kHashMask] = 0;
}

void old_input::_slide() {
    fTables.slid = true;
    uint32_t const h = static_cast<uint32_t>(fHistory);
    std::memcpy(fWindow, fWindow + h, h);
    fWindowStart += h;
    fStringPosition -= h;
    fCoderPosition -= h;
    fMatchStart = fMatchStart >= h ? fMatchStart - h : 0;
    rebase(fHead, kHashSize, h);
    rebase(fPrev, fHistory, h);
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

void old_input::prime(uint32_t bytes) {
    uint32_t hash = fHash;
    for (uint32_t position = 0; position < bytes; ++position) {
        hash = ((hash << kHashShift) ^ fWindow[position + 2]) & kHashMask;
        fPrev[position & (fHistory - 1)] = fHead[hash];
        fHead[hash] = position;
    }
    fHash = hash;
    fStringPosition = fCoderPosition = bytes;
    fLookahead -= bytes;
}

// The step loop keeps the finder's state in locals: the stores into the hash tables might otherwise alias the
// members, and every step would load them again.
unsigned old_input::longest_match(uint64_t& distance) {
    uint8_t const* const window = fWindow;
    uint32_t* const head = fHead;
    uint32_t* const prev = fPrev;
    uint32_t const position_mask = static_cast<uint32_t>(fHistory - 1);
    uint32_t const max_distance = static_cast<uint32_t>(fHistory - kMinLookahead);
    unsigned const lazy = fLazy;
    uint32_t position = fStringPosition;
    uint32_t lookahead = fLookahead;
    uint32_t hash = fHash;
    uint32_t match_start = fMatchStart;
    unsigned match_length = fMatchLength;
    bool match_available = fMatchAvailable;

    // Hashes the three bytes at `position` in, links the position into its chain and returns the chain's old head.
    auto const insert = [&] {
        hash = ((hash << kHashShift) ^ window[position + 2]) & kHashMask;
        uint32_t const old_head = head[hash];
        prev[position & position_mask] = old_head;
        head[hash] = position;
        return old_head;
    };
    auto const leave = [&](unsigned length) {
        fStringPosition = position;
        fLookahead = lookahead;
        fHash = hash;
        fMatchStart = match_start;
        fMatchLength = match_length;
        fMatchAvailable = match_available;
        return length;
    };

    for (;;) {
        if (lookahead < kMinLookahead && !fInputEnded) {
            leave(0);
            _refill();
            position = fStringPosition;
            lookahead = fLookahead;
            match_start = fMatchStart;
        }
        if (lookahead == 0) {
            // Only the pending literal is left.
            match_available = false;
            fCoderPosition = position;
            return leave(1);
        }
        uint32_t const hash_head = lookahead >= 3 ? insert() : 0;
        // The next position's head, asked for now so that it is at hand by then.
        __builtin_prefetch(&head[((hash << kHashShift) ^ window[position + 3]) & kHashMask]);
        unsigned const prev_length = match_length;
        uint32_t const prev_match = match_start;
        match_length = 2;
        if (hash_head != 0 && prev_length < lazy && position - hash_head <= max_distance) {
            match_length = _search(hash_head, position, lookahead, prev_length, match_start);
            if (match_length == 3 && position - match_start > kLargeDistance)
                match_length = 2;
        }
        if (prev_length >= 3 && match_length <= prev_length) {
            distance = position - prev_match - 2;
            uint32_t const max_insert = position + lookahead - 3;
            lookahead -= prev_length - 1;
            for (unsigned k = prev_length - 2; k != 0; --k)
                if (++position <= max_insert)
                    insert();
            match_available = false;
            match_length = 2;
            ++position;
            fCoderPosition = position;
            return leave(prev_length);
        }
        if (match_available) {
            fCoderPosition = position;
            ++position;
            --lookahead;
            return leave(1);
        }
        match_available = true;
        ++position;
        --lookahead;
    }
}

[[gnu::always_inline]] inline unsigned old_input::_search(uint32_t candidate, uint32_t position, uint32_t lookahead,
                                                          unsigned best, uint32_t& match_start) const {
    uint8_t const* const window = fWindow;
    uint32_t const* const prev = fPrev;
    uint32_t const position_mask = static_cast<uint32_t>(fHistory - 1);
    uint8_t const* const scan = window + position;
    uint8_t const* const scan_end = scan + fMaxMatch;
    uint32_t const max_distance = static_cast<uint32_t>(fHistory - kMinLookahead);
    uint32_t const limit = position > max_distance ? position - max_distance : 0;
    unsigned const nice = fNice;
    unsigned chain = fMaxChain;
    uint16_t const scan_start = load16(scan);
    uint16_t scan_tail = load16(scan + best - 1);
    do {
        uint8_t const* match = window + candidate;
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
            match_start = candidate;
            best = length;
            if (length >= nice)
                break;
            scan_tail = load16(scan + best - 1);
        }
    } while ((candidate = prev[candidate & position_mask]) > limit && --chain != 0);
    return std::min(best, lookahead);
}

}  // namespace deflate
