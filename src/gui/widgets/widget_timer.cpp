/*
 * Keeps at most one window timer at a time: starting ends the previous one, and ID 0 means none.
 */
#include "gui/widgets/widget_timer.h"

#include "base/message/qk_message.h"
#include "gui/window/qk_wnd.h"

bool WidgetTimer::Start(QK_Wnd* window, float seconds) {
    Stop();
    fWindow = window;
    fID = window ? window->SetTimer(seconds, this, fWhat) : 0;
    return fID != 0;
}

void WidgetTimer::Stop() {
    if (IsRunning())
        fWindow->KillTimer(fID);
    fID = 0;
}
