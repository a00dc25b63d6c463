#include <cmath>

#include "bench/ratio.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/mesh/m_shape.h"
#include "gfx/gl/tessellator.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/engine/support/vector_scene.h"

namespace {

constexpr int kOutlinePoints = 10000;

/// Extruding a round shape of 10,000 points for an export should cost not much more than cutting its caps into
/// triangles: its walls and the caps' texture are a pass over the samples each. The caps once searched all the
/// shape's vertices for each of their corners, and a single frame of such a shape took twenty seconds.
void ExtrudedShapeOfManyPointsOverItsCaps(benchmark::State& state) {
    VectorScene scene;
    MeshLayer& layer = scene.AddLayer();
    std::vector<QK_Vector2> points;
    for (int index = 0; index < kOutlinePoints; ++index) {
        const float angle = kTwoPiF * float(index) / float(kOutlinePoints);
        points.push_back({0.5f * std::cos(angle), 0.5f * std::sin(angle)});
    }
    AddShapeOver(layer.fMesh, AddCurveThrough(layer.fMesh, points, true)).f3DThickness.SetValue(0, 0.1f);
    layer.f3DMode = VECTOR3D_EXTRUDE;
    const auto extrude = [&] {
        layer.Purge3DLayer();
        layer.Update3D(true, nullptr);
    };

    // The front ends of the walls, in the order of the outline, are the outline that the caps are cut from.
    extrude();
    const M_Mesh3D& model = *static_cast<Mesh3DLayer*>(layer.Get3DLayer())->Mesh();
    OutlineContours::Contour outline;
    for (int index = 0; index < model.CountPoints() && model.Point(index).z > 0; index += 2)
        outline.push_back(model.Point(index).XY());
    if (outline.size() < size_t(kOutlinePoints))
        return state.SkipWithError("the walls are not where they were");
    ReportRatio(state, extrude, [&] { Tessellator().Triangulate({outline}); });
}
BENCHMARK(ExtrudedShapeOfManyPointsOverItsCaps)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
