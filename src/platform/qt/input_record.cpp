/*
 * An event filter on the application object notes the input that Qt delivers, so that code can ask
 * for it later instead of being called back. Mouse, key, enter and leave events go into one queue,
 * which Pending, Discard and Take search with a predicate; held keys and pen pressure are kept
 * beside it. Whatever needs the recorder gets it through Record, which starts it on first use and
 * gives null while there is no application. The other questions go straight to Qt.
 */
#include "platform/input_record.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTabletEvent>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <set>

#include "platform/input_codes.h"
#include "platform/qt/content_widget.h"
#include "platform/qt/qt_support.h"

namespace {

/// Enough for the events between two questions; the oldest go first.
constexpr size_t kMostEvents = 256;

/// The key a press or release is of: its KEY_ code, or its lower-case character.
int KeyOf(const QKeyEvent& event) {
    if (const int special = SpecialKey(event.key()); special != KEY_NONE)
        return special;
    // Qt numbers these keys by their upper-case character, so Key_A, 65, gives 'a', 97, with or
    // without Shift.
    if (event.key() >= Qt::Key_Space && event.key() <= Qt::Key_AsciiTilde)
        return QChar(event.key()).toLower().toLatin1();
    return KEY_NONE;
}

// The climb does not stop at a window's edge, so a dialog whose parent lies in a content widget
// counts as that window's. Null for a receiver that is no widget.
NativeWindow* WindowOf(QObject* receiver) {
    for (auto* widget = qobject_cast<QWidget*>(receiver); widget; widget = widget->parentWidget())
        if (auto* content = dynamic_cast<ContentWidget*>(widget))
            return &content->Window();
    return nullptr;
}

/// Watches every event that Qt delivers to a widget of ours.
class Recorder : public QObject {
public:
    std::deque<InputRecord::Event> events;
    std::set<int> keysDown;
    float pressure = 1;
    bool cursorHidden = false;

private:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove: RecordMouse(receiver, static_cast<QMouseEvent&>(*event)); break;
            case QEvent::TabletPress:
            case QEvent::TabletMove: pressure = static_cast<QTabletEvent&>(*event).pressure(); break;
            case QEvent::Enter:
                Push({InputRecord::Event::kEnter, 0, FromQt(QCursor::pos()), WindowOf(receiver)});
                break;
            case QEvent::Leave: Push({InputRecord::Event::kExit, 0, FromQt(QCursor::pos()), WindowOf(receiver)}); break;
            case QEvent::KeyPress:
            case QEvent::KeyRelease: RecordKey(receiver, static_cast<QKeyEvent&>(*event)); break;
            default: break;
        }
        return false;
    }

    /// A widget and those it lies in may all see one event: it is kept once, from the widget that saw it first.
    bool SeenBefore(QObject* receiver, const QInputEvent& event, int detail) {
        const Seen seen{event.type(), event.timestamp(), detail};
        // Qt hands input to its window object before the widgets; calling that seen leaves the
        // record to a widget.
        if (!receiver->isWidgetType() || seen == fLast)
            return true;
        fLast = seen;
        return false;
    }

    void RecordMouse(QObject* receiver, const QMouseEvent& mouse) {
        const QPoint where = mouse.globalPosition().toPoint();
        // The position is packed into one number to compare: (100, 50) gives 100 * 65536 + 50 =
        // 6553650.
        if (SeenBefore(receiver, mouse, where.x() * 65536 + where.y()))
            return;
        // A pen's mouse events keep the pressure that its tablet event set; an ordinary mouse
        // counts as full pressure.
        if (mouse.pointerType() == QPointingDevice::PointerType::Generic)
            pressure = 1;
        InputRecord::Event record{InputRecord::Event::kMove, ButtonBits(mouse.button()), FromQt(where),
                                  WindowOf(receiver)};
        if (mouse.type() == QEvent::MouseButtonPress)
            record.kind = InputRecord::Event::kPress;
        else if (mouse.type() == QEvent::MouseButtonRelease)
            record.kind = InputRecord::Event::kRelease;
        else if (mouse.buttons() != Qt::NoButton) {
            record.kind = InputRecord::Event::kDrag;
            // A move has no button of its own, so a drag carries the held ones.
            record.button = ButtonBits(mouse.buttons());
        }
        Push(record);
    }

    void RecordKey(QObject* receiver, const QKeyEvent& key) {
        const int code = KeyOf(key);
        if (SeenBefore(receiver, key, code))
            return;
        if (key.type() == QEvent::KeyPress) {
            keysDown.insert(code);
        } else if (!key.isAutoRepeat()) {
            keysDown.erase(code);
        } else {
            return;  // a held key repeats its press, not its release
        }
        Push({key.type() == QEvent::KeyPress ? InputRecord::Event::kKeyDown : InputRecord::Event::kKeyUp, 0,
              FromQt(QCursor::pos()), WindowOf(receiver)});
    }

    void Push(const InputRecord::Event& event) {
        // Dropping before adding keeps the queue at 256: the 257th event pushes out the first.
        if (events.size() == kMostEvents)
            events.pop_front();
        events.push_back(event);
    }

    struct Seen {
        QEvent::Type type = QEvent::None;
        quint64 time = 0;
        int detail = 0;
        bool operator==(const Seen&) const = default;
    };
    Seen fLast;
};

