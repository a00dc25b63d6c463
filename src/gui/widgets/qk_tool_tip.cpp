#include "gui/widgets/qk_tool_tip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/message/qk_message.h"
#include "base/text/visual_order.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"

#include "gfx/draw/word_wrap.h"

namespace {

constexpr float kSecondsShown = 3;
constexpr float kQuietSeconds = 1;
// How far the pointer may stray from the anchor.
constexpr int kRestingDistance = 10;
constexpr int kQuietDistance = 8;

constexpr QK_Point kPadding(8, 2);
constexpr int kDropBelowPointer = 20;
constexpr int kGapToWindowEdge = 6;
constexpr int kSmallestWrapWidth = 33;

}  // namespace

bool QK_ToolTip::IsNearAnchor(QK_Point onScreen, int distance) const {
    return std::abs(onScreen.x - fAnchor.x) <= distance && std::abs(onScreen.y - fAnchor.y) <= distance;
}

QK_Point QK_ToolTip::ToScreen(QK_Point where) const {
    LayerToWnd(where);
    if (Window())
        Window()->WndToScreen(where);
    return where;
}

void QK_ToolTip::BreakIntoLines(int maxWidth) {
    const QK_Font& font = *QK_App::gRegularFont;
    const auto measure = [&font](const char* text) { return font.StringWidth(text); };
    std::vector<std::string> lines = WrapText(fText, maxWidth >= kSmallestWrapWidth ? maxWidth : INT_MAX, measure);
    const bool tooWide = lines.size() == 1 && measure(fText) + 2 * kPadding.x > fHost->Bounds().Width();
    if (tooWide && fText.Find(' ') > 0) {
        const bool fromTheRight = SetsFromTheRight(fText.View());
        lines = {InParagraphDirection(fText.LeftTo(' ').View(), fromTheRight),
                 InParagraphDirection(fText.RightAfterFirst(' ').View(), fromTheRight)};
    }

    // A line that is still wider than the window, such as a long path, goes on over the next lines as in a label,
    // where it was cut at the window's edge.
    const int room = std::max(kSmallestWrapWidth, fHost->Bounds().Width() - 2 * (kPadding.x + kGapToWindowEdge));
    fLines.clear();
    for (const std::string& line : lines) {
        if (measure(line.c_str()) <= room) {
            fLines.emplace_back(line.c_str());
            continue;
        }
        for (const std::string& part : WrapText(line.c_str(), room, measure))
            fLines.emplace_back(part.c_str());
    }
}

QK_Rect QK_ToolTip::FrameFor(QK_Point pointer) const {
    const QK_Font& font = *QK_App::gRegularFont;
    QK_Point size(0, static_cast<int>(fLines.size()) * font.LineToLineHeight());
    for (const QK_String& line : fLines)
        size.x = std::max(size.x, font.StringWidth(line));
    QK_Rect frame = RectAt(pointer + QK_Point(0, kDropBelowPointer), size + kPadding + kPadding);

    const QK_Rect window = fHost->Bounds();
    if (frame.right > window.right)
        frame.OffsetTo(std::max(0, frame.left + window.right - frame.right - kGapToWindowEdge), frame.top);
    // A tall one goes further up, so as not to cover the pointer.
    if (frame.bottom > window.bottom)
        frame.OffsetTo(frame.left, pointer.y - std::max(kDropBelowPointer, frame.Height() + kPadding.y));
    return frame;
}

void QK_ToolTip::Go(QK_Wnd* window, QK_Point where, const char* text, bool freeFloating, int maxWidth) {
    if (!window)
        return;
    QK_Point onScreen = where;
    window->WndToScreen(onScreen);
    if (fQuiet && fShowTimer.IsRunning() && IsNearAnchor(onScreen, kQuietDistance))
        return;
    fQuiet = false;
    const bool wasShowing = IsShowing();
    if (wasShowing && fText == text)
        return;

    Leave();
    fHost = window;
    fAnchor = onScreen;
    fFreeFloating = freeFloating;
    fText = text;
    BreakIntoLines(maxWidth);
    fPlace = FrameFor(where);
    if (wasShowing)
        Show();
    else
        fShowTimer.Start(window, fShowDelay);
}

