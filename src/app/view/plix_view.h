#pragma once

#include <exception>
#include <memory>

#include "app/view/view_navigator.h"
#include "app/view/view_picker.h"
#include "gui/window/qk_gl_view.h"

class ToolScript;
class ViewInput;
class ViewPainter;

/// The viewport in which a document is shown and edited. Navigating, picking, painting and input each have a class of
/// their own; this one joins them to the window, and is what scripts know.
class PlixView : public QK_GLView {
public:
    /// `doc` may be null. With `showFocus` the view shows when it has the keyboard.
    PlixView(QK_Rect rect, VexoDoc* doc, unsigned resizingMode, bool showFocus);
    ~PlixView() override;

    VexoDoc* Doc() const { return fDoc; }
    ToolScript* CurTool() const { return fTool; }
    void SetCurTool(ToolScript* tool);
    /// A press of the current tool's that has not been let go yet.
    bool ToolHasMouse() const;
    /// Ends the current tool's drag where the mouse last was, before another tool takes over.
    void EndToolDrag();
    /// Sends the command for a PLIX_VIEW_ mode.
    void SetViewMode(int mode);

    // Drawing

    /// The redraw that everybody asks for. It also keeps each page's offset and zoom in the page's metadata.
    void DrawMe();
    /// Paints in software, or has OpenGL paint soon.
    void DrawViewContents();
    void InnerDraw();
    /// For a tool's DrawMe: the shape that the selected segments would make.
    void DrawPreviewShape();
    /// An opaque 32-bit copy of the picture; with `cropToFrame`, of the document's frame if all of that is in view.
    void CapturePixels(QK_BaseImage& image, bool cropToFrame);
    void EnableDrawing(bool on) { fDrawingEnabled = on; }
    XGraphics* Graphics() { return fGraphics.get(); }
    int QualityFlags() const;
    void SetQualityFlags(int flags);

    void SetTracingImage(const char* path);
    /// Whether a tracing image has been loaded.
    bool IsTracingEnabled() const;
    void TurnTracingOn(bool on);
    bool IsTracingOn() const;
    /// Whether the document has a stereo separation.
    bool IsStereoEnabled() const;
    void TurnStereoOn(bool on);
    bool IsStereoOn() const;

    // Navigating; see ViewNavigator

    /// Where a pixel lies in the plane that `matrix` places; without one, in the selected layer's.
    QK_Vector2 Point2Vec(QK_Point pt, const QK_Matrix* matrix = nullptr) { return fNavigator.Point2Vec(pt, matrix); }
    /// `mode` is a ViewFraming.
    void ResetView(int mode) { fNavigator.Reset(mode); }
    void PanDown(QK_Point pt) { fNavigator.PanDown(pt); }
    void PanMoved(QK_Point pt) { fNavigator.PanMoved(pt); }
    void PanUp(QK_Point) {}
    void ZoomDown(QK_Point pt) { fNavigator.ZoomDown(pt); }
    void ZoomMoved(QK_Point pt) { fNavigator.ZoomMoved(pt); }
    void ZoomUp(QK_Point) { fNavigator.ZoomUp(); }
    void RotateDown(QK_Point pt) { fNavigator.RotateDown(pt); }
    void RotateMoved(QK_Point pt) { fNavigator.RotateMoved(pt); }
    void RotateUp(QK_Point) {}
    void OrbitDown(QK_Point pt) { fNavigator.OrbitDown(pt); }
    void OrbitMoved(QK_Point pt) { fNavigator.OrbitMoved(pt); }
    void OrbitUp(QK_Point) {}
    void ZoomIn() { fNavigator.ZoomBy(2); }
    void ZoomOut() { fNavigator.ZoomBy(0.5f); }
    void SetOutsideView(float angleX, float angleY) { fNavigator.SetOutsideView(angleX, angleY); }

    // Picking; see ViewPicker

