#include "gui/widgets/tool_strips.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_tool_bar.h"

namespace {

template <class Draw>
void DrawStrip(DualImage& strip, std::span<const QK_image* const> icons, int columns, QK_Point cellSize, Draw draw) {
    const int count = static_cast<int>(icons.size());
    const int rows = (count + columns - 1) / columns;
    for (const int scale : {1, 2}) {
        QK_BaseImage& image = scale == 1 ? strip : strip.fTwin;
        if (image.Initialize(columns * cellSize.x * scale, rows * cellSize.y * scale, 32) != kResultOk)
            continue;
        image.Clear(QK_ColorOps::Clear);
        QK_Graphics graphics(image);
        graphics.SetViewPixelScaling(scale);
        graphics.BeginDraw();
        for (int index = 0; index < count; ++index) {
            if (icons[index])
                draw(&graphics, index % columns * cellSize.x, index / columns * cellSize.y, icons[index]);
        }
    }
}

}  // namespace

void ToolStrips::Build(std::span<const QK_image* const> icons, int columns, QK_Point cellSize,
                       std::span<const QK_image* const> downIcons, const rgb_color* plate) {
    columns = std::max(1, columns);
    DrawStrip(fNormal, icons, columns, cellSize, QK_ToolBar::DrawTool);
    DrawStrip(fDisabled, icons, columns, cellSize, QK_ToolBar::DrawToolDisabled);
    DrawStrip(fRollover, icons, columns, cellSize, QK_ToolBar::DrawToolRollover);
    DrawStrip(fDown, downIcons.empty() ? icons : downIcons, columns, cellSize,
              [plate](QK_Graphics* g, int x, int y, const QK_image* icon) {
                  QK_ToolBar::DrawToolDown(g, x, y, icon, plate);
              });
}
