#pragma once

// Provisional: this holds only what the main window calls.

#include "engine/layer/base/vexo_render_options.h"
#include "gui/window/qk_wnd.h"

class AnimWnd : public QK_Wnd {
public:
    AnimWnd(QK_Rect rect, VexoDoc*, std::unique_ptr<VexoRenderOptions>, QK_Handler*, bool /*adjustSize*/,
            bool /*menuBar*/)
        : QK_Wnd("Export Movie", rect, true) {}
};
