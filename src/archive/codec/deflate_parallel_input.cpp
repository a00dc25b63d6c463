#include "archive/codec/deflate_parallel_input.h"

#include <algorithm>
#include <cstring>

#include "archive/codec/deflate_old_input.h"
#include "archive/sys/pool.h"

namespace deflate {

namespace {

// A parse is the one finder's own while this many bytes lie read ahead of it (or the input ends there).
constexpr uint64_t kMargin = 1024;
// How far a segment's parse goes past its end, for the parse before it to meet it there.
constexpr uint64_t kOverlap = 16384;

// A symbol and the state after it: bits 0-31 the symbol (a literal's byte, or bit 31 with the length - 3 from bit
// 16 and the 0-based distance below), bit 32 a literal pending, bits 33-41 the match found at the next position,
// from bit 42 how far back it starts (for a match of 3 or more).
constexpr uint64_t kMatchFlag = uint64_t{1} << 31;
constexpr uint64_t kMinLookahead = 262;

uint64_t state_of(old_input const& finder) {
    uint64_t const length = finder.pending_length();
    uint64_t const back = length >= 3 ? finder.next_position() - finder.pending_start() : 0;
    return (finder.literal_pending() ? 1 : 0) | length << 1 | back << 10;
}

unsigned length_of(uint64_t record) {
    return record & kMatchFlag ? static_cast<unsigned>((record >> 16) & 0xFF) + 3 : 1;
}

bool pending(uint64_t state) {
    return (state & 1) != 0;
}

}  // namespace

struct parallel_input::chunk {
    uint64_t offset;
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
};

// Reads the input from an offset on, over the chunks it has been given; after the last it reads nothing.
class parallel_input::chunk_input : public nio::input {
public:
    explicit chunk_input(uint64_t from) : fNext(from) {}
    void add(std::shared_ptr<chunk const> piece) { fChunks.push_back(std::move(piece)); }
    uint64_t end() const { return fChunks.empty() ? fNext : fChunks.back()->offset + fChunks.back()->size; }

protected:
    size_t _read(char* buffer, size_t n) override {
        size_t done = 0;
        while (done < n && !fChunks.empty()) {
            chunk const& piece = *fChunks.front();
            if (fNext >= piece.offset + piece.size) {
                fChunks.pop_front();
                continue;
            }
            size_t const taken = std::min<uint64_t>(n - done, piece.offset + piece.size - fNext);
            std::memcpy(buffer + done, piece.bytes.get() + (fNext - piece.offset), taken);
            done += taken;
            fNext += taken;
        }
        return done;
    }

private:
    std::deque<std::shared_ptr<chunk const>> fChunks;
    uint64_t fNext;
};

// One segment's parse: from `start`, with the history before it in the chains, until its coder passes `limit`.
struct parallel_input::segment : basic::runnable {
    uint64_t start = 0;
    uint64_t limit = 0;
    uint32_t primed = 0;
    uint64_t history = 0;
    unsigned max_match = 0;
    int level = 0;
    std::unique_ptr<chunk_input> source;
    std::unique_ptr<old_input> finder;
    std::vector<uint64_t> records;
    uint64_t coder = 0;  // after the records
    sys::task task;

    void run() override {
        finder = std::make_unique<old_input>(*source, history, max_match, level);
        finder->init();
        if (primed != 0)
            finder->prime(primed);
        coder = start;
        // As many as the segment can yield: only the pages written to take memory.
        records.reserve(static_cast<size_t>(limit - start) + max_match);
        while (coder < limit && !finder->ended())
            step();
    }

