#include "platform/web_module/web_module.h"

#include <QDropEvent>
#include <QWebEngineView>

#include "platform/qt/qt_support.h"

namespace {

/// Hands dropped files to the application, where a browser would open them.
class DropHandlingWebView : public QWebEngineView {
public:
    DropHandlingWebView(QWidget* parent, WebPane::DropHandler drop) : QWebEngineView(parent), fDrop(std::move(drop)) {}

private:
    void dragEnterEvent(QDragEnterEvent* event) override { dragMoveEvent(event); }
    void dragLeaveEvent(QDragLeaveEvent*) override {}

    void dragMoveEvent(QDragMoveEvent* event) override {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

    void dropEvent(QDropEvent* event) override {
        const WebPane::DropHandler drop = fDrop;  // A copy, as it may close the view.
        event->setDropAction(Qt::CopyAction);
        event->setAccepted(drop(DraggedFiles(*event->mimeData())));
    }

    WebPane::DropHandler fDrop;
};

}  // namespace

extern "C" const WebModule gWebModule = {
    .createView = [](QWidget* parent, WebPane::DropHandler drop) -> QWidget* {
        return new DropHandlingWebView(parent, std::move(drop));
    },
    .load = [](QWidget* view, const QUrl& address) { static_cast<QWebEngineView*>(view)->load(address); },
};
