#pragma once

// Provisional: this holds only what the main window calls.

#include "gui/window/qk_view.h"

class QK_BaseImage;

class PlixView : public QK_View {
public:
    void DrawViewContents() {}
    void CapturePixels(QK_BaseImage& /*image*/, bool /*cropToFrame*/) {}
    void SetTracingImage(const char* /*path*/) {}
};
