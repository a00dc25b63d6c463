#include <algorithm>

#include "gui/widgets/layer_placement.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_screen.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/saved_shape.h"
#include "platform/native_window.h"

namespace {

constexpr char kLocationSuffix[] = "_location";

/// How much of each edge may be all that shows of a window before it counts as lost.
int EdgeOf(int length) {
    constexpr int kEdge = 40;
    constexpr int kSmallestCore = 8;
    return std::min(kEdge, (length - kSmallestCore) / 2);
}

/// How far a point lies from a rectangle, in city blocks; 0 inside it.
int DistanceTo(const QK_Rect& area, QK_Point point) {
    const auto along = [](int value, int low, int high) {
        return value < low ? low - value : std::max(0, value - high);
    };
    return along(point.x, area.left, area.right) + along(point.y, area.top, area.bottom);
}

/// The screen that shows the point, or else the one nearest to it.
bool NearestScreen(QK_Point point, QKScreenInfo& nearest) {
    if (QK_Screen::ScreenInfoAtPoint(point, nearest))
        return true;
    bool found = false;
    QKScreenInfo screen;
    for (int index = 0; QK_Screen::ScreenInfoAtIndex(index, screen); ++index) {
        if (!found || DistanceTo(screen.fFrame, point) < DistanceTo(nearest.fFrame, point))
            nearest = screen;
        found = true;
    }
    return found;
}

}  // namespace

QK_Rect QK_Wnd::Bounds() const {
    return RectAt({}, fNative->ContentSize());
}

void QK_Wnd::SetShape(int width, int height) {
    fNative->SetContentSize({width, height});
}

void QK_Wnd::SetLocation(int x, int y) {
    fNative->MoveFrameTo({x, y});
}

QK_Point QK_Wnd::GetLocation() const {
    return fNative->Frame().LeftTop();
}

void QK_Wnd::WndToScreen(QK_Point& point) const {
    point += fNative->ContentOrigin();
}

void QK_Wnd::ScreenToWnd(QK_Point& point) const {
    point -= fNative->ContentOrigin();
}

void QK_Wnd::CenterIn(const QK_Rect& area, bool high) {
    const QK_Point size = Bounds().Size();
    const int x = area.left + (area.right - area.left) / 2 - size.x / 2;
    const int y = area.top + (area.bottom - area.top) / (high ? 3 : 2) - size.y / 2;
    SetLocation(x, std::max(y, area.top));  // The title bar stays within reach.
}

void QK_Wnd::CenterOnScreen(bool high) {
    CenterIn(QK_Screen::MainScreenSafeBounds(), high);
}

void QK_Wnd::CenterOnParentScreen(bool high) {
    QK_Wnd* parent = fOwner;
    if (!parent && QK_App::gApp)
        parent = QK_App::gApp->MainWnd();
    QKScreenInfo screen;
    CenterIn(QK_Screen::ScreenInfoForWnd(parent, screen) ? screen.fSafeFrame : QK_Screen::MainScreenSafeBounds(), high);
}

void QK_Wnd::FillMainScreen() {
    const QK_Rect area = QK_Screen::MainScreenSafeBounds();
    const QK_Point decoration = fNative->Frame().Size() - Bounds().Size();
    const QK_Point size = area.RightBottom() - area.LeftTop() - decoration;
    SetLocation(area.left, area.top);
    SetShape(size.x, size.y);
}

void QK_Wnd::CascadeFromWnd(QK_Wnd* other) {
    constexpr QK_Point kRoomNeeded(100, 100);
    if (!other)
        return;
    // The other's title bar, as a window has none before it has been shown.
    const int step = other->fNative->Frame().Height() - other->Bounds().Height();
    const QK_Point candidate = other->GetLocation() + QK_Point(step, step);
    QKScreenInfo screen;
    if (QK_Screen::ScreenInfoAtPoint(candidate, screen) && screen.fSafeFrame.Contains(candidate) &&
        screen.fSafeFrame.Contains(candidate + kRoomNeeded))
        SetLocation(candidate.x, candidate.y);
    else if (QK_Screen::ScreenInfoAtPoint(other->GetLocation(), screen))
        SetLocation(screen.fSafeFrame.left, screen.fSafeFrame.top);
}

