#include <array>
#include <cmath>
#include <memory>

#include "bench/ratio.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "gfx/raster/qk_raster3d.h"
#include "tests/engine/support/vector_scene.h"

namespace {

constexpr int kGridSide = 10;
constexpr int kRepeats = 25;

/// A lit, curved sheet that leans away from the camera, drawn as 5,000 faces: a grid of 200 triangles given
/// again and again, as models put together from copied parts often are.
void AddLeaningSheet(M_Mesh3D& mesh) {
    mesh.CreateNewMaterial()->color = {200, 120, 60, 255};
    for (int row = 0; row <= kGridSide; ++row) {
        for (int column = 0; column <= kGridSide; ++column) {
            const float across = 2.4f * float(column) / kGridSide - 1.2f;
            const float along = float(row) / kGridSide;
            mesh.AddPoint(QK_Vector3(across, 1.6f * along - 0.9f, -3 * along));
            mesh.AddNormal(QK_Vector3(std::sin(3 * across), std::cos(4 * along), 1).Norm());
        }
    }
    const auto at = [](int row, int column) { return row * (kGridSide + 1) + column; };
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        for (int row = 0; row < kGridSide; ++row) {
            for (int column = 0; column < kGridSide; ++column) {
                for (const auto& corners :
                     {std::array{at(row, column), at(row, column + 1), at(row + 1, column + 1)},
                      std::array{at(row, column), at(row + 1, column + 1), at(row + 1, column)}}) {
                    M_Face3D& face = *mesh.Face(mesh.AddFace(corners[0], corners[1], corners[2]));
                    face.n1 = corners[0];
                    face.n2 = corners[1];
                    face.n3 = corners[2];
                }
            }
        }
    }
}

/// Keeps a copy of the polygons that it draws, when asked to.
class RecordingRaster : public QK_Raster3D {
public:
    bool DrawPoly(QK_poly* poly) override {
        if (fRecording)
            fPolygons.push_back(*poly);
        return QK_Raster3D::DrawPoly(poly);
    }

    bool fRecording = false;
    std::vector<QK_poly> fPolygons;
};

/// A mesh layer of 5,000 lit faces should cost at most three times the same faces filled flat by the 2D renderer.
void MeshLayerOverFlatPolygons(benchmark::State& state) {
    VectorScene scene(1280, 720);
    Mesh3DLayer& layer = scene.AddLayer<Mesh3DLayer>();
    layer.f3DOptions.fShadingMode = kSmoothShading;
    AddLeaningSheet(*layer.Mesh());

    // Unshaded faces go to the rasteriser whole: the flat polygons are those, divided by w.
    auto raster = std::make_shared<RecordingRaster>();
    scene.fOptions.fRaster3D = raster;
    layer.f3DOptions.fShadingMode = SHADING_NONE;
    raster->fRecording = true;
    scene.Render();
    raster->fRecording = false;
    layer.f3DOptions.fShadingMode = kSmoothShading;
    std::vector<QK_poly> faces = raster->fPolygons;
    if (faces.size() != size_t(layer.Mesh()->CountFaces()))
        return state.SkipWithError("the faces were not drawn whole");
    for (QK_poly& face : faces) {
        for (QK_polyVertex& corner : face) {
            corner.x /= corner.w;
            corner.y /= corner.w;
        }
    }

    // The engine's context fills only textured polygons itself; flat ones go to the 2D renderer's own fill.
    VectorScene flat(1280, 720);
    XGraphics g;
    g.AttachToImage(flat.fPicture);
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.QK_Graphics_OpenGL_Fixed::SetColor(rgb_color{200, 120, 60, 255});
    ReportRatio(
        state, [&] { scene.Render(); },
        [&] {
            g.BeginDraw();
            for (QK_poly poly : faces)
                g.QK_Graphics_OpenGL_Fixed::DrawPoly(&poly, true);
            g.EndDraw();
        });
}
BENCHMARK(MeshLayerOverFlatPolygons)->Iterations(5);

}  // namespace
