/*
 * Receives Qt's paint, pointer, key, drag and touch events for a window's content and passes them
 * on in the program's own terms. `event` picks the handler, which converts the Qt event and calls
 * the window's client; touches go instead to one listener shared by all windows. A handler's
 * answer becomes the event's accepted flag, and a pen event is refused on purpose so that Qt sends
 * it again as a mouse event. Client calls can close the window, so code that runs after one, or
 * later from the queue, has to check `fClient` again. Painting and file drags also respect
 * `CallbackHold`, during which the client must not be called.
 */
#include "platform/qt/content_widget.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <map>

#include "base/util/scope_guard.h"
#include "gfx/image/qk_image.h"
#include "platform/desktop.h"
#include "platform/qt/qt_support.h"
#include "platform/touch_input.h"

namespace {

bool gPainting = false;
// Not owned, and null while nobody listens.
TouchListener* gTouchListener = nullptr;
/// The devices that the listener knows, with the ids that it knows them by.
std::map<const QInputDevice*, int> gTouchDevices;

// Lives only within one paint event, as it refers to the painter and to the event's own region.
class PainterCanvas final : public NativeCanvas {
public:
    PainterCanvas(QPainter& painter, const QRegion& dirty) : fPainter(painter), fDirty(dirty) {}

    void DrawImage(const QK_image& image, bool useAlpha, const QK_Rect& target,
                   const std::vector<QK_Rect>& clip) override {
        if (!target.IsNormal())
            return;
        // With an empty `clip` the region stays empty and nothing is drawn.
        QRegion visible;
        for (const QK_Rect& rect : clip)
            visible += ToQt(rect);
        visible &= fDirty.intersected(ToQt(target));

        // Qt applies the step added last to a point first, so x becomes (x - left) * scale. An
        // image 200 wide on a target 100 wide at left 30 takes window x 40 to image x 20.
        QTransform toImage;
        toImage.scale(qreal(image.width) / target.Width(), qreal(image.height) / target.Height());
        toImage.translate(-target.left, -target.top);
        const QTransform toWindow = toImage.inverted();
        const QRect imageBounds(0, 0, image.width, image.height);
        // The painter counts in logical pixels. On a display with ratio 2, an image with two
        // pixels for each logical one has the factor 2 and is copied pixel for pixel, without
        // smoothing.
        const qreal scale = fPainter.device()->devicePixelRatio();
        const bool resampled = toImage.m11() != scale || toImage.m22() != scale;
        // Resampling looks at neighbouring pixels.
        const int margin = resampled ? 2 : 0;

        fPainter.setRenderHint(QPainter::SmoothPixmapTransform, resampled);
        for (const QRect& piece : visible) {
            // Rounds outwards, so that a piece starting within an image pixel still gets the whole
            // of it.
            const QRect source = toImage.mapRect(QRectF(piece)).toAlignedRect();
            const QRect padded = source.adjusted(-margin, -margin, margin, margin) & imageBounds;
            // The padded part is larger than the piece; the clip keeps the surplus from painting
            // over its neighbours. As the target is mapped back from the same padded rectangle,
            // the image lies in the same place whichever piece is drawn.
            fPainter.setClipRect(piece);
            fPainter.drawImage(toWindow.mapRect(QRectF(padded)), ToQt(image, useAlpha, padded));
        }
    }

private:
    QPainter& fPainter;
    const QRegion& fDirty;
};

KeyEvent ConvertKey(const QKeyEvent& event) {
    KeyEvent key;
    key.specialKey = SpecialKey(event.key());
    key.modifiers = FromQt(event.modifiers());
    // Below Key_Escape, Qt's key codes are Unicode characters; from there on they stand for keys
    // without one, such as arrows, modifiers and dead keys, for which `plainText` stays empty.
    if (event.key() >= Qt::Key_Space && event.key() < Qt::Key_Escape) {
        // Qt numbers a character's key by the upper-case character.
        const char32_t character = event.key();
        const QString upper = QString::fromUcs4(&character, 1);
        key.plainText = (key.modifiers & MODIFIER_SHIFT ? upper : upper.toLower()).toStdString();
    }
    // With Ctrl the text is a control character.
    const bool typesText = !(key.modifiers & MODIFIER_COMMAND) && !event.text().isEmpty();
    // Ctrl+C thus gives "c" rather than a control character. A key with neither text nor character
    // leaves this empty, which HandleKey relies on.
    key.text = typesText ? event.text().toStdString() : key.plainText;
    return key;
}

// Gives the listener's id for a device, announcing the device the first time it is met. Needs a
// listener to be installed. Ids go on counting up when the table is cleared, so none is given
// twice.
int TouchDeviceID(const QInputDevice& device) {
    static int lastID = 0;
    if (const auto known = gTouchDevices.find(&device); known != gTouchDevices.end())
        return known->second;

    TouchDevice description{.id = ++lastID, .isDisplay = device.type() == QInputDevice::DeviceType::TouchScreen};
    if (description.isDisplay) {
        const QRect area = device.availableVirtualGeometry();
        description.x = area.x();
        description.y = area.y();
        description.width = area.width();
        description.height = area.height();
    }
    gTouchDevices[&device] = description.id;
    // By the time this runs the device is being destroyed, so its address serves only as a key. If
    // Install has emptied the table and the device was not entered again, nothing is erased and
    // the listener, which may then be null, is not called.
    QObject::connect(&device, &QObject::destroyed, [address = &device, id = description.id] {
        if (gTouchDevices.erase(address) != 0)
            gTouchListener->DeviceDetached(id);
    });
    gTouchListener->DeviceAttached(description);
    return description.id;
}

TouchFinger ConvertFinger(const QEventPoint& point, bool onDisplay) {
    constexpr int kFullSensitivity = 255;
    // On a touch screen these are screen coordinates, to match the area given in TouchDeviceID; on
    // other devices they run from 0 to 1 across the surface.
    const QPointF position = onDisplay ? point.globalPosition() : point.normalizedPosition();
    TouchFinger finger{.id = point.id(), .state = TouchFinger::kHeld};
    if (point.state() == QEventPoint::Pressed)
        finger.state = TouchFinger::kDown;
    else if (point.state() == QEventPoint::Released)
        finger.state = TouchFinger::kUp;
    finger.x = position.x();
    finger.y = position.y();
    finger.width = point.ellipseDiameters().width();
    finger.height = point.ellipseDiameters().height();
    // Qt's pressure runs from 0 to 1, so 0.5 becomes 128.
    finger.sensitivity = qRound(point.pressure() * kFullSensitivity);
    finger.orientation = point.rotation();
    return finger;
}

}  // namespace

