/*
 * Puts OpenGL, web and text panes over a window's content, each a child widget behind an interface
 * that shows nothing of Qt. A Create function makes the widget, and ShowPane places and shows it.
 * Pane and widget may go in either order: the pane's pointer turns null when the widget dies,
 * while a dying pane hides its widget and leaves the deletion to the event loop. The widget can
 * thus outlive its pane for a while, so callbacks to the owner are cut or held weakly.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtEndian>

#include "gfx/image/qk_image.h"
#include "platform/native_pane.h"
#include "platform/qt/content_widget.h"
#include "platform/qt/qt_support.h"
#include "platform/web_module/web_module.h"

namespace {

/// A pane that is a widget. The widget belongs to the window's content, and is null once that has gone.
template <class Interface, class Widget>
class WidgetPane : public Interface {
public:
    explicit WidgetPane(Widget* widget) : fWidget(widget) {}

    // Focus goes to the content first, since hiding the focused widget would make Qt pass it along
    // the tab order. Deletion waits for the event loop, because the pane may be destroyed from a
    // callback that its own widget is running.
    ~WidgetPane() override {
        if (!fWidget)
            return;
        const QWidget* focus = fWidget->window()->focusWidget();
        if (focus == fWidget || fWidget->isAncestorOf(focus))
            fWidget->parentWidget()->setFocus();
        fWidget->hide();
        fWidget->deleteLater();
    }

    void SetFrame(const QK_Rect& frame) override {
        if (fWidget)
            fWidget->setGeometry(ToQt(frame));
    }

protected:
    QPointer<Widget> fWidget;
};

template <class Pane>
std::unique_ptr<Pane> ShowPane(QWidget* widget, std::unique_ptr<Pane> pane, const QK_Rect& frame) {
    // Placed before it is shown, so that it does not appear elsewhere first. The show is needed
    // because a child added to a visible parent stays hidden.
    pane->SetFrame(frame);
    widget->show();
    return pane;
}

// OpenGL

QSurfaceFormat PaneFormat() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(4);
    return format;
}

/// The widget makes its context only when it is first shown, too late to refuse it.
bool OpenGLWorks() {
    // A context needs some surface to become current on, and no window is at hand. Its kind is
    // known only once it has been created, hence the order of the tests.
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    return context.create() && !context.isOpenGLES() && context.makeCurrent(&surface);
}

class GLWidget : public QOpenGLWidget {
public:
    GLWidget(QWidget* parent, std::function<void()> draw) : QOpenGLWidget(parent), fDraw(std::move(draw)) {
        setFormat(PaneFormat());
        // Keeps the picture from one paint to the next, so that a draw may add to it.
        setUpdateBehavior(PartialUpdate);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    std::function<void()> fDraw;

private:
    void paintGL() override {
        // Runs a copy, as the call may destroy the pane, whose destructor empties fDraw. During a
        // hold nothing is drawn, and update() asks for a new paint afterwards.
        if (const auto draw = fDraw; draw && !CallbackHold::Postpones(this, [this] { update(); }))
            draw();
    }
};

class QtGLPane final : public WidgetPane<GLPane, GLWidget> {
public:
    using WidgetPane::WidgetPane;

    ~QtGLPane() override {
        if (fWidget)
            fWidget->fDraw = nullptr;
    }

    bool MakeCurrent() override {
        // Until it is first shown the widget has no context and is not valid.
        if (!fWidget || !fWidget->isValid())
            return false;
        fWidget->makeCurrent();
        // The viewport counts device pixels: 300 by 200 at a ratio of 2 makes 600 by 400.
        const QSize pixels = fWidget->size() * fWidget->devicePixelRatio();
        fWidget->context()->functions()->glViewport(0, 0, pixels.width(), pixels.height());
        return true;
    }

    void Invalidate() override {
        if (fWidget)
            fWidget->update();
    }

    bool ReadPixels(const QK_image& target) override {
        if (!fWidget || !fWidget->isValid())
            return false;
        // Grabbing renders a frame, so this may call the draw callback. The picture is stretched
        // to the target's size, whatever its proportions.
        const QImage frame = fWidget->grabFramebuffer()
                                 .convertToFormat(QImage::Format_RGB32)
                                 .scaled(target.width, target.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Qt keeps a pixel as a number in the host's byte order, while the target has the high
        // byte first: 0xFF102030 is stored as FF 10 20 30. A null frame has no rows, so nothing is
        // written.
        for (int y = 0; y < frame.height(); ++y)
            qToBigEndian<quint32>(frame.constScanLine(y), frame.width(), target.PixelPtr(0, y));
        return !frame.isNull();
    }
};

// Web pages

const WebModule* OpenWebModule() {
    // The browser engine will not start its sandbox for the superuser, and ends the whole program instead.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Beside the program in the build tree, and under the prefix when installed.
    for (const char* folder : {"/lib/panelvia/", "/../lib/panelvia/"}) {
        const QString path = QCoreApplication::applicationDirPath() + folder + kWebModuleFile;
        // The first library that opens is used and stays open, as the panes go on calling its
        // functions.
        if (void* library = dlopen(path.toLocal8Bit(), RTLD_LAZY))
            return static_cast<const WebModule*>(dlsym(library, kWebModuleSymbol));
    }
    qWarning("Web pages cannot be shown: %s", dlerror());
    return nullptr;
}

class QtWebPane final : public WidgetPane<WebPane, QWidget> {
public:
    QtWebPane(QWidget* view, const WebModule& module, std::shared_ptr<DropHandler> drop)
        : WidgetPane(view), fModule(module), fDrop(std::move(drop)) {}

    void Load(const std::string& address) override {
        if (const QUrl url(ToQt(address)); fWidget && url.isValid())
            fModule.load(fWidget, url);
    }

    void AllowContextMenu(bool allow) override {
        // Unlike NoContextMenu, PreventContextMenu does not pass the request on to the content
        // around the view.
        if (fWidget)
            fWidget->setContextMenuPolicy(allow ? Qt::DefaultContextMenu : Qt::PreventContextMenu);
    }

private:
    const WebModule& fModule;
    std::shared_ptr<DropHandler> fDrop;  ///< The view holds it weakly, as it outlives the pane.
};

// Text

/// Gives the keys that end editing to the field's owner, and keeps plain typing from the window around it.
template <class Editor>
class EditorWidget : public Editor {
public:
    EditorWidget(QWidget* parent, const NativeTextField::Options& options)
        : Editor(parent), fOnKey(options.onKey), fTakesReturn(options.kind == NativeTextField::kMultiLine) {
        QPalette colors = this->palette();
        colors.setColor(QPalette::Base, ToQt(options.background));
        colors.setColor(QPalette::Text, ToQt(options.textColor));
        this->setPalette(colors);
        QFont font = this->font();
        // Qt refuses a pixel size of zero or less.
        font.setPixelSize(std::max(1, options.fontSize));
        this->setFont(font);
        this->setProperty(kKeepsFocusProperty, true);
        this->setAttribute(Qt::WA_NoMousePropagation);
        // Text set by the program counts as well as typing.
        QObject::connect(this, &Editor::textChanged, this, [this] { ++fEdits; });
    }

    std::function<void(int key, unsigned modifiers)> fOnKey;
    uint64_t fEdits = 0;  ///< Every change to the text, as Qt reports it.

private:
    // Qt reports Shift+Tab as Backtab; both become KEY_TAB, and the modifiers sent along tell them
    // apart. In a multi-line field Return is left to the editor, which starts a new line.
    int EndingKey(const QKeyEvent& event) const {
        switch (event.key()) {
            case Qt::Key_Escape: return KEY_ESCAPE;
            case Qt::Key_Tab:
            case Qt::Key_Backtab: return KEY_TAB;
            case Qt::Key_Return:
            case Qt::Key_Enter: return fTakesReturn ? KEY_NONE : KEY_RETURN;
            default: return KEY_NONE;
        }
    }

    // Keys are caught here and not in keyPressEvent, since Qt uses Tab to move the focus before
    // that is reached. Ending keys are kept from the editor; their press is reported and their
    // release swallowed.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return Editor::event(event);

        const auto& key = *static_cast<QKeyEvent*>(event);
        const int ending = EndingKey(key);
        if (ending == KEY_NONE)
            Editor::event(event);
        // A key event left unaccepted goes on to the parent widget. Plain typing is accepted even
        // if the editor had no use for it; with Control the editor's own verdict stands, so a
        // shortcut it ignores still reaches the window.
        if (ending != KEY_NONE || !key.modifiers().testFlag(Qt::ControlModifier))
            event->accept();
        // Last, and through a copy: the field may be gone afterwards.
        if (const auto onKey = fOnKey; onKey && ending != KEY_NONE && event->type() == QEvent::KeyPress)
            onKey(ending, FromQt(key.modifiers()));
        return true;
    }

    bool fTakesReturn;
};

// The two editors name these calls differently; the overloads let one field template serve both.
QString TextOf(const QLineEdit& editor) {
    return editor.text();
}

QString TextOf(const QPlainTextEdit& editor) {
    return editor.toPlainText();
}

void SetTextOf(QLineEdit& editor, const QString& text) {
    editor.setText(text);
}

void SetTextOf(QPlainTextEdit& editor, const QString& text) {
    editor.setPlainText(text);
}

template <class Editor>
class QtTextField final : public WidgetPane<NativeTextField, EditorWidget<Editor>> {
    using Base = WidgetPane<NativeTextField, EditorWidget<Editor>>;
    using Base::fWidget;

public:
    using Base::Base;

    // Keys that still reach the widget are no longer reported. This may happen while the callback
    // runs, as the widget calls a copy.
    ~QtTextField() override {
        if (fWidget)
            fWidget->fOnKey = nullptr;
    }

    // Empty also once the widget has gone.
    std::string Text() const override { return fWidget ? TextOf(*fWidget).toStdString() : std::string(); }

    void SetText(const std::string& text) override {
        if (fWidget)
            SetTextOf(*fWidget, ToQt(text));
    }

    uint64_t Edits() const override { return fWidget ? fWidget->fEdits : 0; }

    void SelectAll() override {
        if (fWidget)
            fWidget->selectAll();
    }

    void TakeFocus() override {
        if (fWidget)
            fWidget->setFocus();
    }
};

template <class Editor>
std::unique_ptr<NativeTextField> ShowTextField(EditorWidget<Editor>* editor, const QK_Rect& frame) {
    auto field = ShowPane(editor, std::make_unique<QtTextField<Editor>>(editor), frame);
    field->TakeFocus();
    return field;
}

// Matches only an EditorWidget of this kind; null, any other widget or the other kind gives false,
// so that the caller can try the next.
template <class Editor>
bool SelectAllIn(QWidget* widget) {
    auto* editor = dynamic_cast<EditorWidget<Editor>*>(widget);
    if (editor)
        editor->selectAll();
    return editor != nullptr;
}

}  // namespace

std::unique_ptr<GLPane> GLPane::Create(NativeWindow& window, const QK_Rect& frame, std::function<void()> draw) {
    if (!OpenGLWorks())
        return nullptr;
    auto* widget = new GLWidget(&ContentWidget::Of(window), std::move(draw));
    return ShowPane(widget, std::make_unique<QtGLPane>(widget), frame);
}

std::unique_ptr<WebPane> WebPane::Create(NativeWindow& window, const QK_Rect& frame, DropHandler drop) {
    // Looked for once: a failure is kept too, and later calls return null without another try.
    static const WebModule* const module = OpenWebModule();
    if (!module)
        return nullptr;
    // The pane is the handler's lasting owner. Once it has gone, the view's callback finds nothing
    // and refuses the drop; during a call the lock keeps the handler alive even if the pane goes.
    auto handler = std::make_shared<DropHandler>(std::move(drop));
    QWidget* view = module->createView(&ContentWidget::Of(window), [weak = std::weak_ptr(handler)](const auto& paths) {
        const auto alive = weak.lock();
        return alive && (*alive)(paths);
    });
    view->setAttribute(Qt::WA_NoMousePropagation);
    return ShowPane(view, std::make_unique<QtWebPane>(view, *module, handler), frame);
}

std::unique_ptr<NativeTextField> NativeTextField::Create(NativeWindow& window, const Options& options) {
    QWidget* content = &ContentWidget::Of(window);
    if (options.kind == kMultiLine) {
        auto* editor = new EditorWidget<QPlainTextEdit>(content, options);
        editor->setFrameShape(QFrame::NoFrame);
        editor->document()->setDocumentMargin(1);
        return ShowTextField(editor, options.frame);
    }
    auto* editor = new EditorWidget<QLineEdit>(content, options);
    editor->setFrame(false);
    // Password mode hides the text on the screen only; Text still returns it.
    editor->setEchoMode(options.kind == kPassword ? QLineEdit::Password : QLineEdit::Normal);
    return ShowTextField(editor, options.frame);
}

bool NativeTextField::SelectAllInFocusedField() {
    NativeWindow* window = NativeWindow::KeyWindow();
    // Without a key window this is null, which both casts below turn into false.
    QWidget* focus = window ? ContentWidget::Of(*window).window()->focusWidget() : nullptr;
    return SelectAllIn<QLineEdit>(focus) || SelectAllIn<QPlainTextEdit>(focus);
}
