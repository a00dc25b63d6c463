#pragma once

#include <string_view>

#include "base/math/qk_vector2.h"

/// The map x' = a x + c y + e, y' = b x + d y + f.
struct SvgTransform {
    /// `inner` applies first.
    SvgTransform operator*(const SvgTransform& inner) const;
    /// Also turns the y axis, which points down in the file and up in a document.
    QK_Vector2 ToDocument(const QK_Vector2& point) const;

    /// How much the map enlarges widths on average: the square root of the area it gives a unit square.
    float Expansion() const;
    /// Whether every direction is enlarged alike, so that a stroke keeps one width.
    bool IsConformal() const;
    /// The width across a stroke whose direction in the file is `along` (a unit vector), in multiples of
    /// `Expansion()`. Strokes are drawn in the file's own units, so a stretch widens the edges that run across it.
    float WidthAcross(QK_Vector2 along) const;

    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

/// A list of "matrix", "translate", "scale" and "rotate". Any other function, and a malformed one, is passed over.
SvgTransform ParseSvgTransform(std::string_view list);
