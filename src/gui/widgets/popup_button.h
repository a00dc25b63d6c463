#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/reopen_guard.h"

/// A button with an arrow, which opens something below itself when it is pressed.
class PopupButton : public QK_BaseWidget {
protected:
    explicit PopupButton(unsigned resizingMode) : QK_BaseWidget(true, resizingMode) {}

    void PaintButton(QK_Graphics* g, const char* text, int radius, bool down, rgb_color arrowColor) const;
    /// The point of the bottom edge at `x`, in the window's coordinates.
    QK_Point OpeningPoint(int x) const;

    ReopenGuard fReopenGuard;
};
