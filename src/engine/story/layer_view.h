#pragma once

#include "base/math/qk_matrix.h"

class VexoLayer;

/// Maps between the plane of a layer and the picture in which the user sees it, the camera included.
class LayerView {
public:
    LayerView(VexoLayer& layer, int docFrame);

    QK_Vector2 ToView(QK_Vector2 point) const { return fToView.Transformed(point); }
    QK_Vector2 ToLayer(QK_Vector2 point) const { return fToLayer.Transformed(point); }

private:
    QK_Matrix fToView;
    QK_Matrix fToLayer;
};
