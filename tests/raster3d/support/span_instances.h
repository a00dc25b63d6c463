#pragma once

#include <span>
#include <string>
#include <vector>

#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/span_bench.h"

/// One span procedure that a scanner can be given, with what it must draw.
struct SpanInstance {
    std::string family;  ///< "flat", or the sampler and base word
    std::string name;
    PB_SpanProc proc = nullptr;  ///< null when the family lacks the slot
    SpanSwitches switches;
    ScannerKind kind = ScannerKind::kFlat;
};

/// What the instance in `slot` of the family (sampler, base word) must do for a destination of `depth`; false for
/// words the reference does not draw.
bool FamilySwitches(EPB_Sampler sampler, uint32_t word, int slot, int depth, SpanSwitches* switches, ScannerKind* kind);
/// What the flat span in `slot` must do for a destination of `depth`.
SpanSwitches FlatSwitches(int slot, int depth);

/// Every instance that selection can reach: the flat spans of each depth, and each listed family's slots for both
/// destination depths (a family that always blends has no blending set to reach). Families without tables and
/// words the reference does not draw are left out, and named in `skipped`.
std::vector<SpanInstance> SelectableInstances(std::span<const SPB_SpanFamily> families,
                                              std::vector<std::string>* skipped = nullptr);
