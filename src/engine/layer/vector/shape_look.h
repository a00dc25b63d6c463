#pragma once

#include <optional>
#include <vector>

#include "base/math/rgb_color.h"

class M_Brush;
class M_Shape;
class M_ShapeStyle;
class M_Style;
class QK_TextureObject;

/// A brush, and how it is stamped.
struct BrushLook {
    M_Brush* fBrush = nullptr;
    QK_TextureObject* fGLTexture = nullptr;
    bool fOwnColors = false;  ///< A colour brush that is not tinted.
    bool fAlign = false;
    float fJitter = 0;
    float fSpacing = 0;
    bool fRandomize = false;
    bool fRandomOrder = true;
};

/// What a shape's three styles come to.
struct ShapeLook {
    /// `forOpenGL` also loads the brush's texture into the current context.
    ShapeLook(M_Shape& shape, bool forOpenGL);

    bool HasStroke() const;

    rgb_color fFill;
    rgb_color fLine;
    float fLineWidth;  ///< In document heights; 0 for a shape without an outline.
    bool fRoundCaps;
    std::optional<BrushLook> fBrush;
};

/// The shape's own style when it defines the setting; else the last inherited one that does; else the own one.
const M_Style& StyleThatDefines(const M_Shape& shape, bool M_Style::*defines);

enum class ShapePart { Fill, Stroke };

/// The effects on one part of a shape in the order in which they run: the inherited styles' come first.
std::vector<M_ShapeStyle*> EffectsOn(const M_Shape& shape, ShapePart part);
