#include "engine/layer/mesh3d/model_canvas.h"

#include <gtest/gtest.h>

#include "gfx/image/qk_base_image.h"
#include "gfx/raster/qk_raster3d.h"

namespace {

/// Counts the pieces that a face is drawn in, instead of drawing them.
class CountingCanvas : public ModelCanvas {
public:
    explicit CountingCanvas(QK_Raster3D& raster) : ModelCanvas(raster) {}
    void Draw(QK_poly& /*poly*/) override { ++fPieces; }

    int fPieces = 0;
};

struct Lean {
    const char* what;
    PolyType type;
    float across;   ///< the size of the face on the picture, in half heights
    float farther;  ///< the weight w of the far corner; the near ones weigh 1
    bool split;
};

}  // namespace

TEST(ModelCanvas, SplitsAFaceOnlyWhereAnEvenSpreadWouldShow) {
    const QK_BaseImage picture(400, 400);
    QK_Raster3D raster;
    raster.SetDest(picture.Image());
    const Lean leans[] = {
        {"a shaded face leaning far back across the picture", kPolyFlatShaded, 1.6f, 3, true},
        {"a textured one", kPolyTexture, 1.6f, 3, true},
        {"the same face unshaded: depth alone spreads evenly", kPolyFlat, 1.6f, 3, false},
        {"a shaded face a few pixels wide", kPolyFlatShaded, 0.01f, 3, false},
        {"a shaded face that hardly leans", kPolyFlatShaded, 1.6f, 1.002f, false},
        {"an unshaded face reaching behind the eye", kPolyFlat, 1.6f, -0.5f, true},
    };
    for (const Lean& lean : leans) {
        QK_poly face;
        face.type = lean.type;
        face.count = 3;
        const float half = lean.across / 2;
        face.vertices[0] = {.x = -half, .u = 0, .v = 0, .z = 0, .y = -half, .w = 1};
        face.vertices[1] = {.x = half, .u = 1, .v = 0, .z = 0, .y = -half, .w = 1};
        face.vertices[2] = {.x = 0, .u = 0.5f, .v = 1, .z = -2, .y = half * lean.farther, .w = lean.farther};
        face.vertices[2].intensity = 1;
        CountingCanvas canvas(raster);
        canvas.DrawPoly(face, 0.1f);
        EXPECT_EQ(canvas.fPieces > 1, lean.split) << lean.what << ": " << canvas.fPieces << " pieces";
        EXPECT_LE(canvas.fPieces, 1024) << lean.what;
    }
}
