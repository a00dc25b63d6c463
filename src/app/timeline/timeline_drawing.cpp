// The panel's background, ruler, second marks and current-frame line. The rows are sequence_drawing.cpp's.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app_host.h"
#include "app/play_range.h"
#include "app/timeline/page_tab_bar.h"
#include "app/timeline/timeline_codes.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/plix_tool_view.h"
#include "base/math/numeric.h"
#include "base/math/qk_color_vector.h"
#include "engine/anim/anim_string.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_slider.h"
#include "gui/window/qk_app.h"

namespace {

/// Half the width of the current-frame line with its shadows; the saved strip is twice this plus one.
constexpr int kLineHalfWidth = 2;
// This comes to 5: the line itself and two shadow points on each side.
constexpr int kStripWidth = 2 * kLineHalfWidth + 1;
/// How far a partial redraw reaches beyond the frames that the line crossed, in points.
constexpr int kStripMargin = 32;
// Height in points of the triangle that marks the current frame in the ruler, and half the width
// of its top edge.
constexpr int kMarkerSize = 9;
/// Clear room between two labels of the ruler, or of the second marks, in points.
constexpr int kLabelGap = 6;

/// How many steps of `unit` points apart labels go, at least `steps`, so that the widest keeps clear of the next.
int LabelSteps(int steps, int unit, int widest) {
    // With `steps` 1, `unit` 10 and `widest` 30 the labels need 36 points, so steps go 1, 2, 4 and
    // stop at 40 points. The product is taken in 64 bits so that it cannot overflow, and the limit
    // on `steps` keeps the doubling within an int and ends the loop when `unit` is 0. `steps` must
    // be at least 1, since doubling 0 would never end.
    while (int64_t{steps} * unit < widest + kLabelGap && steps < INT_MAX / 2)
        steps *= 2;
    return steps;
}

/// The width of the widest number from `first` to `last`; a digit is taken as wide as a 0.
int WidestNumber(int first, int last) {
    // Putting a 0 for each digit makes the width depend on the digit count and sign alone, so
    // label spacing does not jump about as the view scrolls. Measuring the two ends is enough: no
    // number between them has more characters than the longer one.
    const auto width = [](int number) {
        std::string text = std::to_string(number);
        for (char& c : text)
            c = c == '-' ? c : '0';
        return QK_App::gRegularFont->StringWidth(text.c_str());
    };
    return std::max(width(first), width(last));
}

/// What a second mark says: its time code, or its number of seconds.
std::string SecondText(int second) {
    char text[64];
    if (VexoGlobals::UseSMPTE) {
        // For 3725 seconds this gives 1 hour, 62 - 60 = 2 minutes and 5 seconds, so "01:02:05:00".
        // The frames field is a fixed 00 because marks stand on whole seconds.
        const int hours = second / 3600;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d:00", hours, second / 60 - 60 * hours, second % 60);
    } else {
        std::snprintf(text, sizeof text, "%d", second);
    }
    return text;
}

rgb_color Mean(rgb_color a, rgb_color b) {
    return (QK_ColorVector(a) + QK_ColorVector(b)) / 2;
}

bool DirectorOrCamera() {
    return VexoGlobals::PlixViewMode == PLIX_VIEW_DIRECTOR || VexoGlobals::PlixViewMode == PLIX_VIEW_CAMERA;
}

}  // namespace

