#pragma once

#include "base/math/qk_math.h"

class XGraphics;

/// How a brush is laid along one stroke. Widths are in pixels.
struct BrushStroke {
    float startWidth;
    float endWidth;
    bool followPath;
    float angleJitter;  ///< The full range, in radians.
    float spacing;      ///< A fraction of the width.
    bool randomFrames;
};

/// Places the stamps of one stroke, with a context's texture and random numbers.
class BrushStamper {
public:
    BrushStamper(XGraphics& graphics, const BrushStroke& stroke);
    ~BrushStamper();
    BrushStamper(const BrushStamper&) = delete;
    BrushStamper& operator=(const BrushStamper&) = delete;

    float WidthAt(float t) const { return QK_Math::Slerp(t, fStroke.startWidth, fStroke.endWidth); }
    /// Half the room that a stamp of this width takes along the stroke; never negative, so that a walk moves on.
    float HalfPitch(float width) const { return std::fmax(fStroke.spacing * width / 2, 0.0f); }

    /// Centre and direction of travel are in target pixels. A stamp that is not `visible` still takes its random
    /// angle, so that a stroke keeps its look while it is being drawn on.
    void Stamp(QK_Vector2 center, QK_Vector2 direction, float width, bool visible);

private:
    int NextFrame();

    XGraphics& fGraphics;
    BrushStroke fStroke;
    int fFrameCount;
    int fStampsDrawn = 0;
};
