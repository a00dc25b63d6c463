/*
 * Gives shapes the look of a drawing tool, such as a pencil, a crayon or chalk. ApplyLineStyle
 * overwrites the look and noise that the tracer holds, ApplyFillStyle changes a fill colour in
 * place, and MakeFillStrokes builds an effect that shades the fill with strokes. The crayon's
 * colour is passed by reference from shape to shape, so the result depends on the order in which
 * they are drawn.
 */
#include "engine/layer/vector/render_style_looks.h"

#include <algorithm>

#include "engine/layer/vector/shape_tracer.h"
#include "engine/mesh/m_shape.h"
#include "engine/style/effects/ss_crayon.h"
#include "engine/style/m_brush.h"
#include "gfx/image/qk_color_ops.h"

namespace {

// In document heights.
constexpr float kPencilWidth = 1.0f / 486;
constexpr float kCrayonWidth = 5.0f / 486;
constexpr float kWobbleAmplitude = 1.0f / 81;
constexpr float kWobbleScale = 8.0f / 81;

constexpr int kFramesOfOneWobble = 4;
constexpr int kExtraPencilLines = 5;
constexpr uint8_t kPenAlpha = 200;
constexpr uint8_t kChalkAlpha = 220;
constexpr uint8_t kShowThroughAlpha = 220;
constexpr float kCrayonDensity = 0.9f;
constexpr float kCrayonSaturation = 0.75f;

bool ShadesWithStrokes(const VexoRenderStyle& style) {
    // This goes by the order of the enum's values, so a style inserted between these two counts as
    // shaded with strokes.
    return style.fFillStyle >= RS_FILL_CRAYON && style.fFillStyle <= RS_FILL_CHALK;
}

rgb_color Muted(rgb_color color, float saturation, float value = 1) {
    hsv_color hsv = QK_ColorOps::Rgb2Hsv(color);
    // With a factor of 0.75, a saturation of 200 becomes 150. Callers that care about alpha set it
    // on the result.
    hsv.s = RoundToByte(hsv.s * saturation);
    hsv.v = RoundToByte(hsv.v * value);
    return QK_ColorOps::Hsv2Rgb(hsv);
}

rgb_color CrayonLineColor(const ShapeTracer& shape, rgb_color& lastColor) {
    // A filled shape gets an outline slightly darker than its fill, with the value lowered by 10
    // and held at 0. Without a fill, a coloured line sets the colour, while a black one leaves
    // lastColor as an earlier shape set it.
    const rgb_color line = shape.fLook.fLine;
    if (shape.fShape.fHasFill) {
        hsv_color darker = QK_ColorOps::Rgb2Hsv(shape.fLook.fFill);
        darker.v = ClampToByte(darker.v - 10);
        lastColor = QK_ColorOps::Hsv2Rgb(darker);
    } else if (line.r != 0 || line.g != 0 || line.b != 0) {
        lastColor = line;
    }
    // lastColor itself stays unmuted; otherwise a run of black outlines would grow paler with each
    // shape.
    return Muted({lastColor.r, lastColor.g, lastColor.b, 255}, kCrayonSaturation);
}

/// Lines get one width, whatever the shape and the zoom.
void UseTool(ShapeTracer& shape, float width) {
    // Dividing by the scale cancels the zoom: at a scale of 2, a width of 0.01 is stored as 0.005.
    shape.fLook.fLineWidth = width / shape.PixelScale();
    shape.fLook.fRoundCaps = false;
    shape.fLook.fBrush.reset();
    shape.fVariableWidths = false;
}

void Wobble(const VexoRenderStyle& style, ShapeTracer& shape, bool sketchy) {
    HandDrawnLook& noise = shape.fNoise;
    noise.fNoisyLines = true;
    noise.fSketchy = sketchy;
    noise.fAmplitude = kWobbleAmplitude / shape.PixelScale();
    noise.fScale = kWobbleScale / shape.PixelScale();
    noise.fAnimated = !style.fMinimizeRandomness;
    noise.fInterval = kFramesOfOneWobble;
}

void UseCrayon(const VexoRenderStyle& style, ShapeTracer& shape, rgb_color color) {
    UseTool(shape, kCrayonWidth);
    Wobble(style, shape, false);
    shape.fLook.fLine = color;
    // UseTool has removed the shape's own brush by now, so if the crayon brush or its texture
    // cannot be found, a plain wobbly line of crayon width is left.
    if (M_Brush* brush = M_Brush::FindBrush(SS_Crayon::kBrushName); brush && brush->Texture()) {
        shape.fLook.fBrush =
            BrushLook{.fBrush = brush, .fJitter = kTwoPiF, .fSpacing = 0.45f, .fRandomize = !style.fMinimizeRandomness};
    }
}

}  // namespace