void TimelineWnd::SwitchLayout() {
    // Whether `fFrameSlider` exists is itself the record of which layout is in force, and the
    // drawing and mouse methods test it. Each branch checks it too, so a call that crosses no
    // height limit changes nothing. The compact layout parks the scroll bars and page tabs at
    // -200, outside the panel, instead of removing them; only one coordinate is changed, and the
    // other branch puts it back.
    const QK_Rect bounds = Bounds();
    const int toolBottom = fToolView->Frame().bottom;
    if (bounds.Height() <= kCompactHeight && !fFrameSlider) {
        fFrameSlider =
            new QK_Slider(bounds.Width() - 26, false, false, Timeline::SliderMoved, FOLLOW_LEFT_TOP | FOLLOW_RIGHT);
        fFrameSlider->SetFatSlider(true);
        fFrameSlider->SetRange(0, fDoc ? 3 * fDoc->EndFrame() : 300);
        fFrameSlider->SetValue(fDoc ? fDoc->CurFrame() : 0);
        fFrameSlider->SetLocation(bounds.left + 13, toolBottom + 8);
        AddChild(fFrameSlider);
        fFrameScroll->SetLocation(fFrameScroll->Frame().left, -200);
        fRowScroll->SetLocation(-200, fRowScroll->Frame().top);
        fPageTabBar->SetLocation(fPageTabBar->Frame().left, -200);
    } else if (bounds.Height() > kCompactHeight && fFrameSlider) {
        // The slider is taken out of the view before it is deleted, and the pointer must be
        // cleared because it decides the layout everywhere else.
        RemoveChild(fFrameSlider);
        delete fFrameSlider;
        fFrameSlider = nullptr;
        // The bounds include their last point, hence the + 1: with a bottom of 199 and a bar size
        // of 16 the bar starts at 184 and covers 184 to 199.
        fFrameScroll->SetLocation(fFrameScroll->Frame().left, bounds.bottom + 1 - fScrollBarSize);
        fRowScroll->SetLocation(bounds.right + 1 - fScrollBarSize, fRowScroll->Frame().top);
        fPageTabBar->SetLocation(fPageTabBar->Frame().left, toolBottom + 1);
    }
}

void TimelineWnd::InitBackground() {
    QK_Graphics* g = ViewGraphics();
    if (!g)
        return;
    g->Clear(QK_ColorOps::WindowBackground);
    // The layout is settled first, because the next test and all drawing after it depend on
    // whether the slider exists.
    SwitchLayout();
    if (fDoc || fFrameSlider) {
        QK_View::InitBackground();
        FixupScrollbars();
        if (!fFrameSlider)
            DrawMe(false);
        return;
    }
    // The context is fetched again, since SwitchLayout may have moved widgets and one that redraws
    // takes the context over. Without a document only an empty ruler is drawn.
    g = ViewGraphics();
    const QK_Rect ruler = RulerRect();
    g->RoundedGradientFill(ruler, 0, true, QK_ColorOps::ButtonGradient1, QK_ColorOps::ButtonGradient2);
    g->SetColor(QK_ColorOps::WidgetShadow);
    g->HLine(ruler.left, ruler.right, ruler.top);
    g->HLine(ruler.left, ruler.right, ruler.bottom);
    QK_View::InitBackground();
}

void TimelineWnd::DrawRangeShading(QK_Graphics* g, const FrameScale& scale, bool partial) {
    // The shaded span is worked out in document frames. In panel view it runs from the panel's
    // frame 0 for the panel's duration, otherwise from the document's start to its end.
    // `fRangeEnd` is a member because partial redraws, and redraws during a drag, reuse the end
    // found earlier.
    int start = fDoc->StartFrame();
    VexoLayer* panel = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? PlixUtils::CurrentPanel(fDoc) : nullptr;
    if (panel)
        start = PlixUtils::PanelFrameToDocFrame(fDoc, 0);
    // While the mouse is down the end stays, so that the range does not follow a drag about.
    if (!partial && !fMouseDown)
        fRangeEnd =
            panel ? PlixUtils::PanelFrameToDocFrame(fDoc, PlixUtils::PanelDuration(panel, false)) : fDocEndFrame;
    // During playback the pages lie end to end; the range is then the span of the page that plays.
    if (AppHost::Current().IsPlaying() && DirectorOrCamera() && PlixUtils::CurrentPage(fDoc))
        if (SwitchLayer* pages = PlixUtils::PageSwitch(fDoc)) {
            const AnimString* keys = pages->SwitchValues();
            if (keys->CountKeys() > 0) {
                const int key = keys->GetClosestKeyID(fDoc->CurFrame());
                // The page's span is the distance to the next key, or to the document's end for
                // the last page. Keys at 49 and 97 give a range of 1 to 48.
                const int next = key + 1 < keys->CountKeys() ? keys->GetKeyWhen(key + 1) : fDocEndFrame;
                fRangeEnd = next - keys->GetKeyWhen(key);
                start = 1;
            }
        }
    const QK_Rect ruler = RulerRect();
    if (start > scale.fLast || fRangeEnd < scale.fFirst)
        return;
    // Each edge starts at the ruler's own edge and moves in only if that end of the range is in
    // view, so a range that runs past the view is shaded up to the border.
    QK_Rect range(ruler.left, ruler.top + 1, ruler.right, ruler.bottom - 1);
    if (scale.IsVisible(start))
        range.left = scale.X(start);
    if (scale.IsVisible(fRangeEnd))
        range.right = scale.X(fRangeEnd);
    rgb_color shade = QK_ColorOps::Selection;
    shade.a = 128;
    g->SetColor(shade);
    g->FillRect(range);
}

