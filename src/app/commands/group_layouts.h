#pragma once

class GroupLayer;
class VexoDoc;
struct GridParams;
struct ScatterParams;

// Both place the selected, unlocked children of a page or, in the panel view, of a panel. They record no undo step.

/// Packs the layers loosely around the middle of the group.
void ScatterLayers(VexoDoc& doc, GroupLayer& group, const ScatterParams& params);
/// Lays them out upright in a square grid, row by row from the top left.
void LayOutInGrid(VexoDoc& doc, GroupLayer& group, const GridParams& params);
