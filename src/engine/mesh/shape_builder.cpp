/*
 * Turns the selected segments of a mesh into a shape. `BuildShapeFromSelection` gathers the edges,
 * builds a styled shape outside the mesh and tests it there. It then either copies the style onto
 * a shape that already has the same edges, or adds the new one and perhaps moves it behind the
 * outlines around it. The style comes from the template shape in `VexoGlobals` or, on request,
 * from the drawing tools, and that template is shared: its actions are cleared each time a shape
 * is made.
 */
#include "engine/mesh/shape_builder.h"

#include <algorithm>

#include "engine/mesh/m_mesh.h"
#include "engine/style/selected_style.h"
#include "engine/vexo_globals.h"

namespace {

constexpr int kFewestEdgesOfFill = 3;

std::vector<ShapeEdge> SelectedEdges(const M_Mesh& mesh, const MeshRegion& region) {
    std::vector<ShapeEdge> edges;
    // A region may reach past the mesh: the default end of `INT_MAX` becomes the number of curves.
    const int end = std::min(region.endCurve, mesh.GetNumCurves());
    for (int curveID = std::max(region.firstCurve, 0); curveID < end; ++curveID) {
        const M_Curve& curve = *mesh.GetCurve(curveID);
        for (int segment = 0; segment < curve.GetNumSegments(); ++segment) {
            if (!curve.IsSegmentSelected(segment))
                continue;
            edges.push_back({curveID, segment});
            if (curve.IsSegmentDeadEnd(segment))
                edges.back().flags = ShapeEdge::kDeadEnd;
        }
    }
    return edges;
}

// Takes the first link that is free or already names this style, so the same style is not linked
// twice. When two other styles hold both links, the shape stays as it is.
void InheritSelectedStyle(M_Shape& shape) {
    if (!gSelectedStyle)
        return;
    if (!shape.fInheritedStyle || shape.fInheritedStyle == gSelectedStyle) {
        shape.fInheritedStyle = gSelectedStyle;
        shape.fInheritedStyleName = gSelectedStyle->fUUID;
    } else if (!shape.fInheritedStyle2 || shape.fInheritedStyle2 == gSelectedStyle) {
        shape.fInheritedStyle2 = gSelectedStyle;
        shape.fInheritedStyleName2 = gSelectedStyle->fUUID;
    }
}

/// Leaves the colour one key, at the shape's frame, and makes it transparent before that.
void KeyFromFrameOn(AnimColor& channel, const ShapeRequest& request) {
    QK_ColorVector color = channel.GetValue(request.frame);
    channel.StartAt(request.frame, color);
    // A shape that starts at the layer's offset has no earlier time in which to hide.
    if (request.frame == request.frameOffset)
        return;
    color.a = 0;
    channel.SetValue(request.frameOffset, color);
    // Stepped, so with an offset of 0 and a start at frame 12 the colour appears at 12 at once
    // instead of fading in from 0.
    channel.SetKeyInterp(request.frameOffset, INTERP_STEP, -1, -1);
}

std::unique_ptr<M_Shape> NewStyledShape(const ShapeRequest& request) {
    auto shape = std::make_unique<M_Shape>(request.frame);
    // Has to come before the copy, or the template's keys would reach the new shape.
    ClearNewShapeActions();
    shape->CopyStyleProperties(VexoGlobals::NewShapeProperties, request.skipFillStyle, request.skipLineStyle);
    if (request.toolStyle && !VexoGlobals::NewShapeProperties)
        ApplyToolStyle(shape->fMyStyle, request.frame, !request.skipFillStyle, !request.skipLineStyle);
    InheritSelectedStyle(*shape);
    // Last of the colour steps, since it keys the colour that the ones above left at this frame.
    KeyFromFrameOn(shape->fMyStyle.fFillCol, request);
    KeyFromFrameOn(shape->fMyStyle.fLineCol, request);
    shape->SetCurFrame(request.frame);
    shape->fHasFill = request.filled;
    shape->fHasOutline = true;
    return shape;
}

// Compares the edges pairwise, so the same segments in another order are no match. The lowest
// index wins.
int FindTwin(const M_Mesh& mesh, const M_Shape& shape, bool matchUnfilled) {
    for (int shapeID = 0; shapeID < mesh.GetNumShapes(); ++shapeID) {
        const M_Shape& other = *mesh.GetShape(shapeID);
        if ((other.fHasFill || matchUnfilled) &&
            std::ranges::equal(other.Edges(), shape.Edges(), &ShapeEdge::IsSameSegment))
            return shapeID;
    }
    return -1;
}

/// Moves the front shape behind the outlines that cover its edges, if they cover all. Returns its index.
int SinkBehindOutlines(M_Mesh& mesh) {
    const int shapeID = mesh.GetNumShapes() - 1;
    M_Shape& shape = *mesh.GetShape(shapeID);
    int lowest = shapeID;
    for (const ShapeEdge& edge : shape.Edges()) {
        const auto covers = [&](const M_Shape& other) {
            return other.fHasOutline && other.ContainsEdge(edge.curveID, edge.segment);
        };
        int outlineID = shapeID - 1;
        // Looks from just below the front shape downwards for the nearest outline over this edge.
        while (outlineID >= 0 && !covers(*mesh.GetShape(outlineID)))
            --outlineID;
        // One edge without an outline is enough to leave the shape in front, with its own outline.
        if (outlineID < 0)
            return shapeID;
        // If shapes 4 and 2 cover the edges, the new one has to go behind 2, and 2 becomes its
        // index.
        lowest = std::min(lowest, outlineID);
    }
    shape.fHasOutline = false;
    mesh.PlaceShapeBehind(shapeID, lowest);
    return lowest;
}

}  // namespace

