#pragma once

#include <QWidget>
#include <functional>

#include "platform/native_window.h"

class QSinglePointEvent;
class QTouchEvent;

/// The content area of a window: turns Qt's input and paint events into calls of the window's client.
class ContentWidget : public QWidget {
public:
    /// `beforePress` runs ahead of every mouse press, and may close the window.
    ContentWidget(QWidget* frame, NativeWindow& window, NativeWindowClient& client, std::function<void()> beforePress);

    /// The widget that a window's panes lie in.
    static ContentWidget& Of(NativeWindow& window);

    /// The window has gone; the widget itself goes when Qt has finished with it.
    void Disconnect() { fClient = nullptr; }
    NativeWindow& Window() const { return fWindow; }
    static bool IsAnyPainting();

private:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    /// These answer whether the event was used.
    bool HandlePointer(QSinglePointEvent& event);
    bool HandleKey(QKeyEvent& event);
    bool HandleDrag(QDropEvent& event);
    bool HandleTouch(QTouchEvent& event);
    void HandlePress(const PointerEvent& press);
    PointerEvent Convert(const QSinglePointEvent& event) const;

    NativeWindow& fWindow;
    NativeWindowClient* fClient;
    std::function<void()> fBeforePress;
    float fPenPressure = 0;
};

/// Marks the widgets that keep the keyboard when the content around them is clicked.
constexpr char kKeepsFocusProperty[] = "keepsFocus";
