#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/pressable_widget.h"

/// What check boxes and radio buttons share: a state, shown in a square at the left of a label.
class MarkedWidget : public PressableWidget {
public:
    bool Value() const { return fValue; }
    const char* Label() const { return fLabel; }

protected:
    MarkedWidget(const char* label, int message, unsigned resizingMode);

    QK_Rect MarkRect() const;
    rgb_color MarkColor() const;
    void PaintLabel(QK_Graphics* g) const;

    QK_String fLabel;
    int fMessage;
    int fMarkSize;
    bool fValue = false;
};