bool QK_ToolTip::MayShow() const {
    if (!fHost || !fHost->IsMouseInside() || fHost->IsMouseDragging())
        return false;
    QK_Point pointer = fHost->MousePt();
    fHost->WndToScreen(pointer);
    const bool active = fHost->HasFocus() || (gFocusedTextControl && gFocusedTextControl->Window() == fHost);
    return active && IsNearAnchor(pointer, kRestingDistance);
}

void QK_ToolTip::Show() {
    if (gCurrentToolTip && gCurrentToolTip != this)
        gCurrentToolTip->Stop();
    if (gToolTipsDisabled || fLines.empty())
        return;
    gCurrentToolTip = this;
    SetShape(fPlace.Width(), fPlace.Height());
    SetLocation(fPlace.left, fPlace.top);
    fHost->AddLayer(this, fFreeFloating, true);
    fHideTimer.Start(fHost, kSecondsShown);
}

void QK_ToolTip::Leave() {
    fShowTimer.Stop();
    fHideTimer.Stop();
    if (gCurrentToolTip == this)
        gCurrentToolTip = nullptr;
    if (Window())
        Window()->RemoveLayer(this);
}

void QK_ToolTip::RemoveMe(bool final) {
    Leave();
    fQuiet = !final && fShowTimer.Start(fHost, kQuietSeconds);
}

void QK_ToolTip::DisableAllTooltips(bool disable) {
    gToolTipsDisabled = disable;
    if (disable && gCurrentToolTip)
        gCurrentToolTip->Stop();
}

void QK_ToolTip::PointerMoved(QK_Point onScreen) {
    if (gCurrentToolTip && !gCurrentToolTip->IsNearAnchor(onScreen, kRestingDistance))
        gCurrentToolTip->Stop();
}

void QK_ToolTip::HandleMessage(QK_Message* message) {
    if (message->fWhat == MSG_TIMER) {
        fShowTimer.Stop();
        if (!std::exchange(fQuiet, false) && !IsShowing() && MayShow())
            Show();
    } else if (message->fWhat == MSG_SECOND_TIMER) {
        Stop();
    } else {
        QK_Layer::HandleMessage(message);
    }
}

void QK_ToolTip::PassToWindow(ButtonEvent event, QK_Point where, unsigned button, unsigned modifiers,
                              QK_Message* message) {
    where = ToScreen(where);
    Stop();  // First, or the window would hand the event back.
    if (QK_Wnd* host = fHost) {
        host->ScreenToWnd(where);
        (host->*event)(where, button, modifiers, message);
    }
}

void QK_ToolTip::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    PassToWindow(&QK_Wnd::OnMouseDown, where, button, modifiers, message);
}

void QK_ToolTip::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    PassToWindow(&QK_Wnd::OnMouseUp, where, button, modifiers, message);
}

void QK_ToolTip::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    PointerMoved(ToScreen(where));
}

void QK_ToolTip::OnMouseExitedWnd() {
    Stop();
}

void QK_ToolTip::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    Stop();
    if (fHost)
        fHost->OnKeyDown(key, modifiers, rawKey);
}

void QK_ToolTip::InitBackground() {
    QK_Graphics* g = LayerGraphics();
    if (!g)
        return;
    g->Clear(QK_ColorOps::ToolTipBackground);
    g->SetFont(QK_App::gRegularFont);
    const int lineHeight = g->Font()->LineToLineHeight();
    QK_Rect row = RectAt(kPadding, {Shape().x - 2 * kPadding.x, lineHeight});
    for (const QK_String& line : fLines) {
        PaintText(g, line, row, kTextLeft, QK_ColorOps::EditableText);
        row.OffsetBy(0, lineHeight);
    }
    PaintFrame(g, Bounds(), QK_ColorOps::WidgetOutline);
    QK_Layer::InitBackground();
}
