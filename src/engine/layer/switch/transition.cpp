#include "engine/layer/switch/transition.h"

#include "gfx/draw/qk_graphics.h"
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

/// Paints all black but for a circle in the middle. A radius of 1 touches the top and the bottom.
void CloseIris(const QK_image* target, float radius) {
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
    g.AddCircle({}, radius);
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

}  // namespace

void ComposeTransition(int id, float progress, const QK_image* incoming, const QK_image* target, bool opaque,
                       rgb_color background) {
    switch (id) {
        case kTransitionCrossfade:
            if (!opaque)
                return Mix(incoming, target, progress);
            Ops::SetAlpha(incoming, RoundToByte(progress * 255));
            return Ops::BlitAlpha(incoming, target, 0, 0);
        case kTransitionFadeToBlack:
            return Ops::FadeToBlack(target, Squared(SwapUnderCover(progress, incoming, target)));
        case kTransitionFadeToWhite:
            return Ops::FadeToWhite(target, Squared(SwapUnderCover(progress, incoming, target)));
        case kTransitionHorizontalWipe: return CopyFromCorner(incoming, target, WipeEdge(target->width, progress), 0);
        case kTransitionVerticalWipe: return CopyFromCorner(incoming, target, 0, WipeEdge(target->height, progress));
        case kTransitionIrisWipe: return CloseIris(target, 1 - SwapUnderCover(progress, incoming, target));
        case kTransitionCrumble:
            if (!opaque)
                return CrumbleOver(incoming, target, progress, background);
            return Ops::CrumbleBlit(incoming, target, 0, 0, progress);
        default: return;
    }
}
