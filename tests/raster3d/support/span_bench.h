#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/raster3d/support/span_reference.h"

// A bench on which a span procedure and the reference draw the same random spans, each into its own copy of one
// padded and guarded destination, depth buffer and blend source, so that any difference in colour, depth, the edges
// written back or the memory around the buffers shows.

/// Which scanner class a span procedure reads its fields through.
enum class ScannerKind : uint8_t { kFlat, kGouraud, kTextureRGB, kTexture, kEnv };

/// Anything with the span procedure's signature: a compiled instance, a literal loop, a planted fault.
using SpanDrawer = std::function<int(CPB_Scanner*, unsigned, unsigned, int, int)>;

/// The 16-bit layouts, as bits of red, green and blue.
struct Layout16 {
    int red, green, blue;
};
inline constexpr Layout16 kLayouts16[] = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {5, 5, 6}};

struct BenchOptions {
    int spans = 150;
    uint32_t seed = 1;
    Layout16 layout = {5, 5, 5};  ///< for 16-bit destinations
    bool topDown = true;          ///< the destination's and blend source's row order
    /// Only values that the original arithmetic handles: channels and coordinates in range, top-down textures,
    /// depth of the span's plane; otherwise a share of the spans are wild.
    bool inRange = false;
    /// 16-bit destinations start with the bits outside the layout's fields (bit 15 of 5-5-5) clear.
    bool spareBitsClear = false;
    /// Some wild spans have their planes anchored far off, as a vertex no float could hold puts them.
    bool wildAnchors = true;
};

/// Draws `options.spans` random spans with `drawer` and with the reference under `switches`, and returns the first
/// difference, described with the scene that shows it; empty when they agree throughout.
std::string CompareWithReference(const SpanDrawer& drawer, const SpanSwitches& switches, ScannerKind kind,
                                 const BenchOptions& options);
