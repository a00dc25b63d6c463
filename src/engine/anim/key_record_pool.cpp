#include "engine/anim/key_record_pool.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

namespace {

/// Entries are written once, below fCount, and never destroyed, so that channels may read them until the very end.
struct Pool {
    std::mutex fAdding;
    /// Entries below this are complete: it is raised with release order after an entry is written.
    std::atomic<int> fCount = 0;
    alignas(KeyTiming) std::byte fEntries[KeyRecordPool::kCapacity][sizeof(KeyTiming)] = {};
};

constinit Pool gPool;

const KeyTiming& Entry(int index) {
    return *std::launder(reinterpret_cast<const KeyTiming*>(gPool.fEntries[index]));
}

KeyRecordPool::Index Search(const KeyTiming& record, int from, int to) {
    for (int index = from; index < to; ++index) {
        if (Entry(index) == record)
            return static_cast<KeyRecordPool::Index>(index);
    }
    return KeyRecordPool::kNotPooled;
}

}  // namespace

static_assert(KeyRecordPool::kCapacity <= KeyRecordPool::kNotPooled, "every entry has an index");

KeyRecordPool::Index KeyRecordPool::Find(const KeyTiming& record) {
    if (record.fWhen != 0 || record.fInterp.interpMode == INTERP_BEZIER)
        return kNotPooled;
    const int published = gPool.fCount.load(std::memory_order_acquire);
    if (const Index found = Search(record, 0, published); found != kNotPooled)
        return found;

    const std::lock_guard lock(gPool.fAdding);
    const int count = gPool.fCount.load(std::memory_order_relaxed);
    if (const Index found = Search(record, published, count); found != kNotPooled)
        return found;
    if (count == kCapacity)
        return kNotPooled;
    new (gPool.fEntries[count]) KeyTiming(record);
    gPool.fCount.store(count + 1, std::memory_order_release);
    return static_cast<Index>(count);
}

KeyRecordPool::Index KeyRecordPool::NewKeyAtStart() {
    // Every channel that is made asks, and the preferences seldom change, so each thread remembers the last answer.
    thread_local Index last = kNotPooled;
    const KeyTiming record = {0, InterpSetting::ForNewKey()};
    if (last == kNotPooled || Get(last) != record)
        last = Find(record);
    return last;
}

const KeyTiming& KeyRecordPool::Get(Index index) {
    return Entry(index);
}
