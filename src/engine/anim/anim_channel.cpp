#include "engine/anim/anim_channel.h"

#include <algorithm>
#include <numeric>

#include "base/hooks.h"
#include "base/math/numeric.h"
#include "engine/anim/key_time.h"

AnimChannel::AnimChannel() : fKeys({0, InterpSetting::ForNewKey()}) {}

AnimChannel::AnimChannel(const AnimChannel& other)
    : fCurFrame(other.fCurFrame), fActivePose(other.fActivePose), fKeys(other.fKeys) {
    for (const NamedPose& pose : other.fPoses)
        fPoses.push_back({pose.fName, pose.fChannel->Clone()});
}

AnimChannel::AnimChannel(AnimChannel&& other) noexcept
    : fCurFrame(other.fCurFrame),
      fActivePose(std::exchange(other.fActivePose, kNoPose)),
      fKeys(std::move(other.fKeys)),
      fPoses(std::move(other.fPoses)) {}

AnimChannel& AnimChannel::operator=(AnimChannel&& other) noexcept {
    fCurFrame = other.fCurFrame;
    fActivePose = std::exchange(other.fActivePose, kNoPose);
    fKeys = std::move(other.fKeys);
    fPoses = std::move(other.fPoses);
    return *this;
}

AnimChannel::~AnimChannel() = default;

bool AnimChannel::CheckKeyID(int id, const char* className, const char* operation) const {
    if (id >= 0 && id < fKeys.Count())
        return true;
    PrintOutOfRange(QK_String(className) + ":" + operation);
    return false;
}

// Even among keys that are out of order, this finds one at or before the frame whose successor lies after it.
int AnimChannel::KeyAtOrBefore(long long frame) const {
    int low = 0;
    int high = fKeys.Count() - 1;
    if (high <= 0 || frame <= fKeys[low].fWhen)
        return low;
    if (frame >= fKeys[high].fWhen)
        return high;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (fKeys[middle].fWhen <= frame ? low : high) = middle;
    }
    return low;
}

int AnimChannel::KeyAt(int frame) const {
    const int id = KeyAtOrBefore(frame);
    return id < fKeys.Count() && fKeys[id].fWhen == frame ? id : -1;
}

int AnimChannel::GetNextKeyID(int frame) const {
    const int next = GetClosestKeyID(frame) + 1;
    return next < CountKeys() ? next : -1;
}

int AnimChannel::GetPrevKeyID(int frame) const {
    if (CountKeys() == 0)
        return -1;
    int id = GetClosestKeyID(frame);
    while (id >= 0 && Active().fKeys[id].fWhen >= frame)
        --id;
    return id;
}

int AnimChannel::GetKeyWhen(int id) const {
    const AnimChannel& timeline = Active();
    return timeline.CheckKeyID(id, "AnimChannel", "GetKeyWhen") ? timeline.fKeys[id].fWhen : 0;
}

int AnimChannel::OwnDuration() const {
    if (fKeys.Count() == 0)
        return 0;
    const KeyTiming& last = fKeys[fKeys.Count() - 1];
    const WideFrame when = last.fWhen;
    if (last.fInterp.interpMode != INTERP_POSE)
        return SaturateToInt(when + std::max(last.fInterp.hold, 0));
    const AnimChannel* pose = Pose(last.fInterp.PoseIndex());
    return pose ? SaturateToInt(when + pose->Duration() - 1) : last.fWhen;
}

void AnimChannel::SetKeyWhen(int id, int frame) {
    if (!Active().CheckKeyID(id, "AnimChannel", "SetKeyWhen"))
        return;
    KeyArray<KeyTiming>& keys = Active().fKeys;
    const bool afterPrevious = id == 0 || frame > keys[id - 1].fWhen;
    const bool beforeNext = id == keys.Count() - 1 || frame < keys[id + 1].fWhen;
    if (afterPrevious && beforeNext)
        keys[id].fWhen = frame;
}

