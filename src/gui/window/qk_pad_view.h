#pragma once

#include "gui/window/qk_view.h"

/// An empty view that asks for one size: a spacer, and the base of other views of a fixed size.
class QK_PadView : public QK_View {
public:
    QK_PadView(int width, int height, unsigned resizingMode = FOLLOW_LEFT_TOP)
        : QK_View(resizingMode), fSize(width, height) {
        QK_View::SetShape(width, height);
    }

    QK_Point MinSize() override { return fSize; }
    QK_Point PreferredSize() override { return fSize; }
    QK_Point MaxSize() override { return fSize; }

protected:
    /// Asks for no room, and keeps the frame of a new view.
    explicit QK_PadView(unsigned resizingMode) : QK_View(resizingMode) {}

    QK_Point fSize;
};
