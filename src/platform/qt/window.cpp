#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "base/util/scope_guard.h"
#include "platform/native_window.h"
#include "platform/qt/content_widget.h"
#include "platform/qt/menu_bar.h"
#include "platform/qt/qt_support.h"
#include "platform/qt/x11_geometry.h"
#include "platform/qt/x11_owner.h"

namespace {

/// How long the window manager may take over showing a window or giving it the keyboard.
constexpr int kPatienceMilliseconds = 2000;

class QtWindow;

/// The X server has the window where Qt says it is, to within the rounding of a scaled screen. Qt takes a move or a
/// resize as done when it asks for it, while the window manager carries it out later; until then, input given at the
/// new place goes to whatever the server has there.
bool IsWhereQtSays(const QWindow& handle) {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return true;
    const std::optional<QK_Rect> onServer = GeometryOnServer(x11->display(), handle.winId());
    const double scale = handle.devicePixelRatio();
    const QRect said = handle.geometry();
    const auto near = [scale](int devicePixels, int points) { return std::abs(devicePixels - points * scale) < scale; };
    return onServer && near(onServer->left, said.left()) && near(onServer->top, said.top()) &&
           near(onServer->Width(), said.width()) && near(onServer->Height(), said.height());
}

/// Keeps track of the key window. The window manager answers late, and about earlier requests first; until it has
/// answered the latest one, what it says is not passed on.
class KeyWindowTracker {
public:
    QtWindow* Current() const { return fKey; }
    void Request(QtWindow* window);
    void DesktopChanged();
    void Forget(QtWindow* window);
    void Change(QtWindow* window);

private:
    QtWindow* fKey = nullptr;
    bool fAwaitingAnswer = false;
    int fRequestNumber = 0;
} gKeyWindow;

/// The top-level widget. It outlives its QtWindow until Qt has finished with it.
class FrameWidget : public QWidget {
public:
    FrameWidget(QtWindow* window, QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags), fWindow(window) {}

    static QtWindow* WindowOf(QWidget* widget) {
        const auto* frame = dynamic_cast<FrameWidget*>(widget);
        return frame ? frame->fWindow : nullptr;
    }

    void Disconnect() { fWindow = nullptr; }

private:
    bool event(QEvent* event) override;
    void PointOwnedWindowsHere();

    QtWindow* fWindow;
};

Qt::WindowFlags FlagsOf(unsigned style, bool hasOwner) {
    Qt::WindowFlags flags = Qt::Window;
    if (style & NativeWindow::kPanel)
        flags = Qt::Tool;
    else if (hasOwner && !(style & NativeWindow::kMinimizable))
        flags = Qt::Dialog;
    if (!(style & NativeWindow::kTitled))
        return flags | Qt::FramelessWindowHint;

    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowCloseButtonHint, style & NativeWindow::kClosable);
    flags.setFlag(Qt::WindowMinimizeButtonHint, style & NativeWindow::kMinimizable);
    flags.setFlag(Qt::WindowMaximizeButtonHint,
                  (style & NativeWindow::kMinimizable) && (style & NativeWindow::kResizable));
    return flags;
}

class QtWindow final : public NativeWindow {
public:
    QtWindow(NativeWindowClient& client, const QK_Rect& content, unsigned style, QtWindow* owner)
        : fClient(client),
          fStyle(style),
          fSize(ToQt(content).size().expandedTo({1, 1})),
          fFrame(new FrameWidget(this, owner ? owner->fFrame : nullptr, FlagsOf(style, owner))),
          fContent(new ContentWidget(fFrame, *this, client, [this] { MakeKeyForPress(); })) {
        fFrame->setGeometry(QRect({content.left, content.top}, fSize));
        fContent->resize(fSize);
    }

    ~QtWindow() override {
        fContent->Disconnect();
        fFrame->Disconnect();
        if (fMenuBar)
            fMenuBar->Retire();
        ReleaseOwnedWindows();
        fFrame->hide();
        fFrame->deleteLater();
        gKeyWindow.Forget(this);
    }

    void SetTitle(const std::string& title) override {
        fTitle = title;
        // Qt takes a single "[*]" for the place of its own change mark.
        fFrame->setWindowTitle(ToQt(title).replace("[*]", "[*][*]"));
    }

    std::string Title() const override { return fTitle; }

