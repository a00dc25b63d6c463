#pragma once

#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"

/// A picture's size, made smaller where needed to fit `room` with its proportions kept; never larger.
QK_Point FittedSize(QK_Point picture, QK_Point room);

/// Shows a rendered picture in its middle. One that is larger than the view is made smaller to fit it whole.
class PictureView : public QK_View {
public:
    /// The picture stays the caller's, and lies over `behind`.
    PictureView(QK_Rect rect, const QK_BaseImage& picture, rgb_color behind);

    void Refresh() override;
    using QK_View::Refresh;
    void InitBackground() override;

private:
    const QK_BaseImage& fPicture;
    rgb_color fBehind;
};

/// A layer in the window's colour, which fills its window.
class BackdropLayer : public QK_Layer {
public:
    explicit BackdropLayer(QK_Point size);

    void InitBackground() override;

    /// Gets an outline, unless it is null.
    QK_View* fFramedView = nullptr;
};
