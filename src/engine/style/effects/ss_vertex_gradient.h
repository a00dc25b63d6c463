#pragma once

#include "engine/style/m_shape_style.h"

/// Blends the colours of a shape's points across it. It has no settings to store: the vector layer makes one whenever
/// it draws such a shape.
class SS_VertexGradient : public M_ShapeStyle {
public:
    int StyleID() const override { return kStyleVertexGradient; }
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;
    bool IsPositionDependent() const override { return true; }
    bool CanDisplayOnCanvas() const override { return true; }

    bool fCoarse = false;  ///< The canvas takes half as many samples each way.
};
