#pragma once

#include <vector>

class AnimChannel;
class VexoDoc;

/// The camera's channels that belong to the current page: track, zoom and roll.
std::vector<AnimChannel*> PageCameraChannels(VexoDoc& doc);

/// Sets the hold of the key at `frame`, in each channel that has one.
void SetHolds(const std::vector<AnimChannel*>& channels, int frame, int hold);
