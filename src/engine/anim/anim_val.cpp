/*
 * Searches a keyframed number for a value, and converts its keys between the older and the present
 * units of blur and line width. The conversions rewrite the key values in place, so each must be
 * applied once.
 */
#include "engine/anim/anim_val.h"

#include "base/math/numeric.h"
#include "engine/anim/key_time.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kFarthestMatch = 1'000'000;
constexpr int kFrameWithoutMatch = 1;
constexpr float kOldDefaultWidth = -1;

}  // namespace

int AnimVal::ClosestFrameToValue(float target, bool skipZero) const {
    const int count = CountKeys();
    if (count < 2)
        return count == 0 ? 0 : GetKeyWhen(0);

    int closest = kFrameWithoutMatch;
    float closestDistance = kFarthestMatch;
    // A wide counter can step past a last key at the largest int. The strict comparison keeps the
    // earliest of equal matches, and frame 1 is the answer if none comes within kFarthestMatch.
    for (WideFrame frame = GetKeyWhen(0); frame <= GetKeyWhen(count - 1); ++frame) {
        const float distance = std::fabs(GetValue(static_cast<int>(frame)) - target);
        if (distance < closestDistance && !(skipZero && frame == 0)) {
            closest = static_cast<int>(frame);
            closestDistance = distance;
        }
    }
    return closest;
}

void AnimVal::ConvertOldBlurToNew() {
    TransformValues(VexoGlobals::ConvertOldBlurToNew);
}

void AnimVal::ConvertNewBlurToOld() {
    TransformValues(VexoGlobals::ConvertNewBlurToOld);
}

void AnimVal::ConvertOldWidthToNew(float lineWidth) {
    // No width is a multiple of a line that has none.
    TransformValues([lineWidth](float width) { return width < 0 || lineWidth == 0 ? 1 : width / lineWidth; });
    SetCurFrame(fCurFrame);
}

void AnimVal::ConvertNewWidthToOld(float lineWidth) {
    for (int index = 0; index < PoseCount(); ++index)
        static_cast<AnimVal*>(Pose(index))->ConvertNewWidthToOld(lineWidth);
    // Decided before the loop overwrites the key. A lone key of 1 becomes -1, but a 1 among
    // several keys becomes the line width.
    const bool isDefault = KeyCount() == 1 && std::fabs(KeyValue(0) - 1) < kEpsilon;
    for (int id = 0; id < KeyCount(); ++id)
        KeyValue(id) = isDefault ? kOldDefaultWidth : KeyValue(id) * lineWidth;
    SetCurFrame(fCurFrame);
}
