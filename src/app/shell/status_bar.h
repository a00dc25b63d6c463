#pragma once

#include "gui/window/qk_view.h"

/// A line along the top or bottom of the main window, with a text at each end.
class StatusBar : public QK_View {
public:
    StatusBar(QK_Rect frame, bool atBottom);

    void SetTextLeft(const char* text);
    void SetTextRight(const char* text);
    const char* TextLeft() const { return fLeft; }
    const char* TextRight() const { return fRight; }

    void DrawMe();
    void InitBackground() override { DrawMe(); }

private:
    QK_String fLeft;
    QK_String fRight;
};
