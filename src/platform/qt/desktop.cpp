#include "platform/desktop.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "base/thread/main_thread.h"
#include "platform/event_loop.h"
#include "platform/input_codes.h"
#include "platform/qt/drag_moves.h"
#include "platform/qt/graphics_driver_pin.h"
#include "platform/qt/qt_support.h"
#include "platform/qt/x11_connection.h"
#include "platform/qt/x11_keyboard.h"
#include "platform/timer_source.h"

namespace {

/// Option is a modifier of many tools, so tapping it must not hand the keyboard to the menu bar.
class DesktopStyle : public QProxyStyle {
public:
    DesktopStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        return hint == SH_MenuBar_AltKeyNavigation ? 0 : QProxyStyle::styleHint(hint, option, widget, result);
    }
};

class DesktopTimers : public QObject, public TimerSource {
public:
    int Start(double seconds, std::function<void()> tick) override {
        constexpr double kLongestMilliseconds = 1e9;
        if (!Desktop::IsRunning() || std::isnan(seconds))
            return 0;
        const double milliseconds = std::clamp(std::round(seconds * 1000), 1.0, kLongestMilliseconds);
        const int id = startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
        if (id != 0)
            fTicks[id] = std::move(tick);
        return id;
    }

    void Stop(int id) override {
        if (fTicks.erase(id) != 0)
            killTimer(id);
    }

private:
    void timerEvent(QTimerEvent* event) override {
        const auto found = fTicks.find(event->timerId());
        if (found == fTicks.end() || CallbackHold::IsActive())
            return;
        const std::function<void()> tick = found->second;  // A copy, as it may stop its timer.
        tick();
    }

    std::map<int, std::function<void()>> fTicks;
};

struct PostponedWork {
    QPointer<QObject> context;
    std::function<void()> work;
};

QApplication* gApplication = nullptr;
TimerSource* gReplacementTimers = nullptr;
int gHoldCount = 0;
std::vector<PostponedWork> gPostponed;

void ServeMainThreadQueue() {
    if (!CallbackHold::Postpones(gApplication, ServeMainThreadQueue))
        RunMainThreadTasks();
}

/// Serves the main thread's queue when another thread has put something into it. The other thread posts a plain
/// event, which only Qt reads and deletes: a functor posted across threads would be called and deleted by code of Qt's
/// headers, compiled into ours, which the thread sanitizer would then see touching memory of the other thread
/// without the lock that Qt keeps out of its sight.
class MainThreadWaker : public QObject {
public:
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void Wake() { QCoreApplication::postEvent(this, new QEvent(EventType())); }

private:
    void customEvent(QEvent*) override { ServeMainThreadQueue(); }
};

MainThreadWaker* gWaker = nullptr;

void DeleteClosedWidgets() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

namespace {

std::function<void()> gDisplayLost;

void TellDisplayLost() {
    if (QK_IsMainThread() && gDisplayLost)
        std::exchange(gDisplayLost, {})();
}

/// Qt's last word before it ends the process on a broken connection is a warning; the broken connection is asked of
/// the connection itself.
bool ConnectionIsBroken() {
    const auto* x11 = gApplication ? gApplication->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && IsBroken(x11->connection());
}

/// Qt warns when the session names no runtime folder, which many a desktop does not, and then uses a folder of its
/// own that serves as well: the warning is dropped, and every other message goes where it went.
QtMessageHandler gQtMessages = nullptr;

void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (gQtMessages)
        gQtMessages(type, context, message);
    if (type >= QtWarningMsg && ConnectionIsBroken())
        TellDisplayLost();
}

/// Destroyed before the application, whose event dispatcher it leaves.
std::unique_ptr<QAbstractNativeEventFilter> gDragMoves;

}  // namespace

void Desktop::Start(const std::string& applicationName, bool openGL) {
    if (gApplication)
        return;
    gQtMessages = qInstallMessageHandler(FilterQtMessages);
    // Pop-ups are placed in screen coordinates, which only X offers.
    if (qEnvironmentVariable("QT_QPA_PLATFORM", "wayland").contains(QStringLiteral("wayland")))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setApplicationName(ToQt(applicationName));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, openGL);
    // We draw at whole scales; anything else would be resampled.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    // Qt keeps these, and must not see the real arguments: it would take some for its own.
    static std::string name;
    static char* arguments[2];
    static int argumentCount;
    name = applicationName;
    arguments[0] = name.data();
    argumentCount = 1;
    gApplication = new QApplication(argumentCount, arguments);
    std::setlocale(LC_NUMERIC, "C");

    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new DesktopStyle);
    if (const auto* x11 = gApplication->nativeInterface<QNativeInterface::QX11Application>())
        SuppressRepeatedReleases(x11->display());
    BeforeTheX11LibraryEnds(TellDisplayLost);
    gDragMoves = DeliverEveryDragMove(*gApplication);
    InstallFileServices();
    gWaker = new MainThreadWaker;
    SetMainThreadWaker([waker = gWaker] { waker->Wake(); });
}