void AnimChannel::SetKeyWhenNoRestriction(int id, int frame) {
    if (Active().CheckKeyID(id, "AnimChannel", "SetKeyWhenNoRestriction"))
        Active().fKeys[id].fWhen = frame;
}

void AnimChannel::ExchangeKeys(int a, int b) {
    if (a == b)
        return;
    std::swap(fKeys[a], fKeys[b]);
    SwapValues(a, b);
}

void AnimChannel::SwapKeys(int a, int b) {
    AnimChannel& timeline = Active();
    if (timeline.CheckKeyID(a, "AnimChannel", "SwapKeys") && timeline.CheckKeyID(b, "AnimChannel", "SwapKeys"))
        timeline.ExchangeKeys(a, b);
}

void AnimChannel::SortKeys() {
    const auto earlier = [](const KeyTiming& a, const KeyTiming& b) { return a.fWhen < b.fWhen; };
    if (std::is_sorted(fKeys.begin(), fKeys.end(), earlier))
        return;

    // sources[id] is the key that belongs at id. Each cycle of that permutation is carried out by swaps.
    std::vector<int> sources(fKeys.Count());
    std::iota(sources.begin(), sources.end(), 0);
    std::stable_sort(sources.begin(), sources.end(), [&](int a, int b) { return earlier(fKeys[a], fKeys[b]); });
    for (int start = 0; start < fKeys.Count(); ++start) {
        int id = start;
        while (sources[id] != start) {
            ExchangeKeys(id, sources[id]);
            id = std::exchange(sources[id], id);
        }
        sources[id] = id;
    }
}

void AnimChannel::RemoveDuplicateKeys() {
    int kept = 0;
    for (int id = 1; id < fKeys.Count(); ++id) {
        if (fKeys[id].fWhen != fKeys[kept].fWhen)
            ExchangeKeys(++kept, id);
        else if (fKeys[id].fInterp.IsSelected() || !fKeys[kept].fInterp.IsSelected())
            ExchangeKeys(kept, id);
    }
    EraseKeys(kept + 1, fKeys.Count());
}

void AnimChannel::MakeKeyframesConsistent(bool removeDuplicates) {
    Active().SortKeys();
    if (removeDuplicates)
        Active().RemoveDuplicateKeys();
}

void AnimChannel::EraseKeys(int first, int last) {
    fKeys.Erase(first, last);
    EraseValues(first, last);
}

void AnimChannel::DeleteKey(int frame) {
    AnimChannel& timeline = Active();
    const int id = timeline.KeyAt(frame);
    if (id >= 0 && timeline.fKeys.Count() > 1)
        timeline.EraseKeys(id, id + 1);
}

void AnimChannel::DeleteKeyByID(int id) {
    if (Active().CheckKeyID(id, Kind().fClassName, "DeleteKeyByID"))
        Active().EraseKeys(id, id + 1);
}

void AnimChannel::Clear(int frame) {
    AnimChannel& timeline = Active();
    if (timeline.fKeys.Count() == 0)
        return;
    timeline.EraseKeys(1, timeline.fKeys.Count());
    const int firstFrame = timeline.fKeys[0].fWhen;
    if (firstFrame != frame) {
        timeline.AddKey(frame);
        timeline.DeleteKey(firstFrame);
    }
}

void AnimChannel::ClearAfter(int frame) {
    Active().EraseKeys(GetClosestKeyID(frame) + 1, CountKeys());
}

void AnimChannel::ClearBefore(int frame) {
    AnimChannel& timeline = Active();
    if (timeline.fKeys.Count() == 0)
        return;
    timeline.AddKey(0);
    const int zero = timeline.KeyAt(0);
    const int end = GetPrevKeyID(frame) + 1;
    timeline.EraseKeys(zero + 1, end);
    timeline.EraseKeys(0, std::min(zero, end));
}
