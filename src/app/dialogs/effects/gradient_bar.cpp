/*
 * Shows a gradient as a strip with markers below, and turns presses and drags there into changes
 * of its stops. A press picks or makes the stop that fGrabbed then holds until the release; drags
 * move it, and CountClick's count decides whether the release opens the colour picker. The
 * selection lives in the stops themselves. Select copies the chosen stop's colour to the swatch,
 * and TakeSwatchColor brings an edited colour back. The bar keeps raw pointers to stops, so code
 * that removes a stop has to clear them.
 */
#include "app/dialogs/effects/gradient_bar.h"

#include <algorithm>

#include "engine/style/effects/gradient_entry.h"
#include "engine/style/effects/ss_gradient2.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/checkerboard.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr int kMarkerReach = 5;  // From a marker's middle to its edge.
// The strip covers columns 6 to 261, 256 in all, which leaves room within the widget for half a
// marker beyond either end.
constexpr QK_Rect kBar(kMarkerReach + 1, 1, kMarkerReach + 256, 24);
constexpr int kPointerTip = kBar.bottom + 2;
constexpr int kMarkerMiddle = kPointerTip + 2 * kMarkerReach;
constexpr float kDoubleClickSeconds = 1;

// The inverse of LocationToX: column 6 gives 0, column 57 gives 51 / 255 = 0.2 and column 261
// gives 1. Columns beyond the strip are clamped to its ends.
float XToLocation(int x) {
    return std::clamp(float(x - kBar.left) / float(kBar.Width() - 1), 0.0f, 1.0f);
}

int LocationToX(float location) {
    return std::clamp(RoundToInt(float(kBar.Width() - 1) * location + kBar.left), kBar.left, kBar.right);
}

rgb_color ColorAt(const SS_Gradient2& gradient, float location) {
    QK_ColorVector color;
    gradient.ValueToColor(location, color);
    return color;
}

/// Fills a rectangle with a colour that may be translucent, over squares that are counted from `corner`.
void FillOverSquares(QK_Graphics& g, const QK_Rect& rect, rgb_color color, QK_Point corner, int side) {
    const Checkerboard squares = Checkerboard::Under(color);
    for (int top = rect.top; top <= rect.bottom; top += side) {
        for (int left = rect.left; left <= rect.right; left += side) {
            // Parity is counted from the corner, so one-pixel columns painted by separate calls
            // still join into one board: with a side of 8 and the corner at 6, columns 6 to 13
            // share a colour and 14 to 21 take the other. The rectangle must not begin left of or
            // above the corner, where the division would round towards zero and upset the pattern.
            const bool odd = ((left - corner.x) / side + (top - corner.y) / side) % 2 != 0;
            PaintRect(&g, RectAt({left, top}, {side, side}).Intersection(rect), odd ? squares.second : squares.first);
        }
    }
}

}  // namespace

GradientBar::GradientBar(SS_Gradient2& gradient, QK_ColorSwatch& swatch, int frame, int message)
    : QK_BaseWidget(false), fGradient(gradient), fSwatch(swatch), fKeyFrame(frame), fChangeMessage(message) {
    SetShape(kBar.right + kMarkerReach + 2, kMarkerMiddle + kMarkerReach + 1);
    // Select needs a first stop, so an empty gradient takes over the stops of a default one.
    if (gradient.CountEntries() == 0)
        gradient.fEntries = SS_Gradient2().fEntries;
    Select(gradient.GetEntry(0));
}

QK_Point GradientBar::MarkerAt(float location) const {
    return {LocationToX(location), kMarkerMiddle};
}

void GradientBar::RedrawMe(QK_Graphics* g) {
    g->Clear(QK_ColorOps::WindowBackground);
    for (int x = kBar.left; x <= kBar.right; ++x)
        FillOverSquares(*g, {x, kBar.top, x, kBar.bottom}, ColorAt(fGradient, XToLocation(x)), {kBar.left, kBar.top},
                        8);
    PaintFrame(g, Inset(kBar, -1, -1), QK_ColorOps::WidgetOutline);
    for (const auto& stop : fGradient.fEntries)
        DrawMarker(*g, *stop);
}