    void step() {
        uint64_t distance = 0;
        unsigned const length = finder->longest_match(distance);
        uint64_t const symbol = length >= 3 ? kMatchFlag | uint64_t{length - 3} << 16 | distance : *finder->at(-1);
        records.push_back(symbol | state_of(*finder) << 32);
        coder += length;
    }
};

parallel_input::parallel_input(nio::input& source, uint64_t history_size, unsigned max_match_length, int level,
                               unsigned workers)
    : fSource(&source),
      fHistory(history_size),
      fMaxMatch(max_match_length),
      fLevel(level),
      fWorkers(std::max(1u, workers)),
      fSegment(segment_size(history_size)) {}

parallel_input::~parallel_input() {
    // The segments' work reads only their own chunks; it is waited for, not cut short.
    for (auto& pending : fPending)
        pending->task.join();
}

uint64_t parallel_input::segment_size(uint64_t history_size) {
    return std::max<uint64_t>(uint64_t{1} << 18, 8 * history_size);
}

void parallel_input::init() {
    fCoder = 0;
    fLastState = 2 << 1;  // nothing pending, no match
    fWindowStart = fWindowRead = 0;
    fWindowEnded = false;
    // The one finder reads its first window at once.
    while (fWindowRead < kMinLookahead && !fWindowEnded) {
        while (!fSourceEnded && fLoaded < 2 * fHistory)
            _load();
        uint64_t const got = std::min(2 * fHistory, fLoaded) - fWindowRead;
        fWindowEnded = got == 0;
        fWindowRead += got;
    }
    _feed();
    fCurrent = std::move(fPending.front());
    fPending.pop_front();
    fCurrent->task.join();
    fCurrent->task.raise();
    fRecords = fCurrent->records.data();
    fCount = fCurrent->records.size();
    fIndex = 0;
    fNextJoined = false;
    _feed();
    _watch();
}

void parallel_input::_watch() {
    // The first chunk goes once the next segment no longer needs it and stored blocks cannot reach it.
    uint64_t drop = UINT64_MAX;
    if (!fChunks.empty()) {
        uint64_t const end = fChunks.front()->offset + fChunks.front()->size;
        if (end + fHistory <= fNextStart)
            drop = end + 65536;
    }
    fWatchFrom = std::min(fPending.empty() ? UINT64_MAX : fPending.front()->start, drop);
}

uint64_t parallel_input::available() const {
    return fCurrent && fIndex < fCount ? fLoaded - fCoder : 0;
}

uint8_t const* parallel_input::_bytes_before(long count) const {
    size_t const length = static_cast<size_t>(count);
    uint64_t const from = fCoder - length;
    fScratch.resize(std::max<size_t>(length, 1));  // never null, even for an empty block
    size_t done = 0;
    for (auto const& piece : fChunks) {
        uint64_t const at = from + done;
        if (done == length)
            break;
        if (at < piece->offset || at >= piece->offset + piece->size)
            continue;
        size_t const taken = std::min<uint64_t>(length - done, piece->offset + piece->size - at);
        std::memcpy(fScratch.data() + done, piece->bytes.get() + (at - piece->offset), taken);
        done += taken;
    }
    return fScratch.data();
}

bool parallel_input::_load() {
    if (fSourceEnded)
        return false;
    auto piece = std::make_shared<chunk>();
    piece->offset = fLoaded;
    piece->bytes = std::make_unique_for_overwrite<uint8_t[]>(fSegment);
    size_t got = 0;
    while (got < fSegment) {
        size_t const n = fSource->read(reinterpret_cast<char*>(piece->bytes.get()) + got, fSegment - got);
        if (n == 0) {
            fSourceEnded = true;
            break;
        }
        got += n;
    }
    piece->size = got;
    fLoaded += got;
    if (got != 0)
        fChunks.push_back(std::move(piece));
    return got != 0;
}

void parallel_input::_feed() {
    while (fPending.size() < fWorkers) {
        uint64_t const start = fNextStart;
        uint64_t const limit = start + fSegment + kOverlap;
        while (!fSourceEnded && fLoaded < limit + kMargin)
            _load();
        if (start != 0 && start >= fLoaded)
            break;  // nothing is left to hand out (the first segment is there even for an empty input)
        auto s = std::make_unique<segment>();
        s->start = start;
        s->limit = limit;
        s->primed = static_cast<uint32_t>(start == 0 ? 0 : fHistory);
        s->history = fHistory;
        s->max_match = fMaxMatch;
        s->level = fLevel;
        s->source = std::make_unique<chunk_input>(start - s->primed);
        for (auto const& piece : fChunks)
            if (piece->offset + piece->size > start - s->primed)
                s->source->add(piece);
        fNextStart = start + fSegment;
        s->task.start(*s);
        fPending.push_back(std::move(s));
    }
    _drop_chunks();
}

void parallel_input::_drop_chunks() {
    // Kept: the history of the next segment to hand out, and what a stored block may copy.
    uint64_t const needed =
        std::min(fNextStart >= fHistory ? fNextStart - fHistory : 0, fCoder >= 65536 ? fCoder - 65536 : 0);
    while (!fChunks.empty() && fChunks.front()->offset + fChunks.front()->size <= needed)
        fChunks.pop_front();
}

void parallel_input::_give_data(segment& s, uint64_t needed) {
    while (s.source->end() < needed + kMargin) {
        uint64_t const end = s.source->end();
        if (end >= fLoaded && !_load())
            return;  // the input ends before
        for (auto const& piece : fChunks)
            if (piece->offset >= end)
                s.source->add(piece);
    }
}

bool parallel_input::_prepare() {
    for (;;) {
        fRecords = fCurrent->records.data();
        fCount = fCurrent->records.size();
        if (fIndex < fCount)
            return true;
        // The parse that holds goes on here, with the input it needs for that.
        segment& s = *fCurrent;
        _give_data(s, s.start - s.primed + s.finder->next_position() + fMaxMatch + kMinLookahead);
        if (fCurrent->finder->ended())
            return false;
        fCurrent->step();
    }
}

void parallel_input::_loop_top(uint64_t position) {
    // As the one finder refills its window: it moves the window when the position has come near its end, and
    // reads as much as fits.
    while (fWindowRead - position < kMinLookahead && !fWindowEnded) {
        if (position - fWindowStart >= 2 * fHistory - kMinLookahead)
            fWindowStart += fHistory;
        uint64_t const room = fWindowStart + 2 * fHistory - fWindowRead;
        while (!fSourceEnded && fLoaded < fWindowRead + room)
            _load();
        uint64_t const got = std::min(room, fLoaded - fWindowRead);
        fWindowEnded = got == 0;
        fWindowRead += got;
    }
}

void parallel_input::_after_symbol(uint64_t record) {
    uint64_t const state = record >> 32;
    uint64_t const at = fCoder + (pending(state) ? 1 : 0);
    while (!fPending.empty() && at >= fPending.front()->start) {
        segment& next = *fPending.front();
        if (!fNextJoined) {
            next.task.join();
            next.task.raise();
            fNextJoined = true;
            fNextSeen = 0;
            fNextCoder = next.start;
            fNextState = 2 << 1;
        }
        // Its states up to this position.
        uint64_t next_at = fNextCoder + (pending(fNextState) ? 1 : 0);
        while (next_at < at && fNextSeen < next.records.size()) {
            uint64_t const r = next.records[fNextSeen++];
            fNextCoder += length_of(r);
            fNextState = r >> 32;
            next_at = fNextCoder + (pending(fNextState) ? 1 : 0);
        }
        if (next_at == at && fNextState == state) {
            // They meet: the segment's parse holds from here on.
            fCurrent = std::move(fPending.front());
            fPending.pop_front();
            fRecords = fCurrent->records.data();
            fCount = fCurrent->records.size();
            fIndex = fNextSeen;
            fNextJoined = false;
            _feed();
            _watch();
            return;
        }
        if (next_at > at || (next_at == at && fNextSeen < next.records.size())) {
            fWatchFrom = at + 1;
            return;  // it is ahead, or goes on past here: look again after the next symbol
        }
        // Passed all of its parse without meeting it: the parse that holds covers it too.
        fPending.pop_front();
        fNextJoined = false;
        _feed();
    }
    _drop_chunks();
    _watch();
}

}  // namespace deflate
