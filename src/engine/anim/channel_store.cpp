/*
 * Builds, copies and destroys a store here, where AnimChannel is a complete type, as deleting
 * through its unique_ptr requires.
 */
#include "engine/anim/channel_store.h"

#include "engine/anim/anim_channel.h"

ChannelStore::ChannelStore() = default;

ChannelStore::ChannelStore(const ChannelStore& other) : fKeys(other.fKeys) {
    fPoses.reserve(other.fPoses.size());
    for (const NamedPose& pose : other.fPoses)
        fPoses.push_back({pose.fName, pose.fChannel->Clone()});
}

ChannelStore::~ChannelStore() = default;
