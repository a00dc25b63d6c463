#include <algorithm>

#include "base/math/numeric.h"
#include "engine/anim/anim_channel.h"
#include "engine/anim/key_time.h"

namespace {

constexpr int kDefaultBounces = 3;
constexpr int kMaxBounces = 10'000;  // Far more than can be seen; keeps a damaged count from stalling playback.
constexpr float kDefaultBounceRatio = 0.5f;

constexpr int kDefaultSwings = 4;
constexpr int kReversedSwings = 10'000;  // Added to a count of swings that come before the move.
constexpr double kThreeQuarterTurn = 4.712389;

/// The swings shrink as this number to the power -10x.
double ElasticBase(float damping) {
    const double strength = damping < kEpsilon ? 3 : 3.0 * damping;
    if (strength > 1.0001)
        return std::max(2 - strength / 10, 1.0);
    return strength < 0.9999 ? 3 - strength : 2;
}

}  // namespace

int AnimChannel::IntervalTime(int frame, int start, const InterpSetting& interp) const {
    std::optional<WideFrame> nextKey;
    if (const int next = GetNextKeyID(frame); next >= 0)
        nextKey = GetKeyWhen(next);
    return SaturateToInt(SteppedFrame(frame, start, interp, nextKey));
}

int AnimChannel::VirtualTime(int frame, int keyFrame, int target) const {
    const KeyRef key = Active().RecordAt(keyFrame);
    return SaturateToInt(CycledFrame(frame, keyFrame, target, key ? key.Interp().hold : 0));
}

float AnimChannel::BouncePercent(float x, int bounces, float ratio) {
    bounces = bounces < 1 ? kDefaultBounces : std::min(bounces, kMaxBounces);
    if (ratio < kEpsilon)
        ratio = kDefaultBounceRatio;
    const float arcLength = std::sqrt(1.0f / bounces);  // Of the time that remains.
    const float fallLength = arcLength / 2;

    // The fall is the second half of an arc as high as the whole move.
    float alongArc = x / fallLength * 0.5f + 0.5f;
    float height = 1;
    if (x > fallLength) {
        alongArc = (x - fallLength) / (1 - fallLength);
        height = ratio;
        for (int bounce = 1; bounce < bounces; ++bounce) {
            if (alongArc <= arcLength) {
                alongArc /= arcLength;
                break;
            }
            alongArc = (alongArc - arcLength) / (1 - arcLength);
            height *= ratio;
        }
    }
    const float fromTop = 2 * alongArc - 1;
    return 1 - height * (1 - fromTop * fromTop);
}

float AnimChannel::ElasticPercent(float x, int swings, float damping) {
    const bool reversed = swings > kReversedSwings;
    if (reversed) {
        swings -= kReversedSwings;
        x = 1 - x;
    }
    if (swings <= 0)
        swings = kDefaultSwings;
    const double swing = std::sin((swings + 0.5) * kPi * x + kThreeQuarterTurn);
    const float percent = static_cast<float>(1 + std::pow(ElasticBase(damping), -10.0 * x) * swing);
    return reversed ? 1 - percent : percent;
}
