/*
 * Draws what lies over the document in an edit view: grid, page guides, camera marks and the
 * preview of a shape. DrawViewDecorations picks the parts by the view mode and the global
 * switches, while DrawSelectionAsShape works from the selected layer's mesh. In document space the
 * frame reaches from -1 to 1 in y and from minus to plus the aspect ratio in x, and the sizes here
 * are in that unit. Helpers that push a transform pop it again, except PushLayerSpace, which
 * leaves the pop to its caller; pen and colour carry over from one helper to the next.
 */
#include "app/view/view_decorations.h"

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"

namespace {

// Half the sizes of the page and of its guides.
constexpr QK_Vector2 kPage(2.75f, 4.25f);
constexpr QK_Vector2 kOuterGuide(2.625f, 3.9375f);
constexpr QK_Vector2 kCropGuide(2.5f, 3.8125f);
constexpr QK_Vector2 kInnerGuide(2.25f, 3.5f);
constexpr float kGuideFading = 0.75f;
constexpr float kCrossArm = 0.1f;
constexpr float kSafeAreas[] = {0.9f, 0.8f};
constexpr uint8_t kShadeOpacity = 128;
constexpr float kLeastRotation = 0.000001f;
constexpr float kPreviewStrokePixels = 3;

constexpr rgb_color kCameraGlyphColor = {152, 152, 203, 255};
/// A viewing cone and an arrow along x.
constexpr float kCameraGlyph[][4] = {
    {-0.1f, 0, 0.1f, 0.1f}, {-0.1f, 0, 0.1f, -0.1f}, {0.08f, 0.08f, 0.08f, -0.08f},
    {-0.1f, 0, 0.3f, 0},    {0.3f, 0, 0.25f, 0.05f}, {0.3f, 0, 0.25f, -0.05f},
};

void SetPen(XGraphics& g, rgb_color color, int width, bool smooth) {
    g.SetColor(color);
    g.SetPenWidth(width);
    g.SetSmoothing(smooth);
}

// Takes half sizes around the origin. The pass for -1 draws the edges at -half.y and -half.x, the
// pass for 1 the two opposite ones.
void DrawBox(XGraphics& g, QK_Vector2 half) {
    for (const float side : {-1.0f, 1.0f}) {
        g.DrawLine(-half.x, side * half.y, half.x, side * half.y);
        g.DrawLine(side * half.x, -half.y, side * half.x, half.y);
    }
}

/// `layer` may be null.
void PushLayerSpace(XGraphics& g, VexoDoc& doc, VexoLayer* layer) {
    // Without a layer the matrix keeps its initial value. The push happens in either case, so the
    // caller's Pop has its match.
    QK_Matrix transform;
    if (layer)
        layer->GetFullTransform(doc.CurFrame(), &transform, &doc);
    g.Push();
    g.ApplyMatrix(transform);
}

void DrawGrid(XGraphics& g, VexoDoc& doc) {
    // Layer 0 has to exist, which DrawViewDecorations checks before it calls.
    PushLayerSpace(g, doc, doc.Layer(0));
    SetPen(g, VexoGlobals::GridCol, 1, false);
    // Turns the grid size from pixels into units of half the document's height: 36 pixels at a
    // height of 720 give 36 / 360 = 0.1. The maximum avoids a division by zero for heights below
    // 2.
    g.DrawGrid(float(VexoGlobals::GridSize) / std::max(doc.Height() / 2, 1), QK_gridStyle(VexoGlobals::GridStyle));
    g.Pop();
}

void DrawCameraGlyph(XGraphics& g, VexoDoc& doc) {
    QK_Matrix eye;
    GetOutsideViewLookAt(doc, &eye);
    QK_Matrix matrix;
    // Matrix products depend on their order: first the projection, then the outside eye, and last
    // the camera's own position and turn.
    matrix.Perspective(kDefaultFieldOfView, VexoGlobals::Near3DClip, VexoGlobals::Far3DClip, 1);
    matrix *= eye;
    const QK_Vector3 position = doc.fCameraTrack.GetValue(doc.CurFrame());
    const QK_Vector2 panTilt = doc.fCameraPanTilt.GetValue(doc.CurFrame());
    matrix.Translate(position.x, position.y, position.z);
    // The glyph is drawn along x, and the added quarter turn about y lays it along the z axis when
    // the pan is zero.
    matrix.Rotate(Y_AXIS, panTilt.y + kPi / 2);
    matrix.Rotate(Z_AXIS, panTilt.x);

    g.Push();
    g.ApplyMatrix(matrix);
    SetPen(g, kCameraGlyphColor, 3, true);
    for (const auto& line : kCameraGlyph)
        g.DrawLine(line[0], line[1], line[2], line[3]);
    g.Pop();
}

void DrawPageMarks(XGraphics& g, VexoDoc& doc) {
    // There may be no current page; the marks are then drawn without a layer's transform.
    PushLayerSpace(g, doc, PlixUtils::CurrentPage(&doc));
    if (VexoGlobals::PageGuidesOn) {
        SetPen(g, VexoGlobals::GuideCol, 1, true);
        DrawBox(g, kOuterGuide);
        DrawBox(g, kInnerGuide);
        g.SetColor(QK_ColorOps::BlendColors(kGuideFading, VexoGlobals::GuideCol, doc.BackCol()));
        DrawBox(g, kCropGuide);
        // Two crop marks at each corner, in line with the crop guide and running from the page's
        // edge to the outer guide. At the corner with positive x and y they go from (2.75, 3.8125)
        // to (2.625, 3.8125) and from (2.5, 4.25) to (2.5, 3.9375).
        for (const float x : {-1.0f, 1.0f}) {
            for (const float y : {-1.0f, 1.0f}) {
                g.DrawLine(x * kPage.x, y * kCropGuide.y, x * kOuterGuide.x, y * kCropGuide.y);
                g.DrawLine(x * kCropGuide.x, y * kPage.y, x * kCropGuide.x, y * kOuterGuide.y);
            }
        }
    }
    // The cross at the origin is drawn even when the page guides are off.
    SetPen(g, VexoGlobals::GuideCol, 2, true);
    g.DrawLine(0, kCrossArm, 0, -kCrossArm);
    g.DrawLine(-kCrossArm, 0, kCrossArm, 0);
    g.Pop();
}

void DrawCameraOnPage(XGraphics& g, VexoDoc& doc) {
    const int frame = doc.CurFrame();
    const QK_Vector3 position = doc.fCameraTrack.GetValue(frame);
    // Half the height that the camera's field of view covers at the default distance. For a field
    // of 90 degrees the tangent is 1, and the result is kDefaultCameraZ itself.
    const float halfHeight =
        std::tan(FieldOfViewForZoom(doc.fCameraZoom.GetValue(frame)) / 2) * VexoDoc::kDefaultCameraZ;
    g.Push();
    g.Translate(position.x, position.y);
    g.Rotate(-doc.fCameraRoll.GetValue(frame));
    SetPen(g, VexoGlobals::CameraBoundsCol, 1, true);
    DrawBox(g, {halfHeight * doc.AspectRatio(), halfHeight});
    g.Pop();
}

/// One shape with a hole, so that it follows a turned view.
void ShadeAroundFrame(XGraphics& g, VexoDoc& doc) {
    rgb_color shade = VexoGlobals::CameraShadeCol;
    shade.a = kShadeOpacity;
    // Far enough out for the outer edge to stay beyond the window when the view is moved, zoomed
    // or turned. With no offset, an aspect of 1.5, a window of 800 by 400 and a zoom of 1 it is
    // 1.5 + 2 * (1 + 2) = 7.5.
    const float farAway =
        g.ViewOffset().Mag() + doc.AspectRatio() + 2 * (1 + float(g.Width()) / g.Height()) / g.ViewZoom();
    const bool usualTesselation = g.OpenGLTesselation();
    g.EnableOpenGLTesselation(true);
    g.SetColor(shade);
    g.BeginShape();
    for (const QK_Vector2 half : {QK_Vector2(farAway, farAway), QK_Vector2(doc.AspectRatio(), 1)}) {
        // The first corner is repeated at the end, so that the line from side 3 has an end point
        // and closes the outline.
        const QK_Vector2 corners[] = {half, {-half.x, half.y}, -half, {half.x, -half.y}, half};
        for (int side = 0; side < 4; ++side)
            g.AddLine(corners + side);
    }
    g.EndShape();
    g.EnableOpenGLTesselation(usualTesselation);
}

void DrawCameraFrame(XGraphics& g, VexoDoc& doc) {
    const QK_Vector2 half(doc.AspectRatio(), 1);
    // Lines of an unturned view run along the pixel rows and columns and need no smoothing.
    const bool rotated = std::abs(g.ViewRotation()) > kLeastRotation;
    SetPen(g, VexoGlobals::GuideCol, 1, rotated);
    if (VexoGlobals::NTSCSafe) {
        for (const float part : kSafeAreas)
            DrawBox(g, half * part);
    }
    if (VexoGlobals::ThirdsGrid) {
        // The frame is 2 units high, so lines at -1/3 and 1/3 cut it into three strips of 2/3.
        for (const float third : {-1.0f / 3, 1.0f / 3}) {
            g.DrawLine(-half.x, third, half.x, third);
            g.DrawLine(third * half.x, -1, third * half.x, 1);
        }
    }
    // The shade goes before the border, which would otherwise be dimmed along its outer half.
    ShadeAroundFrame(g, doc);
    SetPen(g, VexoGlobals::CameraBoundsCol, 2, rotated);
    DrawBox(g, half);
}

/// Fills with the selected segments that are part of a loop, or strokes all selected ones.
void TraceSelection(XGraphics& g, VexoDoc& doc, const M_Mesh& mesh, bool fill) {
    // In document units, so the stroke grows with the view's zoom: a height of 600 gives 0.005.
    const float width = kPreviewStrokePixels / doc.Height();
    for (const auto& curve : mesh.Curves()) {
        M_Curve* profile = curve->GetProfileCurve(&doc);
        for (int segment = 0; segment < curve->GetNumSegments(); ++segment) {
            // The dead ends must have been evaluated for this mesh beforehand, as
            // DrawSelectionAsShape does.
            if (!curve->IsSegmentSelected(segment) || (fill && curve->IsSegmentDeadEnd(segment)))
                continue;
            if (!profile) {
                const BezierControls points = curve->ControlPoints(segment, true);
                fill ? g.AddBezier(points.data()) : g.DrawBezier(points.data());
                continue;
            }
            float start = 0;
            float end = 0;
            // A profile runs along the curve as a whole, so the segment is named by its range on
            // the curve instead of by four control points.
            curve->GetSegmentRange(segment, &start, &end);
            if (fill)
                g.AddBezierWithProfile(curve.get(), profile, curve->fProfileRepeat, start, end);
            else
                g.DrawBezierThickWithProfile(curve.get(), profile, curve->fProfileRepeat, start, end, width, width, -1,
                                             2);
        }
    }
}

}  // namespace

