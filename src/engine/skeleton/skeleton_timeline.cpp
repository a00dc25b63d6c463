#include "engine/skeleton/skeleton_timeline.h"

#include "base/message/qk_message.h"

namespace {

constexpr const char* kOptionKey = "boneLayer";

}  // namespace

SkeletonTimeline* SkeletonTimeline::FromOptions(const QK_Message& options) {
    return static_cast<SkeletonTimeline*>(options.GetPtr(kOptionKey));
}

void SkeletonTimeline::PutInOptions(QK_Message& options, SkeletonTimeline* timeline) {
    options.SetPtr(kOptionKey, timeline);
}
