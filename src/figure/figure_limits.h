#pragma once

#include <cstddef>

/// What a figure file may ask for. Beyond these a file is refused, so that a damaged one cannot exhaust the memory.
namespace figure_limits {

constexpr int kFormatVersion = 1;
constexpr size_t kMostFileBytes = size_t(64) << 20;   ///< As stored, compressed or not.
constexpr size_t kMostTextBytes = size_t(256) << 20;  ///< Once uncompressed.
constexpr size_t kMostFigures = 256;
constexpr size_t kMostParts = 4096;  ///< In one scene.
constexpr int kDeepestPart = 64;     ///< Levels of parts below the root.
constexpr size_t kMostMaterials = 1024;
constexpr size_t kMostParameters = 256;            ///< Of one part.
constexpr size_t kMostVertices = size_t(1) << 22;  ///< In one scene, as with texture points and corners.
constexpr size_t kMostCornersOfPolygon = 1024;
constexpr int kMostFramesPerSecond = 1000;
constexpr int kMostFrames = 1000000;
constexpr int kFurthestKeyFrame = 10000000;

}  // namespace figure_limits
