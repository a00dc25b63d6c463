
/*
 * Puts a panel on the grid by moving its shape's points or the panel itself. The point with the
 * shortest way to the grid is found before anything moves, and its offset then serves the whole
 * shape or panel, unless each point is snapped by itself.
 */
#include "base/util/in_reverse.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/grid_snapping.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

struct Snap {
    QK_Vector2 fFrom;
    QK_Vector2 fTo;

    QK_Vector2 Offset() const { return fTo - fFrom; }
};

/// Of the point that lies nearest to the grid. The mesh has points.
Snap ShortestSnap(const M_Mesh& mesh, const LayerView& view, float spacing) {
    // This endless offset loses to any finite one. It stays when no point gets a finite target,
    // and the caller then gives up.
    Snap shortest = {{}, {INFINITY, 0}};
    for (const auto& point : InReverse(mesh.Points())) {
        const Snap snap = {point->fPos, SnapToGrid(point->fPos, view, spacing)};
        if (snap.Offset().Mag() < shortest.Offset().Mag())
            shortest = snap;
    }
    return shortest;
}

void MovePanel(VexoLayer& panel, int frame, const Snap& snap) {
    const QK_Vector3 scale = panel.fScale.GetValue(frame);
    // Translation acts after scale and rotation, so the offset goes through both: unrotated, (3,
    // 0) at scale (2, 1) moves the panel by (6, 0).
    QK_Vector2 offset(snap.Offset().x * scale.x, snap.Offset().y * scale.y);
    offset.Rotate(panel.fRotationZ.GetValue(frame));
    panel.fTranslation.SetValue(frame, panel.fTranslation.GetValue(frame) + offset);
}

void ScalePanel(VexoLayer& panel, int frame, const Snap& snap, QK_Vector2 center) {
    // No scale moves a coordinate that is level with the center, so it gets 1 instead of a
    // division by zero. From 4 to 5 gives 1.25.
    const auto factor = [](float from, float to) { return std::abs(from) < kEpsilon ? 1 : to / from; };
    const QK_Vector2 from = snap.fFrom - center;
    const QK_Vector2 to = snap.fTo - center;
    const QK_Vector3 scale = panel.fScale.GetValue(frame);
    panel.fScale.SetValue(frame, {scale.x * factor(from.x, to.x), scale.y * factor(from.y, to.y), scale.z});
}

}  // namespace

void PlixUtils::SnapPanelToGrid(VexoLayer* panel, bool editPoints, bool perPoint, QK_Vector2 center) {
    const M_Mesh* mesh = PanelMesh(panel);
    if (!VexoGlobals::GridOn || !mesh || mesh->Points().empty() || !panel->Doc())
        return;
    const int docFrame = panel->Doc()->CurFrame();
    const LayerView view(*PanelMaskLayer(panel), docFrame);
    const float spacing = GridSpacing(*panel->Doc());
    const Snap shortest = ShortestSnap(*mesh, view, spacing);
    if (!shortest.fTo.IsFinite())
        return;

    // Channels are set at the layer's own frame, while the view above takes the document's.
    const int frame = IsAnimatable(panel) ? panel->DocToLayerFrame(docFrame) : 0;
    if (editPoints) {
        for (const auto& point : mesh->Points())
            point->fPos = perPoint ? SnapToGrid(point->fPos, view, spacing) : point->fPos + shortest.Offset();
    } else if (perPoint) {
        ScalePanel(*panel, frame, shortest, center);
    } else {
        MovePanel(*panel, frame, shortest);
    }
}