Recorder* gRecorder = nullptr;

Recorder* Record() {
    InputRecord::Start();
    return gRecorder;
}

}  // namespace

void InputRecord::Start() {
    if (gRecorder || !qApp)
        return;
    gRecorder = new Recorder;
    gRecorder->setParent(qApp);  // it goes with the application
    // Lets Start make a new recorder should another application object follow.
    QObject::connect(gRecorder, &QObject::destroyed, [] { gRecorder = nullptr; });
    qApp->installEventFilter(gRecorder);
}

bool InputRecord::IsKeyDown(int key) {
    const Recorder* recorder = Record();
    // Keys without a code are recorded as KEY_NONE, so a question about it could not tell which
    // key is meant.
    return recorder && key != KEY_NONE && recorder->keysDown.contains(key);
}

unsigned InputRecord::Modifiers() {
    return qApp ? FromQt(QGuiApplication::queryKeyboardModifiers()) : 0;
}

unsigned InputRecord::Buttons() {
    // This state changes as Qt handles events, which is how Take notices that the button was let
    // go.
    return qApp ? ButtonBits(QGuiApplication::mouseButtons()) : 0;
}

QK_Point InputRecord::MouseOnScreen() {
    return qApp ? FromQt(QCursor::pos()) : QK_Point{};
}

void InputRecord::WarpMouse(QK_Point where) {
    if (qApp)
        QCursor::setPos(where.x, where.y);
}

void InputRecord::ShowCursor(bool shown) {
    Recorder* recorder = Record();
    // Qt stacks override cursors, so one is pushed or popped only on a change: after two calls to
    // hide, one call to show is enough.
    if (!recorder || recorder->cursorHidden == !shown)
        return;
    recorder->cursorHidden = !shown;
    if (shown)
        QGuiApplication::restoreOverrideCursor();
    else
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

float InputRecord::Pressure() {
    const Recorder* recorder = Record();
    return recorder ? recorder->pressure : 1;
}

int InputRecord::ScreenDepth() {
    const QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->depth() : 0;
}

bool InputRecord::ScreenPixel(QK_Point where, uint32_t* rgb) {
    QScreen* screen = qApp ? QGuiApplication::screenAt({where.x, where.y}) : nullptr;
    if (!screen || !rgb)
        return false;
    // The grab counts from the screen's own corner: on a screen that starts at x = 1920, point
    // 2000 becomes 80.
    const QPoint inside = QPoint(where.x, where.y) - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, inside.x(), inside.y(), 1, 1).toImage();
    if (pixel.isNull())
        return false;
    *rgb = pixel.pixel(0, 0) & 0x00FFFFFF;
    return true;
}

bool InputRecord::Pending(const Wanted& wanted) {
    const Recorder* recorder = Record();
    return recorder && std::ranges::any_of(recorder->events, wanted);
}

void InputRecord::Discard(const Wanted& wanted) {
    if (Recorder* recorder = Record())
        std::erase_if(recorder->events, wanted);
}

// Hands over the oldest match and leaves the other events queued in their order. Waiting lasts
// only while a mouse button is held; with none down, a missing match gives false at once.
bool InputRecord::Take(const Wanted& wanted, bool wait, Event* event) {
    Recorder* recorder = Record();
    if (!recorder || !event)
        return false;
    for (;;) {
        // Searched afresh each round, as handling events changes the queue, and before the buttons
        // are checked, so that the release that ends a drag is still found.
        if (const auto i = std::ranges::find_if(recorder->events, wanted); i != recorder->events.end()) {
            *event = *i;
            recorder->events.erase(i);
            return true;
        }
        if (!wait || Buttons() == 0)
            return false;
        // Sleeps until Qt has something to deliver; the filter runs inside this call and fills the
        // queue.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
