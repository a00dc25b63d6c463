#include "engine/layer/switch/transition.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/vector_level.h"
#include "gfx/image/vector_memory.h"
#include "gfx/image/wide_lanes.h"

// The helpers that pass wide vectors by value are all inlined, so no call passes them in registers that the
// processor may lack, which is what this warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using Ops = QK_ImageOps;

/// The first row or column of the incoming picture, which enters from the far edge.
int WipeEdge(int size, float progress) {
    return RoundToInt(float(1 - size) * progress + float(size - 1));
}

void CopyFromCorner(const QK_image* incoming, const QK_image* target, int left, int top) {
    const QK_image part = incoming->View({left, top, incoming->width - 1, incoming->height - 1});
    Ops::Blit(&part, target, left, top);
}

/// Paints all black but for a circle in the middle. A radius of 1 touches the top and the bottom of the frame, which
/// lies `marginY` pixels inside the target's top and bottom.
void CloseIris(const QK_image* target, float radius, int marginY) {
    QK_Graphics g(target);
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.SetSmoothing(true);
    g.SetBezierTolerance(2);
    g.BeginDraw();
    g.SetColor(0, 0, 0);

    const float x = 2 * float(target->width) / float(target->height);
    const QK_Vector2 corners[] = {{-x, 2}, {x, 2}, {x, -2}, {-x, -2}, {-x, 2}};
    g.BeginShape();
    for (int side = 0; side < 4; ++side)
        g.AddLine(corners[side], corners[side + 1]);
    g.AddCircle({}, radius * float(target->height - 2 * marginY) / float(target->height));
    g.EndShape();
    g.EndDraw();
}

/// For the transitions that cover the picture and change it half-way. Returns how far it is covered, from 0 to 1.
float SwapUnderCover(float progress, const QK_image* incoming, const QK_image* target) {
    if (progress < 0.5f)
        return 2 * progress;
    Ops::Blit(incoming, target);
    return 2 * (1 - progress);
}

/// (from * (255 - weight) + to * weight + 127) / 255, which never passes 65,152: the division by 255 is exact for
/// every such sum as (sum + 1 + sum / 256) / 256, which fits in 16 bits, so that the lanes can be 16 bits wide.
template <class Shorts>
[[gnu::always_inline]] inline Shorts MixLanes(Shorts from, Shorts to, Shorts weight) {
    const Shorts sum = from * (255 - weight) + to * weight + 127;
    return (sum + 1 + (sum >> 8)) >> 8;
}

/// Sixteen bytes a step; returns how many it did.
template <class Shorts>
[[gnu::always_inline]] inline int MixBytes(const uint8_t* in, uint8_t* out, int count, int weight) {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    int at = 0;
    for (; at + int(sizeof(Bytes)) <= count; at += int(sizeof(Bytes))) {
        const Shorts mixed =
            MixLanes(__builtin_convertvector(Load<Bytes>(out + at), Shorts),
                     __builtin_convertvector(Load<Bytes>(in + at), Shorts), Shorts{} + uint16_t(weight));
        Store(out + at, __builtin_convertvector(mixed, Bytes));
    }
    return at;
}

/// In sixteen 16-bit lanes: one register with AVX2, two without.
PANELVIA_AVX2 int MixBytesAvx2(const uint8_t* in, uint8_t* out, int count, int weight) {
    return MixBytes<Shorts16>(in, out, count, weight);
}

/// Each channel of the target becomes the mix of both pictures: colour and coverage fade together. Every byte of a
/// pixel is mixed alike, so the rows are mixed as bytes.
void Mix(const QK_image* incoming, const QK_image* target, float progress) {
    if (!incoming->Is32Bit() || !target->Is32Bit() || incoming->width != target->width ||
        incoming->height != target->height)
        return;
    const int weight = RoundToByte(progress * 255);
    const int count = target->width * 4;
    const bool avx2 = CurrentVectorLevel() == VectorLevel::kAvx2;
    const bool vectors = CurrentVectorLevel() != VectorLevel::kScalar;
    for (int y = 0; y < target->height; ++y) {
        const uint8_t* in = incoming->RowPtr(y);
        uint8_t* out = target->RowPtr(y);
        int at = avx2 ? MixBytesAvx2(in, out, count, weight) : vectors ? MixBytes<Shorts16>(in, out, count, weight) : 0;
        for (; at < count; ++at)
            out[at] = uint8_t((out[at] * (255 - weight) + in[at] * weight + 127) / 255);
    }
}

float Squared(float value) {
    return value * value;
}

/// The crumble of a see-through picture: a pixel's tone is that of the pixel over the frame's background, as in an
/// opaque frame, so that the incoming picture comes through the clear pixels as it comes through the background.
void CrumbleOver(const QK_image* incoming, const QK_image* target, float progress, rgb_color background) {
    if (!incoming->Is32Bit() || !target->Is32Bit() || incoming->width != target->width ||
        incoming->height != target->height)
        return;
    const int low = RoundToInt(128 - 128 * progress);
    const int high = RoundToInt(128 + 127 * progress);
    const int backgroundSum = background.r + background.g + background.b;
    for (int y = 0; y < target->height; ++y) {
        const Pixel32* in = incoming->Row32(y);
        Pixel32* out = target->Row32(y);
        for (int x = 0; x < target->width; ++x) {
            // Colours are premultiplied, so the background shows by what the pixel leaves uncovered.
            const int sum = out[x].r + out[x].g + out[x].b + (backgroundSum * (255 - out[x].a) + 127) / 255;
            const int gray = sum / 3;
            if (gray > low && gray < high)
                out[x] = in[x];
        }
    }
}

