/*
 * Finds, moves, sorts and removes the keys of a channel, a key being a record here plus a value
 * that the subclass holds. The public edits pick the timeline with Active(), and the helpers then
 * act on that one channel. Reads take the records where they are, while edits pass through
 * OwnRecords. The searches need ascending frames, so after SetKeyWhenNoRestriction or SwapKeys the
 * keys must be sorted by MakeKeyframesConsistent before frames are looked up again.
 */
#include "engine/anim/anim_channel.h"

#include <algorithm>
#include <numeric>

#include "base/hooks.h"
#include "base/math/numeric.h"
#include "engine/anim/key_time.h"

// Channels are small because most share their first record and have no store; see the sizes in value_channel.cpp.
AnimChannel::AnimChannel(const ChannelKind& kind) : fFirstRecord(KeyRecordPool::NewKeyAtStart()) {
    if (HasOwnRecords()) {
        fStore = kind.fNewStore();
        fStore->fKeys.emplace_back(0, InterpSetting::ForNewKey());
    }
}

AnimChannel::AnimChannel(const AnimChannel& other)
    : fCurFrame(other.fCurFrame),
      fActivePose(other.fActivePose),
      fFirstRecord(other.fFirstRecord),
      fStore(other.fStore ? other.fStore->Clone() : nullptr) {}

// What is left behind has one key, with a record that some channel was made with.
AnimChannel::AnimChannel(AnimChannel&& other) noexcept
    : fCurFrame(other.fCurFrame),
      fActivePose(std::exchange(other.fActivePose, kNoPose)),
      fFirstRecord(std::exchange(other.fFirstRecord, KeyRecordPool::AnyEntry())),
      fStore(std::move(other.fStore)) {}

AnimChannel& AnimChannel::operator=(AnimChannel&& other) noexcept {
    fCurFrame = other.fCurFrame;
    fActivePose = std::exchange(other.fActivePose, kNoPose);
    fFirstRecord = std::exchange(other.fFirstRecord, KeyRecordPool::AnyEntry());
    fStore = std::move(other.fStore);
    return *this;
}

AnimChannel::~AnimChannel() = default;

ChannelStore& AnimChannel::Store() {
    if (!fStore)
        fStore = Kind().fNewStore();
    return *fStore;
}

std::vector<KeyTiming>& AnimChannel::OwnRecords() {
    if (!HasOwnRecords()) {
        // The record is copied while fFirstRecord still names its pool entry; only then may the
        // index become kNotPooled, which turns KeyCount and Key to the store.
        Store().fKeys.assign(1, KeyRecordPool::Get(fFirstRecord));
        fFirstRecord = KeyRecordPool::kNotPooled;
    }
    return fStore->fKeys;
}

void AnimChannel::ShareRecords() {
    if (HasOwnRecords() && fStore->fKeys.size() == 1) {
        // When Find answers kNotPooled, HasOwnRecords stays true and the key has to remain in the
        // store.
        fFirstRecord = KeyRecordPool::Find(fStore->fKeys.front());
        if (!HasOwnRecords())
            fStore->fKeys.clear();
    }
    if (!HasOwnRecords() && fStore && fStore->fPoses.empty())
        fStore.reset();
}

void AnimChannel::InsertKey(int id, KeyTiming key) {
    std::vector<KeyTiming>& keys = OwnRecords();
    keys.insert(keys.begin() + id, std::move(key));
}

// A record is made private only when it changes, so that writing what it holds costs nothing.
void AnimChannel::SetKeyFrame(int id, int frame) {
    if (Key(id).fWhen != frame)
        EditKey(id).fWhen = frame;
}

void AnimChannel::SetKeyRecordInterp(int id, const InterpSetting& interp) {
    if (Key(id).fInterp != interp)
        EditKey(id).fInterp = interp;
}

bool AnimChannel::CheckKeyID(int id, const char* className, const char* operation) const {
    if (id >= 0 && id < KeyCount())
        return true;
    PrintOutOfRange(QK_String(className) + ":" + operation);
    return false;
}