    void SetMenuBar(const std::vector<NativeMenuItem>& menus, NativeMenuClient* client) override {
        const int oldHeight = fMenuHeight;
        if (fMenuBar)
            fMenuBar->Retire();
        fMenuBar = menus.empty() ? nullptr : new MenuBar(fFrame, menus, client);
        fMenuHeight = fMenuBar ? fMenuBar->sizeHint().height() : 0;
        if (fMenuBar)
            fMenuBar->show();
        if (fMenuHeight != oldHeight)
            ResizeFrame();
        PlaceChildren();
    }

    void SetCursor(const NativeCursor* cursor) override {
        const auto shape = cursor ? cursor->Shape() : nullptr;
        if (shape == fCursor)
            return;
        fCursor = shape;
        if (!shape)
            fContent->unsetCursor();
        else if (shape->image.isNull())
            fContent->setCursor(shape->shape);
        else
            fContent->setCursor(QCursor(QPixmap::fromImage(shape->image), shape->hotSpot.x(), shape->hotSpot.y()));
    }

    void Show(bool makeKey) override {
        // A borderless note that never takes the keyboard is no business of the window manager.
        if (!makeKey && (fStyle & kPanel) && !(fStyle & kTitled) && !fFrame->isVisible())
            fFrame->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        fFrame->setAttribute(Qt::WA_ShowWithoutActivating, !makeKey);
        if (!fFrame->isVisible())
            ResizeFrame();
        // A pane makes the window before it shows, and Qt then takes its place for that of the content.
        if (QWindow* handle = fFrame->windowHandle(); handle && !fFrame->isVisible() && fFrame->pos() == fPlacedAt)
            handle->setFramePosition(fFrame->pos());
        fFrame->show();
        fFrame->raise();
        if (makeKey)
            MakeKey();
    }

    void Hide() override {
        fFrame->hide();
        if (gKeyWindow.Current() != this)
            return;
        QtWindow* owner = FrameWidget::WindowOf(fFrame->parentWidget());
        if (owner && owner->IsVisible())
            owner->MakeKey();
        else
            gKeyWindow.Change(nullptr);
    }

    bool IsVisible() const override { return fFrame->isVisible(); }

    bool HasSettled() const override {
        const QWindow* handle = fFrame->windowHandle();
        return handle && handle->isExposed() && HasHadItsAnswer(*handle) && IsWhereQtSays(*handle) &&
               (gKeyWindow.Current() != this || QApplication::activeWindow() == fFrame);
    }

    void MakeKey() override {
        if (!fFrame->isVisible())
            return;
        fFrame->raise();
        fFrame->activateWindow();
        gKeyWindow.Request(this);
    }

    void Raise() override { fFrame->raise(); }

    void Unminimize() override {
        if (fFrame->isMinimized())
            fFrame->setWindowState(fFrame->windowState() & ~Qt::WindowMinimized);
    }

    void SetModal(bool modal) override {
        // Qt looks at the modality only when a window is shown or hidden.
        const bool visible = fFrame->isVisible();
        fFrame->hide();
        fFrame->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        fFrame->setVisible(visible);
    }

    void AllowFullScreen(bool allow) override {
        if (!fFrame->isVisible())
            fFrame->setWindowFlag(Qt::WindowFullscreenButtonHint, allow);
        if (!allow && fFrame->isFullScreen())
            fFrame->showNormal();
    }

    QK_Point ContentSize() const override { return {fSize.width(), fSize.height()}; }

    void SetContentMinimum(QK_Point smallest) override {
        fMinimum = QSize(smallest.x, smallest.y).expandedTo({0, 0});
        UpdateSizeLimits();
    }

    QK_Point ContentMinimum() const override { return {fMinimum.width(), fMinimum.height()}; }

    void SetContentSize(QK_Point size) override {
        const QSize wanted = QSize(size.x, size.y).expandedTo({1, 1});
        if (wanted == fSize)
            return;
        fSize = wanted;
        ResizeFrame();
        PlaceChildren();
        fClient.Resized();
    }

    QK_Rect Frame() const override { return FromQt(QRect(fFrame->pos(), fFrame->frameSize())); }
    void MoveFrameTo(QK_Point topLeft) override {
        fPlacedAt = QPoint(topLeft.x, topLeft.y);
        fFrame->move(*fPlacedAt);
        NoteAskedGeometry();
    }
    QK_Point ContentOrigin() const override { return FromQt(fContent->mapToGlobal(QPoint())); }
    int PixelScale() const override { return std::max(1, qRound(fFrame->devicePixelRatio())); }
    void Invalidate(const QK_Rect& area) override { fContent->update(ToQt(area)); }

