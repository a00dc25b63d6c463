/*
 * Turns mouse drags, wheel steps, pinches and framing requests into a new offset, zoom or rotation
 * of the view's graphics, or into new angles and a new distance for the document's outside view. A
 * drag begins with a Down call, which stores the point, the offset and one starting value through
 * BeginDrag; the Moved calls then work from that stored state, so they mean nothing without it.
 * Pans, zooms and orbits are computed afresh from the start of the drag, while a rotation adds up
 * small turns in fDownValue. Reset and RecallPageView set the whole framing instead, the first
 * from a box, the second from what the page's metadata holds.
 */
#include "app/view/view_navigator.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "platform/input_codes.h"

namespace {

constexpr float kHalfTurn = float(kPi);
constexpr float kFittingZoom = 0.9f;
constexpr float kLeastZoom = 0.01f;
constexpr float kMostBoxZoom = 10000;
constexpr float kLeastDistance = 0.01f;
// Just short of a quarter turn, about 1.56 radians, so that OrbitMoved never pitches the eye
// straight up or down.
constexpr float kSteepestOrbit = kHalfTurn / 2 - 0.01f;
constexpr float kRotationSnap = kHalfTurn / 4;
constexpr float kZoomInRate = 3;  ///< For a drag across the whole view.
constexpr float kZoomOutRate = 1.5f;
constexpr float kWheelZoomRate = 0.2f;
constexpr float kWheelPanRate = 0.02f;
constexpr float kMagnifyRate = 0.75f;
constexpr float kPagePartWithoutGuides = 0.3f;
constexpr float kTinyDivisor = 0.000001f;

/// The zoom multiplied by `factor`, which never grows past the box's limit, so that no number of steps reaches
/// infinity, where no zoom comes back from and which the page's saved view would keep; a zoom from beyond that limit
/// is not brought back to it.
float ScaledZoom(float zoom, float factor) {
    // From 9000, a factor of 2 gives 10000 and not 18000. From 20000 the same factor changes
    // nothing, while 0.5 gives 10000. A factor of zero or less passes through here, and SetZoom
    // lifts the result to its minimum.
    return factor > 1 ? std::min(zoom * factor, std::max(zoom, kMostBoxZoom)) : zoom * factor;
}

struct MemoryKeys {
    const char* fOffset;
    const char* fZoom;
};

// The panel view would get the director's keys, so both callers deal with that mode before they
// ask.
MemoryKeys KeysOfViewMode() {
    if (VexoGlobals::PlixViewMode == PLIX_VIEW_CAMERA)
        return {"camera_view_offset", "camera_view_zoom"};
    return {"director_view_offset", "director_view_zoom"};
}

QK_Matrix FullTransform(VexoDoc& doc, VexoLayer& layer) {
    QK_Matrix matrix;
    layer.GetFullTransform(doc.CurFrame(), &matrix, &doc);
    return matrix;
}

/// The point of the plane z = 0 that `matrix` shows at `seen`. Beyond the horizon it lies very far away.
QK_Vector2 Unproject(const QK_Matrix& matrix, QK_Vector2 seen) {
    // A plane point (x, y) maps to x times the first image plus y times the second plus the third,
    // so these three vectors describe the whole plane.
    float x[] = {1, 0, 0, 0};
    float y[] = {0, 1, 0, 0};
    float origin[] = {0, 0, 0, 1};
    // Subtracting `seen` times the fourth coordinate turns the perspective division into a linear
    // equation, x * a + y * b = c. The arrays are transformed in place, and their fourth
    // coordinates are needed again for the depth.
    const auto project = [&](float* v) {
        matrix.TransformHomo(v);
        return QK_Vector2(v[0], v[1]) - seen * v[3];
    };
    const QK_Vector2 a = project(x);
    const QK_Vector2 b = project(y);
    const QK_Vector2 c = -project(origin);
    // Cramer's rule for the two unknowns. With an identity matrix and `seen` at (3, 2), a is (1,
    // 0), b is (0, 1) and c is (3, 2), which gives (3, 2) back.
    const QK_Vector2 point = QK_Vector2(c.Cross(b), a.Cross(c)) / a.Cross(b);
    // A plane seen edge-on makes a and b parallel, and the division by zero yields infinity or
    // NaN.
    if (!point.IsFinite())
        return seen;
    const float depth = x[3] * point.x + y[3] * point.y + origin[3];
    // A negative depth puts the solution behind the eye, on the wrong side. Dividing by it flips
    // the direction, and the tiny divisor pushes the point far out: (2, 0) at depth -0.5 becomes
    // (-4000000, 0).
    return depth < 0 ? point / depth / kTinyDivisor : point;
}

/// The panel view needs a panel, and selects the page's first one if it must.
QK_BBox BoxOfViewMode(VexoDoc& doc) {
    VexoLayer* page = PlixUtils::CurrentPage(&doc);
    if (page && VexoGlobals::PlixViewMode == PLIX_VIEW_DIRECTOR) {
        QK_BBox box = PlixUtils::PageBounds(page);
        // Without guides both corners shrink towards the origin, so a page from -1 to 1 is framed
        // as -0.3 to 0.3, which fills the view with its middle.
        const float part = VexoGlobals::PageGuidesOn ? 1 : kPagePartWithoutGuides;
        box.fMin = box.fMin * part;
        box.fMax = box.fMax * part;
        return box;
    }
    if (page && VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL) {
        // This changes the document's selection, and Reset reads the selection only afterwards, so
        // a panel chosen here is also the layer that it frames.
        if (!PlixUtils::CurrentPanel(&doc) && PlixUtils::CountPanels(page) > 0)
            doc.SetSelLayer(PlixUtils::GetPanel(page, 0));
        if (VexoLayer* panel = PlixUtils::CurrentPanel(&doc))
            return PlixUtils::PanelBoundsWithTransform(panel, 0);
    }
    return FrameBox(doc);
}

QK_BBox BoxOfLayer(VexoDoc& doc, VexoLayer& layer, bool selectedOnly, QK_BBox usual) {
    const QK_Matrix transform = FullTransform(doc, layer);
    const M_Mesh* mesh = layer.VectorMesh();
    if (!mesh) {
        // A layer without a mesh has no points to measure, so the usual box is moved by the
        // position of the layer's origin and keeps its size.
        const QK_Vector3 shift(transform.Transformed(layer.Origin()));
        usual.fMin += shift;
        usual.fMax += shift;
        return usual;
    }
    QK_BBox box;
    int count = 0;
    for (const auto& point : mesh->Points()) {
        if (point->fSelected || !selectedOnly) {
            box.AccumulatePoint(transform.Transformed(point->fPos));
            ++count;
        }
    }
    // One point has no extent to fit. With a single selected point the call repeats for all
    // points, and if the mesh holds fewer than two, the usual box is taken. The second call passes
    // false, so the recursion ends there.
    if (count > 1)
        return box;
    return selectedOnly ? BoxOfLayer(doc, layer, false, usual) : usual;
}

}  // namespace