    int PickPoint(QK_Point pt, int tolerance) { return fPicker.Point(pt, tolerance); }
    void PickEdge(QK_Point pt, int* curveID, int* segID, int tolerance) {
        fPicker.Edge(pt, fPicker.SelLayer(), curveID, segID, tolerance, -1, -1);
    }
    void PickEdge(QK_Point pt, VexoLayer* layer, int* curveID, int* segID, int tolerance, int first, int last) {
        fPicker.Edge(pt, layer, curveID, segID, tolerance, first, last);
    }
    QK_Point PickEdgeAlongLine(QK_Point from, QK_Point to, int* curveID, int* segID, int first, int last) {
        return fPicker.EdgeAlongLine(from, to, fPicker.SelLayer(), curveID, segID, first, last);
    }
    QK_Point PickEdgeAlongLine(QK_Point from, QK_Point to, VexoLayer* layer, int* curveID, int* segID, int first,
                               int last) {
        return fPicker.EdgeAlongLine(from, to, layer, curveID, segID, first, last);
    }
    VexoLayer* PickGlobalEdge(QK_Point pt, int* curveID, int* segID, int tolerance) {
        return fPicker.GlobalEdge(pt, curveID, segID, tolerance);
    }
    int PickShape(QK_Point pt, int highestIndex, int tolerance) { return fPicker.Shape(pt, highestIndex, tolerance); }
    M_Shape* PickGlobalShape(QK_Point pt, int highestIndex, int tolerance) {
        return fPicker.GlobalShape(pt, highestIndex, tolerance);
    }
    VexoLayer* PickGlobalLayer(QK_Point pt, int tolerance) { return fPicker.GlobalLayer(pt, tolerance); }
    int PickBone(QK_Point pt, QK_Vector2 layerPt, VexoLayer* boneLayer, bool exactOnly, int tolerance) {
        return fPicker.Bone(pt, layerPt, boneLayer, exactOnly, tolerance);
    }
    int PickFace(QK_Point pt, int tolerance);
    void FloodSelect(QK_Point pt, int distance) { fPicker.FloodSelect(pt, distance); }

    // The window's hooks

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void SetShape(int width, int height) override;
    void SetShapeEventless(int width, int height) override;
    void OnFrameChange() override;
    void InitBackground() override;
    void OnGLDraw() override;
    bool AcceptsFocus() override { return true; }
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnGestureMagnification(float amount, QK_Point where, unsigned modifiers, QK_Message* message) override;

private:
    bool AttachGraphics();
    void Paint();
    /// In software, while a tool drags: the moves that came in together are drawn once, after the last of them, since
    /// a picture takes longer than a move.
    void PaintSoon();
    void SwitchRenderer();
    void ReportOpenGLFailure();
    /// Tells the user, once, that pictures of the view have failed; `thrown` is what the last one threw, or null.
    void ReportDrawingFailure(const std::exception_ptr& thrown);
    static void TellUser(const char* headline, const char* text);
    void StartTimer(unsigned& timer, float seconds, int code);
    void StopTimer(unsigned& timer);

    VexoDoc* const fDoc;
    ToolScript* fTool = nullptr;
    std::unique_ptr<XGraphics> fGraphics;
    ViewNavigator fNavigator;
    ViewPicker fPicker;
    std::unique_ptr<ViewPainter> fPainter;
    std::unique_ptr<ViewInput> fInput;

    unsigned fRedrawTimer = 0;
    unsigned fRendererTimer = 0;
    bool fShowFocus;
    bool fNeedsFirstReset = true;
    bool fDrawingEnabled = true;
    bool fPainting = false;
    bool fPaintOwed = false;    ///< PaintSoon has a task queued that no picture has answered yet
    bool fWantsOpenGL = false;  ///< As of the last picture.
    bool fOpenGLUnavailable = false;
    bool fDrawingFailed = false;     ///< The last picture threw.
    bool fFailureBeingTold = false;  ///< An alert of a failed picture is on its way or showing.
};
