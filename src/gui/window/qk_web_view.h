#pragma once

#include <memory>

#include "gui/window/qk_pane_view.h"

class WebPane;

/// Shows a web page while it is attached to a window. The page takes the mouse and the keys for itself.
class QK_WebView : public QK_PaneView {
public:
    QK_WebView(const char* url, int width, int height, unsigned resizingMode);
    ~QK_WebView() override;

    void LoadURL(const char* url);
    /// Hides the page's context menu, which offers reloading. On at first.
    void SetBlockRefresh(bool block);

    void AttachedToWindow() override;
    void DetachedFromWindow() override;

    /// Gets MSG_WEB_FILE_DROP for files dropped on the page; without one they are refused.
    QK_Handler* fDropHandler = nullptr;

private:
    NativePane* Pane() const override;
    bool FilesDropped(const std::vector<std::string>& paths);

    QK_String fURL;
    bool fBlockRefresh = true;
    std::unique_ptr<WebPane> fPane;
};