void TimelineWnd::DrawRuler(QK_Graphics* g, const FrameScale& scale, int cur, bool strip) {
    // The order matters, as later parts cover earlier ones: background, range shading, play range
    // markers, current-frame triangle, then ticks and numbers on top. The whole ruler is drawn
    // even for a partial redraw; the clip that DrawMe sets limits what reaches the screen.
    const QK_Rect ruler = RulerRect();
    g->SetColor(128, 128, 128);
    g->FillRect(ruler);
    g->SetColor(QK_ColorOps::WidgetShadow);
    g->HLine(ruler.left, ruler.right, ruler.top);
    g->HLine(ruler.left, ruler.right, ruler.bottom);
    DrawRangeShading(g, scale, strip);

    const auto marker = [&](int frame, rgb_color color) {
        // A play range end that is not set holds -1 and gets no marker.
        if (frame <= 0 || !scale.IsVisible(frame))
            return;
        const int x = scale.X(frame);
        g->SetColor(color.r, color.g, color.b, 192);
        g->FillRect({x - fFrameWidth / 2, ruler.top + 1, x + fFrameWidth / 2, ruler.bottom - 1});
    };
    marker(gPlayStart, {0, 255, 0, 255});
    marker(gPlayEnd, {255, 0, 0, 255});

    if (scale.IsVisible(cur)) {
        const int x = scale.X(cur);
        g->SetColor(QK_ColorOps::HighlightColor);
        // Row k above the bottom spans x - k to x + k, which makes a triangle pointing down at the
        // frame: 3 points wide at its lowest row, 19 at its top.
        for (int k = 1; k <= kMarkerSize; ++k)
            g->HLine(x - k, x + k, ruler.bottom - k);
        g->SetColor(QK_ColorOps::WidgetShadow);
        g->HLine(x - kMarkerSize, x + kMarkerSize, ruler.bottom - kMarkerSize);
        g->DrawLine(x - kMarkerSize, ruler.bottom - kMarkerSize, x - 1, ruler.bottom - 1);
        g->DrawLine(x + kMarkerSize, ruler.bottom - kMarkerSize, x + 1, ruler.bottom - 1);
    }

    g->SetFont(QK_App::gRegularFont);
    const int shownFirst = PlixUtils::DocFrameToPanelFrame(fDoc, scale.fFirst);
    // The sum is taken in 64 bits and then limited to the int range, so that extreme frame numbers
    // cannot wrap round.
    const int shownLast = SaturateToInt(int64_t{shownFirst} + (scale.fLast - scale.fFirst));
    // The first guess puts labels about 48 points apart: every 6 frames at a frame width of 8,
    // every 24 at a width of 2. Very wide frames would round to 0, hence the minimum of 1.
    // LabelSteps then doubles the guess if the numbers need more room.
    const int spacing = LabelSteps(std::max(static_cast<int>(std::lround(8.0 / fFrameWidth * 6)), 1), fFrameWidth,
                                   WidestNumber(shownFirst, shownLast));
    for (int f = scale.fFirst; f <= scale.fLast; ++f) {
        const int label = shownFirst + (f - scale.fFirst);
        const int x = scale.X(f);
        g->SetColor(QK_ColorOps::WidgetOutline);
        // Labels go by the number shown, not by position in the view, so they stay on the same
        // frames while scrolling. Negative multiples leave no remainder either and are labelled
        // too.
        if (label % spacing != 0) {
            g->VLine(ruler.bottom - 2, ruler.bottom, x);
            continue;
        }
        g->VLine(ruler.bottom - 5, ruler.bottom, x);
        char text[16];
        *std::to_chars(text, text + sizeof text - 1, label).ptr = 0;
        g->SetColor(QK_ColorOps::White);
        g->DrawString(text, {x - 16, ruler.top + 1, x + 16, ruler.bottom}, kTextCenter, kTextTop);
    }
}

