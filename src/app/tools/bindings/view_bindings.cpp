/*
 * Registers the edit view for scripts as a kind of QK_View, with its drawing, picking and
 * navigation methods. Most methods are bound directly; lambdas adapt those that report through
 * pointers, accept nil or need a check first. BindEditView creates the class once and the three
 * helpers add to it.
 */
#include "app/tools/bindings/plix_families.h"
#include "app/view/plix_view.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

/// The place of the picking methods' tolerance among their parameters, in pixels.
constexpr int kTolerance = 3;

using ViewClass = LuaClass<PlixView, QK_View>;

// Refresh is bound through a lambda so that scripts see it without parameters; the other methods
// keep their C++ form.
void BindDrawing(ViewClass& view) {
    view.Method("Refresh", [](PlixView& self) { self.Refresh(); })
        .Method("DrawMe", &PlixView::DrawMe)
        .Method("QualityFlags", &PlixView::QualityFlags)
        .Method("SetQualityFlags", &PlixView::SetQualityFlags)
        .Method("SetTracingImage", &PlixView::SetTracingImage)
        .Method("IsTracingEnabled", &PlixView::IsTracingEnabled)
        .Method("TurnTracingOn", &PlixView::TurnTracingOn)
        .Method("IsTracingOn", &PlixView::IsTracingOn)
        .Method("IsStereoEnabled", &PlixView::IsStereoEnabled)
        .Method("TurnStereoOn", &PlixView::TurnStereoOn)
        .Method("IsStereoOn", &PlixView::IsStereoOn);
}

// The edge methods write curve and segment through pointers. Their lambdas take references
// instead, so that the view is given valid addresses every time. Where a list of defaults ends in
// kTolerance, leaving the tolerance out means 3; PickShape called with a point alone runs with -1
// and 3.
void BindPicking(ViewClass& view) {
    view.Method("PickPoint", &PlixView::PickPoint, {kTolerance})
        .Method("PickEdge",
                [](PlixView& self, QK_Point pt, int& curve, int& segment, int tolerance) {
                    // Nothing is returned here, unlike in the two edge methods below: the outcome
                    // is in curve and segment alone.
                    self.PickEdge(pt, &curve, &segment, tolerance);
                },
                {kTolerance})
        .Method("PickEdgeAlongLine",
                [](PlixView& self, QK_Point from, QK_Point to, int& curve, int& segment, int first, int last) {
                    // The last two integers are first and last, not a tolerance, and they have no
                    // defaults.
                    return self.PickEdgeAlongLine(from, to, &curve, &segment, first, last);
                })
        .Method("PickGlobalEdge",
                [](PlixView& self, QK_Point pt, int& curve, int& segment, int tolerance) {
                    return self.PickGlobalEdge(pt, &curve, &segment, tolerance);
                },
                {kTolerance})
        .Method("PickShape", &PlixView::PickShape, {-1, kTolerance})
        .Method("PickBone",
                [](PlixView& self, QK_Point pt, QK_Vector2 layerPt, LuaNullable<VexoLayer> boneLayer, bool exactOnly,
                   int tolerance) {
                    // nil is tested before the layer is read. Both nil and a layer that is not of
                    // bone type give -1, so PickBone is reached only with a bone layer.
                    if (!boneLayer || !boneLayer.value->IsBoneType())
                        return -1;
                    return self.PickBone(pt, layerPt, boneLayer, exactOnly, tolerance);
                },
                {kTolerance})
        .Method("FloodSelect", &PlixView::FloodSelect)
        .Method("PickGlobalShape", &PlixView::PickGlobalShape, {-1, kTolerance})
        .Method("PickFace", &PlixView::PickFace, {kTolerance})
        .Method("PickGlobalLayer", &PlixView::PickGlobalLayer, {kTolerance});
}

void BindNavigation(ViewClass& view) {
    // ResetView() without an argument therefore means ResetView(2).
    constexpr int kFrameAlone = 2;
    // The matrix of Point2Vec may be left out or given as nil; the view gets null in both cases.
    // Panning, zooming, rotating and orbiting are each bound as three separate calls, so their
    // order is up to the script.
    view.Method("Point2Vec",
                [](PlixView& self, QK_Point pt, LuaNullable<QK_Matrix> matrix) { return self.Point2Vec(pt, matrix); },
                {nullptr})
        .Method("Graphics", &PlixView::Graphics)
        .Method("ResetView", &PlixView::ResetView, {kFrameAlone})
        .Method("SetViewMode", &PlixView::SetViewMode)
        .Method("PanDown", &PlixView::PanDown)
        .Method("PanMoved", &PlixView::PanMoved)
        .Method("PanUp", &PlixView::PanUp)
        .Method("ZoomDown", &PlixView::ZoomDown)
        .Method("ZoomMoved", &PlixView::ZoomMoved)
        .Method("ZoomUp", &PlixView::ZoomUp)
        .Method("RotateDown", &PlixView::RotateDown)
        .Method("RotateMoved", &PlixView::RotateMoved)
        .Method("RotateUp", &PlixView::RotateUp)
        .Method("OrbitDown", &PlixView::OrbitDown)
        .Method("OrbitMoved", &PlixView::OrbitMoved)
        .Method("OrbitUp", &PlixView::OrbitUp)
        .Method("DrawPreviewShape", &PlixView::DrawPreviewShape);
}

}  // namespace

void BindEditView(LuaModule& vexo) {
    // Registered for its name and its base class only, so no variable is needed; the view is kept
    // in one because three helpers still add to it.
    LuaClass<XGraphics, QK_Graphics>(vexo, "XGraphics");
    ViewClass view(vexo, "PlixView");
    BindDrawing(view);
    BindPicking(view);
    BindNavigation(view);
}
