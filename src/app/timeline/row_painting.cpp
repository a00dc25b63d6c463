/*
 * Paints the parts of a sequence row that lie on or over its bar, in screen coordinates the caller
 * has already worked out. The colours are derived once from the bar's base colour, and the
 * functions then draw straight into the graphics they are given. The strips and the waveform turn
 * frames into x through the caller's FrameScale, so they line up with the bar. Both leave their
 * own colour set in the graphics, while the gutter puts the old one back.
 */
#include "app/timeline/row_painting.h"

#include <algorithm>
#include <cmath>

#include "app/timeline/bar_stretches.h"
#include "base/math/qk_color_vector.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/window/qk_app.h"
#include "media/audio/qk_audio_extractor.h"

namespace {

constexpr int kGutterHeight = 8;
/// A row's waveform reaches this fraction of half its height at the loudest.
constexpr float kWaveformReach = 1 / 2.1f;

}  // namespace

// The tint is three parts window background to one part base, so it stays close to the background.
RowColors::RowColors(rgb_color base)
    : fBase(base),
      fDark(QK_ColorVector(base) * 0.9f),
      fLight(QK_ColorVector(base) * 1.5f),
      fTint((QK_ColorVector(QK_ColorOps::WindowBackground) * 3 + QK_ColorVector(base)) / 4) {}

void DrawGutter(QK_Graphics* g, const QK_Rect& bar) {
    const rgb_color previous = g->Color();
    g->SetColor(64, 64, 64, 32);
    g->FillRect({bar.left + 1, bar.bottom - kGutterHeight, bar.right - 1, bar.bottom});
    g->SetColor(64, 64, 64, 255);
    g->HLine(bar.left + 1, bar.right - 1, bar.bottom - kGutterHeight);
    g->SetColor(previous);
}

void TileMover(QK_Graphics* g, const QK_Rect& bar, int corner, const QK_Rect& rows) {
    const QK_image* tile = QK_App::gApp->ResourceImage("sequence_mover");
    QK_Rect inset = bar;
    inset.InsetBy(corner, corner);
    inset = inset.Intersection(rows);
    QK_image target;
    if (!tile || !inset.IsNormal() || g->FillImageWithPixelScaling(&target, inset) != 0)
        return;
    // The offset ties the pattern to the bar, not to its visible part: with bar.left at -16 and
    // inset.left at 0 tiling starts at -16, so the texture moves with the bar.
    QK_ImageOps::TileImageAlpha(tile, &target, bar.left - inset.left, 0);
}

void DrawSwitchStrips(QK_Graphics* g, const FrameScale& scale, const QK_Rect& keys, SwitchLayer& parent,
                      const char* name, const QK_Rect& bar) {
    rgb_color color = QK_ColorOps::Selection;
    // Swapping green and blue sets the strips apart from the selection colour whenever those two
    // differ.
    std::swap(color.g, color.b);
    g->SetColor(color);
    const int barEnd = scale.FrameAt(bar.right + scale.fWidth + 1);
    for (const BarStretch& strip : SwitchStretches(*parent.SwitchValues(), name, parent.TotalTimingOffset(), barEnd)) {
        const int left = std::max(scale.X(strip.fFrom), keys.left - 16);
        const int right = std::min(scale.X(strip.fTo), keys.right + 16);
        // A strip wholly outside the widened view has its ends crossed by the clamping, and is
        // dropped here.
        if (left <= right)
            g->FillRoundedRect({left, bar.top + 2, right, bar.bottom - 2}, 2);
    }
}

void DrawWaveform(QK_Graphics* g, const FrameScale& scale, AudioLayer& sound, float fps, int pageOffset,
                  const QK_Rect& bar) {
    const QK_AudioExtractor* data = sound.AudioData();
    if (!data || fps <= 0)
        return;
    g->SetColor((QK_ColorVector(QK_ColorOps::DisabledText) + QK_ColorVector(QK_ColorOps::WindowBackground)) / 2);
    const float secondsPerFrame = 1 / fps;
    const float loudest = sound.MaxAmplitude();
    const int middle = (bar.top + bar.bottom) / 2;
    for (int i = scale.fFirst; i <= scale.fLast; ++i) {
        const float time = sound.FrameToAudioTime(i + 1 - pageOffset, secondsPerFrame) * sound.PlaybackRate();
        const float amplitude = data->GetRMSAmplitude(time, secondsPerFrame);
        // Scaled to the sound's own peak: with a height of 21, the loudest frame reaches 10 pixels
        // either side of the middle.
        const int h = static_cast<int>(std::lround(amplitude * (bar.Height() * kWaveformReach) / loudest));
        if (h > 0)
            g->FillRect({scale.X(i), middle - h, scale.X(i) + scale.fWidth - 1, middle + h});
    }
}
