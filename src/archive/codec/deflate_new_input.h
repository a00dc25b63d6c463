#pragma once

#include <memory>
#include <vector>

#include "archive/codec/deflate_match_input.h"
#include "archive/nio/input.h"

namespace deflate {

// The match finder of levels 10 to 15: over stretches of up to 4095 positions it chooses the literals and matches
// with the lowest cost in bits, priced by the previous block's code lengths. Below it lies a sliding window with a
// binary-tree match finder whose heads are indexed by the two bytes at a position.
class new_input : public match_input {
public:
    // `fast`: the longest match the tree reports and the length beyond which a match is taken at once.
    new_input(nio::input& source, uint64_t history, unsigned max_match_length, unsigned fast);
    ~new_input() override;

    void init() override;
    bool ended() override;
    // The bytes read beyond the tree finder's position.
    uint64_t available() const override { return _available(); }
    // The coder's position: the finder's less how far it runs ahead.
    uint64_t position() const override { return fCoderPosition; }
    uint8_t const* at(long offset) const override;
    bool holds(uint64_t bytes_before) const override;
    void set_literal_costs(uint8_t const* lengths) override;
    void set_distance_costs(uint8_t const* lengths) override;
    unsigned longest_match(uint64_t& distance) override;
    bool at_step_boundary() const override { return fOptimumCurrent == fOptimumEnd; }

private:
    static constexpr unsigned kOptimumSize = 4096;
    static constexpr uint32_t kInfinite = 0xFFFFFFF;
    static constexpr unsigned kCutoff = 256;  // tree nodes visited a search
    static constexpr size_t kReserve = 0x20000;

    struct optimum {
        uint32_t price;
        uint64_t back;  // 0-based distance of the step that ends here (after the walk back: that starts here)
        uint64_t previous;
    };

    // The window.
    size_t _available() const { return static_cast<size_t>(fStreamEnd - fPosition); }
    uint8_t const* _byte(uint64_t absolute) const { return fBuffer.get() + (absolute - fBase); }
    void _read_block();
    void _advance();

    // The tree.
    unsigned _tree_search(bool collect);
    void _get_optimum_matches();
    void _get_matches(uint64_t position);
    void _move_position(unsigned n);

    unsigned _optimal_match(uint64_t& distance);
    unsigned _walk_back(unsigned cur, uint64_t& distance);
    uint32_t _match_price(unsigned length, uint64_t distance) const;

    nio::input* fSource;
    uint64_t fHistory;
    unsigned fMaxMatch;
    unsigned fFast;
    size_t fBufferSize;
    std::unique_ptr<uint8_t[]> fBuffer;
    uint64_t fBase = 0;       // the stream position of the buffer's first byte
    uint64_t fPosition = 0;   // the finder's position
    uint64_t fStreamEnd = 0;  // the end of what was read
    bool fSourceEnded = false;

    std::vector<uint64_t> fHead;  // by the two bytes at a position; positions are counted from 1
    std::vector<uint64_t> fSmaller, fGreater;
    uint64_t fCyclic = 0;

    std::vector<uint64_t> fDistances;  // by match length
    unsigned fLongest = 0;
    uint64_t fLongestDistance = 0;

    std::vector<optimum> fOptimum;
    unsigned fOptimumEnd = 0, fOptimumCurrent = 0;
    uint64_t fAdditionalOffset = 0;  // how far the finder runs ahead of the coder
    uint64_t fMatchPosition = 0;     // the next position the finder searches
    uint64_t fCoderPosition = 0;

    uint32_t fLiteralPrice[256];
    uint32_t fLengthPrice[256];
    uint32_t fDistancePrice[50];
};

}  // namespace deflate
