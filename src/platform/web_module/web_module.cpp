#include "platform/web_module/web_module.h"

#include <QDropEvent>
#include <QWebEngineView>
#include <utility>

#include "platform/qt/qt_support.h"

namespace {

/// Hands files dropped from outside to the application, where a browser would open them. A drag that the page itself
/// began stays the page's, so that its own drop targets work.
class DropHandlingWebView : public QWebEngineView {
public:
    DropHandlingWebView(QWidget* parent, WebPane::DropHandler drop) : QWebEngineView(parent), fDrop(std::move(drop)) {}

private:
    void dragEnterEvent(QDragEnterEvent* event) override {
        fPageDrag = IsDragFromThisProgram(*event);
        if (fPageDrag)
            QWebEngineView::dragEnterEvent(event);
        else
            dragMoveEvent(event);
    }

    void dragLeaveEvent(QDragLeaveEvent* event) override {
        if (std::exchange(fPageDrag, false))
            QWebEngineView::dragLeaveEvent(event);
    }

    void dragMoveEvent(QDragMoveEvent* event) override {
        if (fPageDrag) {
            QWebEngineView::dragMoveEvent(event);
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

    void dropEvent(QDropEvent* event) override {
        if (std::exchange(fPageDrag, false)) {
            QWebEngineView::dropEvent(event);
            return;
        }
        const WebPane::DropHandler drop = fDrop;  // A copy, as it may close the view.
        event->setDropAction(Qt::CopyAction);
        event->setAccepted(drop(DraggedFiles(*event)));
    }

    WebPane::DropHandler fDrop;
    bool fPageDrag = false;  ///< The drag over the view began in this program, on the page.
};

}  // namespace

extern "C" const WebModule gWebModule = {
    .createView = [](QWidget* parent, WebPane::DropHandler drop) -> QWidget* {
        return new DropHandlingWebView(parent, std::move(drop));
    },
    .load = [](QWidget* view, const QUrl& address) { static_cast<QWebEngineView*>(view)->load(address); },
};
