/*
 * Finds what lies under the mouse by drawing the candidates one by one into a private canvas and
 * asking after each whether it touched the watched pixels. A typical pick calls Watch to prepare
 * the canvas and the square around the point, then EnterLayer to take over the view's transform,
 * then draws and calls Pick. Shapes and layers are tried from the top down, so the first hit is
 * the one that the user sees. EdgeAlongLine and FloodSelect draw over the whole canvas instead and
 * search it for white pixels, and Face leaves the test to the layer's own drawing. All picks share
 * one canvas and one graphics, so a pick must finish before the next begins.
 */
#include "app/view/view_picker.h"

#include <algorithm>

#include "app/view/view_painter.h"
#include "base/util/in_reverse.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/mesh3d/pickable_faces.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/shape_painter.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr float kCurveTolerance = 10;
/// Drawing is clipped this far outside the watched pixels, which leaves room for markers.
constexpr int kClipMargin = 8;
constexpr int kStepsPerPixel = 3;
constexpr int kCrossingTolerance = 2;
constexpr float kBoneBulge = 0.075f;

/// The segments that an edge pick leaves out.
struct Skipped {
    // With fCurve 2 and nothing else set, all of curve 2 is left out; with fFirst 3 and fLast 5 as
    // well, only its segments 3 to 5. The default fCurve of -1 matches no curve, so nothing is
    // skipped.
    bool Has(int curve, int segment) const {
        const bool wholeCurve = fSegment == -1 && fFirst == -1 && fLast == -1;
        return curve == fCurve && (wholeCurve || segment == fSegment || (segment >= fFirst && segment <= fLast));
    }

    int fCurve = -1;
    int fSegment = -1;
    int fFirst = -1;
    int fLast = -1;
};

/// Draws segment after segment until `stop(curve, segment)` answers true.
template <class Stop>
void DrawSegments(XGraphics& g, const M_Mesh& mesh, const Skipped& skipped, Stop stop) {
    for (int curve = 0; curve < mesh.GetNumCurves(); ++curve) {
        for (int segment = 0; segment < mesh.GetCurve(curve)->GetNumSegments(); ++segment) {
            if (skipped.Has(curve, segment))
                continue;
            g.DrawBezier(mesh.GetCurve(curve)->ControlPoints(segment, true).data());
            if (stop(curve, segment))
                return;
        }
    }
}

// A stop that never answers true draws every segment that is not skipped.
void DrawSegments(XGraphics& g, const M_Mesh& mesh, const Skipped& skipped = {}) {
    DrawSegments(g, mesh, skipped, [](int, int) { return false; });
}

/// While it lives, a shape draws in opaque white.
class Silhouette {
public:
    // Each ScopedValue puts the shape's old value back when it is destroyed, also on an early
    // return, so a pick leaves the document's styles and selection as they were. The shape must
    // outlive this object.
    explicit Silhouette(M_Shape& shape)
        : fSelected(shape.fSelected, false),
          fDefineFill(shape.fMyStyle.fDefineFillCol, true),
          fDefineLine(shape.fMyStyle.fDefineLineCol, true),
          fFill(shape.fMyStyle.fFillCol.value, QK_ColorOps::White),
          fLine(shape.fMyStyle.fLineCol.value, QK_ColorOps::White) {}

private:
    ScopedValue<bool> fSelected;
    ScopedValue<bool> fDefineFill;
    ScopedValue<bool> fDefineLine;
    ScopedValue<rgb_color> fFill;
    ScopedValue<rgb_color> fLine;
};

// The edges are included: a reach of 1 covers 3 by 3 pixels.
QK_Rect SquareAround(QK_Point pt, int reach) {
    return {pt.x - reach, pt.y - reach, pt.x + reach, pt.y + reach};
}

/// The first white pixel of the square, column by column.
std::optional<QK_Point> WhitePixelIn(const XGraphics& g, const QK_Rect& square) {
    const QK_Rect bounds = g.Image()->Bounds();
    // The square is cut to the picture, so one that lies wholly outside gives no pixel instead of
    // reading past the edge.
    for (int x = std::max(square.left, 0); x <= std::min(square.right, bounds.right); ++x) {
        for (int y = std::max(square.top, 0); y <= std::min(square.bottom, bounds.bottom); ++y) {
            if (g.IsFullWhite({x, y}))
                return QK_Point(x, y);
        }
    }
    return std::nullopt;
}

