#pragma once

#include <optional>

#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"

/// Shows a rendered picture in its middle. One that is larger than the view can be dragged.
class PictureView : public QK_View {
public:
    /// The picture stays the caller's, and lies over `behind`.
    PictureView(QK_Rect rect, const QK_BaseImage& picture, rgb_color behind);

    void Refresh() override;
    using QK_View::Refresh;
    void InitBackground() override;
    void OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message*) override { fDragPoint = where; }
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point, unsigned, unsigned, QK_Message*) override { fDragPoint.reset(); }

private:
    const QK_BaseImage& fPicture;
    rgb_color fBehind;
    QK_Point fShift;  ///< From the centred place.
    std::optional<QK_Point> fDragPoint;
};

/// A layer in the window's colour, which fills its window.
class BackdropLayer : public QK_Layer {
public:
    explicit BackdropLayer(QK_Point size);

    void InitBackground() override;

    /// Gets an outline, unless it is null.
    QK_View* fFramedView = nullptr;
};
