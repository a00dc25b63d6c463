#include "gui/widgets/qk_tool_bar.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

#include "gfx/image/alpha_math.h"
#include "gui/window/dual_image.h"

namespace {

constexpr int kPlateRadius = 3;
constexpr int kDisabledAlphaOffset = -192;

QK_Rect CellOf(int x, int y, const QK_image* icon) {
    return RectAt({x, y}, icon ? icon->Bounds().Size() : QK_Point());
}

bool HasPixels(const QK_image* icon) {
    return icon && icon->bits;
}

void PaintPlate(QK_Graphics* g, const QK_Rect& cell, rgb_color color) {
    PaintRect(g, cell, color, kPlateRadius);
    PaintFrame(g, cell, QK_ColorOps::WidgetOutline, kPlateRadius);
}

void PaintPlaceholder(QK_Graphics* g, const QK_Rect& cell, rgb_color color) {
    constexpr int kMargin = 6;
    const QK_Rect cross = Inset(cell, kMargin, kMargin);
    if (!cross.IsNormal())
        return;
    PaintStroke(g, QK_Vector2(cross.left, cross.top), QK_Vector2(cross.right, cross.bottom), 1, color);
    PaintStroke(g, QK_Vector2(cross.left, cross.bottom), QK_Vector2(cross.right, cross.top), 1, color);
    g->SetFont(QK_App::gBoldLargeFont);
    PaintText(g, "?", cross, kTextCenter, QK_ColorOps::Black);
}

void PaintTinted(QK_Graphics* g, int x, int y, const QK_image* icon, rgb_color placeholderColor, int alphaOffset = 0) {
    if (!HasPixels(icon)) {
        PaintPlaceholder(g, CellOf(x, y, icon), placeholderColor);
        return;
    }
    DualImage tinted;
    tinted.CopyFrom(icon);
    QK_ToolBar::ColorizeTool(tinted);
    if (const QK_image* twin = DualImage::TwinOf(icon)) {
        tinted.fTwin.CopyFrom(twin);
        QK_ToolBar::ColorizeTool(tinted.fTwin);
    }
    PaintImage(g, tinted, {x, y}, alphaOffset);
}

}  // namespace

void QK_ToolBar::ColorizeTool(const QK_image* icon) {
    const rgb_color tint = QK_ColorOps::TextBackground;
    for (int y = 0; icon->Is32Bit() && y < icon->height; ++y) {
        for (Pixel32& pixel : std::span(icon->Row32(y), icon->width))
            pixel = {pixel.a, MulAlpha(pixel.r, tint.r), MulAlpha(pixel.r, tint.g), MulAlpha(pixel.r, tint.b)};
    }
}

void QK_ToolBar::DrawTool(QK_Graphics* g, int x, int y, const QK_image* icon) {
    PaintTinted(g, x, y, icon, QK_ColorOps::Selection);
}

void QK_ToolBar::DrawToolDown(QK_Graphics* g, int x, int y, const QK_image* icon, const rgb_color* plate) {
    PaintPlate(g, CellOf(x, y, icon), plate ? *plate : QK_ColorOps::Selection);
    if (HasPixels(icon))
        PaintImage(g, icon, {x, y});
    else
        PaintPlaceholder(g, CellOf(x + 1, y + 1, icon), QK_ColorOps::HighlightColor);
}

void QK_ToolBar::DrawToolDisabled(QK_Graphics* g, int x, int y, const QK_image* icon) {
    PaintTinted(g, x, y, icon, QK_ColorOps::HighlightColor, kDisabledAlphaOffset);
}

void QK_ToolBar::DrawToolRollover(QK_Graphics* g, int x, int y, const QK_image* icon) {
    PaintPlate(g, CellOf(x, y, icon), QK_ColorOps::WidgetHighlight);
    PaintTinted(g, x, y, icon, QK_ColorOps::HighlightColor);
}
