#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/math/rgb_color.h"
#include "gui/window/qk_view.h"

/// A plain rectangle of colour that writes down the events it gets, as "down 3,4 1", "move 5,6", "up 5,6 1",
/// "wheel 1", "key 97 0", "focus 1". It passes none of them on.
class ProbeView : public QK_View {
public:
    explicit ProbeView(const QK_Rect& frame, rgb_color color = {200, 60, 20, 255}, bool acceptsFocus = false);

    /// The events since the last call.
    std::vector<std::string> TakeEvents() { return std::exchange(fEvents, {}); }
    bool Saw(const std::string& event) const;
    void SetColor(rgb_color color);

    void InitBackground() override;
    bool AcceptsFocus() override { return fAcceptsFocus; }
    void OnFocus(bool focused) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void OnKeyUp(int key, unsigned modifiers, int rawKey) override;

    /// Called last in every press; it may delete the view.
    std::function<void()> fOnPress;
    int fDoubleClicks = 0;
    int fKeyUps = 0;

private:
    rgb_color fColor;
    bool fAcceptsFocus;
    std::vector<std::string> fEvents;
};