    void PaintNow(const QK_Rect& area) override {
        if (ContentWidget::IsAnyPainting() || CallbackHold::IsActive() || !fFrame->isVisible()) {
            Invalidate(area);
            return;
        }
        AwaitFirstExposure();
        fContent->repaint(fExposureUnserved ? fContent->rect() : ToQt(area));
    }

    ContentWidget& Content() { return *fContent; }
    NativeWindowClient& Client() { return fClient; }

    void FrameResized() {
        const QSize size(fFrame->width(), std::max(1, fFrame->height() - fMenuHeight));
        if (size == fSize || fResizing)
            return;
        fSize = size;
        PlaceChildren();
        fClient.Resized();
    }

    void FrameMoved() { fClient.Moved(); }

    void CloseBoxPressed() {
        if (fStyle & kClosable)
            fClient.CloseRequested();
    }

    /// The limits bind the user; the application may set any size.
    void UpdateSizeLimits() {
        QSize smallest = fSize;
        QSize largest = fSize;
        if (fStyle & kResizable) {
            QK_Point low;
            QK_Point high;
            fClient.GetSizeLimits(low, high);
            smallest = fSize.boundedTo(QSize(low.x, low.y).expandedTo(fMinimum));
            largest = fSize.expandedTo({high.x, high.y});
        }
        fFrame->setMinimumSize(smallest.width(), smallest.height() + fMenuHeight);
        fFrame->setMaximumSize(largest.width(), largest.height() + fMenuHeight);
    }

private:
    void MakeKeyForPress() {
        if (gKeyWindow.Current() != this && fFrame->windowType() != Qt::ToolTip)
            gKeyWindow.Request(this);
    }

    void ResizeFrame() {
        const ScopedValue resizing(fResizing, true);
        UpdateSizeLimits();
        fFrame->resize(fSize.width(), fSize.height() + fMenuHeight);
        NoteAskedGeometry();
    }

    /// A shown window's new place and size go to the window manager, which answers in its own time.
    void NoteAskedGeometry() {
        if (const QWindow* handle = fFrame->windowHandle(); handle && fFrame->isVisible())
            fAsked = {handle->geometry(), QDeadlineTimer(kPatienceMilliseconds)};
    }

    /// Until the window manager has answered, Qt may report the window at its earlier place again, as news of it
    /// comes in late.
    bool HasHadItsAnswer(const QWindow& handle) const {
        return !fAsked || fAsked->geometry == handle.geometry() || fAsked->answerBy.hasExpired();
    }

    void PlaceChildren() {
        if (fMenuBar)
            fMenuBar->setGeometry(0, 0, fSize.width(), fMenuHeight);
        fContent->setGeometry(QRect({0, fMenuHeight}, fSize));
    }

    /// Qt would delete them with their parent.
    void ReleaseOwnedWindows() {
        for (QWidget* owned : fFrame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!owned->isWindow() || owned->inherits("QMenu"))
                continue;
            const bool visible = owned->isVisible();
            const QPoint position = owned->pos();
            owned->setParent(nullptr, owned->windowFlags());
            owned->move(position);
            owned->setVisible(visible);
        }
    }

    /// A window shown during long work has not reached the screen yet.
    void AwaitFirstExposure() {
        constexpr int kFrameMappingMilliseconds = 30;
        const QWindow* handle = fFrame->windowHandle();
        if (std::exchange(fAwaitedExposure, true) || !handle || handle->isExposed())
            return;
        const CallbackHold hold;
        QDeadlineTimer deadline(kPatienceMilliseconds);
        for (bool exposed = false; !deadline.hasExpired(); QThread::msleep(1)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Qt says so a moment before the window manager has shown the frame around it.
            if (handle->isExposed() && !std::exchange(exposed, true))
                deadline.setRemainingTime(kFrameMappingMilliseconds);
        }
        fExposureUnserved = true;
        CallbackHold::Postpones(fFrame, [frame = fFrame] {
            if (QtWindow* window = FrameWidget::WindowOf(frame))
                window->fExposureUnserved = false;
        });
    }

    NativeWindowClient& fClient;
    unsigned fStyle;
    std::string fTitle;
    QSize fSize;                      ///< Of the content, as the client last heard it.
    QSize fMinimum{0, 0};             ///< The floor under the client's smallest content.
    std::optional<QPoint> fPlacedAt;  ///< Where the frame was last asked to go.
    /// The content's place and size that Qt last asked of the window manager while the window showed.
    struct AskedGeometry {
        QRect geometry;
        QDeadlineTimer answerBy;  ///< Afterwards, the window manager is taken to have put it elsewhere.
    };
    std::optional<AskedGeometry> fAsked;
    int fMenuHeight = 0;
    bool fResizing = false;  ///< The frame passes through other sizes on the way to fSize.
    bool fAwaitedExposure = false;
    bool fExposureUnserved = false;  ///< Until the event loop runs again, any part of the window may be blank.
    std::shared_ptr<const NativeCursor::Data> fCursor;
    FrameWidget* fFrame;
    ContentWidget* fContent;
    MenuBar* fMenuBar = nullptr;
};

