/*
 * Splits the input into literals and matches by a cheapest-path search, then hands the decided
 * steps out one a call. longest_match first drains the steps left in fOptimum; when none remain,
 * _optimal_match searches ahead through _get_matches, prices the ways to reach each position, and
 * _walk_back turns the winning chain round. The finder therefore runs ahead of the coder by
 * fAdditionalOffset, and the buffer keeps bytes for both. init must come first; new prices affect
 * only stretches parsed afterwards.
 */
#include "archive/codec/deflate_new_input.h"

#include <algorithm>
#include <cstring>

#include "archive/codec/deflate_tables.h"

namespace deflate {

// The node arrays have history + 1 slots, so a candidate at the greatest allowed distance never
// shares the slot being filled. The buffer exceeds what _read_block keeps by the lookahead and
// kReserve, so each move frees more than kReserve bytes.
new_input::new_input(nio::input& source, uint64_t history, unsigned max_match_length, unsigned fast)
    : fSource(&source),
      fHistory(history),
      fMaxMatch(max_match_length),
      fFast(std::min(fast, max_match_length)),
      fBufferSize(static_cast<size_t>(history) + kOptimumSize + 2 * max_match_length + kReserve),
      fBuffer(std::make_unique<uint8_t[]>(fBufferSize + 8)),
      fHead(65536, 0),
      fSmaller(history + 1, 0),
      fGreater(history + 1, 0),
      fDistances(fFast + 1, 0),
      fOptimum(kOptimumSize) {}

new_input::~new_input() = default;

void new_input::init() {
    fBase = fPosition = fStreamEnd = 0;
    fSourceEnded = false;
    fCyclic = 0;
    // Stored positions count from 1, so 0 means none. The node arrays need no clearing, because a
    // node is reached only through links written since this point.
    std::fill(fHead.begin(), fHead.end(), 0);
    _read_block();
    fOptimumEnd = fOptimumCurrent = 0;
    fAdditionalOffset = fMatchPosition = fCoderPosition = 0;
    std::fill(std::begin(fLiteralPrice), std::end(fLiteralPrice), 8u);
    for (unsigned l = 0; l < 256; ++l)
        fLengthPrice[l] = length_slot_bits[length_slot_index[l]] + 5u;
    for (unsigned s = 0; s < 50; ++s)
        fDistancePrice[s] = distance_slot_bits[s] + 5u;
}

// Reads until the lookahead is full or the source ends.
void new_input::_read_block() {
    while (!fSourceEnded && fStreamEnd - fPosition < fMaxMatch) {
        size_t const used = static_cast<size_t>(fStreamEnd - fBase);
        if (used == fBufferSize) {
            // Keep the history before the position, and the stretch the coder lags behind, and move the rest down.
            uint64_t const keep = fHistory + kOptimumSize + fMaxMatch;
            uint64_t const keep_from = fPosition - std::min<uint64_t>(fPosition - fBase, keep);
            size_t const drop = static_cast<size_t>(keep_from - fBase);
            std::memmove(fBuffer.get(), fBuffer.get() + drop, used - drop);
            fBase = keep_from;
            continue;
        }
        size_t const got = fSource->read(reinterpret_cast<char*>(fBuffer.get()) + used, fBufferSize - used);
        if (got == 0)
            fSourceEnded = true;
        fStreamEnd += got;
    }
}

void new_input::_advance() {
    ++fPosition;
    fCyclic = fCyclic == fHistory ? 0 : fCyclic + 1;
    if (fStreamEnd - fPosition < fMaxMatch)
        _read_block();
}

uint8_t const* new_input::at(long offset) const {
    return _byte(fCoderPosition + static_cast<uint64_t>(static_cast<int64_t>(offset)));
}

bool new_input::holds(uint64_t bytes_before) const {
    return bytes_before <= fCoderPosition - fBase;
}

bool new_input::ended() {
    // The finder can reach the end while decided steps still wait for the coder.
    return _available() == 0 && fAdditionalOffset == 0;
}

void new_input::set_literal_costs(uint8_t const* lengths) {
    // A symbol without a code has length 0, which would look free; a high price keeps it possible
    // but dear.
    for (unsigned i = 0; i < 256; ++i)
        fLiteralPrice[i] = lengths[i] ? lengths[i] : 13u;
    for (unsigned l = 0; l < 256; ++l) {
        unsigned const slot = length_slot_index[l];
        uint8_t const size = lengths[kFirstLength + slot];
        fLengthPrice[l] = (size ? size : 13u) + length_slot_bits[slot];
    }
}

void new_input::set_distance_costs(uint8_t const* lengths) {
    for (unsigned s = 0; s < 50; ++s)
        fDistancePrice[s] = (lengths[s] ? lengths[s] : 8u) + distance_slot_bits[s];
}

// Searches the tree at the finder's position and puts the position in; with `collect`, records the nearest
// distance of every length. Returns the longest length found (0 when fewer than 2 bytes are left).
unsigned new_input::_tree_search(bool collect) {
    unsigned const limit = static_cast<unsigned>(std::min<size_t>(fFast, _available()));
    if (limit < 2)
        return 0;
    uint8_t const* const current = _byte(fPosition);
    uint64_t const position = fPosition + 1;  // counted from 1
    // Two bytes index the 65536 heads exactly, so candidates in this tree already agree in their
    // first two bytes and lengths can start at 2.
    unsigned const hash = current[0] | unsigned{current[1]} << 8;
    uint64_t candidate = fHead[hash];
    fHead[hash] = position;
    uint64_t const lowest = position > fHistory ? position - fHistory : 1;
    // Search and insertion are one descent: the new position becomes the root, and these slots
    // mark where the next smaller and next greater string is hung.
    uint64_t* smaller_slot = &fSmaller[fCyclic];
    uint64_t* greater_slot = &fGreater[fCyclic];
    if (candidate < lowest) {
        *smaller_slot = *greater_slot = 0;
        return 0;
    }
    unsigned best = 2;
    if (collect)
        fDistances[2] = position - candidate - 1;
    unsigned smaller_length = 2, greater_length = 2;
    for (unsigned visits = kCutoff;; --visits) {
        if (candidate < lowest || visits == 0) {
            *smaller_slot = *greater_slot = 0;
            return best;
        }
        uint64_t const delta = position - candidate;
        // Steps back delta slots in the ring. With history 32768, fCyclic 5 and delta 10, the node
        // is 5 + 32769 - 10 = 32764.
        uint64_t const node = fCyclic >= delta ? fCyclic - delta : fCyclic + fHistory + 1 - delta;
        uint8_t const* const match = _byte(candidate - 1);
        // Strings still below lie between the last smaller and last greater one, so they share at
        // least the shorter of the two prefixes.
        unsigned length = std::min(smaller_length, greater_length);
        while (length < limit && match[length] == current[length])
            ++length;
        if (length > best) {
            // Deeper nodes are older, so the first to reach a length is the nearest. With best 2,
            // length 5 and delta 10, lengths 3 to 5 get distance 9.
            if (collect)
                for (unsigned l = best + 1; l <= length; ++l)
                    fDistances[l] = delta - 1;
            best = length;
            // Near the end of the input limit drops below fFast, and equality over so few bytes
            // does not justify dropping the candidate.
            if (length == limit && limit == fFast) {
                // The candidate leaves the tree; the new position takes its place.
                *smaller_slot = fSmaller[node];
                *greater_slot = fGreater[node];
                return best;
            }
        }
        // When length equals limit no further byte is compared, and the candidate counts as
        // greater.
        if (length < limit && match[length] < current[length]) {
            *smaller_slot = candidate;
            smaller_slot = &fGreater[node];
            candidate = *smaller_slot;
            smaller_length = length;
        } else {
            *greater_slot = candidate;
            greater_slot = &fSmaller[node];
            candidate = *greater_slot;
            greater_length = length;
        }
    }
}

void new_input::_get_optimum_matches() {
    fLongest = _tree_search(true);
    fLongestDistance = fLongest >= 2 ? fDistances[fLongest] : 0;
    // fDistances ends at fFast, so callers must test for a longer fLongest before using it as an
    // index.
    if (fLongest == fFast && fFast < fMaxMatch) {
        // Beyond the tree's limit the match is extended by plain comparison.
        uint8_t const* const current = _byte(fPosition);
        uint8_t const* const match = current - fLongestDistance - 1;
        unsigned const limit = static_cast<unsigned>(std::min<size_t>(fMaxMatch, _available()));
        while (fLongest < limit && match[fLongest] == current[fLongest])
            ++fLongest;
    }
    // This may move the buffer, so it follows the last use of the pointers above.
    _advance();
    ++fAdditionalOffset;
    ++fMatchPosition;
}

void new_input::_get_matches(uint64_t position) {
    // A repeated request arises when a stretch stopped in front of a long match and the next one
    // starts there.
    if (position == fMatchPosition)
        _get_optimum_matches();
    // position + 1 == fMatchPosition: the last search was made here; its results stand.
}

void new_input::_move_position(unsigned n) {
    for (; n != 0; --n) {
        _tree_search(false);
        _advance();
        ++fAdditionalOffset;
        ++fMatchPosition;
    }
}

uint32_t new_input::_match_price(unsigned length, uint64_t distance) const {
    return fLengthPrice[length - 3] + fDistancePrice[distance_slot(distance)];
}

unsigned new_input::longest_match(uint64_t& distance) {
    unsigned const length = _optimal_match(distance);
    fCoderPosition += length;
    fAdditionalOffset -= length;
    return length;
}

unsigned new_input::_optimal_match(uint64_t& distance) {
    if (fOptimumCurrent != fOptimumEnd) {
        optimum const& step = fOptimum[fOptimumCurrent];
        unsigned const length = static_cast<unsigned>(step.previous - fOptimumCurrent);
        distance = step.back;
        fOptimumCurrent = static_cast<unsigned>(step.previous);
        return length;
    }
    fOptimumCurrent = fOptimumEnd = 0;
    uint64_t const position = fCoderPosition;
    _get_matches(position);
    if (fLongest < 3)
        return 1;
    if (fLongest > fFast) {
        distance = fLongestDistance;
        unsigned const length = fLongest;
        // The first byte was searched already; the others still enter the tree so that later
        // matches can start inside this one.
        _move_position(length - 1);
        return length;
    }
    fOptimum[0] = {0, 0, 0};
    fOptimum[1] = {fLiteralPrice[*_byte(position)], 0, 0};
    // No single step covers two bytes, so the literal tried at position 1 always replaces this
    // entry.
    fOptimum[2] = {kInfinite, 0, 1};
    for (unsigned l = 3; l <= fLongest; ++l)
        fOptimum[l] = {_match_price(l, fDistances[l]), fDistances[l], 0};
    unsigned end = fLongest;
    for (unsigned cur = 1;; ++cur) {
        // No recorded step reaches past this position, so the cheapest way to it is settled.
        if (cur == end)
            return _walk_back(cur, distance);
        _get_matches(position + cur);
        // The stretch ends before the long match, which the next parse takes from the kept search
        // results.
        if (fLongest > fFast)
            return _walk_back(cur, distance);
        uint32_t const base = fOptimum[cur].price;
        uint32_t const literal = base + fLiteralPrice[*_byte(position + cur)];
        if (literal < fOptimum[cur + 1].price)
            fOptimum[cur + 1] = {literal, 0, cur};
        if (fLongest < 3)
            continue;
        unsigned longest = fLongest;
        // Steps must stay inside the array: at cur 4000 a match of 200 is cut to 95.
        if (cur + longest > kOptimumSize - 1)
            longest = kOptimumSize - 1 - cur;
        // Entries newly in reach may hold prices of an earlier stretch, which must not win the
        // comparisons below.
        for (; end < cur + longest; ++end)
            fOptimum[end + 1].price = kInfinite;
        for (unsigned l = 3; l <= longest; ++l) {
            uint32_t const price = base + _match_price(l, fDistances[l]);
            if (price < fOptimum[cur + l].price)
                fOptimum[cur + l] = {price, fDistances[l], cur};
        }
    }
}

// Reverses the chain of steps that ends at `cur`, so that it runs forward, and returns its first step.
unsigned new_input::_walk_back(unsigned cur, uint64_t& distance) {
    // For a literal and then a match of 4, entry 5 points back to 1 and entry 1 to 0. Afterwards
    // entry 0 points to 1 and entry 1 to 5, each with the distance of the step it starts, so this
    // call returns 1 and the next returns 5 - 1 = 4.
    fOptimumEnd = cur;
    uint64_t previous = fOptimum[cur].previous;
    uint64_t back = fOptimum[cur].back;
    do {
        uint64_t const at = previous;
        uint64_t const step_back = back;
        back = fOptimum[at].back;
        previous = fOptimum[at].previous;
        fOptimum[at].back = step_back;
        fOptimum[at].previous = cur;
        cur = static_cast<unsigned>(at);
    } while (cur != 0);
    distance = fOptimum[0].back;
    fOptimumCurrent = static_cast<unsigned>(fOptimum[0].previous);
    return fOptimumCurrent;
}

}  // namespace deflate
