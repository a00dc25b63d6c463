// The construction curves and point markers of the edit view.

#include <optional>

#include "engine/draw/x_graphics.h"
#include "engine/layer/vector/current_tool.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/shape_painter.h"
#include "engine/skeleton/bone_tag_color.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kMarkerSize = 3;
// Larger than kMarkerSize, so that a bone's colour drawn on top at size 3 leaves a rim of the
// marker beneath.
constexpr float kBoundMarkerSize = 4;

// A null `profile` draws the plain curve.
void DrawCurve(XGraphics& g, M_Curve& curve, M_Curve* profile) {
    for (int segment = 0; segment < curve.GetNumSegments(); ++segment) {
        if (curve.IsSegmentHidden(segment))
            continue;
        if (!profile) {
            g.DrawBezier(curve.ControlPoints(segment, true).data());
            continue;
        }
        // The profile runs along the whole curve, so each segment passes its own range of it.
        // Drawing by segments lets hidden ones be left out.
        float start = 0;
        float end = 0;
        curve.GetSegmentRange(segment, &start, &end);
        g.DrawBezierWithProfile(&curve, profile, curve.fProfileRepeat, start, end);
    }
}

void FillMarker(XGraphics& g, QK_Vector2 at, float size, rgb_color color) {
    g.SetColor(color);
    g.FillFatMarker(at.x, at.y, size);
}

/// While the user binds points, each shows whether it has a bone, and that bone's colour.
void DrawBindingMarker(XGraphics& g, const M_Point& point, const M_Skeleton& skeleton) {
    const bool bound = point.fParent >= 0;
    // A selected point gives up its bone's colour for the selection colour; only the size, 4 or 3,
    // still tells whether it is bound.
    if (point.fSelected)
        return FillMarker(g, point.fPos, bound ? kBoundMarkerSize : kMarkerSize, VexoGlobals::SelCol);
    if (!bound) {
        g.SetColor(VexoGlobals::ElemCol);
        return g.DrawMarker(point.fPos.x, point.fPos.y);
    }
    FillMarker(g, point.fPos, kBoundMarkerSize, VexoGlobals::ElemCol);
    // The point's bone number may lead to no bone, and a bone may have no tag colour; the marker
    // then stays in ElemCol.
    const M_Bone* bone = skeleton.GetBone(point.fParent);
    if (const std::optional<rgb_color> color = bone ? BoneTagColor(bone->Tags()) : std::nullopt)
        FillMarker(g, point.fPos, kMarkerSize, *color);
}

void DrawEditMarker(XGraphics& g, const M_Point& point) {
    g.SetColor(point.fSelected ? VexoGlobals::SelCol : VexoGlobals::ElemCol);
    if (point.fSelected)
        g.DrawFatMarker(point.fPos.x, point.fPos.y, kMarkerSize);
    else
        g.DrawMarker(point.fPos.x, point.fPos.y);
}

}  // namespace

void MeshLayer::DrawCurves(const DrawContext& context) {
    XGraphics& g = *context.fGraphics;
    const bool edited = context.fMode.fType == kDrawOverlay;
    rgb_color color = edited ? VexoGlobals::ElemCol : VexoGlobals::InacCol;
    if (context.fMode.IsOnionSkin()) {
        color = VexoGlobals::OnionSkinColor;
        color.a = RoundToByte(VexoGlobals::OnionSkinOpacity * 255);
    }

    g.SetPenWidth(context.fMode.IsOnionSkin() ? 2 : 1);
    // The cached profile pointers are refreshed by CacheProfileCurves, which DrawMe calls before
    // any drawing.
    for (const auto& curve : fMesh.Curves()) {
        g.SetColor(color);
        DrawCurve(g, *curve, curve->fCachedProfileCurve);
        // In the overlay the plain curve is drawn over its profiled form, to show where the points
        // really lead. This changes the colour, which is why it is set again for each curve.
        if (edited && curve->fCachedProfileCurve) {
            g.SetColor(VexoGlobals::InacCol);
            DrawCurve(g, *curve, nullptr);
        }
    }
    g.SetPenWidth(1);
}

/// The markers of a freehand stroke would hide it while it is being drawn.
int MeshLayer::CountMarkedPoints(const DrawContext& context) {
    const int all = fMesh.GetNumPoints();
    const bool dragging = context.fStatus && context.fStatus->fState == VexoDrawStatus::kDragging;
    // A draw without a status counts as not dragging. Clearing the base here lets the next stroke
    // record its own.
    if (!dragging || context.fDoc->fCurrentToolName != kFreehandTool) {
        fFreehandBasePoints.reset();
        return all;
    }
    if (!fFreehandBasePoints)
        fFreehandBasePoints = all;
    // The new stroke is taken to be the last curve. If the drag's first draw finds 20 points, and
    // a later one finds 35 with the last curve starting at point 20, the result is 20 and points 0
    // to 19 keep their markers. Until points are added, all are marked.
    return all > *fFreehandBasePoints && !fMesh.Curves().empty() ? fMesh.Curves().back()->GetPointID(0) : all;
}

void MeshLayer::DrawPoints(const DrawContext& context) {
    if (context.fMode.IsOnionSkin() || (context.fStatus && context.fStatus->fState == VexoDrawStatus::kPlaying))
        return;
    XGraphics& g = *context.fGraphics;
    const bool binding = fParentBone == kNoParentBone && context.fDoc->fCurrentToolName == kBindPointsTool;
    // Without a controlling skeleton the points get the usual edit markers, even under the binding
    // tool.
    const M_Skeleton* skeleton = binding ? ControllingSkeleton() : nullptr;

    // Serves the markers drawn outside the overlay; the two marker functions set colours of their
    // own.
    g.SetColor(VexoGlobals::InacCol);
    for (int id = 0, count = CountMarkedPoints(context); id < count; ++id) {
        const M_Point& point = *fMesh.GetPoint(id);
        if (point.fHidden)
            continue;
        if (context.fMode.fType != kDrawOverlay)
            g.DrawMarker(point.fPos.x, point.fPos.y);
        else if (skeleton)
            DrawBindingMarker(g, point, *skeleton);
        else
            DrawEditMarker(g, point);
    }
}
