#pragma once

#include <initializer_list>
#include <iosfwd>
#include <optional>

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_base_image.h"

/// A renderer with a zeroed image of its own, ready to draw in white.
class Canvas : public QK_Graphics {
public:
    Canvas(int width, int height, int pixelBits = 32);

    /// Whether any byte of the pixel is not zero.
    bool IsInked(int x, int y) const;
    int CountInked() const;
    int CountInkedInColumn(int x) const;
    std::optional<QK_Rect> InkedRect() const;

    void AddPolygon(std::initializer_list<QK_Vector2> corners);
    bool FillPolygon(std::initializer_list<QK_Vector2> corners);

private:
    QK_BaseImage fPixels;
};

void PrintTo(const QK_Rect& rect, std::ostream* out);