void GradientBar::DrawMarker(QK_Graphics& g, const GradientEntry& stop) const {
    const int x = LocationToX(stop.fLocation.value);
    const QK_Rect box(x - kMarkerReach, kMarkerMiddle - kMarkerReach, x + kMarkerReach, kMarkerMiddle + kMarkerReach);
    FillOverSquares(g, box, stop.fColor.value, box.LeftTop(), kMarkerReach + 1);
    PaintFrame(&g, box, QK_ColorOps::WidgetOutline);

    const QK_Vector2 tip(float(x), kPointerTip);
    const QK_Vector2 left = tip + QK_Vector2(-kMarkerReach, kMarkerReach);
    const QK_Vector2 right = tip + QK_Vector2(kMarkerReach, kMarkerReach);
    if (stop.fSelected) {
        PaintPolygon(&g, {tip, left, right}, QK_ColorOps::Text);
    } else {
        PaintStroke(&g, tip, left, 1, QK_ColorOps::WidgetOutline);
        PaintStroke(&g, tip, right, 1, QK_ColorOps::WidgetOutline);
    }
}

GradientEntry* GradientBar::StopNear(int x) const {
    for (const auto& stop : fGradient.fEntries) {
        // Where markers overlap, the first stop in list order wins.
        if (std::abs(LocationToX(stop->fLocation.value) - x) <= kMarkerReach)
            return stop.get();
    }
    return nullptr;
}

GradientEntry* GradientBar::AddStop(float location, rgb_color color) {
    GradientEntry* stop = fGradient.AddEntry(location, color, fKeyFrame);
    // The caller keeps the returned address past the sort. This works because the list holds its
    // stops by pointer, so that reordering it does not move them.
    fGradient.SortEntries();
    return stop;
}

void GradientBar::Select(const GradientEntry* chosen) {
    for (const auto& stop : fGradient.fEntries)
        stop->fSelected = stop.get() == chosen;
    // The chosen stop must not be null, since its colour is read here.
    fSwatch.SetValue(chosen->fColor.value);
}

/// Null for a press that has made a stop, which is no part of a double click.
void GradientBar::CountClick(const GradientEntry* stop) {
    // The exchange stands first so that the stop is remembered whatever the other tests say. Time
    // runs from the first press of a series: a second press on the same stop within a second makes
    // the count 2, and a third makes it 3, which OnMouseUp does not take for a double click.
    if (std::exchange(fLastClicked, stop) != stop || !stop || fClickTimer.ElapsedTime() > kDoubleClickSeconds) {
        fClickCount = 0;
        fClickTimer.Start();
    }
    ++fClickCount;
}

void GradientBar::OnMouseDown(QK_Point where, unsigned, unsigned modifiers, QK_Message*) {
    if (where.y <= kBar.bottom)
        return;
    GradientEntry* hit = StopNear(where.x);
    // A stop made on a free place starts with the colour that the gradient already shows there.
    if (!hit)
        fGrabbed = AddStop(XToLocation(where.x), ColorAt(fGradient, XToLocation(where.x)));
    else
        fGrabbed = modifiers & MODIFIER_OPTION ? AddStop(hit->fLocation.value, hit->fColor.value) : hit;
    CountClick(fGrabbed == hit ? hit : nullptr);
    Select(fGrabbed);
    if (fGrabbed == hit)
        Redraw();
    else
        Changed();
}

void GradientBar::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    if (!fGrabbed)
        return;
    // The location is clamped, so a stop dragged past the strip stays at 0 or 1. Sorting after
    // each move lets it pass its neighbours while fGrabbed still points to it.
    fGrabbed->fLocation.SetValue(fGrabbed->fLocation.CurFrame(), XToLocation(where.x));
    fGradient.SortEntries();
    Changed();
}

void GradientBar::OnMouseUp(QK_Point, unsigned, unsigned, QK_Message*) {
    // The exchange lets go of the stop on every release, and does so before the picker can open.
    if (std::exchange(fGrabbed, nullptr) && fClickCount == 2 && fClickTimer.ElapsedTime() < kDoubleClickSeconds)
        fSwatch.DoGetColor();
}

void GradientBar::TakeSwatchColor() {
    for (const auto& stop : fGradient.fEntries) {
        if (stop->fSelected && stop->fColor.value != fSwatch.Value())
            stop->fColor.SetValue(stop->fColor.CurFrame(), fSwatch.Value());
    }
    // This only redraws and sends no message, so the caller has to announce the new colour itself.
    Redraw();
}

void GradientBar::DeleteSelectedStop() {
    // With two stops the first test returns before anything is erased. After a deletion no stop is
    // selected, so another call does nothing until one is picked.
    if (fGradient.CountEntries() <= 2 ||
        std::erase_if(fGradient.fEntries, [](const auto& stop) { return stop->fSelected; }) == 0)
        return;
    // Either pointer may refer to the stop just erased.
    fGrabbed = nullptr;
    fLastClicked = nullptr;
    Changed();
}

void GradientBar::Changed() {
    Redraw();
    SendMessage(fChangeMessage);
}