// Maps two opposite corners. World y points upwards, so the top left corner has y = 1.
QK_Rect FrameOnScreen(const QK_Graphics& g, const VexoDoc& doc) {
    QK_Point topLeft;
    QK_Point bottomRight;
    g.WorldToScreen({-doc.AspectRatio(), 1}, topLeft);
    g.WorldToScreen({doc.AspectRatio(), -1}, bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void DrawViewDecorations(XGraphics& g, VexoDoc& doc) {
    g.SetDrawMode(kDrawNormal);
    if (VexoGlobals::GridOn && doc.CountLayers() > 0)
        DrawGrid(g, doc);
    // From outside, the camera is shown as an object, and neither page marks nor frame are drawn.
    // Otherwise the page marks come in each mode, and CameraBoundsOn matters only outside the
    // camera mode, which has its frame anyway.
    if (doc.IsOutsideViewEnabled()) {
        DrawCameraGlyph(g, doc);
    } else {
        DrawPageMarks(g, doc);
        if (VexoGlobals::PlixViewMode == PLIX_VIEW_CAMERA)
            DrawCameraFrame(g, doc);
        else if (VexoGlobals::PlixViewMode == PLIX_VIEW_DIRECTOR || VexoGlobals::CameraBoundsOn)
            DrawCameraOnPage(g, doc);
    }
    // Leaves a plain pen for whoever draws next.
    g.SetPenWidth(1);
    g.SetSmoothing(false);
}

// Does nothing without a selected layer that has a vector mesh. The fill comes first and the
// strokes go over it, so segments that enclose nothing are still seen as lines.
void DrawSelectionAsShape(XGraphics& g, VexoDoc& doc) {
    M_Mesh* mesh = doc.SelLayer() ? doc.SelLayer()->VectorMesh() : nullptr;
    if (!mesh)
        return;
    mesh->EvaluateDeadEnds(false);
    g.SetColor(VexoGlobals::SelCol);
    g.SetDrawMode(kDrawSelected);
    g.BeginShape();
    TraceSelection(g, doc, *mesh, true);
    g.EndShape();
    g.SetDrawMode(kDrawNormal);
    g.SetPenWidth(g.Smoothing() ? 2 : 3);
    TraceSelection(g, doc, *mesh, false);
}
