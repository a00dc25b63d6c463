#pragma once

#include <optional>

#include "base/text/qk_string.h"

class M_Style;
class QK_Wnd;

/// The brush of a line style with its stamping settings, as a value that a dialog can keep, compare and put back.
struct StyleBrush {
    QK_String name;  ///< Empty for a solid line.
    bool isColor = false;
    bool align = false;
    bool randomize = false;
    bool tint = false;
    bool randomOrder = false;
    float jitter = 0;   ///< Radians.
    float spacing = 0;  ///< A fraction of the line width.

    static StyleBrush Of(const M_Style& style);
    /// Also forgets the brush that the style had looked up.
    void PutInto(M_Style& style) const;
    bool operator==(const StyleBrush&) const = default;
};

/// Runs the brush dialog over a copy of `brush`. Returns the user's choice, or nothing when the dialog was cancelled.
std::optional<StyleBrush> ChooseStyleBrush(const StyleBrush& brush, QK_Wnd* owner);