// Looks at the four outermost rows and columns, each as a rectangle one pixel thick.
bool HasWhiteBorder(const XGraphics& g) {
    const QK_Rect r = g.Image()->Bounds();
    return WhitePixelIn(g, {0, 0, r.right, 0}) || WhitePixelIn(g, {0, r.bottom, r.right, r.bottom}) ||
           WhitePixelIn(g, {0, 0, 0, r.bottom}) || WhitePixelIn(g, {r.right, 0, r.right, r.bottom});
}

float DistanceToSegment(QK_Vector2 point, QK_Vector2 a, QK_Vector2 b) {
    const QK_Vector2 along = b - a;
    // The place of the nearest point along the segment, from 0 to 1. For a segment from (0, 0) to
    // (4, 0) and a point at (6, 0), 1.5 is clamped to 1 and the distance is 2. A segment without
    // length would divide by zero, so it counts as the point a.
    const float t = along.SquaredMag() > 0 ? std::clamp((point - a).Dot(along) / along.SquaredMag(), 0.0f, 1.0f) : 0;
    return (point - a - along * t).Mag();
}

/// What a click on a layer selects.
VexoLayer* ObjectThatHolds(VexoLayer* layer) {
    if (!layer->Parent())
        return layer;
    // In the panel view a panel holds what lies in it; elsewhere only the page does.
    const bool inPanelView = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL;
    // Take a shape in a group in a panel on a page. In the panel view the climb stops at the
    // group, since its parent is the panel; in the other views it goes on to the panel, whose
    // parent is the page.
    while (layer->Parent() && !PlixUtils::IsPage(layer->Parent()) &&
           !(inPanelView && (PlixUtils::IsPanel(layer) || PlixUtils::IsPanel(layer->Parent()))))
        layer = layer->Parent();
    // Null here means that a click on a floater selects nothing in the panel view.
    return inPanelView && PlixUtils::IsFloater(layer) ? nullptr : layer;
}

}  // namespace

// The view's graphics is held by reference and its size and transform are read at each pick, so it
// must outlive the picker.
ViewPicker::ViewPicker(VexoDoc* doc, const XGraphics& view)
    : fDoc(doc), fView(view), fGraphics(std::make_unique<XGraphics>()) {}

ViewPicker::~ViewPicker() = default;

VexoLayer* ViewPicker::SelLayer() const {
    return fDoc ? fDoc->SelLayer() : nullptr;
}

bool ViewPicker::IsShown(VexoLayer& layer) const {
    return layer.IsFullyVisible(fDoc, false, false, -1);
}

/// Gives the canvas one pixel for each point of the view, without clearing it.
bool ViewPicker::Prepare() {
    // Dividing by the pixel scaling lets mouse points serve directly as canvas pixels: a view of
    // 1600 by 1200 at scale 2 gets an 800 by 600 canvas.
    const int width = fView.Width() / fView.ViewPixelScaling();
    const int height = fView.Height() / fView.ViewPixelScaling();
    // Callers rely on this check: once Prepare or Watch has succeeded, they use fDoc without
    // testing it again.
    if (!fDoc || width <= 0 || height <= 0)
        return false;
    if (fCanvas.Width() != width || fCanvas.Height() != height)
        fCanvas.Initialize(width, height, 32);
    fGraphics->AttachToImage(fCanvas);
    MatchTargetSize(fScratch, *fGraphics);
    return fCanvas.IsValid();
}

