#pragma once

#include "app/timeline/frame_scale.h"
#include "base/math/qk_rect.h"
#include "base/math/rgb_color.h"

class AudioLayer;
class QK_Graphics;
class SwitchLayer;

/// The colours of one sequence row, worked out from its bar colour.
struct RowColors {
    explicit RowColors(rgb_color base);

    rgb_color fBase;
    rgb_color fDark;   ///< The bottom of the bar's gradient.
    rgb_color fLight;  ///< A selected layer's bar.
    rgb_color fTint;   ///< Where the layer is present but past its length, or before its first key.
};

/// Darkens the lowest 8 points of a bar, where its keys sit, and draws their top edge.
void DrawGutter(QK_Graphics* g, const QK_Rect& bar);
/// The texture of a bar that is being dragged, inside its rounded corners and the rows' area.
void TileMover(QK_Graphics* g, const QK_Rect& bar, int corner, const QK_Rect& rows);
/// Strips over the frames in which a switch shows the child `name`.
void DrawSwitchStrips(QK_Graphics* g, const FrameScale& scale, const QK_Rect& keys, SwitchLayer& parent,
                      const char* name, const QK_Rect& bar);
/// The loudness of a sound layer, one bar a frame, about the row's middle.
void DrawWaveform(QK_Graphics* g, const FrameScale& scale, AudioLayer& sound, float fps, int pageOffset,
                  const QK_Rect& bar);