void TimelineWnd::DrawSecondMarks(QK_Graphics* g, const FrameScale& scale) {
    const QK_Rect keys = KeyframeRect();
    // A document without a usable frame rate is marked as if it ran at 24, which also keeps the
    // divisions below from dividing by zero.
    const float fps = fDoc->Fps() > 0 ? fDoc->Fps() : 24;
    const int shownFirst = PlixUtils::DocFrameToPanelFrame(fDoc, scale.fFirst);
    // Seconds are counted in the numbering shown, which in panel view is the panel's own; this
    // difference turns a shown frame back into a document frame for the scale.
    const int shift = scale.fFirst - shownFirst;
    const int shownLast = shownFirst + (scale.fLast - scale.fFirst);
    // This finds the first whole second at or after the left edge. At 24 frames a second, 30
    // rounds to second 1, frame 24, which lies before the edge, so the mark moves to 48. It stays
    // a double so that fractional rates do not drift: at 29.97 the marks fall on 29.97 and 59.94,
    // drawn at frames 30 and 60.
    double mark = std::round(shownFirst / fps) * fps;
    if (mark < shownFirst)
        mark += fps;
    const rgb_color mean = Mean(QK_ColorOps::TextBackground, QK_ColorOps::WindowBackground);
    g->SetFont(QK_App::gRegularFont);
    const auto width = [](int second) { return QK_App::gRegularFont->StringWidth(SecondText(second).c_str()); };
    const int widest = std::max(width(static_cast<int>(std::lround(shownFirst / fps))),
                                width(static_cast<int>(std::lround(shownLast / fps))));
    // One second is the unit here. At 24 frames a second and 1 point a frame, a text 50 points
    // wide needs 56, so the steps go 1, 2, 4 and every fourth second is labelled.
    const int labelled = LabelSteps(1, static_cast<int>(fps * fFrameWidth), widest);
    for (; mark <= shownLast; mark += fps) {
        const int f = static_cast<int>(std::lround(mark));
        const int x = scale.X(f + shift);
        const int top = keys.top + fLabelBandHeight;
        g->SetColor(mean);
        g->VLine(top, keys.bottom, x);
        g->SetColor(QK_ColorOps::Shadow1);
        g->VLine(top, keys.bottom, x - 1);
        g->VLine(top, keys.bottom, x + 1);
        g->SetColor(QK_ColorOps::Shadow2);
        g->VLine(top, keys.bottom, x - 2);
        g->VLine(top, keys.bottom, x + 2);
        const int second = static_cast<int>(std::lround(VexoGlobals::UseSMPTE ? mark / fps : f / fps));
        // Seconds between labels keep their line and lose only the text.
        if (second % labelled != 0)
            continue;
        g->SetColor(mean);
        g->DrawString(SecondText(second).c_str(), {x - 8, keys.top, x + 8, keys.top + fLabelBandHeight}, kTextCenter,
                      kTextCenter);
    }
}

// Saving and restoring both use this rectangle, so the pixels go back exactly where they came
// from. For x = 100 it spans 98 to 102.
QK_Rect TimelineWnd::StripRect(int x) const {
    const QK_Rect keys = KeyframeRect();
    return {x - kLineHalfWidth, keys.top, x + kLineHalfWidth, keys.bottom};
}

void TimelineWnd::SaveStrip(QK_Graphics* g, int x) {
    QK_image under;
    if (g->FillImageWithPixelScaling(&under, StripRect(x)) != 0)
        return;
    // The size is that of the pixels, which can differ from the size in points, so the buffer is
    // made anew whenever the panel's height or the pixel scaling changes it.
    if (fCurFrameStrip.Width() != under.width || fCurFrameStrip.Height() != under.height)
        fCurFrameStrip.Initialize(under.width, under.height, 32);
    if (fCurFrameStrip.IsValid())
        QK_ImageOps::Blit(&under, fCurFrameStrip.Image(), 0, 0);
}