/// Only the pixels near the point are cleared and drawn, so that a candidate costs little more than its outline.
bool ViewPicker::Watch(QK_Point pt, int tolerance) {
    if (!Prepare() || !fCanvas.Image()->Bounds().Contains(pt))
        return false;
    // A negative tolerance becomes 0. A huge one is cut to a reach that already covers the whole
    // canvas, so the sums in SquareAround cannot overflow.
    const int reach = std::clamp(tolerance, 0, fCanvas.Width() + fCanvas.Height());
    // For a point at (100, 50) and a tolerance of 4, hits count within 4 pixels, while drawing is
    // kept to 88 to 112 across and 38 to 62 down.
    const QK_Rect area = SquareAround(pt, reach + kClipMargin).Intersection(fCanvas.Image()->Bounds());
    const QK_image pixels = fCanvas.View(area);
    QK_ImageOps::Clear(&pixels, QK_ColorOps::Clear);
    // The clip and the picking square are given in canvas pixels, so the view transform is neutral
    // while they are set. EnterLayer then brings the real one, as often as a pick moves from layer
    // to layer.
    fGraphics->SetViewMode(VIEW_MODE_PIXEL);
    fGraphics->SetViewOffset(0, 0);
    fGraphics->SetViewZoom(1);
    fGraphics->SetViewRotation(0);
    fGraphics->BeginDraw();
    fGraphics->SetClipRect(area);
    fGraphics->BeginPicking(pt, reach);
    return true;
}

/// Null is the document's own space.
void ViewPicker::EnterLayer(VexoLayer* layer) {
    XGraphics& g = *fGraphics;
    g.SetViewMode(VIEW_MODE_VECTOR);
    // The same offset, zoom and rotation as the visible view, so that what is drawn here falls
    // where the user sees it.
    g.SetViewOffset(fView.ViewOffset().x, fView.ViewOffset().y);
    g.SetViewZoom(fView.ViewZoom());
    g.SetViewRotation(fView.ViewRotation());
    g.BeginDraw();
    if (layer) {
        QK_Matrix transform;
        layer->GetFullTransform(fDoc->CurFrame(), &transform, fDoc);
        g.ApplyMatrix(transform);
    }
    g.SetColor(QK_ColorOps::White);
    g.SetPenWidth(1);
    g.SetDrawMode(kDrawNormal);
    g.SetBezierTolerance(kCurveTolerance);
    // Smoothing would blend the edges of thin lines, and a blended pixel is no longer the full
    // white that WhitePixelIn looks for.
    g.SetSmoothing(false);
}

int ViewPicker::Point(QK_Point pt, int tolerance) {
    const M_Mesh* mesh = SelLayer() ? SelLayer()->VectorMesh() : nullptr;
    if (!mesh || !Watch(pt, tolerance))
        return -1;
    EnterLayer(SelLayer());
    // Where markers overlap, the lowest index wins.
    for (int index = 0; index < mesh->GetNumPoints(); ++index) {
        const QK_Vector2 position = mesh->GetPoint(index)->fPos;
        fGraphics->DrawMarker(position.x, position.y);
        if (fGraphics->Pick())
            return index;
    }
    return -1;
}

void ViewPicker::Edge(QK_Point pt, VexoLayer* layer, int* curveID, int* segID, int tolerance, int first, int last) {
    if (!fDoc || !layer || !layer->VectorMesh())
        return;
    // The IDs are input and output at once. What they hold on entry is left out of the search, so
    // a caller can look for a second edge at the same place, and they become -1 in the same step,
    // so a miss reports none. The returns above this leave them untouched.
    const Skipped skipped{std::exchange(*curveID, -1), std::exchange(*segID, -1), first, last};
    if (!Watch(pt, tolerance))
        return;
    EnterLayer(layer);
    DrawSegments(*fGraphics, *layer->VectorMesh(), skipped, [&](int curve, int segment) {
        if (!fGraphics->Pick())
            return false;
        *curveID = curve;
        *segID = segment;
        return true;
    });
}

QK_Point ViewPicker::EdgeAlongLine(QK_Point from, QK_Point to, VexoLayer* layer, int* curveID, int* segID, int first,
                                   int last) {
    // On this return the two IDs keep what the caller put in them.
    if (!layer || !layer->VectorMesh() || !Prepare())
        return from;
    // The line may cross any part of the view, so the whole canvas is cleared and drawn, without
    // the small clip that Watch sets.
    fCanvas.Clear(QK_ColorOps::Black);
    EnterLayer(layer);
    DrawSegments(*fGraphics, *layer->VectorMesh(), {*curveID, *segID, first, last});

    const QK_Vector2 start(from.x, from.y);
    const QK_Vector2 way = QK_Vector2(to.x, to.y) - start;
    const long steps = std::lround(way.Mag() * kStepsPerPixel);
    for (long step = 0; step <= steps; ++step) {
        // A line without length has 0 steps; the lower bound of 1 avoids 0 / 0, and its single
        // point is still tested.
        const QK_Vector2 at = start + way * (float(step) / std::max(steps, 1L));
        const QK_Point pixel(int(std::lround(at.x)), int(std::lround(at.y)));
        if (const std::optional<QK_Point> hit = WhitePixelIn(*fGraphics, SquareAround(pixel, 1))) {
            // A white pixel tells that some segment is there, but not which one. Edge draws them
            // again around it to find out, and the IDs still hold the segment to be left out,
            // because nothing has changed them since the call.
            Edge(*hit, layer, curveID, segID, kCrossingTolerance, first, last);
            return *hit;
        }
    }
    *curveID = -1;
    *segID = -1;
    return from;
}

