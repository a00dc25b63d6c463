#include "gui/window/qk_web_view.h"

#include "base/message/qk_message.h"
#include "gui/window/event_scope.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_wnd.h"
#include "platform/native_pane.h"

QK_WebView::QK_WebView(const char* url, int width, int height, unsigned resizingMode)
    : QK_PaneView(width, height, resizingMode), fURL(url) {}

QK_WebView::~QK_WebView() = default;

NativePane* QK_WebView::Pane() const {
    return fPane.get();
}

void QK_WebView::LoadURL(const char* url) {
    fURL = url;
    if (!fPane)
        return;
    QK_String address = fURL;
    address.ReplaceString(" ", "%20");
    fPane->Load(address.Std());
}

void QK_WebView::SetBlockRefresh(bool block) {
    fBlockRefresh = block;
    if (fPane)
        fPane->AllowContextMenu(!block);
}

void QK_WebView::AttachedToWindow() {
    if (!fPane && Window()) {
        fPane = WebPane::Create(*Window()->PlatformWindow(), PaneFrame(),
                                [this](const auto& paths) { return FilesDropped(paths); });
        SetBlockRefresh(fBlockRefresh);
        LoadURL(QK_String(fURL));
    }
    QK_View::AttachedToWindow();
}

void QK_WebView::DetachedFromWindow() {
    fPane.reset();
    QK_View::DetachedFromWindow();
}

bool QK_WebView::FilesDropped(const std::vector<std::string>& paths) {
    if (!fDropHandler)
        return false;
    if (paths.empty())
        return true;
    QK_Message message(MSG_WEB_FILE_DROP);
    for (const std::string& path : paths)
        message.Set(path.c_str(), "");
    const EventScope scope(Window());
    fDropHandler->HandleMessage(&message);
    return true;
}
