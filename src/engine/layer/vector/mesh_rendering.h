#pragma once

#include <vector>

#include "base/math/qk_matrix.h"
#include "base/math/rgb_color.h"

class MeshLayer;
class VexoDoc;
struct ShapeEdge;

/// What the passes of one rendering of a vector layer share, so that a pass costs only what its own shape does.
class MeshRendering {
public:
    /// Brings the layer to the document's frame.
    MeshRendering(MeshLayer& layer, VexoDoc& doc);

    /// Whether a filled shape behind the one given has this edge too.
    bool IsSeam(const ShapeEdge& edge, int shapeID) const;

    const int fDocFrame;
    const int fLayerID;
    QK_Matrix fTransform;  ///< From the layer's space to its parent's.
    int fNextPass = 0;
    rgb_color fCrayonColor = {0, 0, 0, 255};  ///< A crayon draws black outlines in the colour that it used last.

private:
    std::vector<std::vector<int>> fFirstFills;  ///< By curve and segment, the rearmost shape that fills up to it.
};