// Even among keys that are out of order, this finds one at or before the frame whose successor lies after it.
int AnimChannel::KeyAtOrBefore(long long frame) const {
    int low = 0;
    int high = KeyCount() - 1;
    // This covers an empty channel too, where `high` is -1 and the 0 returned is no valid ID;
    // KeyAt checks for that.
    if (high <= 0 || frame <= Key(low).fWhen)
        return low;
    if (frame >= Key(high).fWhen)
        return high;
    // Key(low) is at or before the frame and Key(high) after it. With keys at 0, 10, 20 and 30 and
    // frame 15, `middle` is 1, then 2, and the answer is 1.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (Key(middle).fWhen <= frame ? low : high) = middle;
    }
    return low;
}

int AnimChannel::KeyAt(int frame) const {
    const int id = KeyAtOrBefore(frame);
    return id < KeyCount() && Key(id).fWhen == frame ? id : -1;
}

int AnimChannel::GetNextKeyID(int frame) const {
    const int next = GetClosestKeyID(frame) + 1;
    return next < CountKeys() ? next : -1;
}

int AnimChannel::GetPrevKeyID(int frame) const {
    if (CountKeys() == 0)
        return -1;
    int id = GetClosestKeyID(frame);
    // The closest key may lie at `frame`, or after it when `frame` precedes the first key, so this
    // steps back to an earlier key or to -1.
    while (id >= 0 && Active().Key(id).fWhen >= frame)
        --id;
    return id;
}

int AnimChannel::GetKeyWhen(int id) const {
    const AnimChannel& timeline = Active();
    return timeline.CheckKeyID(id, "AnimChannel", "GetKeyWhen") ? timeline.Key(id).fWhen : 0;
}

int AnimChannel::OwnDuration() const {
    if (KeyCount() == 0)
        return 0;
    const KeyTiming& last = Key(KeyCount() - 1);
    const WideFrame when = last.fWhen;
    if (last.fInterp.interpMode != INTERP_POSE)
        return SaturateToInt(when + std::max(last.fInterp.hold, 0));
    const AnimChannel* pose = Pose(last.fInterp.PoseIndex());
    // Frame 1 of an action falls on the key's own frame, hence the 1 taken off: a key at 10
    // playing 8 frames ends at 17.
    return pose ? SaturateToInt(when + pose->Duration() - 1) : last.fWhen;
}

void AnimChannel::SetKeyWhen(int id, int frame) {
    AnimChannel& timeline = Active();
    if (!timeline.CheckKeyID(id, "AnimChannel", "SetKeyWhen"))
        return;
    // The comparisons are strict, so that neighbours never come to share a frame: between keys at
    // 0 and 20, a key may go to 1 through 19.
    const bool afterPrevious = id == 0 || frame > timeline.Key(id - 1).fWhen;
    const bool beforeNext = id == timeline.KeyCount() - 1 || frame < timeline.Key(id + 1).fWhen;
    if (afterPrevious && beforeNext)
        timeline.SetKeyFrame(id, frame);
}

void AnimChannel::SetKeyWhenNoRestriction(int id, int frame) {
    if (Active().CheckKeyID(id, "AnimChannel", "SetKeyWhenNoRestriction"))
        Active().SetKeyFrame(id, frame);
}

void AnimChannel::ExchangeKeys(int a, int b) {
    if (a == b)
        return;
    std::swap(EditKey(a), EditKey(b));
    SwapValues(a, b);
}

void AnimChannel::SwapKeys(int a, int b) {
    AnimChannel& timeline = Active();
    if (timeline.CheckKeyID(a, "AnimChannel", "SwapKeys") && timeline.CheckKeyID(b, "AnimChannel", "SwapKeys"))
        timeline.ExchangeKeys(a, b);
}