// `x` must be where the strip was saved, which is why DrawMe passes the position of the previous
// frame. The copy runs the other way from SaveStrip: `under` stands for the context's own pixels
// and is written to.
void TimelineWnd::RestoreStrip(QK_Graphics* g, int x) {
    QK_image under;
    if (!fCurFrameStrip.IsValid() || g->FillImageWithPixelScaling(&under, StripRect(x)) != 0)
        return;
    QK_ImageOps::Blit(fCurFrameStrip.Image(), &under, 0, 0);
}

// This paints exactly the points that StripRect covers. A wider line or shadow needs a larger
// kLineHalfWidth as well, or its edges would stay behind when the line moves.
void TimelineWnd::DrawCurrentFrameLine(QK_Graphics* g, int x) {
    const QK_Rect keys = KeyframeRect();
    g->SetColor(QK_ColorOps::HighlightColor);
    g->VLine(keys.top, keys.bottom, x);
    g->SetColor(QK_ColorOps::Shadow1);
    g->VLine(keys.top, keys.bottom, x - 1);
    g->VLine(keys.top, keys.bottom, x + 1);
    g->SetColor(QK_ColorOps::Shadow2);
    g->VLine(keys.top, keys.bottom, x - 2);
    g->VLine(keys.top, keys.bottom, x + 2);
}

void TimelineWnd::DrawMe(bool partial) {
    if (!fDoc || fFrameSlider)
        return;
    // The scroll bars are set first, for the rows and for the frames in view (which may grow the frame range): a
    // widget that redraws takes the layer's one drawing context for itself.
    if (const int rows = int(Rows().size()); !partial && rows != fSeqRowCount) {
        fSeqRowCount = rows;
        FixupScrollbars();
    }
    // The result is dropped on purpose: any growth of the frame range happens now, so the Scale
    // call in the other DrawMe finds enough room and leaves the scroll bars alone while the
    // context is in use.
    Scale();
    DrawMe(ViewGraphics(), partial);
}

void TimelineWnd::DrawMe(QK_Graphics* g, bool partial) {
    if (!g || !fDoc || fFrameSlider)
        return;
    const FrameScale scale = Scale();
    const int cur = ShownFrame(fDoc->CurFrame());
    const int prev = ShownFrame(fPrevFrame);
    // Only a step forward is drawn as a strip; a step back, or none, redraws everything.
    const bool strip = partial && cur > prev;
    const QK_Rect keys = KeyframeRect();
    const QK_Rect ruler = RulerRect();
    QK_Rect area(ruler.left, ruler.top, ruler.right, keys.bottom);
    if (strip) {
        // From frame 10 to 11, with 0 the first in view and frames 8 wide, the strip runs from 80
        // - 32 = 48 to 13 * 8 + 32 = 136 points past the left edge, cut to the key area. Very
        // narrow frames get 3 points more.
        const int widen = (fFrameWidth <= 2 ? 3 : 0) + kStripMargin;
        area.left = std::max(keys.left + (prev - scale.fFirst) * fFrameWidth - widen, keys.left);
        area.right = std::min(keys.left + (cur - scale.fFirst + 2) * fFrameWidth + widen, keys.right);
        g->SetClipRect(area);
    }
    DrawRuler(g, scale, cur, strip);
    g->ClearClipRect();
    g->SetClipRect(area);
    if (!strip) {
        g->SetColor(fDoc->SelLayer() && *fDoc->SelLayer()->CurrentPose() ? QK_ColorOps::TextBackground
                                                                         : QK_ColorOps::WindowBackground);
        g->FillRect(keys);
        DrawSecondMarks(g, scale);
        // The rows come before the strip is saved, so that restoring it puts back what they drew.
        g->SetClipRect(RowsRect());
        // The narrower clip keeps rows that are scrolled partly out of view from painting over the
        // band with the second labels.
        DrawSeqMode(g);
        g->ClearClipRect();
        g->SetClipRect(area);
    } else if (scale.IsVisible(prev)) {
        // The old line is removed before the new strip is saved. The two strips can overlap when
        // frames are narrow, and the old line would otherwise be saved as background.
        RestoreStrip(g, scale.X(prev));
    }
    if (scale.IsVisible(cur)) {
        // Saving comes before drawing, so that the strip holds what lies under the line and not
        // the line itself.
        SaveStrip(g, scale.X(cur));
        DrawCurrentFrameLine(g, scale.X(cur));
    }
    g->ClearClipRect();
}
