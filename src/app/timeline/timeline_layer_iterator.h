#pragma once

class GroupLayer;
class VexoDoc;
class VexoLayer;

/// Walks the visible layers that the timeline shows as rows, from the top down, for moving the layer selection with
/// the arrow keys. Made on the stack; it holds no layer of its own.
class TimelineLayerIterator {
public:
    TimelineLayerIterator(int viewMode, VexoDoc* doc);

    /// The next row down, starting over after Reset. Null after the last one.
    VexoLayer* NextLayer();
    /// The row above the current one; null before the first NextLayer.
    VexoLayer* PreviousLayer();
    void Reset() { fGroup = nullptr; }
    /// The top row of a group (null: the root); null for a group that is not expanded. The walk does not move.
    VexoLayer* FirstLayer(GroupLayer* group = nullptr) const;
    /// The bottom row, as FirstLayer.
    VexoLayer* LastLayer(GroupLayer* group = nullptr) const;

private:
    VexoLayer* NextLayer(GroupLayer* group, int index, bool byDepth);
    VexoLayer* PreviousLayer(GroupLayer* group, int index, bool byDepth);
    /// In panel view the first child of a group, the panel's shape, is never a row.
    int Start() const;
    bool IsRow(const VexoLayer* layer) const;
    void Become(GroupLayer* group, int index, bool byDepth);

    int fViewMode;
    GroupLayer* fRoot = nullptr;
    GroupLayer* fGroup = nullptr;  ///< Of the current row; null before the first step.
    int fIndex = 0;
    int fCount = 0;
    bool fByDepth = false;
};
