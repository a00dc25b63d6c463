/*
 * Holds a document and a picture of the same size, and draws the one into the other. Render goes
 * through the render manager at the current frame, while Draw calls a single layer's own drawing
 * on a white ground. Both use the same picture, which At and CountInked then read, so a later
 * drawing replaces an earlier one.
 */
#include "tests/engine/support/vector_scene.h"

#include "engine/draw/x_graphics.h"
#include "engine/render/vexo_render_mgr.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_color_ops.h"
#include "tests/engine/support/mesh_fixtures.h"

namespace {

M_Shape& AddStyledShape(MeshLayer& layer, const M_Curve& curve, rgb_color fill, float lineWidth) {
    M_Shape& shape = AddShapeOver(layer.fMesh, curve);
    // Replaces what AddShapeOver chose: a closed shape gets an outline too when the width is above
    // 0.
    shape.fHasOutline = lineWidth > 0;
    shape.fMyStyle.fFillCol.SetValue(0, fill);
    shape.fMyStyle.fLineCol.SetValue(0, QK_ColorOps::Black);
    shape.fMyStyle.fLineWidth = lineWidth;
    return shape;
}

}  // namespace

VectorScene::VectorScene(int width, int height) : fPicture(width, height) {
    fDoc.SetShape(width, height);
    fDoc.SetBackCol(QK_ColorOps::White);
}

const QK_BaseImage& VectorScene::Render() {
    fDoc.Refresh();
    fOptions.fDoc = &fDoc;
    fOptions.fImage = &fPicture;
    fOptions.fStartFrame = fOptions.fEndFrame = fDoc.CurFrame();
    VexoRenderMgr manager;
    manager.SetOptions(&fOptions);
    while (manager.Tick()) {
    }
    return fPicture;
}

const QK_BaseImage& VectorScene::Draw(VexoLayer& layer, int drawMode, int status) {
    XGraphics g;
    Draw(g, layer, drawMode, status);
    return fPicture;
}

void VectorScene::Draw(XGraphics& g, VexoLayer& layer, int drawMode, int status) {
    fDoc.Refresh();
    const QK_BaseImage scratch(fPicture.Width(), fPicture.Height());
    g.AttachToImage(fPicture);
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.BeginDraw();
    g.Clear(QK_ColorOps::White);
    VexoLayerDrawMode mode{drawMode};
    VexoDrawStatus state{status};
    layer.DrawMe(&fDoc, &g, scratch, &mode, &layer, &state, nullptr);
    g.EndDraw();
}

rgb_color VectorScene::At(float x, float y) const {
    // Half the height is one unit, and y points up. In a picture of 200 by 200, (0.5, 0.5) is
    // column 150, row 50. The right and bottom edges are out of range: y = -1 would give row 200.
    const float unit = float(fPicture.Height()) / 2;
    rgb_color color =
        fPicture.Row32(FloorToInt(unit - y * unit))[FloorToInt(float(fPicture.Width()) / 2 + x * unit)].Color();
    color.a = 255;
    return color;
}

int VectorScene::CountInked() const {
    int count = 0;
    // The AND is 255 only when all three channels are, so even a faint tint counts.
    ForEachPixel(fPicture, [&count](Pixel32 pixel) { count += (pixel.r & pixel.g & pixel.b) != 255; });
    return count;
}

M_Shape& AddBox(MeshLayer& layer, QK_Vector2 corner, float side, rgb_color fill) {
    return AddStyledShape(layer, AddSquare(layer.fMesh, corner, side), fill, 0);
}

M_Shape& AddDisc(MeshLayer& layer, QK_Vector2 center, float radius, rgb_color fill, float lineWidth) {
    std::vector<QK_Vector2> points;
    for (QK_Vector2 ray(radius, 0); points.size() < 8; ray.Rotate(kPiF / 4))
        points.push_back(center + ray);
    return AddStyledShape(layer, AddCurveThrough(layer.fMesh, points, true), fill, lineWidth);
}

M_Shape& AddLine(MeshLayer& layer, const std::vector<QK_Vector2>& points, float lineWidth) {
    // An open curve gets no fill, so the empty colour does not show.
    return AddStyledShape(layer, AddCurveThrough(layer.fMesh, points), {}, lineWidth);
}
