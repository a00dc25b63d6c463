#include "engine/layer/switch/transition.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/pixel32.h"
#include "gfx/image/qk_image_ops.h"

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

/// Each channel of the target becomes the mix of both pictures: colour and coverage fade together.
void Mix(const QK_image* incoming, const QK_image* target, float progress) {
    if (!incoming->Is32Bit() || !target->Is32Bit() || incoming->width != target->width ||
        incoming->height != target->height)
        return;
    const int weight = RoundToByte(progress * 255);
    const auto mix = [weight](uint8_t from, uint8_t to) {
        return uint8_t((from * (255 - weight) + to * weight + 127) / 255);
    };
    for (int y = 0; y < target->height; ++y) {
        const Pixel32* in = incoming->Row32(y);
        Pixel32* out = target->Row32(y);
        for (int x = 0; x < target->width; ++x)
            out[x] = {mix(out[x].a, in[x].a), mix(out[x].r, in[x].r), mix(out[x].g, in[x].g), mix(out[x].b, in[x].b)};
    }
}

float Squared(float value) {
    return value * value;
}

}  // namespace

void ComposeTransition(int id, float progress, const QK_image* incoming, const QK_image* target, bool opaque) {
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
        case kTransitionCrumble: return Ops::CrumbleBlit(incoming, target, 0, 0, progress);
        default: return;
    }
}
