/*
 * Measures pages, panels, floaters and other layers as boxes, in their own coordinates or carried
 * through a transform. LayerBounds chooses the measure by the kind of layer, and TransformedBounds
 * applies one of the layer's transforms to the result. A page's box is gathered from its children
 * along that same path. An empty box means that there was nothing to measure.
 */
#include "engine/document/vexo_doc.h"
#include "engine/layer/image/image_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"

namespace {

QK_BBox CenteredBox(float width, float height) {
    QK_BBox box;
    box.AccumulatePoint(QK_Vector3(-width / 2, -height / 2, 0));
    box.AccumulatePoint(QK_Vector3(width / 2, height / 2, 0));
    return box;
}

// Points are transformed one by one, which keeps the box tight when a panel is turned. A diamond
// with corners 1 from its centre, turned by 45 degrees, gives a box about 1.41 wide; turning its
// finished 2 by 2 box would give about 2.83.
QK_BBox ShapeBounds(const VexoLayer* panel, const QK_Matrix& transform) {
    QK_BBox box;
    if (const M_Mesh* mesh = PlixUtils::PanelMesh(panel)) {
        for (const auto& point : mesh->Points())
            box.AccumulatePoint(QK_Vector3(transform.Transformed(point->fPos)));
    }
    return box;
}

using TransformGetter = void (VexoLayer::*)(int, QK_Matrix*, VexoDoc*);

QK_BBox TransformedBounds(VexoLayer* layer, TransformGetter getTransform, int frame, VexoDoc* camera) {
    QK_BBox box = PlixUtils::LayerBounds(layer);
    if (box.IsEmpty())
        return {};
    QK_Matrix transform;
    (layer->*getTransform)(frame, &transform, camera);
    transform.Transform(box);
    return box;
}

}  // namespace

QK_BBox PlixUtils::PageBounds(VexoLayer* page) {
    // Starting from the page area means that a null or empty page still has a size, and that
    // children can enlarge the box but not shrink it. They are measured with their transforms at
    // frame 0.
    QK_BBox box = CenteredBox(kPageWidth, kPageHeight);
    for (const auto& child : page ? page->Children() : LayerSpan())
        box.AccumulateBBox(LayerBoundsWithTransform(child.get(), 0));
    return box;
}

QK_BBox PlixUtils::PanelBounds(const VexoLayer* panel) {
    return ShapeBounds(panel, QK_Matrix());
}

QK_BBox PlixUtils::PanelBoundsWithTransform(VexoLayer* panel, int frame) {
    QK_Matrix transform;
    if (panel)
        panel->GetFullTransform(frame, &transform, panel->Doc());
    return ShapeBounds(panel, transform);
}

QK_BBox PlixUtils::FloaterBounds(VexoLayer* floater) {
    // Floaters that are not images give an empty box.
    if (!IsFloater(floater) || floater->LayerType() != LT_IMAGE)
        return {};
    float width = 0;
    float height = 0;
    static_cast<ImageLayer*>(floater)->GetShape(&width, &height);
    return CenteredBox(width, height);
}

QK_BBox PlixUtils::LayerBounds(VexoLayer* layer) {
    if (!layer)
        return {};
    if (IsPanel(layer))
        return PanelBounds(layer);
    if (IsPage(layer))
        return PageBounds(layer);
    // The shape is read at the document's current frame, whichever frame a caller uses for the
    // transform.
    return layer->Bounds(layer->Doc() ? layer->Doc()->CurFrame() : layer->CurDocFrame());
}

QK_BBox PlixUtils::LayerBoundsWithTransform(VexoLayer* layer, int frame) {
    return TransformedBounds(layer, &VexoLayer::GetFullTransform, frame, layer ? layer->Doc() : nullptr);
}

QK_BBox PlixUtils::LayerBoundsWithTransformNoCamera(VexoLayer* layer, int frame) {
    return TransformedBounds(layer, &VexoLayer::GetFullTransform, frame, nullptr);
}

QK_BBox PlixUtils::LayerBoundsWithinPanelTransform(VexoLayer* layer, int frame) {
    return TransformedBounds(layer, &VexoLayer::GetLayerTransform, frame, nullptr);
}

// A panel's contents are measured in the panel's coordinates, so the result can be compared with
// PanelBounds, as FitContentToPanel does. For a plain group the children's full transforms apply
// instead; other layers give an empty box.
QK_BBox PlixUtils::AccumulatedLayerBounds(VexoLayer* group, int frame) {
    QK_BBox box;
    if (IsPanel(group)) {
        for (VexoLayer* child : PanelContents(group))
            box.AccumulateBBox(LayerBoundsWithinPanelTransform(child, frame));
    } else if (group && group->LayerType() == LT_GROUP) {
        for (const auto& child : group->Children())
            box.AccumulateBBox(LayerBoundsWithTransform(child.get(), frame));
    }
    return box;
}
