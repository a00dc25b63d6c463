#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "engine/anim/channel_store.h"
#include "engine/anim/key_record_pool.h"

class FieldRef;
class QK_Message;

enum ChannelTypeCode : int {
    CHANNEL_UNKNOWN = 0,
    CHANNEL_VAL = 1,
    CHANNEL_VEC2 = 2,
    CHANNEL_COLOR = 3,
    CHANNEL_BOOL = 4,
    CHANNEL_STRING = 5,
    CHANNEL_VEC3 = 6,
};

/// A keyframed property: the keys' frames and interpolation, and everything else that does not depend on the type of
/// the value. A key's ID is its index in frame order; an ID out of range prints a script error and changes nothing.
///
/// A channel also holds named actions ("poses"), each a channel of its own type whose first key mirrors this one's.
/// While an action is active, reads and edits of keys reach that action in place of the main timeline.
///
/// The const operations change nothing and allocate nothing, so several threads may read one channel. Copies are deep.
///
/// Layers hold many channels, and setting a frame reads each of them, so a channel keeps inline only what that reads:
/// its first key's value and the index of its first key's record in the KeyRecordPool. All else lives in a
/// ChannelStore, made when a second key, an action or a record of its own is needed.
class AnimChannel {
public:
    virtual ~AnimChannel();
    int ChannelType() const { return Kind().fType; }

    // The current frame

    /// Moves to a frame and refreshes the cached `value`.
    virtual void SetCurFrame(int frame) = 0;
    int CurFrame() const { return Active().fCurFrame; }
    /// Keys the cached `value` at the current frame.
    virtual void StoreValue() = 0;

    // Finding keys

    int CountKeys() const { return Active().KeyCount(); }
    bool HasKey(int frame) const { return Active().KeyAt(frame) >= 0; }
    /// The last key at or before `frame`; 0 when there is none.
    int GetClosestKeyID(int frame) const { return Active().KeyAtOrBefore(frame); }
    /// The key after the closest one; -1 when there is none.
    int GetNextKeyID(int frame) const;
    /// The last key before `frame`; -1 when there is none.
    int GetPrevKeyID(int frame) const;
    int GetKeyWhen(int id) const;
    /// The last frame of the last key, with its hold or the action it plays.
    int Duration() const { return Active().OwnDuration(); }
    /// Whether it shows one value at every frame: it plays no action and has one key, which adds no noise.
    bool IsConstant() const { return fActivePose == kNoPose && ShowsFirstKeyOnly(); }

    // Making, moving and removing keys. None of the removals refreshes `value`.

    /// Keys the value that the channel has at `frame`: the cached one at the current frame, unless that is 0.
    virtual void AddKey(int frame) = 0;
    /// Keys the value of frame 0 at `frame`.
    virtual void Reset(int frame) = 0;
    /// Does nothing unless the key stays between its neighbours.
    void SetKeyWhen(int id, int frame);
    /// Follow with MakeKeyframesConsistent.
    void SetKeyWhenNoRestriction(int id, int frame);
    /// Sorts the keys. Of duplicates the later one stays, unless only the earlier is selected.
    void MakeKeyframesConsistent(bool removeDuplicates);
    void SwapKeys(int a, int b);
    /// Never removes the only key.
    void DeleteKey(int frame);
    void DeleteKeyByID(int id);
    /// Leaves one key, at `frame`.
    void Clear(int frame);
    /// Keeps the first key.
    void ClearAfter(int frame);
    /// Keeps a key at frame 0.
    void ClearBefore(int frame);

    // Interpolation. The first key's record is always the main timeline's.

    /// A key that turns to INTERP_BEZIER gets handles that follow its present curve.
    void SetKeyInterp(int frame, int mode, float val1, float val2);
    void SetKeyInterp(int frame, const InterpSetting& interp);
    /// Without a key at `frame`, sets only the mode, the parameters and the hold, to those of a new key.
    void GetKeyInterp(int frame, InterpSetting& interp) const;
    void GetKeyInterp(int frame, int* mode, float* val1, float* val2) const;
    int GetKeyInterpMode(int frame) const;
    void SetKeyInterpByID(int id, int mode, float val1, float val2);
    void SetKeyInterpByID(int id, const InterpSetting& interp);
    void GetKeyInterpByID(int id, InterpSetting& interp) const;
    void GetKeyInterpByID(int id, int* mode, float* val1, float* val2) const;
    int GetKeyInterpModeByID(int id) const;

    // Selection

    void SetKeySelected(int frame, bool selected);
    bool IsKeySelected(int frame) const;
    void SetKeySelectedByID(int id, bool selected);
    bool IsKeySelectedByID(int id) const;
    bool HasSelectedKeys() const;
    void DeselectKeys();

    // Actions. A name means the first action of that name; an unknown one changes nothing.