unsigned ButtonBits(Qt::MouseButtons buttons) {
    return (buttons.testFlag(Qt::LeftButton) ? BUTTON_LEFT : BUTTON_ANY) |
           (buttons.testFlag(Qt::RightButton) ? BUTTON_RIGHT : BUTTON_ANY) |
           (buttons.testFlag(Qt::MiddleButton) ? BUTTON_THIRD : BUTTON_ANY);
}

int SpecialKey(int qtKey) {
    constexpr std::pair<Qt::Key, int> kKeys[] = {
        {Qt::Key_Return, KEY_RETURN},     {Qt::Key_Enter, KEY_RETURN}, {Qt::Key_Escape, KEY_ESCAPE},
        {Qt::Key_Tab, KEY_TAB},           {Qt::Key_Backtab, KEY_TAB},  {Qt::Key_Backspace, KEY_BACKSPACE},
        {Qt::Key_Delete, KEY_DELETE},     {Qt::Key_Home, KEY_HOME},    {Qt::Key_End, KEY_END},
        {Qt::Key_PageUp, KEY_PAGEUP},     {Qt::Key_Left, KEY_LEFT},    {Qt::Key_Up, KEY_UP},
        {Qt::Key_PageDown, KEY_PAGEDOWN}, {Qt::Key_Right, KEY_RIGHT},  {Qt::Key_Down, KEY_DOWN},
    };
    // The program's function key codes count downwards: F3 gives KEY_F1 - 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20)
        return KEY_F1 - (qtKey - Qt::Key_F1);
    for (const auto& [key, code] : kKeys) {
        if (key == qtKey)
            return code;
    }
    return KEY_NONE;
}

