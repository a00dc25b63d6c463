#include "gui/widgets/widget_hooks.h"

#include "base/text/app_strings.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_tool_tip.h"

void InstallWidgetHooks() {
    gToolkitHooks.makeToolTip = [] { return std::make_unique<QK_ToolTip>(); };
    gToolkitHooks.pointerMoved = QK_ToolTip::PointerMoved;
    gToolkitHooks.keyPressed = [] {
        if (QK_ToolTip::gCurrentToolTip)
            QK_ToolTip::gCurrentToolTip->Stop();
    };
    gToolkitHooks.showWarning = [](const char* headline, const char* text, const char* detail) {
        QK_DoAlert(nullptr, ALERT_WARNING, headline, text, detail, AppString("/Strings/OK=OK"));
    };
}
