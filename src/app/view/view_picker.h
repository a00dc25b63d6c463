#pragma once

#include <memory>

#include "base/math/qk_point.h"
#include "base/math/qk_vector2.h"
#include "gfx/image/qk_base_image.h"

class M_Shape;
class VexoDoc;
class VexoLayer;
class XGraphics;

/// Finds what lies at a point of an edit view, by drawing each candidate and watching the pixels near the point.
///
/// It draws into an image of its own, so the view's picture stays. A tolerance is in points; nothing found is -1 or
/// null. The operations without a layer, but for the global ones, look in the selected layer.
class ViewPicker {
public:
    /// `doc` may be null. `view` gives the size and the view transform.
    ViewPicker(VexoDoc* doc, const XGraphics& view);
    ~ViewPicker();

    VexoLayer* SelLayer() const;

    int Point(QK_Point pt, int tolerance);
    /// On entry `curveID` names a curve to leave out: its segments `segID` and `first` to `last`, or all of it when
    /// those three are -1. Only a vector layer changes the outputs.
    void Edge(QK_Point pt, VexoLayer* layer, int* curveID, int* segID, int tolerance, int first, int last);
    /// Where the line first meets a curve, or else `from`.
    QK_Point EdgeAlongLine(QK_Point from, QK_Point to, VexoLayer* layer, int* curveID, int* segID, int first, int last);
    /// The lowest visible layer with a segment there.
    VexoLayer* GlobalEdge(QK_Point pt, int* curveID, int* segID, int tolerance);
    /// The topmost shape up to `highestIndex`; one out of range stands for all.
    int Shape(QK_Point pt, int highestIndex, int tolerance);
    M_Shape* GlobalShape(QK_Point pt, int highestIndex, int tolerance);
    /// A child of the page; in the panel view, a panel or a child of one.
    VexoLayer* GlobalLayer(QK_Point pt, int tolerance);
    /// Unless `exactOnly`, a miss gives the bone that is nearest to `layerPt`.
    int Bone(QK_Point pt, QK_Vector2 layerPt, VexoLayer* boneLayer, bool exactOnly, int tolerance);
    int Face(QK_Point pt, int tolerance);
    /// Selects the segments that come within `distance` of the closed region around the point.
    void FloodSelect(QK_Point pt, int distance);

private:
    bool Prepare();
    bool Watch(QK_Point pt, int tolerance);
    void EnterLayer(VexoLayer* layer);
    int TopShape(VexoLayer& layer, int highestIndex, bool plain, bool forceFill);
    M_Shape* TopShapeIn(VexoLayer& layer, int highestIndex);
    VexoLayer* FirstEdgeIn(VexoLayer& layer, QK_Point pt, int* curveID, int* segID, int tolerance);
    VexoLayer* TopLayerIn(VexoLayer& layer);
    bool IsShown(VexoLayer& layer) const;

    VexoDoc* fDoc;
    const XGraphics& fView;
    std::unique_ptr<XGraphics> fGraphics;
    QK_BaseImage fCanvas;
    QK_BaseImage fScratch;
};