void TouchListener::Install(TouchListener* listener) {
    gTouchListener = listener;
    // The new listener knows no device yet, so each has to be announced to it afresh. Touch
    // screens are announced at once, other devices with their first touch.
    gTouchDevices.clear();
    if (!listener || !Desktop::IsRunning())
        return;
    for (const QInputDevice* device : QInputDevice::devices()) {
        if (device->type() == QInputDevice::DeviceType::TouchScreen)
            TouchDeviceID(*device);
    }
}

ContentWidget::ContentWidget(QWidget* frame, NativeWindow& window, NativeWindowClient& client,
                             std::function<void()> beforePress)
    : QWidget(frame), fWindow(window), fClient(&client), fBeforePress(std::move(beforePress)) {
    // Qt then does not clear the background, so paintEvent has to fill all that it is asked to
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // This and mouse tracking bring moves while no button is down, which hovering needs.
    setAttribute(Qt::WA_TabletTracking);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Leaves clicks out, so that Qt does not move the focus by itself: HandlePress decides.
    setFocusPolicy(Qt::TabFocus);
    setFocus();
}

bool ContentWidget::IsAnyPainting() {
    return gPainting;
}

bool ContentWidget::event(QEvent* event) {
    // After Disconnect, Qt may still send events to the widget; they get the default treatment.
    if (!fClient)
        return QWidget::event(event);

    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::Wheel:
        case QEvent::NativeGesture: event->setAccepted(HandlePointer(*static_cast<QSinglePointEvent*>(event))); break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: event->setAccepted(HandleKey(*static_cast<QKeyEvent*>(event))); break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: event->setAccepted(HandleDrag(*static_cast<QDropEvent*>(event))); break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: event->setAccepted(HandleTouch(*static_cast<QTouchEvent*>(event))); break;
        case QEvent::Enter: fClient->MouseEntered(); return true;
        case QEvent::Leave: fClient->MouseExited(); return true;
        // The base would repaint everything.
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: return true;
        default: return QWidget::event(event);
    }
    // An event left unaccepted goes on to Qt's fallback: a pen or touch event comes back as a
    // mouse event, others pass to the parent widget.
    return event->isAccepted();
}

void ContentWidget::paintEvent(QPaintEvent* event) {
    // During a hold nothing is painted; the queued `update` asks for a fresh paint event once the
    // hold ends.
    if (!fClient || CallbackHold::Postpones(this, [this] { update(); }))
        return;
    const ScopedValue painting(gPainting, true);
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    PainterCanvas canvas(painter, event->region());
    fClient->Paint(canvas, FromQt(event->rect()));
}

PointerEvent ContentWidget::Convert(const QSinglePointEvent& event) const {
    const bool isEraser = event.pointerType() == QPointingDevice::PointerType::Eraser;
    const bool isPen = isEraser || event.pointerType() == QPointingDevice::PointerType::Pen;
    const unsigned held = ButtonBits(event.buttons());
    // Rounds down rather than towards zero: -0.5 becomes -1, outside the widget, and not 0, which
    // is inside.
    return {.where = {qFloor(event.position().x()), qFloor(event.position().y())},
            .button = ButtonBits(event.button()),
            .heldButtons = held,
            .modifiers = FromQt(event.modifiers()),
            .pressure = isPen ? fPenPressure : float(held != 0),
            .eraser = isEraser};
}