QK_BBox FrameBox(const VexoDoc& doc) {
    QK_BBox box;
    box.AccumulatePoint(QK_Vector2(-doc.AspectRatio(), -1));
    box.AccumulatePoint(QK_Vector2(doc.AspectRatio(), 1));
    return box;
}

void FitBoxInView(QK_Graphics& graphics, const QK_BBox& box) {
    const QK_Vector2 center = box.Center2D();
    const QK_Vector2 half = box.Extent().XY() / 2;
    float zoom = kFittingZoom;
    // At zoom 1 the view reaches 1 unit up and down from its centre, and its aspect ratio
    // sideways. For 1600 by 800 pixels and a box with half sizes 4 and 1, the smaller of 2 / 4 and
    // 1 / 1 is 0.5, so the zoom is 0.45. A box without width or height, such as two points in a
    // vertical line, keeps the plain fitting zoom.
    if (half.x > 0 && half.y > 0 && graphics.Height() > 0)
        zoom *= std::min(float(graphics.Width()) / graphics.Height() / half.x, 1 / half.y);
    graphics.SetViewOffset(-center.x, -center.y);
    graphics.SetViewZoom(std::max(zoom, kLeastZoom));
    // The fit above is worked out for an upright view.
    graphics.SetViewRotation(0);
}