void Desktop::Stop() {
    if (!gApplication)
        return;
    SetMainThreadWaker({});
    delete std::exchange(gWaker, nullptr);  // Its wake-ups still on their way go with it.
    DeleteClosedWidgets();
    gDragMoves.reset();
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
    KeepTheGraphicsDriverLoaded();
    delete std::exchange(gApplication, nullptr);
}

void Desktop::OnDisplayLost(std::function<void()> lost) {
    gDisplayLost = std::move(lost);
}

bool Desktop::IsRunning() {
    return gApplication != nullptr;
}

void Desktop::ProcessEvents() {
    QCoreApplication::processEvents();
    DeleteClosedWidgets();
}

std::vector<Desktop::Screen> Desktop::Screens() {
    std::vector<Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({FromQt(screen->geometry()), FromQt(screen->availableGeometry())});
    return screens;
}

unsigned Desktop::Modifiers() {
    return FromQt(QGuiApplication::keyboardModifiers());
}

void Desktop::Beep() {
    if (gApplication)
        QApplication::beep();
}

void Desktop::SetColors(const Colors& colors) {
    QPalette palette(ToQt(colors.window), ToQt(colors.window));
    palette.setColor(QPalette::Base, ToQt(colors.field));
    palette.setColor(QPalette::AlternateBase, ToQt(colors.field));
    palette.setColor(QPalette::Text, ToQt(colors.fieldText));
    palette.setColor(QPalette::WindowText, ToQt(colors.text));
    palette.setColor(QPalette::ButtonText, ToQt(colors.text));
    palette.setColor(QPalette::Highlight, ToQt(colors.selection));
    palette.setColor(QPalette::HighlightedText, ToQt(colors.selectedText));
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, ToQt(colors.disabledText));
    if (palette == QApplication::palette())
        return;
    QApplication::setPalette(palette);

    // Left to itself a menu has a field's colours, with the window's for its arrows and for etching disabled items.
    QColor faded = ToQt(colors.text);
    faded.setAlphaF(0.4f);
    palette.setColor(QPalette::Base, ToQt(colors.window));
    palette.setColor(QPalette::Light, Qt::transparent);
    palette.setColor(QPalette::Text, ToQt(colors.text));
    palette.setColor(QPalette::Disabled, QPalette::Text, faded);
    QApplication::setPalette(palette, "QMenu");
}

void Desktop::SetIcon(const QK_image* icon) {
    if (gApplication)
        QApplication::setWindowIcon(icon ? QIcon(QPixmap::fromImage(ToQt(*icon, true))) : QIcon());
}

unsigned FromQt(Qt::KeyboardModifiers modifiers) {
    constexpr std::pair<Qt::KeyboardModifier, unsigned> kBits[] = {{Qt::ShiftModifier, MODIFIER_SHIFT},
                                                                   {Qt::ControlModifier, MODIFIER_COMMAND},
                                                                   {Qt::AltModifier, MODIFIER_OPTION},
                                                                   {Qt::MetaModifier, MODIFIER_CONTROL}};
    unsigned bits = 0;
    for (const auto& [modifier, bit] : kBits) {
        if (modifiers.testFlag(modifier))
            bits |= bit;
    }
    return bits;
}

void EventLoop::Run() {
    if (fStopped)
        return;
    QEventLoop loop;
    fInterrupt = [&loop] { loop.quit(); };
    loop.exec();
    fInterrupt = nullptr;
}

void EventLoop::Stop() {
    fStopped = true;
    if (fInterrupt)
        fInterrupt();
}

TimerSource& TimerSource::Current() {
    static DesktopTimers desktopTimers;
    return gReplacementTimers ? *gReplacementTimers : desktopTimers;
}

void TimerSource::Replace(TimerSource* source) {
    gReplacementTimers = source;
}

CallbackHold::CallbackHold() {
    ++gHoldCount;
}

CallbackHold::~CallbackHold() {
    if (--gHoldCount > 0)
        return;
    for (const auto& [context, work] : std::exchange(gPostponed, {})) {
        if (context)
            QMetaObject::invokeMethod(context.data(), work, Qt::QueuedConnection);
    }
}

bool CallbackHold::IsActive() {
    return gHoldCount > 0;
}

bool CallbackHold::Postpones(QObject* context, std::function<void()> work) {
    if (IsActive())
        gPostponed.push_back({context, std::move(work)});
    return IsActive();
}