    int PoseCount() const { return fStore ? static_cast<int>(fStore->fPoses.size()) : 0; }
    /// Null when out of range, like PoseName.
    AnimChannel* Pose(int index) const;
    const char* PoseName(int index) const;
    AnimChannel* PoseByName(const char* name) const { return Pose(PoseIndex(name)); }
    /// Null on the main timeline.
    const char* ActivePose() const { return PoseName(fActivePose); }
    /// Makes the action when it is missing. Null or "" returns to the main timeline.
    void SetActivePose(const char* name);
    void RenamePose(const char* oldName, const char* newName);
    void DeletePose(const char* name);
    void DeleteAllPoses();
    /// Places a key that plays the action from `frame` on.
    void InsertPoseByReference(const char* name, int frame);
    /// Copies the action's keys, its frame 1 landing on `frame`. Null or "" names the main timeline.
    virtual void InsertPose(const char* name, int frame) = 0;
    /// Adds the action's values, times `weight`, from `frame` on. Returns `weight`, or 0 when it set no key.
    virtual float AddPose(const char* name, int frame, float weight) = 0;

    // Time

    /// The frame shown at `frame` by a segment that starts at `start`, with its steps and stagger.
    int IntervalTime(int frame, int start, const InterpSetting& interp) const;
    /// The frame shown at `frame` by the cycle key at `keyFrame`, which repeats the frames from `target` on.
    int VirtualTime(int frame, int keyFrame, int target) const;
    /// The fraction of the move made at the fraction `x` of a segment.
    static float BouncePercent(float x, int bounces, float ratio);
    static float ElasticPercent(float x, int swings, float damping);

    // Files

    /// Replaces the keys and the actions. A failure leaves one key and no actions.
    bool Load(QK_IoStream* stream, bool withPoses = true);
    /// Not const: see InterpSetting::Save.
    void Save(QK_IoStream* stream, bool withPoses = true);
    bool Load(VexoDocReader&, bool /*withPoses*/ = true) { return true; }
    void Save(VexoDocWriter& writer, bool withPoses = true);
    /// The main timeline's keys as an object of the web player's document.
    void ExportHTML5(QK_IoStream* stream, QK_Message& options) const;

protected:
    static constexpr int kNoPose = -1;
    /// fActivePose is narrow, to keep channels small, so no channel holds more actions than this.
    static constexpr int kMaxPoses = std::numeric_limits<std::int16_t>::max();

    /// What the base must know about a type of channel.
    struct ChannelKind {
        int fType;
        const char* fClassName;
        int fBezierDimensions;
        /// The store of this type of channel.
        std::unique_ptr<ChannelStore> (*fNewStore)();
    };

    /// Starts with one key, at frame 0. The constructor cannot ask Kind(), so it is given it.
    explicit AnimChannel(const ChannelKind& kind);
    AnimChannel(const AnimChannel& other);
    AnimChannel(AnimChannel&& other) noexcept;
    AnimChannel& operator=(AnimChannel&& other) noexcept;

    // The subclass keeps a value for each key. These act on this channel itself, whatever action is active. Where a key
    // is made or removed, its record is inserted or erased first, and its value after.
    virtual const ChannelKind& Kind() const = 0;
    virtual std::unique_ptr<AnimChannel> NewOfSameType() const = 0;
    virtual std::unique_ptr<AnimChannel> Clone() const = 0;
    /// Adds a value for the last key.
    virtual void AppendValue() = 0;
    virtual void EraseValues(int first, int last) = 0;
    virtual void SwapValues(int a, int b) = 0;
    virtual void MirrorFirstValue() = 0;
    virtual FieldRef ValueField(int id) = 0;
    /// What `ValueField(id).Read(stream)` does, with one call less: a document reads one for every key.
    virtual bool ReadValue(int id, QK_IoStream* stream) = 0;
    virtual void ExportValue(QK_IoStream* stream, int id) const = 0;
    /// How much one Bezier dimension changes from `frame` to the next frame.
    virtual float Slope(int frame, int dimension) const = 0;
    /// A copy of the main timeline keyed as the web player can follow: a key wherever the value changes, which holds
    /// to the next, up to the last key or to where the action that it plays ends. Null where that spans more frames
    /// than any story plays, which would take too long.
    virtual std::unique_ptr<AnimChannel> KeyedForPlayer() const = 0;

    /// The channel that reads and edits reach: the active action, or this one.
    const AnimChannel& Active() const { return fActivePose == kNoPose ? *this : Pose(fActivePose)->Active(); }
    AnimChannel& Active() { return fActivePose == kNoPose ? *this : Pose(fActivePose)->Active(); }

    // These, too, act on this channel itself.
    /// One key that neither plays an action nor adds noise shows its value at every frame.
    bool ShowsFirstKeyOnly() const {
        if (KeyCount() != 1)
            return false;
        const int mode = Key(0).fInterp.interpMode;
        return mode != INTERP_NOISY && mode != INTERP_POSE;
    }