int BuildShapeFromSelection(M_Mesh& mesh, const ShapeRequest& request) {
    // Must run first: the dead ends it finds are read by `SelectedEdges` and decide whether a fill
    // is allowed.
    mesh.EvaluateDeadEnds(false, request.within.firstPoint, request.within.endPoint);
    const std::vector<ShapeEdge> edges = SelectedEdges(mesh, request.within);
    // Dead ends enclose nothing and do not count: four edges of which two are dead ends allow no
    // fill.
    const bool fillAllowed = std::ranges::count(edges, false, &ShapeEdge::IsDeadEnd) >= kFewestEdgesOfFill;
    if (edges.empty() || (request.filled && !fillAllowed))
        return -1;

    std::unique_ptr<M_Shape> shape = NewStyledShape(request);
    shape->fFillAllowed = fillAllowed;
    // The edges name curves by ID, so the shape needs its mesh before the closed test can look at
    // them.
    shape->fMesh = &mesh;
    shape->AddEdges(edges);
    if (request.filled && request.isClosed && !request.isClosed(*shape))
        return -1;

    // Comes after the early refusals, which thus leave the selection of shapes alone.
    for (const auto& other : mesh.Shapes())
        other->fSelected = false;
    if (const int twinID = FindTwin(mesh, *shape, request.matchUnfilled); twinID >= 0) {
        M_Shape& twin = *mesh.GetShape(twinID);
        twin.fSelected = true;
        twin.CopyStyleProperties(shape.get(), request.skipFillStyle, request.skipLineStyle);
        return twinID;
    }
    // Checked only after the search for a twin, so an existing fill can still be restyled when the
    // preview was open.
    if (request.filled && request.previewWasOpen)
        return -1;
    mesh.AddShape(std::move(shape));
    return request.filled && request.fillBehindOutlines ? SinkBehindOutlines(mesh) : mesh.GetNumShapes() - 1;
}

void ApplyToolStyle(M_Style& style, int frame, bool fill, bool line) {
    if (fill)
        style.fFillCol.StartAt(frame, QK_ColorVector(VexoGlobals::ToolFillCol));
    if (line) {
        style.fLineCol.StartAt(frame, QK_ColorVector(VexoGlobals::ToolLineCol));
        style.fLineWidth = VexoGlobals::ToolLineWidth;
    }
}

void ClearNewShapeActions() {
    M_Shape* model = VexoGlobals::NewShapeProperties;
    if (!model)
        return;
    model->fEffectScale.DeleteAllPoses();
    model->fEffectRotation.DeleteAllPoses();
    model->fEffectOffset.DeleteAllPoses();
    model->fMyStyle.fFillCol.DeleteAllPoses();
    model->fMyStyle.fLineCol.DeleteAllPoses();
}
