/*
 * Draws a two-state switch and flips it on a click. A click inverts the value and then reports the
 * message, while SetValue changes and redraws it without a report. The image pointer decides
 * between the two looks, and a null image falls back to the box with a tick.
 */
#include "gui/widgets/qk_check_box.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr int kUncheckedAlphaOffset = -220;

void PaintTick(QK_Graphics* g, const QK_Rect& box, rgb_color color) {
    // The corners scale with the width alone: at 16 they are (2, 4), (8, 14), (18, -2) and (8, 8),
    // so the tick reaches past the top and the right edge.
    const auto at = [&box](int x, int y) { return QK_Vector2(box.left + x, box.top + y); };
    const int size = box.Width();
    PaintPolygon(g, {at(2, size / 4), at(size / 2, size - 2), at(size + 2, -2), at(size / 2, size / 2)}, color);
}

}  // namespace

QK_CheckBox::QK_CheckBox(const char* label, int message, unsigned resizingMode, const char* toolTip)
    : MarkedWidget(label, message, resizingMode) {
    SetToolTip(toolTip);
}

QK_CheckBox::QK_CheckBox(const QK_image* image, int message, unsigned resizingMode, const char* toolTip)
    : QK_CheckBox("", message, resizingMode, toolTip) {
    fImage = image;
    if (!image)
        return;
    // Leaves one pixel on each side for the frame; RedrawMe paints the image at (1, 1) to match.
    SetShapeForced(image->width + 2, image->height + 2);
    fMarkSize = std::max(Width(), Height());
}

void QK_CheckBox::SetValue(bool value) {
    fValue = value;
    Redraw();
}

void QK_CheckBox::OnClick(unsigned) {
    fValue = !fValue;
    ReportChange(fMessage);
}

void QK_CheckBox::RedrawMe(QK_Graphics* g) {
    const QK_Rect box = MarkRect();
    PaintRect(g, box, QK_ColorOps::WidgetFill);
    if (IsEnabled())
        PaintFrame(g, box, QK_ColorOps::WidgetOutline);
    // Without an image the box is raised until it is pressed; with one it is raised only while it
    // is pressed.
    const bool raised = IsPressed() == (fImage != nullptr);
    const rgb_color light = QK_ColorOps::WidgetHighlight;
    const rgb_color dark = QK_ColorOps::WidgetShadow;
    PaintBevel(g, Inset(box, 1, 1), raised ? light : dark, raised ? dark : light);

    if (fImage) {
        PaintImage(g, fImage, {1, 1}, fValue ? 0 : kUncheckedAlphaOffset);
        return;
    }
    if (fValue)
        PaintTick(g, box, MarkColor());
    PaintLabel(g);
}