bool FrameWidget::event(QEvent* event) {
    const auto tell = [this](void (QtWindow::*news)()) {
        const auto work = [this, news] {
            if (fWindow)
                (fWindow->*news)();
        };
        if (!CallbackHold::Postpones(this, work))
            work();
    };
    switch (event->type()) {
        case QEvent::Resize: tell(&QtWindow::FrameResized); return true;
        case QEvent::Move: tell(&QtWindow::FrameMoved); return true;
        case QEvent::Leave: tell(&QtWindow::UpdateSizeLimits); return true;  // On the way to an edge, perhaps.
        case QEvent::Close:
            event->ignore();
            tell(&QtWindow::CloseBoxPressed);
            return true;
        case QEvent::WinIdChange:
            // Once the new window is on the screen: the window manager links a window only to one it manages.
            QMetaObject::invokeMethod(
                this, [this] { PointOwnedWindowsHere(); }, Qt::QueuedConnection);
            return QWidget::event(event);
        case QEvent::ActivationChange:
            // Queued, as the loss and the gain of the keyboard come one after the other.
            QMetaObject::invokeMethod(
                qApp, [] { gKeyWindow.DesktopChanged(); }, Qt::QueuedConnection);
            return true;
        default: return QWidget::event(event);
    }
}

/// Qt may make a window anew on the server, as it does with the main window while the window is being set up, and
/// the windows that it owns then still name the window that went: the window manager no longer keeps them above it,
/// and one shown meanwhile stays behind a window that fills the screen.
void FrameWidget::PointOwnedWindowsHere() {
    QWindow* handle = windowHandle();
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!handle || !handle->handle() || internalWinId() == 0)
        return;
    for (QWidget* owned : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QWindow* ownedHandle = owned->isWindow() ? owned->windowHandle() : nullptr;
        if (!ownedHandle || !ownedHandle->handle() || owned->inherits("QMenu"))
            continue;
        ownedHandle->setTransientParent(handle);
        if (x11)
            SetOwnerOnServer(x11->display(), owned->internalWinId(), internalWinId());
        if (owned->isVisible())
            owned->raise();
    }
}

void KeyWindowTracker::Request(QtWindow* window) {
    fAwaitingAnswer = true;
    QTimer::singleShot(kPatienceMilliseconds, qApp, [this, number = ++fRequestNumber] {
        if (number == fRequestNumber && std::exchange(fAwaitingAnswer, false))
            DesktopChanged();
    });
    Change(window);
}

void KeyWindowTracker::DesktopChanged() {
    if (CallbackHold::Postpones(qApp, [this] { DesktopChanged(); }))
        return;
    QtWindow* active = FrameWidget::WindowOf(QApplication::activeWindow());
    if (active == fKey)
        fAwaitingAnswer = false;
    else if (!fAwaitingAnswer)
        Change(active && active->IsVisible() ? active : nullptr);
}

void KeyWindowTracker::Forget(QtWindow* window) {
    if (fKey == window) {
        fKey = nullptr;
        fAwaitingAnswer = false;
    }
}

void KeyWindowTracker::Change(QtWindow* window) {
    QtWindow* previous = std::exchange(fKey, window);
    if (previous == window)
        return;
    if (previous)
        previous->Client().KeyStateChanged(false);
    // That may have closed the new window, or chosen another.
    if (window && fKey == window)
        window->Client().KeyStateChanged(true);
}

}  // namespace

std::unique_ptr<NativeWindow> NativeWindow::Create(NativeWindowClient& client, const QK_Rect& content, unsigned style,
                                                   NativeWindow* owner) {
    // Only the windows of a modal window take input while it shows.
    QtWindow* modal = FrameWidget::WindowOf(QApplication::activeModalWidget());
    return std::make_unique<QtWindow>(client, content, style, owner ? static_cast<QtWindow*>(owner) : modal);
}

NativeWindow* NativeWindow::KeyWindow() {
    return gKeyWindow.Current();
}

ContentWidget& ContentWidget::Of(NativeWindow& window) {
    return static_cast<QtWindow&>(window).Content();
}