/// The least cover, from the pixel's own to 255, with which a colour over `background` shows `faded`: each channel of
/// the colour is the faded one less what the background adds beneath it, and lies between 0 and the cover.
uint8_t CoverToShow(const uint8_t (&faded)[3], const uint8_t (&background)[3], uint8_t cover) {
    int least = cover;
    for (int channel = 0; channel < 3; ++channel) {
        const int f = faded[channel], b = background[channel];
        if (f < b)
            least = std::max(least, (255 * (b - f) + b - 1) / b);
        else if (f > b)
            least = std::max(least, (255 * (f - b) + 254 - b) / (255 - b));
    }
    return uint8_t(std::min(least, 255));
}

/// What a pixel shows over the background, opaque. Colours are premultiplied, so the background shows by what the
/// pixel leaves uncovered.
Pixel32 ShownOver(Pixel32 pixel, const uint8_t (&under)[3]) {
    const auto channel = [&](uint8_t value, int index) {
        return uint8_t(std::min(255, value + MulAlpha(255 - pixel.a, under[index])));
    };
    return {255, channel(pixel.r, 0), channel(pixel.g, 1), channel(pixel.b, 2)};
}

/// The pixel with the cover that it needs to show the faded colour over the background.
Pixel32 CoveredToShow(Pixel32 faded, const uint8_t (&under)[3], uint8_t cover) {
    const uint8_t colour[] = {faded.r, faded.g, faded.b};
    const uint8_t least = CoverToShow(colour, under, cover);
    const auto channel = [&](int index) {
        return uint8_t(std::clamp(colour[index] - MulAlpha(255 - least, under[index]), 0, int(least)));
    };
    return {least, channel(0), channel(1), channel(2)};
}

/// The fade of a see-through picture: a pixel fades as it shows over the frame's background, as in an opaque frame,
/// and takes the cover it needs to show that over the background, so that the clear pixels darken or lighten with
/// the rest as the background of an opaque frame does, rather than stay clear. Opaque pixels fade as they would there.
void FadeOver(const QK_image* target, float amount, bool toWhite, rgb_color background) {
    if (!target->Is32Bit())
        return;
    QK_BaseImage row(target->width, 1);
    if (!row.IsValid())
        return;
    const auto fade = [&](const QK_image* image) {
        toWhite ? Ops::FadeToWhite(image, amount) : Ops::FadeToBlack(image, amount);
    };
    const uint8_t under[] = {background.r, background.g, background.b};
    Pixel32* over = row.Image()->Row32(0);
    // Every clear pixel shows the background alone, so they all become what it fades to.
    over[0] = {255, background.r, background.g, background.b};
    const QK_image first = row.Image()->View({0, 0, 0, 0});
    fade(&first);
    const Pixel32 clear = CoveredToShow(over[0], under, 0);
    for (int y = 0; y < target->height; ++y) {
        Pixel32* out = target->Row32(y);
        // The fade passes over the pixels left clear here, as it does over those without cover.
        for (int x = 0; x < target->width; ++x)
            over[x] = out[x].a == 0 ? Pixel32{} : ShownOver(out[x], under);
        fade(row);
        for (int x = 0; x < target->width; ++x)
            out[x] = out[x].a == 0 ? clear : out[x].a == 255 ? over[x] : CoveredToShow(over[x], under, out[x].a);
    }
}

}  // namespace

void ComposeTransition(int id, float progress, const QK_image* incoming, const QK_image* target, bool opaque,
                       rgb_color background, int marginX, int marginY) {
    switch (id) {
        case kTransitionCrossfade:
            if (!opaque)
                return Mix(incoming, target, progress);
            Ops::SetAlpha(incoming, RoundToByte(progress * 255));
            return Ops::BlitAlpha(incoming, target, 0, 0);
        case kTransitionFadeToBlack:
        case kTransitionFadeToWhite: {
            const float amount = Squared(SwapUnderCover(progress, incoming, target));
            const bool toWhite = id == kTransitionFadeToWhite;
            if (!opaque)
                return FadeOver(target, amount, toWhite, background);
            return toWhite ? Ops::FadeToWhite(target, amount) : Ops::FadeToBlack(target, amount);
        }
        case kTransitionHorizontalWipe:
            return CopyFromCorner(incoming, target, marginX + WipeEdge(target->width - 2 * marginX, progress), 0);
        case kTransitionVerticalWipe:
            return CopyFromCorner(incoming, target, 0, marginY + WipeEdge(target->height - 2 * marginY, progress));
        case kTransitionIrisWipe: return CloseIris(target, 1 - SwapUnderCover(progress, incoming, target), marginY);
        case kTransitionCrumble:
            if (!opaque)
                return CrumbleOver(incoming, target, progress, background);
            return Ops::CrumbleBlit(incoming, target, 0, 0, progress);
        default: return;
    }
}
