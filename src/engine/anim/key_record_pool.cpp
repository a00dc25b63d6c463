#include "engine/anim/key_record_pool.h"

#include <atomic>
#include <mutex>

namespace {

/// Guards the additions to the pool's entries.
constinit std::mutex gAdding;
/// Entries below this are complete: it is raised with release order after an entry is written.
constinit std::atomic<int> gCount = 0;

KeyRecordPool::Index Search(const KeyTiming& record, int from, int to) {
    for (int index = from; index < to; ++index) {
        if (KeyRecordPool::Get(static_cast<KeyRecordPool::Index>(index)) == record)
            return static_cast<KeyRecordPool::Index>(index);
    }
    return KeyRecordPool::kNotPooled;
}

}  // namespace

static_assert(KeyRecordPool::kCapacity <= KeyRecordPool::kNotPooled, "every entry has an index");

KeyRecordPool::Index KeyRecordPool::Find(const KeyTiming& record) {
    if (record.fWhen != 0 || record.fInterp.interpMode == INTERP_BEZIER)
        return kNotPooled;
    // Reading asks for one record after another that are nearly always the same, so each thread first tries the entry
    // that it found last, which was published before it was handed out.
    thread_local Index last = kNotPooled;
    if (last != kNotPooled && Get(last) == record)
        return last;
    const int published = gCount.load(std::memory_order_acquire);
    if (const Index found = Search(record, 0, published); found != kNotPooled)
        return last = found;

    const std::lock_guard lock(gAdding);
    const int count = gCount.load(std::memory_order_relaxed);
    if (const Index found = Search(record, published, count); found != kNotPooled)
        return last = found;
    if (count == kCapacity)
        return kNotPooled;
    new (gEntries[count]) KeyTiming(record);
    gCount.store(count + 1, std::memory_order_release);
    return last = static_cast<Index>(count);
}

KeyRecordPool::Index KeyRecordPool::FindNewKeyAtStart(InterpSetting::NewKeyPreferences preferences) {
    tNewKey = Find({0, InterpSetting::ForNewKey()});
    tNewKeyPreferences = preferences;
    return tNewKey;
}

KeyRecordPool::Index KeyRecordPool::AnyEntry() {
    // A full pool has an entry 0, and otherwise the record of a default key finds room.
    static const Index kDefaultKey = Find({0, InterpSetting()});
    return kDefaultKey == kNotPooled ? 0 : kDefaultKey;
}
