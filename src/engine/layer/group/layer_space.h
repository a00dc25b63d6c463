#pragma once

#include "base/math/qk_matrix.h"

class QK_Graphics;
class VexoDoc;
class VexoLayer;
struct RenderContext;

/// Changes the transform of a drawing context for a scope. In a render, the job's auxiliary context keeps in step.
class LayerSpace {
public:
    explicit LayerSpace(QK_Graphics* g, QK_Graphics* auxiliary = nullptr);
    explicit LayerSpace(const RenderContext& context);
    ~LayerSpace();
    LayerSpace(const LayerSpace&) = delete;
    LayerSpace& operator=(const LayerSpace&) = delete;

    /// From the space of the layer's parent into the layer's own. Returns the layer transform.
    QK_Matrix Enter(VexoLayer& layer, VexoDoc* doc);
    void Apply(const QK_Matrix& matrix);

private:
    QK_Graphics* const fGraphics;
    QK_Graphics* const fAuxiliary;
};
