#pragma once

#include <vector>

#include "base/math/qk_rect.h"

class NativeWindow;
class QK_Layer;
class QK_PlatformImage;
class QK_Wnd;

/// Puts images into a window for one layer, clipped so that the layers above it are left alone.
/// Rectangles are in window coordinates. A context that is attached to no window does nothing.
class QK_DC {
public:
    QK_DC() = default;
    /// The layer may be null.
    QK_DC(QK_Wnd* window, QK_Layer* layer);
    QK_DC(const QK_DC&) = delete;
    QK_DC& operator=(const QK_DC&) = delete;
    virtual ~QK_DC();

    /// A context attached this way puts the whole window on the screen when it goes.
    void AttachToWindow(NativeWindow* platformWindow);
    QK_Wnd* Window() const { return fWindow; }

    void SetClipRect(QK_Rect rect);
    /// Clips to the layer, or without one to the window.
    void ClearClipRect();
    void IncludeClipRect(QK_Rect) {}
    void ExcludeClipRect(QK_Rect rect);
    /// Leaves out the layers above this one.
    void FinishClip();
    /// Rectangles that do not overlap.
    const std::vector<QK_Rect>& Clip() const { return fClip; }

    void DrawImage(const QK_PlatformImage* image, int x, int y);
    /// Scales the image to `target`.
    void DrawImage(const QK_PlatformImage& image, const QK_Rect& target);

private:
    QK_Wnd* fWindow = nullptr;
    QK_Layer* fLayer = nullptr;
    std::vector<QK_Rect> fClip;
    bool fFlushes = false;
};