void QK_Wnd::RestorePlacement() {
    constexpr int kFarthest = 30000;  // Screen coordinates are 16 bits wide.
    if (const auto size = LoadShape(fShapeKey))
        SetShape(size->x, size->y);
    QK_Point place;
    if (!fLocationKey.IsEmpty() && QK_App::gApp && QK_App::gApp->Prefs()->Get(fLocationKey + kLocationSuffix, &place)) {
        SetLocation(std::clamp(place.x, -kFarthest, kFarthest), std::clamp(place.y, -kFarthest, kFarthest));
        // The place was kept for the window as it was then, which may have been smaller.
        PullOntoScreen();
    }
}

void QK_Wnd::PullOntoScreen() {
    QK_Rect frame = fNative->Frame();
    QKScreenInfo screen;
    // A place off every screen, whose title bar could not be reached, comes back to the nearest.
    if (!NearestScreen(frame.LeftTop(), screen))
        return;
    // Before it is first shown a window has no title bar yet: count the one its owner has.
    const QK_Wnd* model = fOwner.Get();
    if (!model && QK_App::gApp)
        model = QK_App::gApp->MainWnd();
    if (frame.Size() == Bounds().Size() && model && model != this)
        frame.bottom += model->fNative->Frame().Height() - model->Bounds().Height();
    // A screen's right and bottom edges lie just beyond it.
    const QK_Rect area = RectAt(screen.fSafeFrame.LeftTop(), screen.fSafeFrame.Size() - QK_Point(1, 1));
    FitRememberedShape(frame, area);
    const QK_Rect inside = PulledInside(frame, area);
    if (inside.LeftTop() != frame.LeftTop())
        SetLocation(inside.left, inside.top);
}

/// A size kept from a larger screen would leave the close box and the resize corner beyond this one.
void QK_Wnd::FitRememberedShape(QK_Rect& frame, const QK_Rect& area) {
    if (fShapeKey.IsEmpty())
        return;
    const QK_Point size = Bounds().Size();
    QK_Point smallest, largest;
    GetMinMaxSize(&smallest, &largest);
    const QK_Point fitted(std::max(std::min(size.x, size.x - (frame.Width() - area.Width())), smallest.x),
                          std::max(std::min(size.y, size.y - (frame.Height() - area.Height())), smallest.y));
    if (fitted == size)
        return;
    fRememberedShape = size;
    SetShape(fitted.x, fitted.y);
    fFittedShape = Bounds().Size();
    frame.right -= size.x - fFittedShape.x;
    frame.bottom -= size.y - fFittedShape.y;
}

void QK_Wnd::KeepOnScreen() {
    QK_Rect core = fNative->Frame();
    core.InsetBy(EdgeOf(core.Width()), EdgeOf(core.Height()));
    QKScreenInfo screen;
    for (int index = 0; QK_Screen::ScreenInfoAtIndex(index, screen); ++index) {
        if (screen.fFrame.Intersects(core))
            return;
    }
    CenterOnParentScreen(false);
}

void QK_Wnd::StoreWindowShape() {
    const QK_Point size = Bounds().Size();
    SaveShape(fShapeKey, size == fFittedShape && fFittedShape != QK_Point() ? fRememberedShape : size);
}

void QK_Wnd::StorePlacement() {
    StoreLocation();
    StoreWindowShape();
}

void QK_Wnd::StoreLocation() {
    if (!fLocationKey.IsEmpty() && QK_App::gApp && !fFirstShowPending)
        QK_App::gApp->Prefs()->Set(fLocationKey + kLocationSuffix, GetLocation());
}

void QK_Wnd::GetMinMaxSize(QK_Point* min, QK_Point* max) {
    *min = {64, 8};
    *max = {8192, 8192};
}

void QK_Wnd::OnMove() {
    for (const QK_Layer* layer : fFloatingLayers) {
        const QK_Point place = layer->fFloatingPosition + fNative->ContentOrigin();
        layer->Window()->SetLocation(place.x, place.y);
        layer->Window()->fNative->Raise();
    }
}

void QK_Wnd::OnResize(QK_Point oldSize, QK_Point newSize) {
    for (size_t i = 0; i < fLayers.size(); ++i) {
        QK_Layer* layer = fLayers[i];
        const QK_Rect frame = FollowResize(layer->Frame(), layer->ResizingMode(), newSize - oldSize);
        layer->OnResize(layer->Shape(), frame.Size());
        layer->MoveFrame(frame.LeftTop());
        layer->SetShape(frame.Width(), frame.Height());
        layer->InitBackground();
    }
    Redraw(Bounds());
}
