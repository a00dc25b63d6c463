#pragma once

#include <QColor>
#include <QCursor>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QRect>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "base/math/qk_rect.h"
#include "base/math/rgb_color.h"
#include "platform/native_cursor.h"

struct NativeCursor::Data {
    Qt::CursorShape shape = Qt::BitmapCursor;
    QImage image;
    QPoint hotSpot;
};

inline QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

inline QRect ToQt(const QK_Rect& rect) {
    return {rect.left, rect.top, rect.Width(), rect.Height()};
}

/// The alpha is left out.
inline QColor ToQt(const rgb_color& color) {
    return {color.r, color.g, color.b};
}

inline QK_Rect FromQt(const QRect& rect) {
    return {rect.left(), rect.top(), rect.right(), rect.bottom()};
}

inline QK_Point FromQt(const QPoint& point) {
    return {point.x(), point.y()};
}

/// Whether the drag began in this program, as on one of its web pages.
inline bool IsDragFromThisProgram(const QDropEvent& event) {
    return event.source() != nullptr;
}

/// The user's files that a drag brings. A drag that began in this program brings none: one from a web page carries
/// copies of its pictures that the browser engine made in a temporary folder, which goes with the page.
inline std::vector<std::string> DraggedFiles(const QDropEvent& event) {
    std::vector<std::string> paths;
    if (IsDragFromThisProgram(event))
        return paths;
    for (const QUrl& url : event.mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}

unsigned FromQt(Qt::KeyboardModifiers modifiers);
/// BUTTON_ bits.
unsigned ButtonBits(Qt::MouseButtons buttons);
/// The KEY_ code of a key that types no character, KEY_NONE for the others.
int SpecialKey(int qtKey);

/// Copies the part `area` of a 32-bit image. No QImage format has our byte order.
QImage ToQt(const QK_image& image, bool useAlpha, const QRect& area);
QImage ToQt(const QK_image& image, bool useAlpha);

/// Tells the base library how to reveal files and find their icons.
void InstallFileServices();

/// While one of these lives, Qt may handle events but the application hears nothing of them: it is in the middle of
/// something, and only waits for a window to appear.
class CallbackHold {
public:
    CallbackHold();
    ~CallbackHold();
    static bool IsActive();
    /// During a hold, has `work` done by the event loop afterwards, unless `context` has gone, and answers true.
    static bool Postpones(QObject* context, std::function<void()> work);
};
