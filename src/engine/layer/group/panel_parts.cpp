/*
 * Tests where a panel lies on the context and whether its children are masked, and changes the
 * fills of its shape for a scope. PanelShapeRole lists in fChanged just the shapes it alters, so
 * that its destructor turns back those fills and no others.
 */
#include "engine/layer/group/panel_parts.h"

#include <algorithm>

#include "engine/layer/group/group_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"
#include "gfx/draw/qk_graphics.h"

bool IsPanelOffScreen(const GroupLayer& panel, const QK_Graphics& g) {
    constexpr float kMargin = 16;  // Pixels, for the border.

    const QK_BBox bounds = PlixUtils::PanelBounds(&panel);
    const QK_Matrix toScreen = g.CurrentTransform();
    // Under a rotation any of the four corners can be the outermost, so all of them are
    // transformed before the box is measured.
    QK_BBox seen;
    for (const float x : {bounds.fMin.x, bounds.fMax.x}) {
        for (const float y : {bounds.fMin.y, bounds.fMax.y}) {
            QK_Vector3 corner(x, y, 0);
            toScreen.TransformHomo(corner);
            seen.AccumulatePoint(corner);
        }
    }
    // With a width of 100, a panel whose left edge is at 115 still counts as on screen, as 99 + 16
    // = 115; at 116 it is off.
    return seen.fMax.x < -kMargin || seen.fMin.x > float(g.Width() - 1) + kMargin || seen.fMax.y < -kMargin ||
           seen.fMin.y > float(g.Height() - 1) + kMargin;
}

bool IsAllMasked(const GroupLayer& panel) {
    const LayerSpan children = panel.Children();
    const auto isMasked = [](const auto& child) { return child->MaskingMode() == MM_MASKED; };
    // The empty test must come first, because subspan(1) needs at least one child. A panel with
    // nothing but its shape passes.
    return children.empty() || std::ranges::all_of(children.subspan(1), isMasked);
}

PanelShapeRole::PanelShapeRole(VexoLayer* layer, Role role) : fLayer(layer), fRole(role) {
    const M_Mesh* mesh = layer ? layer->VectorMesh() : nullptr;
    if (!mesh || mesh->GetNumShapes() == 0)
        return;
    if (role == kMask) {
        if (mesh->GetShape(0)->fHasFill)
            return;
        fChanged.push_back(mesh->GetShape(0));
        fChanged.front()->fHasFill = true;
        layer->SetMaskingMode(MM_ADD_MASK_INVIS);
        return;
    }
    for (int i = 0; i < mesh->GetNumShapes(); ++i) {
        M_Shape* shape = mesh->GetShape(i);
        if (shape->fHasFill) {
            shape->fHasFill = false;
            fChanged.push_back(shape);
        }
    }
}

PanelShapeRole::~PanelShapeRole() {
    // A null layer ends here too, since nothing was ever listed for it.
    if (fChanged.empty())
        return;
    for (M_Shape* shape : fChanged)
        shape->fHasFill = fRole == kBorder;
    fLayer->SetMaskingMode(MM_ADD_MASK);
}