void AnimChannel::SortKeys() {
    const auto earlier = [](const KeyTiming& a, const KeyTiming& b) { return a.fWhen < b.fWhen; };
    const std::span<const KeyTiming> keys = Keys();
    if (std::is_sorted(keys.begin(), keys.end(), earlier))
        return;

    // sources[id] is the key that belongs at id. Each cycle of that permutation is carried out by swaps.
    std::vector<int> sources(KeyCount());
    std::iota(sources.begin(), sources.end(), 0);
    // Stability keeps keys of one frame in their former order, by which RemoveDuplicateKeys tells
    // the later one.
    std::stable_sort(sources.begin(), sources.end(), [&](int a, int b) { return earlier(Key(a), Key(b)); });
    for (int start = 0; start < KeyCount(); ++start) {
        int id = start;
        // For frames 20, 0, 10 `sources` is 1, 2, 0: swapping IDs 0 and 1 gives 0, 20, 10, and
        // swapping 1 and 2 gives 0, 10, 20.
        while (sources[id] != start) {
            ExchangeKeys(id, sources[id]);
            id = std::exchange(sources[id], id);
        }
        sources[id] = id;
    }
}

// Needs sorted keys. IDs up to `kept` hold one key per frame, and the losers collect behind them
// to be erased together. Frames 0, 10, 10, 20 end with `kept` at 2 and ID 3 erased.
void AnimChannel::RemoveDuplicateKeys() {
    int kept = 0;
    for (int id = 1; id < KeyCount(); ++id) {
        if (Key(id).fWhen != Key(kept).fWhen)
            ExchangeKeys(++kept, id);
        else if (Key(id).fInterp.IsSelected() || !Key(kept).fInterp.IsSelected())
            ExchangeKeys(kept, id);
    }
    EraseKeys(kept + 1, KeyCount());
}

void AnimChannel::MakeKeyframesConsistent(bool removeDuplicates) {
    Active().SortKeys();
    if (removeDuplicates)
        Active().RemoveDuplicateKeys();
}

// Erases from `first` up to but not including `last`. An empty or reversed range returns early,
// which also keeps a shared record shared.
void AnimChannel::EraseKeys(int first, int last) {
    if (first >= last)
        return;
    std::vector<KeyTiming>& keys = OwnRecords();
    keys.erase(keys.begin() + first, keys.begin() + last);
    EraseValues(first, last);
}

void AnimChannel::DeleteKey(int frame) {
    AnimChannel& timeline = Active();
    const int id = timeline.KeyAt(frame);
    if (id >= 0 && timeline.KeyCount() > 1)
        timeline.EraseKeys(id, id + 1);
}

void AnimChannel::DeleteKeyByID(int id) {
    if (Active().CheckKeyID(id, Kind().fClassName, "DeleteKeyByID"))
        Active().EraseKeys(id, id + 1);
}

void AnimChannel::Clear(int frame) {
    AnimChannel& timeline = Active();
    if (timeline.KeyCount() == 0)
        return;
    timeline.EraseKeys(1, timeline.KeyCount());
    const int firstFrame = timeline.Key(0).fWhen;
    if (firstFrame != frame) {
        // The new key is added before the old one goes, because DeleteKey refuses to remove an
        // only key.
        timeline.AddKey(frame);
        timeline.DeleteKey(firstFrame);
    }
}

void AnimChannel::ClearAfter(int frame) {
    Active().EraseKeys(GetClosestKeyID(frame) + 1, CountKeys());
}

void AnimChannel::ClearBefore(int frame) {
    AnimChannel& timeline = Active();
    if (timeline.KeyCount() == 0)
        return;
    timeline.AddKey(0);
    const int zero = timeline.KeyAt(0);
    const int end = GetPrevKeyID(frame) + 1;
    // The later range goes first, so that `zero` still names the key at frame 0. For keys at -5,
    // 0, 10, 20 and frame 20, `zero` is 1 and `end` is 3: the key at 10 goes, then the one at -5.
    timeline.EraseKeys(zero + 1, end);
    timeline.EraseKeys(0, std::min(zero, end));
}
