#include "gui/window/qk_web_wnd.h"

#include "base/message/qk_message.h"
#include "base/message/qk_notification_center.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_web_view.h"

QK_WebWnd::QK_WebWnd(const char* title, const char* url, QK_Rect rect, bool resizable, unsigned kind, QK_Wnd* owner)
    : QK_Wnd(title, rect, resizable, kind, owner) {
    auto* layer = new QK_Layer(FOLLOW_ALL);
    layer->AddChild(new QK_WebView(url, rect.Width(), rect.Height(), FOLLOW_ALL));
    layer->DoLayout();
    QK_Wnd::AddLayer(layer);
}

void QK_WebWnd::Go() {
    CenterOnParentScreen();
    Show();
}

void QK_WebWnd::OnClose() {
    QK_Message notice(NOTIFY_WEB_WINDOW_CLOSED);
    notice.SetPtr("Wnd", this);
    QK_NotificationCenter::SharedCenter()->PostNotification(notice);
}