VexoLayer* ViewPicker::FirstEdgeIn(VexoLayer& layer, QK_Point pt, int* curveID, int* segID, int tolerance) {
    // A layer that is not shown takes its children out of the search with it.
    if (!IsShown(layer))
        return nullptr;
    for (const auto& child : layer.Children()) {
        if (VexoLayer* found = FirstEdgeIn(*child, pt, curveID, segID, tolerance))
            return found;
    }
    // The IDs must be -1 here, or Edge would take them for segments to skip. GlobalEdge sets them
    // so, and each miss leaves them so.
    Edge(pt, &layer, curveID, segID, tolerance, -1, -1);
    return *curveID >= 0 ? &layer : nullptr;
}

VexoLayer* ViewPicker::GlobalEdge(QK_Point pt, int* curveID, int* segID, int tolerance) {
    *curveID = -1;
    *segID = -1;
    // Without a document the span is empty and the answer null. The layers are taken in their
    // stored order, where GlobalShape and GlobalLayer go in reverse.
    for (const auto& layer : fDoc ? fDoc->Layers() : LayerSpan()) {
        if (VexoLayer* found = FirstEdgeIn(*layer, pt, curveID, segID, tolerance))
            return found;
    }
    return nullptr;
}

/// A `plain` shape is drawn without the styles that it inherits.
int ViewPicker::TopShape(VexoLayer& layer, int highestIndex, bool plain, bool forceFill) {
    const M_Mesh& mesh = *layer.VectorMesh();
    const int count = mesh.GetNumShapes();
    EnterLayer(&layer);
    const DrawContext context{fDoc, fGraphics.get(), fScratch, {kDrawCurrent}, nullptr, nullptr};
    // With five shapes, a `highestIndex` of 2 tries 2, 1 and 0, so a caller can reach shapes
    // beneath an earlier hit. An index out of range, such as -1 or 7, starts at the top one, 4.
    for (int index = highestIndex >= 0 && highestIndex < count ? highestIndex : count - 1; index >= 0; --index) {
        M_Shape& shape = *mesh.GetShape(index);
        // Made anew for each shape, so that a shape has its own colours back before the next one
        // is drawn.
        const Silhouette silhouette(shape);
        // Forcing the fill lets a click inside a shape that has only an outline count as a hit.
        const ScopedValue filled(shape.fHasFill, shape.fHasFill || forceFill);
        const ScopedValue style(shape.fInheritedStyle, plain ? nullptr : shape.fInheritedStyle);
        const ScopedValue secondStyle(shape.fInheritedStyle2, plain ? nullptr : shape.fInheritedStyle2);
        if (!shape.fHidden)
            ShapePainter(static_cast<MeshLayer&>(layer), context, index, kDrawNormal, false).Paint();
        // Shapes drawn earlier in the loop were not hit, so a hit now can only come from this one.
        if (fGraphics->Pick())
            return index;
    }
    return -1;
}

int ViewPicker::Shape(QK_Point pt, int highestIndex, int tolerance) {
    if (!SelLayer() || !SelLayer()->VectorMesh() || !Watch(pt, tolerance))
        return -1;
    // With only fills and outlines on, effects that spread beyond a shape do not catch clicks
    // meant for another.
    const ScopedValue withoutEffects(VexoGlobals::QualityFlags, LDQ_FILLS | LDQ_OUTLINES);
    return TopShape(*SelLayer(), highestIndex, true, false);
}

