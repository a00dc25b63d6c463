/*
 * Keeps a private document with one vector layer, whose mesh the caller fills through Mesh.
 * CreateShape turns the selected segments into a shape, AutoZoom fits the view transform to the
 * points, and PaintContents draws the layer through that transform. Neither CreateShape nor
 * AutoZoom repaints, so a Refresh has to follow.
 */
#include "app/view/qk_mesh_preview.h"

#include <algorithm>

#include "app/view/view_navigator.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/shape_builder.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kCurveTolerance = 2;
constexpr size_t kLeastFillEdges = 3;

std::vector<ShapeEdge> SelectedEdges(M_Mesh& mesh) {
    // Dead ends are read between the two EvaluateDeadEnds calls, as the second evaluates them anew
    // with the other argument.
    mesh.EvaluateDeadEnds(true);
    std::vector<ShapeEdge> edges;
    for (int curveID = 0; curveID < mesh.GetNumCurves(); ++curveID) {
        const M_Curve& curve = *mesh.GetCurve(curveID);
        for (int segment = 0; segment < curve.GetNumSegments(); ++segment) {
            if (curve.IsSegmentSelected(segment))
                edges.push_back({curveID, segment, curve.IsSegmentDeadEnd(segment) ? ShapeEdge::kDeadEnd : uint8_t(0)});
        }
    }
    mesh.EvaluateDeadEnds(false);
    return edges;
}

bool HasFillOver(const M_Mesh& mesh, const std::vector<ShapeEdge>& edges) {
    // The order of edges does not matter: a fill over a, b, c matches a selection of c, a, b, but
    // not one with a further edge d.
    return std::ranges::any_of(mesh.Shapes(), [&](const auto& shape) {
        return shape->fHasFill && std::ranges::is_permutation(shape->Edges(), edges, &ShapeEdge::IsSameSegment);
    });
}

}  // namespace

QK_MeshPreview::QK_MeshPreview(int width, int height)
    : PreviewView(width, height),
      fDoc(std::make_unique<VexoDoc>()),
      fMeshLayer(fDoc->AddLayer(VexoLayer::CreateLayer(LT_VECTOR))) {
    fDoc->SetShape(std::max(width, 1), std::max(height, 1));
}

QK_MeshPreview::~QK_MeshPreview() = default;

M_Mesh* QK_MeshPreview::Mesh() {
    return fMeshLayer->VectorMesh();
}

bool QK_MeshPreview::CreateShape(bool filled) {
    M_Mesh& mesh = *Mesh();
    gBadSelectedShape = false;
    const std::vector<ShapeEdge> edges = SelectedEdges(mesh);
    // Dead ends cannot bound a fill: four selected segments with two dead ends leave 2, below the
    // 3 required. An outline needs just one segment of either kind.
    const size_t looped = edges.size() - std::ranges::count_if(edges, &ShapeEdge::IsDeadEnd);
    if (filled ? looped < kLeastFillEdges : edges.empty())
        return false;
    // Shapes are deselected before the duplicate test, so a refused duplicate still clears their
    // selection.
    for (const auto& shape : mesh.Shapes())
        shape->fSelected = false;
    if (HasFillOver(mesh, edges))
        return false;

    auto shape = std::make_unique<M_Shape>(0);
    if (VexoGlobals::NewShapeProperties)
        shape->CopyStyleProperties(VexoGlobals::NewShapeProperties, false, false, fDoc->Path());
    else
        ApplyToolStyle(shape->fMyStyle, 0);
    shape->SetCurFrame(0);
    shape->fHasFill = filled;
    shape->fHasOutline = true;
    shape->fMesh = &mesh;
    shape->AddEdges(edges);
    mesh.AddShape(std::move(shape));
    return true;
}

void QK_MeshPreview::AutoZoom() {
    if (!ViewImage())
        return;
    QK_Matrix transform;
    fMeshLayer->GetFullTransform(fDoc->CurFrame(), &transform, fDoc.get());
    QK_BBox box;
    for (const auto& point : Mesh()->Points())
        box.AccumulatePoint(transform.Transformed(point->fPos));
    fLayerGraphics->AttachToImage(ViewImage());
    // A single point spans no area to fit, so with fewer than two the document's frame is used.
    FitBoxInView(*fLayerGraphics, Mesh()->GetNumPoints() > 1 ? box : FrameBox(*fDoc));
}

bool QK_MeshPreview::PaintContents(QK_Graphics& g) {
    g.Clear(VexoGlobals::BackCol);
    PaintLayer(*fDoc, *fMeshLayer, PreviewQualityFlags() & ~LDQ_BRUSHES, kCurveTolerance);
    return true;
}
