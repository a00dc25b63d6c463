#pragma once

#include "base/math/qk_rect.h"

class QK_Wnd;

/// One screen. The right and bottom edges of its rectangles lie just beyond it: 1440 by 900 is (0, 0, 1440, 900).
struct QKScreenInfo {
    QK_Rect fFrame;
    QK_Rect fSafeFrame;  ///< Without the desktop's own bars.
    int fBitsPerPixel = 32;
    int fBytesPerPixel = 4;
    bool fIsMain = false;
    bool fValid = false;
};

/// The screens, in screen coordinates. The first is the main one.
class QK_Screen {
public:
    static int ScreenCount();
    /// These three are false, and leave `info` alone, when there is no such screen.
    static bool ScreenInfoAtIndex(int index, QKScreenInfo& info);
    static bool ScreenInfoAtPoint(QK_Point point, QKScreenInfo& info);
    /// The screen under the top left of the window's content.
    static bool ScreenInfoForWnd(const QK_Wnd* window, QKScreenInfo& info);

    static QK_Rect MainScreenBounds();
    static QK_Rect MainScreenSafeBounds();
    static int MainScreenHeight();
    /// Covers all screens.
    static QK_Rect Bounds();
    static int BitsPerPixel() { return QKScreenInfo().fBitsPerPixel; }
    static int BytesPerPixel() { return QKScreenInfo().fBytesPerPixel; }
};
