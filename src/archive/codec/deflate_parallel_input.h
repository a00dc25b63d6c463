#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "archive/codec/deflate_match_input.h"
#include "archive/nio/input.h"

namespace deflate {

// The hash-chain finder of levels 1 to 9 over a long input, parsed a segment at a time on the pool's threads and
// joined into the very symbols that one finder going through the whole input yields, so that the stream written
// is the same byte for byte.
//
// Each segment is parsed from a fresh state, its chains first filled with the window's worth of bytes before it,
// as the one finder's chains hold them there. Where two parses stand at one position in the same state (the same
// pending literal and the same match found there), they go on alike. So the parse that holds up to a segment's
// start is followed past it until it meets the segment's own parse in such a state, and from there the segment's
// symbols are taken. Where they never meet (a run longer than the segment, parsed in another phase), the parse
// that holds simply goes on, on the compressor's thread.
class parallel_input final : public match_input {
public:
    parallel_input(nio::input& source, uint64_t history_size, unsigned max_match_length, int level, unsigned workers);
    ~parallel_input() override;

    // The bytes a segment covers, for a window of `history_size`.
    static uint64_t segment_size(uint64_t history_size);

    void init() override;
    bool ended() override { return fIndex == fCount && !_prepare(); }
    uint64_t available() const override;
    uint64_t position() const override { return fCoder; }
    uint8_t const* at(long offset) const override { return offset == -1 ? &fLiteral : _bytes_before(-offset); }
    bool holds(uint64_t bytes_before) const override { return bytes_before <= fCoder - fWindowStart; }
    // The next symbol of the parse that holds (on the compressor's thread, once per symbol: kept short).
    unsigned longest_match(uint64_t& distance) override {
        if (fIndex == fCount)
            _prepare();
        uint64_t const record = fRecords[fIndex++];
        // The calls of one finder look at the position after the last symbol and, when nothing was pending
        // there, at the next one too; either may move its window.
        uint64_t const last_at = fCoder + (fLastState & 1);
        if (fWindowRead - last_at < kMinLookahead + 1 && !fWindowEnded) {
            _loop_top(last_at);
            if ((fLastState & 1) == 0)
                _loop_top(last_at + 1);
        }
        unsigned length = 1;
        if (record & kMatchFlag) {
            length = static_cast<unsigned>((record >> 16) & 0xFF) + 3;
            distance = record & 0xFFFF;
        } else {
            fLiteral = static_cast<uint8_t>(record);
        }
        fCoder += length;
        fLastState = record >> 32;
        if (fCoder + (fLastState & 1) >= fWatchFrom)
            _after_symbol(record);
        return length;
    }

    struct chunk;
    class chunk_input;
    struct segment;

private:
    static constexpr uint64_t kMinLookahead = 262;
    static constexpr uint64_t kMatchFlag = uint64_t{1} << 31;

    uint8_t const* _bytes_before(long count) const;
    bool _prepare();
    void _watch();
    void _after_symbol(uint64_t record);
    void _loop_top(uint64_t position);
    bool _load();
    void _feed();
    void _give_data(segment& s, uint64_t needed);
    void _drop_chunks();

    nio::input* fSource;
    uint64_t fHistory;
    unsigned fMaxMatch;
    int fLevel;
    unsigned fWorkers;
    uint64_t fSegment;

    std::deque<std::shared_ptr<chunk const>> fChunks;  // read and still needed, in order
    uint64_t fLoaded = 0;                              // the end of what was read
    bool fSourceEnded = false;
    uint64_t fNextStart = 0;  // where the next segment to hand out starts

    std::unique_ptr<segment> fCurrent;   // the parse that holds
    uint64_t const* fRecords = nullptr;  // its symbols
    size_t fCount = 0;
    size_t fIndex = 0;  // the next of them
    // From this position on, each symbol is checked against the next segment, or the chunks behind are let go.
    uint64_t fWatchFrom = 0;
    std::deque<std::unique_ptr<segment>> fPending;
    // Looking for the meeting with fPending.front(): whether its work was waited for, how many of its symbols were
    // passed, the coder's position after them and its state there.
    bool fNextJoined = false;
    size_t fNextSeen = 0;
    uint64_t fNextCoder = 0;
    uint64_t fNextState = 0;

    uint64_t fCoder = 0;      // the next byte not yet coded
    uint64_t fLastState = 0;  // the state after the last symbol
    // The window of one finder going through the input, as reading a file would move it: `holds` answers as it
    // would.
    uint64_t fWindowStart = 0;
    uint64_t fWindowRead = 0;
    bool fWindowEnded = false;

    uint8_t fLiteral = 0;
    mutable std::vector<uint8_t> fScratch;
};

}  // namespace deflate
