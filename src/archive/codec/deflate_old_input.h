#pragma once

#include <memory>

#include "archive/codec/deflate_match_input.h"
#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace deflate {

// The hash-chain match finder with lazy matching, for levels 1 to 9.
class old_input final : public match_input {
public:
    old_input(nio::input& source, uint64_t history_size, unsigned max_match_length, int level);
    ~old_input() override;

    void init() override;
    bool ended() override {
        if (fLookahead == 0)
            _refill();
        return fLookahead == 0 && !fMatchAvailable;
    }
    // The lookahead; 1 while only the pending literal is left.
    uint64_t available() const override { return fLookahead == 0 && fMatchAvailable ? 1 : fLookahead; }
    uint64_t position() const override { return fStringPosition; }
    uint8_t const* at(long offset) const override { return fWindow + fCoderPosition + offset; }
    bool holds(uint64_t bytes_before) const override { return bytes_before <= fCoderPosition; }
    unsigned longest_match(uint64_t& distance) override;

    // For a parse that starts inside a stream, whose window begins with history it must not code: links the first
    // `bytes` positions into the chains, as if they had been coded, and starts at the position after them. Call
    // after `init`, with at least `bytes` + 262 bytes read.
    void prime(uint32_t bytes);
    // The state that decides the rest of the parse: the next position to look at (counted from the start of what
    // the finder read), whether the byte before it is still to be coded, and the match found there (its start
    // counted the same way), which counts only when it is 3 or longer.
    uint64_t next_position() const { return fWindowStart + fStringPosition; }
    bool literal_pending() const { return fMatchAvailable; }
    unsigned pending_length() const { return fMatchLength; }
    uint64_t pending_start() const { return fWindowStart + fMatchStart; }

private:
    static constexpr unsigned kMinLookahead = 262;
    static constexpr unsigned kHashBits = 15;
    static constexpr unsigned kHashSize = 1u << kHashBits;
    static constexpr unsigned kHashMask = kHashSize - 1;
    static constexpr unsigned kHashShift = 5;
    // A match of 3 farther back costs about what its literals cost. (Pictures repeat rows a few thousand bytes
    // back; a closer limit loses those matches.)
    static constexpr unsigned kLargeDistance = 4096;

    void _refill();
    void _slide();
    void _clear_heads();
    // The longest match along the chain from `candidate` that beats `best`; a longer one sets `match_start`.
    unsigned _search(uint32_t candidate, uint32_t position, uint32_t lookahead, unsigned best,
                     uint32_t& match_start) const;

    nio::input* fSource;
    uint64_t fHistory;  // a power of two
    unsigned fMaxMatch;
    unsigned fLazy, fNice, fMaxChain;
    // The window and the hash tables, which the next match finder of the thread takes over: an archive of many
    // small items then neither maps nor clears them afresh for each one.
    struct tables {
        uint64_t history = 0;
        std::unique_ptr<uint8_t[]> window;  // 2 x history, and room for comparisons past the data
        std::unique_ptr<uint32_t[]> head;
        std::unique_ptr<uint32_t[]> prev;
        uint64_t dirty = 0;  // window bytes written since the tables were last cleared (all of it when new)
        bool slid = true;    // the window moved since then, so its bytes no longer name the heads written
    };
    static tables& _spare();

    tables fTables;
    uint8_t* fWindow = nullptr;
    uint32_t* fHead = nullptr;
    uint32_t* fPrev = nullptr;

    uint64_t fWindowStart = 0;  // what the window has moved by since `init`
    uint32_t fStringPosition = 0;
    uint32_t fCoderPosition = 0;  // the next byte the coder has not yet covered
    uint32_t fMatchStart = 0;
    uint32_t fLookahead = 0;
    bool fInputEnded = false;
    uint32_t fHash = 0;
    unsigned fMatchLength = 2;
    bool fMatchAvailable = false;
};

}  // namespace deflate
