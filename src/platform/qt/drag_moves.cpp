#include "platform/qt/drag_moves.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>

#include "platform/qt/x11_buttons.h"

namespace {

/// Sees each X event as it is read, before Qt decides whether to merge the moves behind it: the decision follows
/// whether a button is held at that point of the queue, not when the press reaches a widget.
class DragMoveFilter final : public QAbstractNativeEventFilter {
public:
    explicit DragMoveFilter(_XDisplay* display) : fButtons(display) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "xcb_generic_event_t" && fButtons.Note(message))
            QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, !fButtons.AnyHeld());
        return false;
    }

private:
    X11HeldButtons fButtons;
};

}  // namespace

std::unique_ptr<QAbstractNativeEventFilter> DeliverEveryDragMove(QApplication& application) {
    const auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return nullptr;
    auto filter = std::make_unique<DragMoveFilter>(x11->display());
    application.installNativeEventFilter(filter.get());
    return filter;
}
