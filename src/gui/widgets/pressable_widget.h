#pragma once

#include "gui/widgets/qk_base_widget.h"

/// A control that is clicked: it follows a press, looks pressed while the pointer stays inside, and acts on a release
/// there. Disabled, it still shows its tooltip.
class PressableWidget : public QK_BaseWidget {
public:
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;

    /// A click for the keyboard, which stays down long enough to be seen. The widget may be gone afterwards.
    void PressVisibly();

protected:
    explicit PressableWidget(unsigned resizingMode) : QK_BaseWidget(true, resizingMode) {}

    /// Held, with the pointer inside.
    bool IsPressed() const { return fPointerInside && IsMouseDragging(); }
    /// The widget has been redrawn as released.
    virtual void OnClick(unsigned modifiers) = 0;

private:
    bool fPointerInside = false;
};
