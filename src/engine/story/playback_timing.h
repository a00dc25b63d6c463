#pragma once

#include "engine/story/plix_utils.h"

/// Lays a story's pages end to end for the length of a scope.
class [[nodiscard]] PlaybackTiming {
public:
    explicit PlaybackTiming(VexoDoc& doc) : fDoc(doc) { PlixUtils::BeginPlaybackTiming(&doc); }
    ~PlaybackTiming() { PlixUtils::EndPlaybackTiming(&fDoc); }
    PlaybackTiming(const PlaybackTiming&) = delete;
    PlaybackTiming& operator=(const PlaybackTiming&) = delete;

private:
    VexoDoc& fDoc;
};