    // The keys' records, in ascending order of frame. Reading one never writes; editing one gives the channel its own
    // copy of the records first.
    bool HasOwnRecords() const { return fFirstRecord == KeyRecordPool::kNotPooled; }
    int KeyCount() const { return HasOwnRecords() ? static_cast<int>(fStore->fKeys.size()) : 1; }
    const KeyTiming& Key(int id) const {
        return HasOwnRecords() ? fStore->fKeys[id] : KeyRecordPool::Get(fFirstRecord);
    }
    std::span<const KeyTiming> Keys() const {
        return HasOwnRecords() ? std::span<const KeyTiming>(fStore->fKeys)
                               : std::span<const KeyTiming>(&KeyRecordPool::Get(fFirstRecord), 1);
    }
    KeyTiming& EditKey(int id) { return OwnRecords()[id]; }
    void InsertKey(int id, KeyTiming key);
    void SetKeyFrame(int id, int frame);
    void SetKeyRecordInterp(int id, const InterpSetting& interp);
    /// Made when missing.
    ChannelStore& Store();
    const ChannelStore* StoreIfAny() const { return fStore.get(); }

    int KeyAt(int frame) const;
    int KeyAtOrBefore(long long frame) const;
    int OwnDuration() const;
    /// The web player knows no actions, steps of time or handles of Bezier keys; it follows every other key.
    bool PlayerFollowsKeys() const;
    /// `ownKeyCount` is given for a copy keyed for the player: the number of keys of the channel that it stands for.
    void WriteKeysForPlayer(QK_IoStream* stream, std::optional<int> ownKeyCount) const;
    void EraseKeys(int first, int last);
    bool CheckKeyID(int id, const char* className, const char* operation) const;
    int PoseIndex(const char* name) const;

    /// Returns to the main timeline for the length of a scope, in which an action is inserted into Target().
    class PoseInsertion {
    public:
        explicit PoseInsertion(AnimChannel& channel);
        ~PoseInsertion() { fChannel.fActivePose = static_cast<std::int16_t>(fPose); }
        PoseInsertion(const PoseInsertion&) = delete;
        PoseInsertion& operator=(const PoseInsertion&) = delete;

        /// The action that was active, or the channel.
        AnimChannel& Target() const { return fPose == kNoPose ? fChannel : *fChannel.Pose(fPose); }
        /// The named action, the channel when there is no name, and null when that is missing or empty.
        const AnimChannel* Source(const char* name) const;

    private:
        AnimChannel& fChannel;
        int fPose;
    };

    int fCurFrame = 0;
    std::int16_t fActivePose = kNoPose;

private:
    friend class ChannelStore;
    using NamedPose = ChannelStore::NamedPose;

    /// A key's record and the timeline that holds it; fTimeline is null when there is no such key.
    struct KeyRef {
        AnimChannel* fTimeline = nullptr;
        int fID = 0;

        explicit operator bool() const { return fTimeline != nullptr; }
        const InterpSetting& Interp() const { return fTimeline->Key(fID).fInterp; }
        void SetInterp(const InterpSetting& interp) const;
    };

    KeyRef RecordAt(int frame) const;
    KeyRef RecordByID(int id, const char* operation) const;
    void FitBezierHandles(int id, InterpSetting& interp) const;
    void ExchangeKeys(int a, int b);
    void SortKeys();
    void RemoveDuplicateKeys();
    void DeletePoseAt(int index);
    /// Reading sizes the keys again and again, and nearly always finds them of that size already.
    void ResizeKeys(int count) {
        if (count != KeyCount())
            ChangeKeyCount(count);
    }
    void ChangeKeyCount(int count);
    bool ReadBlock(QK_IoStream* stream, int depth);
    bool ReadEntries(QK_IoStream* stream, int depth);
    /// As ReadEntries, the usual form first.
    bool ReadUsualEntries(QK_IoStream* stream, int depth);
    /// With `usualHead`, the block's words up to its first key's value have been passed over, and that key's record
    /// is `*usualHead`.
    bool ReadKeys(QK_IoStream* stream, const InterpSetting* usualHead);
    /// As `stream->Read(frame)`.
    static bool ReadKeyFrame(QK_IoStream* stream, int* frame);
    /// Stores a key that ReadKeys has read, converting a cycle from the form of old files.
    /// With `usualHead`, the key is {0, *usualHead}.
    void KeepReadKey(int id, bool onlyKey, KeyTiming& key, bool oldCycleForm, const InterpSetting* usualHead);
    /// KeyRecordPool::Find for the key of a usual head.
    static KeyRecordPool::Index PooledUsualKey(const KeyTiming& key, const InterpSetting* usualHead);
    bool ReadPoses(QK_IoStream* stream, int depth);
    void WriteKeys(QK_IoStream* stream);
    void WritePoses(QK_IoStream* stream);
    std::vector<KeyTiming>& OwnRecords();
    /// After a load: a channel of one key whose record the pool can hold needs no store of its own.
    void ShareRecords();

    /// A KeyRecordPool entry, or kNotPooled while the records are in fStore.
    KeyRecordPool::Index fFirstRecord;
    std::unique_ptr<ChannelStore> fStore;
};