M_Shape* ViewPicker::TopShapeIn(VexoLayer& layer, int highestIndex) {
    if (!IsShown(layer))
        return nullptr;
    // The children are searched before the layer's own mesh, the last one first. `highestIndex`
    // applies to each mesh separately.
    for (const auto& child : InReverse(layer.Children())) {
        if (M_Shape* found = TopShapeIn(*child, highestIndex))
            return found;
    }
    const int index = layer.VectorMesh() ? TopShape(layer, highestIndex, false, false) : -1;
    return index >= 0 ? layer.VectorMesh()->GetShape(index) : nullptr;
}

M_Shape* ViewPicker::GlobalShape(QK_Point pt, int highestIndex, int tolerance) {
    if (!Watch(pt, tolerance))
        return nullptr;
    for (const auto& layer : InReverse(fDoc->Layers())) {
        if (M_Shape* found = TopShapeIn(*layer, highestIndex))
            return found;
    }
    return nullptr;
}

VexoLayer* ViewPicker::TopLayerIn(VexoLayer& layer) {
    if (!IsShown(layer))
        return nullptr;
    if (layer.IsGroupType()) {
        const auto& group = static_cast<GroupLayer&>(layer);
        const int count = int(layer.Children().size());
        // Seen from outside, a panel is as large as its shape.
        const bool shapeOnly = VexoGlobals::PlixViewMode != PLIX_VIEW_PANEL && PlixUtils::IsPanel(&layer) &&
                               count > 0 && IsShown(*group.LayerByDepth(0));
        // For a panel seen from outside only depth 0 is tested, so content that reaches beyond the
        // panel's shape does not catch the click.
        for (int depth = shapeOnly ? 0 : count - 1; depth >= 0; --depth) {
            // A hit on the layer that masks a panel counts as a hit on the panel.
            if (VexoLayer* found = TopLayerIn(*group.LayerByDepth(depth)))
                return PlixUtils::IsLayerPanelMask(&layer, found) ? &layer : found;
        }
        return nullptr;
    }
    // A shape directly in a panel is treated as filled, so a click anywhere inside it counts.
    if (layer.VectorMesh())
        return TopShape(layer, -1, false, PlixUtils::IsPanel(layer.Parent())) >= 0 ? &layer : nullptr;

    // Other kinds of layer draw themselves. DrawMe brings in the layer's own transform, so the
    // graphics is set up in the parent's space, or the document's for a layer without a parent.
    EnterLayer(layer.Parent());
    VexoLayerDrawMode mode{kDrawCurrent};
    VexoDrawStatus status;
    layer.DrawMe(fDoc, fGraphics.get(), fScratch, &mode, &layer, &status, nullptr);
    return fGraphics->Pick() ? &layer : nullptr;
}

VexoLayer* ViewPicker::GlobalLayer(QK_Point pt, int tolerance) {
    if (!Watch(pt, tolerance))
        return nullptr;
    for (const auto& layer : InReverse(fDoc->Layers())) {
        // The topmost hit decides. If ObjectThatHolds answers null for it, the search ends with
        // null and does not go on to the layers beneath.
        if (VexoLayer* found = TopLayerIn(*layer))
            return ObjectThatHolds(found);
    }
    return nullptr;
}