// The document is not consulted here, so the view has no framing of its own until Reset or
// RecallPageView runs. The graphics is held by reference and must outlive the navigator.
ViewNavigator::ViewNavigator(VexoDoc* doc, void* viewKey, QK_Graphics& graphics, std::function<void()> redraw)
    : fDoc(doc), fViewKey(viewKey), fGraphics(graphics), fRedraw(std::move(redraw)) {
    fGraphics.SetViewMode(VIEW_MODE_VECTOR);
    fGraphics.SetViewZoom(kFittingZoom);
}

QK_Vector2 ViewNavigator::World(QK_Point pt) const {
    QK_Vector2 world;
    fGraphics.ScreenToWorld(pt, world);
    return world;
}

/// In points, and never 0.
QK_Vector2 ViewNavigator::Size() const {
    return QK_Vector2(std::max(fGraphics.Width(), 1), std::max(fGraphics.Height(), 1)) / fGraphics.ViewPixelScaling();
}

void ViewNavigator::SetOffset(QK_Vector2 offset) {
    fGraphics.SetViewOffset(offset.x, offset.y);
}

// Bounds the zoom from below only; the upper limit is kept by ScaledZoom and ZoomUp.
void ViewNavigator::SetZoom(float zoom) {
    fGraphics.SetViewZoom(std::max(zoom, kLeastZoom));
}

QK_Vector2 ViewNavigator::Point2Vec(QK_Point pt, const QK_Matrix* matrix) const {
    // A given matrix wins over the selected layer's transform at the current frame; with neither,
    // the answer is the plain world point.
    if (matrix)
        return Unproject(*matrix, World(pt));
    return fDoc && fDoc->SelLayer() ? Unproject(FullTransform(*fDoc, *fDoc->SelLayer()), World(pt)) : World(pt);
}

void ViewNavigator::Reset(int framing) {
    if (fDoc) {
        fDoc->SetCurView(fViewKey);
        fDoc->EnableOutsideView(false);
        // Computed even when a layer is to be framed, because BoxOfLayer falls back on it.
        QK_BBox box = BoxOfViewMode(*fDoc);
        if ((framing == kFrameAllPoints || framing == kFrameSelectedPoints) && fDoc->SelLayer())
            box = BoxOfLayer(*fDoc, *fDoc->SelLayer(), framing == kFrameSelectedPoints, box);
        FitBoxInView(fGraphics, box);
    }
    fRedraw();
}

bool ViewNavigator::RecallPageView() {
    const VexoLayer* page = PlixUtils::CurrentPage(fDoc);
    if (!page || (fLastPage == page->UUID() && fLastViewMode == VexoGlobals::PlixViewMode))
        return true;
    // Noted before the metadata is read, so a page without a saved view answers false once, and
    // then true until the page or the mode changes.
    fLastPage = page->UUID();
    fLastViewMode = VexoGlobals::PlixViewMode;
    if (fLastViewMode == PLIX_VIEW_PANEL)
        return true;

    const MemoryKeys keys = KeysOfViewMode();
    QK_Vector2 offset;
    float zoom = 0;
    if (!page->Metadata()->Get(keys.fOffset, &offset) || !page->Metadata()->Get(keys.fZoom, &zoom))
        return false;
    // Both values are checked before either is applied, so a damaged entry leaves the view as it
    // was.
    if (!offset.IsFinite() || !std::isfinite(zoom) || zoom <= 0)
        return false;
    SetOffset(offset);
    fGraphics.SetViewZoom(zoom);
    return true;
}

