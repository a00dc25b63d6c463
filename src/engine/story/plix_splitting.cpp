/*
 * Cuts panels in two along a line and leaves a gap between the halves. The selected panels to cut
 * are all gathered first; each is then duplicated, and the panel and its copy lose opposite sides
 * of their shapes. The line and gap arrive as the user sees them: the line is brought into the
 * panel's space once, before either half changes, and the gap is divided by the panel's scale
 * where it is used. A query runs the same gathering without cutting, so its answer agrees with a
 * real cut.
 */
#include <algorithm>
#include <ranges>

#include "base/util/in_reverse.h"
#include "engine/document/vexo_doc.h"
#include "engine/engine_host.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/layer_lock.h"
#include "engine/story/layer_view.h"
#include "engine/story/panel_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/story/reading_order.h"

namespace {

/// The part of a panel that a cut keeps: one side of an endless line, less half the gap.
class KeptSide {
public:
    // Swapping the ends turns the normal round, so it points into the kept side either way. The
    // edge moves half the gap along it: with a gap of 0.1, both halves draw back by 0.05.
    KeptSide(QK_Vector2 a, QK_Vector2 b, float gap, bool otherSide)
        : fNormal((otherSide ? b - a : a - b).Norm().GetOrthogonal()), fEdge((a + b) / 2 + fNormal * (gap / 2)) {}

    /// Negative for a point that is cut away.
    float Distance(QK_Vector2 point) const { return (point - fEdge).Dot(fNormal); }
    bool KeepsSomeOf(const M_Mesh& mesh) const {
        return std::ranges::any_of(mesh.Points(), [this](const auto& point) { return Distance(point->fPos) > 0; });
    }

private:
    // Has to be declared before fEdge, whose initializer reads it.
    QK_Vector2 fNormal;
    QK_Vector2 fEdge;
};

bool KeepsBothSides(const M_Mesh& mesh, QK_Vector2 a, QK_Vector2 b, float gap) {
    return KeptSide(a, b, gap, false).KeepsSomeOf(mesh) && KeptSide(a, b, gap, true).KeepsSomeOf(mesh);
}

void AddPointsAtCrossings(M_Mesh& mesh, const KeptSide& side) {
    for (int curveID = 0; curveID < mesh.GetNumCurves(); ++curveID) {
        const M_Curve& curve = *mesh.GetCurve(curveID);
        for (int segment = 0; segment < curve.GetNumSegments(); ++segment) {
            const BezierControls controls = curve.ControlPoints(segment, false);
            const float from = side.Distance(controls.front());
            const float to = side.Distance(controls.back());
            // An end that lies on the edge needs no new point, so only ends strictly on opposite
            // sides count.
            if (std::min(from, to) >= 0 || std::max(from, to) <= 0)
                continue;
            // The distances give the share of the way to the edge: from 3 to -1 it is 3 / 4. This
            // takes the segment as straight.
            const QK_Vector2 crossing = controls.front() + (controls.back() - controls.front()) * (from / (from - to));
            mesh.AddPoint(crossing, curveID, segment, 0);
            // Relies on AddPoint putting the new point last in the mesh's list, whatever its place
            // in the curve.
            mesh.Points().back()->SetCurvature(kPanelCornerCurvature, 0);
            // Steps over the second half of the segment just divided, which begins at the new
            // point. The loop reads the number of segments afresh, so the added one is counted.
            ++segment;
        }
    }
}

/// Deletes the mesh's shapes, and returns a new one that looks like the first of them.
std::unique_ptr<M_Shape> TakeLook(M_Mesh& mesh, const VexoDoc* doc) {
    std::unique_ptr<M_Shape> shape = NewPanelShape();
    if (mesh.GetNumShapes() > 0) {
        M_Shape& first = *mesh.GetShape(0);
        shape->fMyStyle.CopyFrom(first.fMyStyle, false, false, doc ? doc->Path() : nullptr);
        shape->fHasFill = first.fHasFill;
        shape->fHasOutline = first.fHasOutline;
        shape->SetCurFrame(first.fMyStyle.fFillCol.CurFrame());
    }
    while (mesh.GetNumShapes() > 0)
        mesh.DeleteShape(mesh.GetNumShapes() - 1);
    return shape;
}

void CutAndRecenter(VexoLayer* panel, QK_Vector2 a, QK_Vector2 b, float gap, bool otherSide) {
    PlixUtils::SplitPanel(panel, a, b, gap, otherSide);
    // The bounds are those of the half that is left, so this has to follow the cut.
    panel->SetOriginWithTransformCorrection(PlixUtils::PanelBounds(panel).Center2D());
}

/// The least gap is a pixel of the frame.
float GapOrLeast(const VexoLayer& page, float gap) {
    return gap < kEpsilon ? 1.0f / float(page.Doc()->Height()) : gap;
}

/// A line across a panel, given as the user sees it, in the panel's own space.
struct LineInPanel {
    LineInPanel(VexoLayer& panel, QK_Vector2 viewA, QK_Vector2 viewB) {
        const LayerView view(panel, 0);
        a = view.ToLayer(viewA);
        b = view.ToLayer(viewB);
    }

