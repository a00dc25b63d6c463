#pragma once

#include <memory>
#include <vector>

#include "base/text/qk_string.h"
#include "engine/anim/key_timing.h"

class AnimChannel;

/// What a channel holds beyond its first key: most channels have one key and no actions, and need none of it. A
/// channel makes its store when it first needs it. Copies are deep.
class ChannelStore {
public:
    struct NamedPose {
        QK_String fName;
        std::unique_ptr<AnimChannel> fChannel;
    };

    ChannelStore();
    ChannelStore(const ChannelStore& other);
    ChannelStore& operator=(const ChannelStore&) = delete;
    virtual ~ChannelStore();
    virtual std::unique_ptr<ChannelStore> Clone() const = 0;

    /// Every key's record, in ascending order of frame, while the channel's first record is not a pooled one.
    std::vector<KeyTiming> fKeys;
    std::vector<NamedPose> fPoses;
};