bool ContentWidget::HandlePointer(QSinglePointEvent& event) {
    const PointerEvent pointer = Convert(event);
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        // Qt sends a double click in place of the second press, so without this the client would
        // miss every second press of a quick series.
        case QEvent::MouseButtonDblClick: HandlePress(pointer); return true;
        case QEvent::MouseButtonRelease: fClient->MouseUp(pointer); return true;
        case QEvent::MouseMove: fClient->MouseMoved(pointer); return true;
        case QEvent::Wheel: {
            // One full notch is 120 units of Qt's angle, so a finer wheel that reports 60 scrolls
            // by 0.5. With Option a notch arrives as (1, 0) and is turned back into (0, 1).
            QPointF notches =
                QPointF(static_cast<QWheelEvent&>(event).angleDelta()) / QWheelEvent::DefaultDeltasPerStep;
            if (pointer.modifiers & MODIFIER_OPTION)
                notches = notches.transposed();  // Qt has turned the wheel sideways.
            fClient->Scrolled(pointer, notches.y(), notches.x());
            return true;
        }
        case QEvent::NativeGesture: {
            const auto& gesture = static_cast<QNativeGestureEvent&>(event);
            if (gesture.gestureType() == Qt::ZoomNativeGesture)
                fClient->Pinched(pointer, gesture.value());
            return true;
        }
        default:
            // Left unused, a pen event comes again as a mouse event, but without its pressure.
            fPenPressure = static_cast<QTabletEvent&>(event).pressure();
            return false;
    }
}

void ContentWidget::HandlePress(const PointerEvent& press) {
    const QWidget* focus = window()->focusWidget();
    // The focus is taken from the widget that has it unless that one is visible and marked to keep
    // it.
    if (!focus || focus->isHidden() || !focus->property(kKeepsFocusProperty).toBool())
        setFocus();
    const QPointer<ContentWidget> self(this);
    fBeforePress();
    // `self` has to be tested first: if the callback closed the window, the widget may be gone and
    // its `fClient` with it.
    if (self && fClient)
        fClient->MouseDown(press);
}

bool ContentWidget::HandleKey(QKeyEvent& event) {
    const KeyEvent key = ConvertKey(event);
    if (key.specialKey == KEY_NONE && key.text.empty())
        return true;  // A modifier, or a dead key.
    if (event.type() == QEvent::KeyPress)
        fClient->KeyDown(key);
    else if (!event.isAutoRepeat())
        fClient->KeyUp(key);
    return true;
}

bool ContentWidget::HandleDrag(QDropEvent& event) {
    // An item dragged out of one of this program's pages, such as the library's, is the page's to act on: the drop is
    // taken, so that the page hears that it landed here, and the browser engine's temporary copies that it carries are
    // left alone.
    const bool fromThisProgram = IsDragFromThisProgram(event);
    const std::vector<std::string> paths = DraggedFiles(event);
    // The client is asked only about files from other programs, and not during a hold, when the
    // drag is refused.
    if (CallbackHold::IsActive() || (!fromThisProgram && (paths.empty() || !fClient->AcceptsFiles(paths))))
        return false;
    // Never a move: the source would delete the files.
    event.setDropAction(event.possibleActions().testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::LinkAction);
    if (fromThisProgram)
        return true;
    if (event.type() == QEvent::Drop) {
        // Afterwards, so that the source is not kept waiting by an import or its questions.
        const auto deliver = [this, paths, where = FromQt(event.position().toPoint())] {
            if (fClient)
                fClient->FilesDropped(paths, where);
        };
        // Queued with this widget as context, the call is dropped if the widget is destroyed
        // first. The paths and position are copied because the event is gone by then, and
        // `fClient` is tested again as the window may have closed meanwhile.
        QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
    }
    return true;
}

bool ContentWidget::HandleTouch(QTouchEvent& event) {
    if (!gTouchListener || event.points().isEmpty())
        return false;
    // Comes before WantsTouch, so that the listener has heard of the device before it is asked
    // about it.
    const int deviceID = TouchDeviceID(*event.device());
    std::vector<TouchFinger> fingers;
    for (const QEventPoint& point : event.points())
        fingers.push_back(ConvertFinger(point, event.deviceType() == QInputDevice::DeviceType::TouchScreen));
    // Asked once for a whole touch, by its first finger. After a refusal Qt sends no more updates
    // of that touch, so later events need no question.
    if (event.type() == QEvent::TouchBegin && !gTouchListener->WantsTouch(deviceID, fingers.front(), fWindow))
        return false;
    gTouchListener->Touched(deviceID, fingers);
    return true;
}