    QK_Vector2 a;
    QK_Vector2 b;
};

// The first test also makes sure that there is a mesh, which the second dereferences. The gap is
// divided by the scale just as in SplitPanel, so a panel passes only if the real cut leaves points
// on both sides.
bool CutsInTwo(VexoLayer& panel, const LineInPanel& line, float gap) {
    return PlixUtils::ShouldSplitPanel(&panel, line.a, line.b) &&
           KeepsBothSides(*PlixUtils::PanelMesh(&panel), line.a, line.b, gap / MeanPanelScale(panel));
}

/// The selected panels of the page that the line cuts in two, the last first. A locked panel is left out; the last
/// such one is kept in `locked`.
std::vector<VexoLayer*> PanelsToCut(VexoLayer& page, QK_Vector2 viewA, QK_Vector2 viewB, float gap,
                                    VexoLayer** locked) {
    std::vector<VexoLayer*> cut;
    const std::vector<VexoLayer*> panels = PlixUtils::Panels(&page);
    for (VexoLayer* panel : InReverse(panels)) {
        if (!panel->SecondarySelection())
            continue;
        if (LockOn(panel))
            *locked = panel;
        else if (CutsInTwo(*panel, LineInPanel(*panel, viewA, viewB), gap))
            cut.push_back(panel);
    }
    return cut;
}

/// Returns the copy, which keeps the other side.
VexoLayer* SplitInTwo(VexoLayer* panel, QK_Vector2 viewA, QK_Vector2 viewB, float gap) {
    const LineInPanel line(*panel, viewA, viewB);
    // Copied while the shape is still whole, as each half is made by cutting a full one.
    VexoLayer* copy = panel->Doc()->DuplicateLayer(panel, false);
    copy->SetSecondarySelection(true);
    CutAndRecenter(panel, line.a, line.b, gap, false);
    CutAndRecenter(copy, line.a, line.b, gap, true);
    return copy;
}

}  // namespace

void PlixUtils::SplitPanels(VexoLayer* page, QK_Vector2 a, QK_Vector2 b, float gap) {
    if (!IsPage(page) || !page->Doc())
        return;
    gap = GapOrLeast(*page, gap);
    VexoLayer* locked = nullptr;
    const std::vector<VexoLayer*> panels = PanelsToCut(*page, a, b, gap, &locked);
    for (VexoLayer* panel : panels)
        SplitInTwo(panel, a, b, gap);
    // A locked panel is reported only when nothing was cut; otherwise it is passed over silently.
    if (locked && panels.empty())
        EngineHost::Current().ReportLockedLayer(*locked);
}

void PlixUtils::CutPanels(VexoLayer* page, QK_Vector2 a, QK_Vector2 b, float gap) {
    if (!IsPage(page) || !page->Doc())
        return;
    gap = GapOrLeast(*page, gap);
    VexoLayer* locked = nullptr;
    std::vector<VexoLayer*> pieces = PanelsToCut(*page, a, b, gap, &locked);
    // The count is taken before the loop, so the copies added at the end are not cut again, and
    // indices stay good when the vector grows. Three panels become six pieces: 0 to 2 the panels,
    // 3 to 5 their copies.
    for (size_t i = 0, cut = pieces.size(); i < cut; ++i)
        pieces.push_back(SplitInTwo(pieces[i], a, b, gap));
    if (locked && pieces.empty())
        EngineHost::Current().ReportLockedLayer(*locked);
    PutInReadingOrder(*page, pieces);
    NumberApart(*page, pieces);
}

bool PlixUtils::SplitsPanels(VexoLayer* page, QK_Vector2 a, QK_Vector2 b, float gap) {
    VexoLayer* locked = nullptr;
    return IsPage(page) && page->Doc() && !PanelsToCut(*page, a, b, GapOrLeast(*page, gap), &locked).empty();
}

bool PlixUtils::ShouldSplitPanel(const VexoLayer* panel, QK_Vector2 a, QK_Vector2 b) {
    const M_Mesh* mesh = PanelMesh(panel);
    if (!mesh || IsMeshOvalShaped(mesh) || !KeepsBothSides(*mesh, a, b, 0))
        return false;
    const QK_BBox box = PanelBounds(panel);
    // The side test takes the line as endless, so the box around its two ends must also meet the
    // panel's. For a panel from 0 to 1, a line from x = 2 to x = 3 is refused although its
    // extension would cut it.
    return std::max(a.x, b.x) >= box.fMin.x && std::min(a.x, b.x) <= box.fMax.x && std::max(a.y, b.y) >= box.fMin.y &&
           std::min(a.y, b.y) <= box.fMax.y;
}

void PlixUtils::SplitPanel(VexoLayer* panel, QK_Vector2 a, QK_Vector2 b, float gap, bool otherSide) {
    M_Mesh* mesh = PanelMesh(panel);
    if (!mesh)
        return;
    const KeptSide side(a, b, gap / MeanPanelScale(*panel), otherSide);
    // Without a point on the kept side the whole outline would be deleted, so the panel is left as
    // it was.
    if (!side.KeepsSomeOf(*mesh))
        return;

    std::unique_ptr<M_Shape> shape = TakeLook(*mesh, panel->Doc());
    // Chosen now: the new points lie on the edge itself, where rounding would decide.
    std::vector<const M_Point*> cutAway;
    // Pointers are kept rather than IDs, which shift as points are added and deleted. A rectangle
    // 4 wide, cut at x = 1 without a gap to keep the left, loses its two right corners here and
    // gains two points at x = 1 below.
    for (const auto& point : mesh->Points()) {
        if (side.Distance(point->fPos) < 0)
            cutAway.push_back(point.get());
    }
    AddPointsAtCrossings(*mesh, side);
    for (const M_Point* point : cutAway) {
        // A curve that is left with one point takes it along.
        if (const int id = mesh->GetPointID(point); id >= 0)
            mesh->DeletePoint(id);
    }
    AddShapeOverAllCurves(*mesh, std::move(shape));
}
