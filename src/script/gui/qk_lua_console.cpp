/*
 * Shows script output in a window that `gConsole` points to while it takes output. AddMessage
 * hands each text to the view at once, but leaves scrolling and drawing to ShowLastLine, which it
 * posts to the main thread. `fShowingPending` links the two: AddMessage sets it and posts only if
 * it was clear, and ShowLastLine clears it.
 */
#include "script/gui/qk_lua_console.h"

#include <utility>

#include "base/thread/main_thread.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_scrolling_view.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_screen.h"
#include "gui/window/toolkit_hooks.h"
#include "script/gui/qki_console_view.h"
#include "script/host/qk_lua.h"

namespace {

constexpr QK_Point kFirstSize(400, 128);
constexpr QK_Point kSmallestSize(128, 100);
/// From the lower left corner of the screen's usable area.
constexpr QK_Point kScreenGap(3, 32);

class QKi_ConsoleLayer : public QK_Layer {
public:
    QKi_ConsoleLayer() : QK_Layer(FOLLOW_ALL) {}

    void InitBackground() override {
        if (QK_Graphics* g = LayerGraphics())
            g->Clear(QK_ColorOps::WindowBackground);
        QK_Layer::InitBackground();
    }
};

}  // namespace

QK_LuaConsole::QK_LuaConsole() : QK_Wnd("Lua Console", RectAt({}, kFirstSize), true, WND_PANEL, QK_Lua::GetMainWnd()) {
    const QK_Rect screen = QK_Screen::MainScreenSafeBounds();
    // With the bottom of the usable area at 1000, the top edge comes to 1000 - 32 - 128 = 840.
    // This has to come before RestoreLocation, or it would overwrite a restored place.
    SetLocation(screen.left + kScreenGap.x, screen.bottom - kScreenGap.y - kFirstSize.y);
    RestoreLocation("LuaConsole");
    RestoreShape("LuaConsole");
    gToolkitHooks.closeScriptConsole = ShutdownConsole;
}

QK_LuaConsole::~QK_LuaConsole() {
    // A console that was shut down may be destroyed after a new one has opened, and must then
    // leave the pointer to the new one alone.
    if (gConsole == this)
        gConsole = nullptr;
}

void QK_LuaConsole::OnCreate() {
    // Taken from the window and not from kFirstSize, as RestoreShape may have changed the size.
    const QK_Point size = Bounds().Size();
    auto* layer = new QKi_ConsoleLayer;
    layer->SetShape(size.x, size.y);
    AddLayer(layer);

    fScroller = new QK_ScrollingView(size.x, size.y, FOLLOW_ALL, SCROLL_BOTH);
    fScroller->EnableOutline(false);
    layer->AddChild(fScroller);
    fView = new QKi_ConsoleView;
    fScroller->AddScrollingChild(fView);
}

void QK_LuaConsole::GetMinMaxSize(QK_Point* min, QK_Point* max) {
    QK_Wnd::GetMinMaxSize(min, max);
    *min = kSmallestSize;
}

void QK_LuaConsole::AddMessage(const char* text, rgb_color color) {
    if (!gConsole) {
        gConsole = new QK_LuaConsole;
        gConsole->Show();
    }

    gConsole->fView->AddMessage(text, color);

    // A script that prints line after line would otherwise wait for the whole view to be drawn anew for each.
    if (!std::exchange(gConsole->fShowingPending, true) && !PostToMainThread(ShowLastLine))
        ShowLastLine();
}

QK_Point QK_LuaConsole::ScrollPosition() const {
    return fScroller->ScrollPosition();
}

void QK_LuaConsole::ShowLastLine() {
    // A posted call can arrive after its window has closed, or when another has taken its place.
    // Whichever call runs first shows everything for the current console, and a later one finds
    // the flag clear and returns.
    if (!gConsole || !std::exchange(gConsole->fShowingPending, false))
        return;
    // The scroll bars have to know the view's new height before the jump to its end.
    gConsole->fScroller->UpdateScrollbars();
    gConsole->fScroller->ScrollToLocation(0, gConsole->fView->Height());
    gConsole->fView->InitBackground();
    gConsole->fScroller->Refresh();
}

void QK_LuaConsole::ShutdownConsole() {
    // The window may outlive this call by an event; new output must not go to it.
    if (QK_LuaConsole* console = std::exchange(gConsole, nullptr))
        console->CloseWindow();
}
