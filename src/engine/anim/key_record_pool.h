#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/anim/key_timing.h"

/// The few key records that nearly every channel's first key holds (a new key at frame 0 under the present
/// preferences), kept once for the whole process so that a channel needs only their index. Entries are immutable and
/// never removed; a channel that changes its record takes a private copy first.
///
/// Any thread may add and read entries. An entry is complete before its index is handed out, and reading one takes no
/// lock.
class KeyRecordPool {
public:
    using Index = std::uint16_t;
    /// What Find gives for a record that the pool does not hold.
    static constexpr Index kNotPooled = UINT16_MAX;
    static constexpr int kCapacity = 256;

    /// The entry equal to `record`, added when missing. kNotPooled when the record has Bezier handles or a frame
    /// other than 0, which few channels share, or when the pool is full.
    static Index Find(const KeyTiming& record);
    /// The entry of a new key at frame 0, as InterpSetting::ForNewKey makes it now; kNotPooled when the pool is full.
    /// Every channel that is made asks, and the preferences seldom change, so each thread remembers the last answer
    /// and the preferences it was given for.
    static Index NewKeyAtStart() {
        const InterpSetting::NewKeyPreferences preferences = InterpSetting::CurrentNewKeyPreferences();
        return tNewKey != kNotPooled && preferences == tNewKeyPreferences ? tNewKey : FindNewKeyAtStart(preferences);
    }
    /// An entry that Find or NewKeyAtStart handed out. Setting a frame asks for one from every channel.
    static const KeyTiming& Get(Index index) {
        return *std::launder(reinterpret_cast<const KeyTiming*>(gEntries[index]));
    }
    /// An entry of a key at frame 0, for a channel that lost its records to a move.
    static Index AnyEntry();

private:
    /// NewKeyAtStart's answer for these preferences, found afresh.
    static Index FindNewKeyAtStart(InterpSetting::NewKeyPreferences preferences);
    static inline thread_local Index tNewKey = kNotPooled;
    static inline thread_local InterpSetting::NewKeyPreferences tNewKeyPreferences = {};

    /// Entries are written once and never destroyed, so that channels may read them until the very end.
    alignas(KeyTiming) static inline std::byte gEntries[kCapacity][sizeof(KeyTiming)] = {};
};