void ViewNavigator::RememberPageView() const {
    VexoLayer* page = PlixUtils::CurrentPage(fDoc);
    if (!page)
        return;
    if (VexoGlobals::PlixViewMode != PLIX_VIEW_PANEL) {
        const MemoryKeys keys = KeysOfViewMode();
        page->Metadata()->Set(keys.fOffset, fGraphics.ViewOffset());
        page->Metadata()->Set(keys.fZoom, fGraphics.ViewZoom());
    } else if (const VexoLayer* panel = PlixUtils::CurrentPanel(fDoc)) {
        page->Metadata()->Set("last_edited_panel", panel->UUID());
    }
}

void ViewNavigator::BeginDrag(QK_Point pt, float value) {
    fDownPoint = pt;
    fLastPoint = pt;
    fDownOffset = fGraphics.ViewOffset();
    fDownValue = value;
}

void ViewNavigator::DragOffsetTo(QK_Point pt) {
    fLastPoint = pt;
    // Both points go through the same current view, so its offset cancels in their difference, and
    // earlier moves of the drag leave no trace in the result.
    SetOffset(fDownOffset + World(pt) - World(fDownPoint));
}

void ViewNavigator::PanDown(QK_Point pt) {
    BeginDrag(pt, 0);
}

void ViewNavigator::PanMoved(QK_Point pt) {
    DragOffsetTo(pt);
    fRedraw();
}

void ViewNavigator::ZoomDown(QK_Point pt) {
    BeginDrag(pt, fGraphics.ViewZoom());
    // Fixed when the button goes down, so that changing the setting during a drag does not change
    // what the drag does.
    fDraggingZoomBox = VexoGlobals::ZoomBox;
}

void ViewNavigator::ZoomMoved(QK_Point pt) {
    fLastPoint = pt;
    if (!fDraggingZoomBox) {
        const float across = (pt.x - fDownPoint.x) / Size().x;
        // Half the width to the right multiplies the starting zoom by 2.5, half to the left by
        // 0.25. From two thirds to the left the factor is zero or less, and SetZoom holds the
        // minimum.
        SetZoom(ScaledZoom(fDownValue, 1 + across * (across > 0 ? kZoomInRate : kZoomOutRate)));
    }
    fRedraw();
}

void ViewNavigator::ZoomUp() {
    // Clearing the flag here also makes ZoomBox return nothing from now on.
    if (!std::exchange(fDraggingZoomBox, false))
        return;
    // Both corners must be converted before SetOffset, which changes what World returns.
    const QK_Vector2 from = World(fDownPoint);
    const QK_Vector2 to = World(fLastPoint);
    SetOffset(-(from + to) / 2);
    // The band's diagonal is fitted to the view's height of 2 units: a diagonal of 0.5 gives zoom
    // 4. A click without a drag has length 0, and the lower bound of 0.0002 turns that into 10000
    // rather than a division by zero.
    SetZoom(2 / std::max((to - from).Mag(), 2 / kMostBoxZoom));
}

std::optional<QK_Rect> ViewNavigator::ZoomBox() const {
    QK_Rect box(fDownPoint.x, fDownPoint.y, fLastPoint.x, fLastPoint.y);
    box.Normalize();
    return fDraggingZoomBox ? std::optional(box) : std::nullopt;
}

void ViewNavigator::RotateDown(QK_Point pt) {
    BeginDrag(pt, fGraphics.ViewRotation());
}

void ViewNavigator::RotateMoved(QK_Point pt) {
    // Adding the offset makes both vectors start at the centre of the view. Measuring from the
    // previous point, not the first one, lets a drag go on past half a turn, where atan2 would
    // wrap.
    const QK_Vector2 from = World(std::exchange(fLastPoint, pt)) + fGraphics.ViewOffset();
    const QK_Vector2 to = World(pt) + fGraphics.ViewOffset();
    fDownValue += std::atan2(from.Cross(to), from.Dot(to));
    const bool snap = fModifiers & MODIFIER_SHIFT;
    // Only the shown angle snaps, so 60 degrees shows as 45. The sum stays unrounded; otherwise
    // small moves would be rounded away and lost.
    fGraphics.SetViewRotation(snap ? std::round(fDownValue / kRotationSnap) * kRotationSnap : fDownValue);
    fRedraw();
}