int ViewPicker::Bone(QK_Point pt, QK_Vector2 layerPt, VexoLayer* boneLayer, bool exactOnly, int tolerance) {
    M_Skeleton* skeleton = fDoc && boneLayer ? boneLayer->Skeleton() : nullptr;
    if (!skeleton)
        return -1;
    // A point outside the canvas does not end the search, because the nearest bone is measured
    // from `layerPt`, in the layer's own units, and needs no pixels.
    const bool inView = Watch(pt, tolerance);
    EnterLayer(boneLayer);
    const bool animating = fDoc->CurFrame() > 0;
    int nearest = -1;
    float leastDistance = std::numeric_limits<float>::infinity();
    for (int index = skeleton->GetNumBones() - 1; index >= 0; --index) {
        if (!skeleton->GetBone(index))
            continue;
        const M_Bone& bone = *skeleton->GetBone(index);
        const bool controlled =
            bone.fAngleControlParent >= 0 || bone.fPosControlParent >= 0 || bone.fBoneDynamics.value;
        // Skipped for both the exact hit and the nearest bone, and only after frame 0.
        if (VexoGlobals::HideControlledBones && animating && controlled)
            continue;
        const QK_Matrix& matrix = animating || fDoc->IsBoneToolActive() ? bone.fMovedMatrix : bone.fRestMatrix;
        const float bulge = kBoneBulge * bone.fLength;
        // The two ends, and a corner on each side near the start: a bone of length 2 bulges at
        // (0.15, 0.15) and (0.15, -0.15).
        QK_Vector2 corners[] = {{0, 0}, {bone.fLength, 0}, {bulge, bulge}, {bulge, -bulge}};
        for (QK_Vector2& corner : corners)
            matrix.Transform(corner);
        // Six lines join each pair of corners, which gives the outline and both diagonals, so a
        // click near the middle of a thin bone also hits.
        for (int from = 0; inView && from < 4; ++from) {
            for (int to = from + 1; to < 4; ++to)
                fGraphics->DrawLine(corners[from].x, corners[from].y, corners[to].x, corners[to].y);
        }
        if (inView && fGraphics->Pick())
            return index;
        // The loop runs down from the last bone and equal distances replace the earlier find, so
        // where two bones share a joint the lower index wins.
        if (const float distance = DistanceToSegment(layerPt, corners[0], corners[1]); distance <= leastDistance) {
            leastDistance = distance;
            nearest = index;
        }
    }
    return exactOnly ? -1 : nearest;
}

int ViewPicker::Face(QK_Point pt, int tolerance) {
    VexoLayer* layer = SelLayer();
    // Null both for no selection and for a layer whose faces cannot be picked.
    const auto* faces = dynamic_cast<const PickableFaces*>(layer);
    if (!faces || !Prepare())
        return -1;
    const ScopedValue quality(VexoGlobals::QualityFlags, LDQ_FILLS | LDQ_IMAGES);
    fGraphics->Raster3D();
    fCanvas.Clear(QK_ColorOps::Black);
    EnterLayer(layer->Parent());
    fGraphics->BeginZPicking(pt, tolerance);
    // An eye left over from stereo drawing would shift the picture away from the mouse.
    fDoc->SetCurrentStereoView(kStereoOff);
    VexoLayerDrawMode mode{kDrawForPicking};
    VexoDrawStatus status;
    layer->DrawMe(fDoc, fGraphics.get(), fScratch, &mode, layer, &status, nullptr);
    // `faces` is the same object as the layer, and its answer is read only after DrawMe has done
    // the picking.
    return faces->PickedFace();
}

void ViewPicker::FloodSelect(QK_Point pt, int distance) {
    M_Mesh* mesh = SelLayer() ? SelLayer()->VectorMesh() : nullptr;
    if (!mesh || !Prepare())
        return;
    XGraphics& g = *fGraphics;
    // The old selection goes first, so a fill that fails or leaks leaves nothing selected.
    mesh->SelectNone();
    fCanvas.Clear(QK_ColorOps::Clear);
    EnterLayer(SelLayer());
    // Red edges stop the fill without being white themselves, so any white pixel found later
    // belongs to the filled region.
    g.SetColor(QK_ColorOps::Red);
    DrawSegments(g, *mesh);
    g.SetColor(QK_ColorOps::White);
    // White on the border means that the fill ran out of the view, so the curves do not enclose
    // the point there.
    if (!g.FloodFill(pt.x, pt.y) || HasWhiteBorder(g))
        return;

    for (const auto& curve : mesh->Curves()) {
        for (int segment = 0; segment < curve->GetNumSegments(); ++segment) {
            // The midpoint stands for the whole segment: if a filled pixel lies within `distance`
            // of it, the segment counts as bordering the region. The conversion relies on the
            // layer's transform, still in force from EnterLayer.
            QK_Point middle;
            if (!g.WorldToScreen(curve->PointOnSegment(segment, 0.5f), middle) ||
                !WhitePixelIn(g, SquareAround(middle, distance)))
                continue;
            curve->GetPoint(segment)->fSelected = true;
            // The closing segment of a closed curve selects its start alone.
            if (segment + 1 < curve->GetNumPoints())
                curve->GetPoint(segment + 1)->fSelected = true;
        }
    }
}
