#pragma once

#include <memory>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_base_image.h"

class XGraphics;

/// A white document for vector art, which shows y from -1 to 1.
class VectorScene {
public:
    explicit VectorScene(int width = 200, int height = 200);

    template <class Layer = MeshLayer>
    Layer& AddLayer() {
        return static_cast<Layer&>(*fDoc.AddLayer(std::make_unique<Layer>()));
    }

    /// The current frame, as it would be exported with `fOptions`.
    const QK_BaseImage& Render();
    /// One layer as the edit view draws it, with the layer as the current one.
    const QK_BaseImage& Draw(VexoLayer& layer, int drawMode, int status = VexoDrawStatus::kIdle);
    void Draw(XGraphics& g, VexoLayer& layer, int drawMode, int status = VexoDrawStatus::kIdle);

    /// The colour that the last picture has at a place of the document.
    rgb_color At(float x, float y) const;
    /// Pixels of the last picture that are not white.
    int CountInked() const;

    VexoDoc fDoc;
    VexoRenderOptions fOptions;
    QK_BaseImage fPicture;
};

/// Adds a filled square without an outline.
M_Shape& AddBox(MeshLayer& layer, QK_Vector2 corner, float side, rgb_color fill);
/// Adds a smooth shape of eight points, filled and with a black outline.
M_Shape& AddDisc(MeshLayer& layer, QK_Vector2 center, float radius, rgb_color fill, float lineWidth = 0.01f);
/// Adds an open black line.
M_Shape& AddLine(MeshLayer& layer, const std::vector<QK_Vector2>& points, float lineWidth);
