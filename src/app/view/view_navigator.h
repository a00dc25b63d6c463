#pragma once

#include <functional>
#include <optional>

#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"
#include "base/text/qk_string.h"

class QK_BBox;
class QK_Graphics;
class QK_Matrix;
class VexoDoc;

/// What resetting a view fits into it.
enum ViewFraming : int {
    kFrameAllPoints = 0,  ///< Of the selected vector layer.
    kFrameSelectedPoints = 1,
    kFrameView = 2,  ///< The page, the camera's frame or the panel, by the view mode.
};

/// Moves the offset, zoom and rotation of an edit view's graphics, and the eye of its outside view.
/// Points are the view's.
class ViewNavigator {
public:
    /// `doc` may be null. The document knows the view as `viewKey`.
    ViewNavigator(VexoDoc* doc, void* viewKey, QK_Graphics& graphics, std::function<void()> redraw);

    QK_Vector2 Point2Vec(QK_Point pt, const QK_Matrix* matrix) const;
    void Reset(int framing);

    /// After a change of page or view mode, takes the offset and zoom that the page remembers. False when it should
    /// have some, and has none.
    bool RecallPageView();
    void RememberPageView() const;

    /// Those of the latest mouse event. Shift snaps a rotation, and Option turns an orbit into a dolly.
    void SetModifiers(unsigned modifiers) { fModifiers = modifiers; }
    void PanDown(QK_Point pt);
    void PanMoved(QK_Point pt);
    void ZoomDown(QK_Point pt);
    void ZoomMoved(QK_Point pt);
    /// The caller redraws.
    void ZoomUp();
    /// The rubber band of a zoom drag.
    std::optional<QK_Rect> ZoomBox() const;
    void RotateDown(QK_Point pt);
    void RotateMoved(QK_Point pt);
    void OrbitDown(QK_Point pt);
    void OrbitMoved(QK_Point pt);
    void SetOutsideView(float angleX, float angleY);

    void ZoomBy(float factor);
    void Wheel(float distance, float sideways, unsigned modifiers);
    void Magnify(float amount);
    /// `spread` is the distance between the fingers, and 0 for a single one. The caller redraws.
    void TouchDown(QK_Point center, float spread);
    void TouchMoved(QK_Point center, float spread);

private:
    QK_Vector2 World(QK_Point pt) const;
    QK_Vector2 Size() const;
    void SetOffset(QK_Vector2 offset);
    void SetZoom(float zoom);
    void BeginDrag(QK_Point pt, float value);
    void DragOffsetTo(QK_Point pt);
    void EnterOutsideView();

    VexoDoc* fDoc;
    void* fViewKey;
    QK_Graphics& fGraphics;
    std::function<void()> fRedraw;

    unsigned fModifiers = 0;
    QK_Point fDownPoint;
    QK_Point fLastPoint;
    QK_Vector2 fDownOffset;  ///< In an orbit, the two angles.
    float fDownValue = 0;    ///< The zoom, the rotation so far, or the orbit's distance.
    float fDownSpread = 0;
    bool fDraggingZoomBox = false;

    QK_String fLastPage;  ///< Its UUID.
    int fLastViewMode = 0;
};

/// Sets the offset and the zoom at which a box fills nine tenths of the graphics.
void FitBoxInView(QK_Graphics& graphics, const QK_BBox& box);
/// The document's frame, in its units.
QK_BBox FrameBox(const VexoDoc& doc);
