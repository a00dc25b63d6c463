#pragma once

// What the readers and writers of a mesh's text share.

#include "base/math/numeric.h"

// The format versions from which on each thing is stored.
inline constexpr int kVersionFillAllowed = 12;
inline constexpr int kVersionKeyedPointWidth = 13;
inline constexpr int kVersionEffectPlacement = 16;
inline constexpr int kVersionKeyedEffectPlacement = 18;
inline constexpr int kVersionHiddenShapes = 19;
inline constexpr int kVersionEdgeFlags = 19;
inline constexpr int kVersionCurveProfiles = 20;
inline constexpr int kVersionShapeThickness = 20;
inline constexpr int kVersionPointColors = 47;
inline constexpr int kVersionLinksByUUID = 47;

/// Travels with a stream (`QK_IoStream::SetContext`) whose text goes back into the document it came from, as an undo
/// step or a copy of a layer does: the styles keep their UUIDs there, so shapes name theirs by UUID, which tells
/// apart styles that share a name.
struct StylesKeepTheirUUIDs {};
inline StylesKeepTheirUUIDs kStylesKeepTheirUUIDs;

/// An ID of a text, in a mesh that held `base` such objects before. A negative one names none of those either.
constexpr int RebasedID(int id, int base) {
    return id < 0 ? -1 : SaturateToInt(int64_t{id} + base);
}
