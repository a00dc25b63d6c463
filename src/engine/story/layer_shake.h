#pragma once

#include <random>

class VexoDoc;

/// How the selected layers shake: for a number of frames from the current one, position, scale, rotation and shear
/// are keyed on a regular grid with random offsets.
struct ShakeSettings {
    int fDuration = 15;   ///< Frames.
    int fSpeed = 90;      ///< 0 to 100; the higher, the closer the keys.
    int fIntensity = 50;  ///< 0 to 100; even 0 shakes a little.
};

/// Frames between two shaken keys: 15 at speed 0 down to 1 at 100, and less than the duration.
int ShakeStep(const ShakeSettings& settings);

/// Shakes every selected layer that may be animated and is neither a page nor locked, as one undo step, and marks the
/// document changed. Start and end keep their values; inside, only the grid carries keys.
void ShakeSelectedLayers(VexoDoc& doc, const ShakeSettings& settings, std::mt19937& random);