void ViewNavigator::EnterOutsideView() {
    // Needs a document, which both callers check. A pan or zoom left from the page must not
    // displace the outside view.
    fDoc->EnableOutsideView(true);
    SetOffset({});
    SetZoom(1);
}

void ViewNavigator::OrbitDown(QK_Point pt) {
    if (!fDoc)
        return;
    if (!fDoc->IsOutsideViewEnabled()) {
        EnterOutsideView();
        fRedraw();
    }
    // Must come before GetOutsideView, which replaces the offset and the value stored here with
    // the orbit's angles and distance.
    BeginDrag(pt, 0);
    QK_Vector3 target;
    fDoc->GetOutsideView(&fDownOffset.x, &fDownOffset.y, &fDownValue, &target);
}

void ViewNavigator::OrbitMoved(QK_Point pt) {
    if (!fDoc)
        return;
    const float across = (pt.x - fDownPoint.x) / Size().x;
    const float down = (pt.y - fDownPoint.y) / Size().y;
    if (fModifiers & MODIFIER_OPTION) {
        // Dragging down half the height halves the distance; a full height or more stops at the
        // least distance. The angles are those of the start of the drag.
        fDoc->SetOutsideView(fDownOffset.x, fDownOffset.y, std::max(fDownValue * (1 - down), kLeastDistance), nullptr);
    } else {
        // The full height is worth half a turn and the full width a whole one. The pitch is
        // clamped, while the other angle may run on without limit.
        const float pitch = std::clamp(fDownOffset.x - down * kHalfTurn, -kSteepestOrbit, kSteepestOrbit);
        fDoc->SetOutsideView(pitch, fDownOffset.y - across * 2 * kHalfTurn, fDownValue, nullptr);
    }
    fDoc->DepthSort();
    fRedraw();
}

void ViewNavigator::SetOutsideView(float angleX, float angleY) {
    if (!fDoc)
        return;
    // Entered anew even when it is already on, unlike in OrbitDown, so the offset and zoom start
    // over as well.
    fDoc->EnableOutsideView(false);
    EnterOutsideView();
    QK_Vector2 oldAngles;
    QK_Vector3 target;
    float distance = 0;
    fDoc->GetOutsideView(&oldAngles.x, &oldAngles.y, &distance, &target);
    fDoc->SetOutsideView(angleX, angleY, distance, nullptr);
    fRedraw();
}

void ViewNavigator::ZoomBy(float factor) {
    SetZoom(ScaledZoom(fGraphics.ViewZoom(), factor));
    fRedraw();
}

void ViewNavigator::Wheel(float distance, float sideways, unsigned modifiers) {
    // With Command, the wheel's main direction moves the view sideways and `sideways` is ignored.
    // Option is tested next and zooms whatever this holds.
    const QK_Vector2 way = modifiers & MODIFIER_COMMAND ? QK_Vector2(distance, 0) : QK_Vector2(-sideways, distance);
    if (modifiers & MODIFIER_OPTION)
        SetZoom(ScaledZoom(fGraphics.ViewZoom(), 1 + kWheelZoomRate * distance));
    else
        SetOffset(fGraphics.ViewOffset() + way * kWheelPanRate / fGraphics.ViewZoom());
    fRedraw();
}

void ViewNavigator::Magnify(float amount) {
    SetZoom(ScaledZoom(fGraphics.ViewZoom(), 1 + kMagnifyRate * amount));
    fRedraw();
}

void ViewNavigator::TouchDown(QK_Point center, float spread) {
    BeginDrag(center, fGraphics.ViewZoom());
    fDownSpread = spread;
}

void ViewNavigator::TouchMoved(QK_Point center, float spread) {
    DragOffsetTo(center);
    // A single finger has spread 0 and only pans, which also avoids dividing by zero. Fingers that
    // go from 100 to 150 apart make the starting zoom 1.5 times as large.
    if (spread > 0 && fDownSpread > 0)
        fGraphics.SetViewZoom(fDownValue * spread / fDownSpread);
}