bool KeepsScaleCompensation(const VexoRenderStyle& style) {
    // The other styles named in ApplyLineStyle set a width of their own or none at all.
    return style.fLineStyle == RS_LINE_NORMAL || style.fLineStyle == RS_LINE_BLACK;
}

bool NeedsBuffer(const VexoRenderStyle& style) {
    return ShadesWithStrokes(style) || style.fLineStyle == RS_LINE_CRAYON || style.fLineStyle == RS_LINE_CHALK;
}

void ApplyLineStyle(const VexoRenderStyle& style, ShapeTracer& shape, rgb_color& crayonColor) {
    ShapeLook& look = shape.fLook;
    // A shape without a stroke also leaves the crayon's colour as it was.
    if (!look.HasStroke())
        return;
    switch (style.fLineStyle) {
        case RS_LINE_NONE: look.fLineWidth = 0; break;
        case RS_LINE_BLACK:
            look.fLine = QK_ColorOps::Black;
            look.fBrush.reset();
            break;
        case RS_LINE_SKETCHY:
            UseTool(shape, kPencilWidth);
            Wobble(style, shape, true);
            look.fLine = QK_ColorOps::Black;
            shape.fNoise.fExtraLines = kExtraPencilLines;
            break;
        // CrayonLineColor runs before UseCrayon replaces the line colour, and so still sees the
        // shape's own.
        case RS_LINE_CRAYON: UseCrayon(style, shape, CrayonLineColor(shape, crayonColor)); break;
        case RS_LINE_PEN:
            UseTool(shape, kCrayonWidth);
            // The pen keeps the line's own colour and sets only its alpha.
            look.fLine.a = kPenAlpha;
            shape.fNoise.fNoisyLines = false;
            break;
        case RS_LINE_CHALK: UseCrayon(style, shape, {255, 255, 255, kChalkAlpha}); break;
        default: break;
    }
}

void ApplyFillStyle(const VexoRenderStyle& style, rgb_color& fill, rgb_color background) {
    // Kept aside because the cases replace the whole colour; the last line puts it back. A fill
    // stays as transparent as it was, and the minimum below can only lower alpha: under chalk, 255
    // becomes 220 and 100 stays 100.
    uint8_t alpha = fill.a;
    switch (style.fFillStyle) {
        case RS_FILL_BACKGROUND: fill = background; break;
        case RS_FILL_BACKGROUND_SHOWTHROUGH:
            fill = background;
            alpha = std::min(alpha, kShowThroughAlpha);
            break;
        case RS_FILL_CRAYON: fill = Muted(fill, kCrayonSaturation); break;
        case RS_FILL_HATCHED: fill = {128, 128, 128}; break;
        case RS_FILL_CHALK:
            fill = Muted(fill, 0.5f, 0.5f);
            alpha = std::min(alpha, kChalkAlpha);
            break;
        default: break;
    }
    fill.a = alpha;
}

std::unique_ptr<M_ShapeStyle> MakeFillStrokes(const VexoRenderStyle& style, rgb_color fill, float scale, int seed) {
    // Null means that the fill needs no strokes.
    if (!ShadesWithStrokes(style))
        return nullptr;

    auto crayon = std::make_unique<SS_Crayon>();
    float density = kCrayonDensity;
    if (style.fFillStyle == RS_FILL_HATCHED) {
        // The darker the fill, the denser the hatching: white gives 0, black 0.5. This needs the
        // colour from before ApplyFillStyle, which makes every hatched fill the same grey, where
        // the density is about 0.25.
        density = 0.5f - 0.5f * float(fill.r + fill.g + fill.b) / 3 / 255;
        crayon->fLineWidth.SetValue(0, kPencilWidth);
        crayon->fClearBackground = true;
        crayon->fSkipEraseStrokes = true;
        crayon->fBrushStrokes = false;
    } else if (style.fFillStyle == RS_FILL_PEN) {
        density = 2 * kCrayonDensity;
        crayon->fLineWidth.SetValue(0, 2 * kCrayonWidth);
        crayon->fBrushStrokes = false;
        crayon->fStrokeAlpha = 64;
        crayon->fPenJitter = true;
    }
    crayon->fDensity.SetValue(0, density * scale);
    crayon->fReduceRandomness = true;  // The seed alone decides, so that a frame is the same on any thread.
    crayon->fSeed = seed;
    // The values above are set at frame 0, so the effect is brought to that frame once they are
    // all in.
    crayon->SetCurFrame(0);
    return crayon;
}
