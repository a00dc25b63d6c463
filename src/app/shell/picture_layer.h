#pragma once

#include "base/math/qk_rect.h"
#include "base/math/rgb_color.h"
#include "gui/window/qk_layer.h"

/// The layer of the splash, about and welcome windows: a picture that a click or a key puts away.
class PictureLayer : public QK_Layer {
public:
    /// The resource image is `name`, a point and the locale; without such an image, the English one.
    explicit PictureLayer(const char* name);

    /// Shows the layer in a borderless window, which deletes it. Returns MSG_OK. With `endedByPressesElsewhere`, a
    /// press in another window puts it away too.
    int RunModal(QK_Wnd* owner, bool endedByPressesElsewhere = false);
    /// Shows the layer in a borderless window, which deletes it, and puts it on the screen before it returns. The
    /// window goes when the layer is put away or when it is closed.
    QK_Wnd* ShowNow(QK_Wnd* owner);

    void OnMouseDown(QK_Point, unsigned, unsigned, QK_Message*) override { Dismiss(); }
    void OnMouseDownOutside(QK_Point, unsigned, unsigned, QK_Message*) override { Dismiss(); }
    void OnKeyDown(int, unsigned, int) override { Dismiss(); }
    void InitBackground() override;

protected:
    void Dismiss();
    void DrawVersionLine(rgb_color color);
    /// Veils the picture's button at `rect`, one of its pills that start at the left edge, unless it `works`.
    void DimUnless(bool works, QK_Rect rect);

    const QK_image* fPicture;

private:
    QK_Wnd* MakeWindow(QK_Wnd* owner);
};
