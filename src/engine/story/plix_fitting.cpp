/*
 * Fits layers to a panel, or a panel's outline to the selected layers. Each function first
 * measures boxes through the bounds functions and leaves things unchanged where a needed box is
 * unusable. Contents are then moved or scaled by setting keys, while the panel itself is resized
 * by scaling the points of its mesh.
 */
#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/image/image_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/story/point_keying.h"
#include "engine/vexo_globals.h"

namespace {

/// Zero for an empty box.
QK_Vector2 SizeOf(const QK_BBox& box) {
    return box.IsEmpty() ? QK_Vector2() : box.Extent().XY();
}

bool HasArea(QK_Vector2 size) {
    return size.x > kEpsilon && size.y > kEpsilon && size.IsFinite();
}

/// The factor that makes `size` as large as fits in `room`.
float ScaleToFit(QK_Vector2 size, QK_Vector2 room) {
    // The smaller ratio wins, so neither side overflows: 4 by 1 in a room of 2 by 2 has ratios 0.5
    // and 2, and becomes 2 by 0.5. `size` must have an area.
    return std::min(room.x / size.x, room.y / size.y);
}

bool IsEditablePanel(const VexoLayer* panel) {
    return PlixUtils::IsPanel(panel) && !panel->IsLocked() && panel->Doc();
}

}  // namespace

void PlixUtils::CenterSelectionInPanel(VexoLayer* panel, int frame) {
    if (!IsEditablePanel(panel))
        return;
    const QK_Vector2 center = PanelBounds(panel).Center2D();
    for (VexoLayer* layer : panel->Doc()->SelectedLayers()) {
        const QK_BBox bounds = LayerBoundsWithinPanelTransform(layer, frame);
        if (layer->IsLocked() || bounds.IsEmpty())
            continue;
        // The box was measured at a document frame, but the key belongs at the layer's own frame.
        const int layerFrame = layer->DocToLayerFrame(frame);
        layer->fTranslation.SetValue(layerFrame,
                                     layer->fTranslation.GetValue(layerFrame) + (center - bounds.Center2D()));
    }
}

void PlixUtils::FitContentToPanel(VexoLayer* panel, int frame, bool layerFrames) {
    const QK_BBox room = PanelBounds(panel);
    // Locked children count towards this box although the loop below leaves them alone.
    const QK_BBox content = AccumulatedLayerBounds(panel, frame);
    if (!HasArea(SizeOf(room)) || !HasArea(SizeOf(content)))
        return;
    const float factor = ScaleToFit(SizeOf(content), SizeOf(room));

    for (VexoLayer* child : PanelContents(panel)) {
        if (child->IsLocked())
            continue;
        const int keyFrame = layerFrames ? child->DocToLayerFrame(frame) : frame;
        const QK_Vector3 translation = child->fTranslation.GetValue(keyFrame);
        const QK_Vector2 origin = translation.XY() + child->Origin();
        // Distances from the content's centre shrink or grow with the layers, and that centre
        // lands on the panel's. With the content's centre at 4, an origin at 6, a factor of 0.5
        // and the panel's centre at 0, the new origin is 1. The layer's own origin is taken off
        // again when the translation is stored.
        const QK_Vector2 newOrigin = room.Center2D() + (origin - content.Center2D()) * factor;
        child->fScale.SetValue(keyFrame, child->fScale.GetValue(keyFrame) * factor);
        child->fTranslation.SetValue(keyFrame, QK_Vector3(newOrigin - child->Origin(), translation.z));
    }
}

void PlixUtils::FitPanelToSelection(VexoLayer* panel) {
    if (!IsEditablePanel(panel))
        return;
    VexoDoc& doc = *panel->Doc();
    // Added in 64 bits, so that a large offset is clamped instead of overflowing.
    const int frame = SaturateToInt(int64_t{doc.CurFrame()} + panel->TimingOffset());
    QK_BBox selection;
    for (VexoLayer* layer : doc.SelectedLayers()) {
        // The panel may itself be selected; its present outline must not count towards the wanted
        // size.
        if (layer != panel)
            selection.AccumulateBBox(LayerBoundsWithinPanelTransform(layer, frame));
    }
    VexoLayer* shape = PanelMaskLayer(panel);
    const QK_Vector2 wanted = SizeOf(selection);
    const QK_Vector2 present = SizeOf(shape->Bounds(frame));
    if (!HasArea(wanted) || !HasArea(present))
        return;

    M_Mesh& mesh = *shape->VectorMesh();
    mesh.SelectAll();
    mesh.PrepMovePoints();
    const QK_Vector2 center = mesh.SelectedCenter();
    // Width and height scale separately: a selection of 3 by 1 and an outline of 2 by 2 give
    // factors 1.5 and 0.5. The scaling is about the outline's own centre, not the selection's.
    mesh.ScalePoints(wanted.x / present.x, wanted.y / present.y, center);
    SnapPanelToGrid(panel, true, true, center);
    // Widened before negating, since the lowest int has no positive counterpart.
    AddPointKeyframe(SaturateToInt(-int64_t{shape->TotalTimingOffset()}), shape);
    shape->SetCurFrame(doc.CurFrame());
}

void PlixUtils::FitImageToPanel(ImageLayer* image, VexoLayer* panel, int frame) {
    if (!image || VexoGlobals::PlixViewMode != PLIX_VIEW_PANEL)
        return;
    QK_Vector2 shape;
    image->GetShape(&shape.x, &shape.y);
    const QK_Vector2 pixels(float(image->PixelWidth()), float(image->PixelHeight()));
    const QK_Vector2 room = SizeOf(PanelBounds(panel));
    if (!HasArea(shape) || !HasArea(pixels) || !HasArea(room))
        return;
    const QK_Vector2 size = pixels * ScaleToFit(pixels, room);
    // Proportions come from the pixels, not the present shape: 400 by 200 pixels in a room of 2 by
    // 2 become 2 by 1, so a shape of 1 by 1 gets the scale 2, 1. This replaces the old scale at
    // that frame.
    image->fScale.SetValue(frame, {size.x / shape.x, size.y / shape.y, 1});
}
