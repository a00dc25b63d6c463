#include "engine/layer/base/view_picture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/math/numeric.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/picture_rect.h"
#include "gfx/gl/qk_texture_ref.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_poly.h"

QK_image BeginViewPicture(QK_BaseImage& pixels, const XGraphics& view) {
    QK_image target;
    if (pixels.Initialize(view.Width(), view.Height() + 1, 32) != 0 ||
        QK_ImageOps::FillImage(pixels.Image(), {0, 0, view.Width() - 1, view.Height() - 1}, &target) != 0) {
        pixels.Free();
        return {};
    }
    QK_ImageOps::ClearUncached(pixels.Image());
    return target;
}

struct ViewPicture::Kept {
    /// One row taller than the view, and that row left empty: see LayViewPicture. Transparent while not in use.
    QK_BaseImage fPixels;
    std::unique_ptr<XGraphics> fGraphics;
    bool fInUse = false;
};

namespace {

/// The thread's pictures, one for each depth of pictures drawn inside each other.
thread_local std::vector<std::unique_ptr<ViewPicture::Kept>> tKeptPictures;

/// A kept picture not in use, of the view's size, transparent; null when memory was short.
ViewPicture::Kept* TakeKeptPicture(const XGraphics& view) {
    const auto free = std::ranges::find_if(tKeptPictures, [](const auto& kept) { return !kept->fInUse; });
    ViewPicture::Kept& kept =
        free != tKeptPictures.end() ? **free : *tKeptPictures.emplace_back(std::make_unique<ViewPicture::Kept>());
    if (kept.fPixels.Width() != view.Width() || kept.fPixels.Height() != view.Height() + 1 || !kept.fGraphics) {
        kept.fGraphics.reset();
        const QK_image target = BeginViewPicture(kept.fPixels, view);
        if (!kept.fPixels.IsValid())
            return nullptr;
        kept.fGraphics = std::make_unique<XGraphics>();
        kept.fGraphics->AttachToImage(&target);
    }
    kept.fInUse = true;
    return &kept;
}

}  // namespace

ViewPicture::ViewPicture(XGraphics& view) : fView(view), fKept(TakeKeptPicture(view)) {
    if (!fKept)
        return;
    XGraphics& g = *fKept->fGraphics;
    g.ResetState();
    g.ResetTouchedRect();
    // Pictures are mixed between their pixels as the view shows them: OpenGL filters them.
    g.SetTexelsMixed(view.OpenGLMode() || view.TexelsMixed());
    g.SetViewMode(view.ViewMode());
    g.SetViewPixelScaling(view.ViewPixelScaling());
    g.SetViewRotation(view.ViewRotation());
    g.SetViewZoom(view.ViewZoom());
    g.SetViewOffset(view.ViewOffset().x, view.ViewOffset().y);
    g.BeginDraw();
    g.SetIdentityMatrix();
    g.ApplyMatrix(view.CurrentTransform());
    g.SetSmoothing(view.Smoothing());
    g.SetBezierTolerance(view.BezierTolerance());
    g.SetBezierMaxSubdivision(view.BezierMaxSubdivision());
    g.EnableExternalRaster(view.ExternalRaster());
    g.EnableGapFilling(view.GapFilling());
}

ViewPicture::~ViewPicture() {
    if (!fKept)
        return;
    // Transparent again for the next picture, at the cost of what was drawn.
    fKept->fGraphics->ClearTouchedRect({0, 0, 0, 0});
    fKept->fInUse = false;
}

namespace {

constexpr QK_Rect kNoPixels = {0, 0, -1, -1};

/// Premultiplied `over` laid on premultiplied `under`.
constexpr Pixel32 PremultipliedOver(Pixel32 over, Pixel32 under) {
    return Pixel32::FromWord(over.Word() + MulAlphaWord(255 - over.a, under.Word()));
}

}  // namespace

template <class Within>
void ViewPicture::LayOnWithin(QK_Rect covered, Within within) {
    XGraphics& g = *fKept->fGraphics;
    g.EndDraw();
    std::optional<QK_Rect> drawn = g.TouchedRect();
    if (!drawn)
        return;
    *drawn = drawn->Intersection(g.Image()->Bounds());
    covered = covered.Intersection(*drawn);
    const QK_image* pixels = fKept->fPixels.Image();
    for (int y = drawn->top; y <= drawn->bottom; ++y) {
        Pixel32* row = pixels->Row32(y);
        if (y < covered.top || y > covered.bottom || covered.Width() <= 0) {
            std::fill(row + drawn->left, row + drawn->right + 1, Pixel32{});
            continue;
        }
        std::fill(row + drawn->left, row + covered.left, Pixel32{});
        for (int x = covered.left; x <= covered.right; ++x)
            row[x] = within(x, y, row[x]);
        std::fill(row + covered.right + 1, row + drawn->right + 1, Pixel32{});
    }
    LayOn(1);
}

namespace {

/// What `picture` covers, its drawing ended.
QK_Rect Touched(XGraphics& picture) {
    picture.EndDraw();
    return picture.TouchedRect().value_or(kNoPixels);
}

}  // namespace

void ViewPicture::LayOnWithin(ViewPicture& coverage, bool cut) {
    if (!IsValid() || !coverage.IsValid())
        return;
    // Nothing shows outside what the coverage covers, or all does where it cuts nothing. Both hold premultiplied
    // colours, so scaling all four bytes keeps the colours; both are of the view's size.
    const QK_Rect covered = Touched(*coverage.fKept->fGraphics);
    const QK_image* levels = coverage.fKept->fPixels.Image();
    if (cut) {
        LayOnWithin(fKept->fPixels.Image()->Bounds(), [levels](int x, int y, Pixel32 pixel) {
            return Pixel32::FromWord(MulAlphaWord(255 - levels->Row32(y)[x].a, pixel.Word()));
        });
        return;
    }
    LayOnWithin(covered, [levels](int x, int y, Pixel32 pixel) {
        return Pixel32::FromWord(MulAlphaWord(levels->Row32(y)[x].a, pixel.Word()));
    });
}

template <class Alpha>
void ViewPicture::ChangeCoverage(ViewPicture& more, bool grows, Alpha alpha) {
    if (!IsValid() || !more.IsValid())
        return;
    const QK_Rect added = Touched(*more.fKept->fGraphics).Intersection(fKept->fPixels.Image()->Bounds());
    if (!added.IsNormal())
        return;
    XGraphics& g = *fKept->fGraphics;
    g.EndDraw();
    if (grows)
        g.Touch(added);
    const QK_image* pixels = fKept->fPixels.Image();
    const QK_image* levels = more.fKept->fPixels.Image();
    for (int y = added.top; y <= added.bottom; ++y) {
        Pixel32* row = pixels->Row32(y);
        const Pixel32* level = levels->Row32(y);
        for (int x = added.left; x <= added.right; ++x)
            row[x].a = alpha(row[x].a, level[x].a);
    }
}

void ViewPicture::AddCoverage(ViewPicture& more, bool cut) {
    ChangeCoverage(more, !cut,
                   [cut](int alpha, int level) { return uint8_t(std::clamp(alpha + (cut ? -level : level), 0, 255)); });
}

void ViewPicture::LayCoverageOver(ViewPicture& more, uint8_t opacity) {
    if (opacity == 0)
        return;
    ChangeCoverage(more, true, [opacity](int alpha, int level) {
        // Unfaded, what was drawn leaves 1 - alpha / opacity of `more` to show; faded again, that is what it adds.
        const int left = std::max(0, opacity - alpha);
        return uint8_t(std::min(255, alpha + (level * left + opacity / 2) / opacity));
    });
}

void ViewPicture::LayOnWithinPanel(ViewPicture& fill, ViewPicture& border, uint8_t opacity, bool fillHasLines) {
    if (!IsValid() || !fill.IsValid() || !border.IsValid())
        return;
    // The shape shows where nothing else was drawn too.
    QK_Rect covered = Touched(*fill.fKept->fGraphics);
    if (const QK_Rect lines = Touched(*border.fKept->fGraphics); !covered.IsNormal())
        covered = lines;
    else if (lines.IsNormal())
        covered.Accumulate(lines);
    if (covered.IsNormal())
        fKept->fGraphics->Touch(covered);
    const QK_image* fills = fill.fKept->fPixels.Image();
    const QK_image* lines = border.fKept->fPixels.Image();
    LayOnWithin(covered, [fills, lines, opacity, fillHasLines](int x, int y, Pixel32 pixel) {
        const Pixel32 under = fills->Row32(y)[x];
        const Pixel32 line = lines->Row32(y)[x];
        // Most of a panel is inside its border, clear of its lines.
        if (line.Word() == 0)
            return PremultipliedOver(Pixel32::FromWord(MulAlphaWord(under.a, pixel.Word())), under);
        // The line over the fill as one picture faded by the opacity, which each of them holds now, is the coverage.
        // Under what was drawn an opaque shape shows its fill alone, and its line once, over it; the output fades a
        // faint shape's picture whole, and lays that under what was drawn.
        const Pixel32 shape =
            fillHasLines ? under
                         : Pixel32::FromWord(line.Word() + MulAlphaWord(255 - DivAlpha(opacity, line.a), under.Word()));
        const Pixel32 within = Pixel32::FromWord(MulAlphaWord(shape.a, pixel.Word()));
        return PremultipliedOver(line, PremultipliedOver(within, opacity == 255 ? under : shape));
    });
}

bool ViewPicture::IsValid() const {
    return fKept != nullptr;
}

XGraphics& ViewPicture::Graphics() {
    return *fKept->fGraphics;
}

void ViewPicture::LayOn(float opacity) {
    if (!IsValid())
        return;
    XGraphics& g = *fKept->fGraphics;
    const QK_image* pixels = fKept->fPixels.Image();
    g.EndDraw();
    std::optional<QK_Rect> drawn = g.TouchedRect();
    if (!drawn)
        return;
    *drawn = drawn->Intersection(g.Image()->Bounds());
    QK_image view;
    if (drawn->Width() <= 0 || drawn->Height() <= 0 || QK_ImageOps::FillImage(pixels, *drawn, &view) != 0)
        return;
    // The context leaves colours premultiplied by their alphas, as the output's layer images hold them.
    QK_ImageOps::PrepForBlackAlpha(&view);
    const int alpha = RoundToByte(opacity * 255);
    if (!fView.OpenGLMode()) {
        LayViewPicture(fView, pixels, *drawn, alpha);
        return;
    }
    // Only what was drawn goes up as the texture, with the row under it, which is clear: the picture is clear
    // outside what was drawn, and its last row always.
    const QK_Rect uploaded = {drawn->left, drawn->top, drawn->right, drawn->bottom + 1};
    QK_image part;
    QK_TextureRef texture;
    if (QK_ImageOps::FillImage(pixels, uploaded, &part) != 0)
        return;
    if (QK_TextureObject* object = texture.Load(&part, false, false)) {
        BeginGLTexture(object, float(alpha) / 255, false);
        LayViewPicture(fView, pixels, *drawn, alpha, &uploaded);
        EndGLTexture();
    }
}

void LayViewPicture(XGraphics& view, const QK_image* picture, const QK_Rect& rect, int alpha, const QK_Rect* textured) {
    // In view space: half heights from the target's centre, y up. A row takes the texels at its centre, a column
    // those of its pixel, so texel (x, y) lands on pixel (x, y).
    const float width = float(picture->width);
    const float height = float(picture->height - 1);
    const QK_Rect whole = {0, 0, picture->width - 1, picture->height - 1};
    const QK_Rect& texels = textured ? *textured : whole;
    const float columns[2] = {float(rect.left), float(rect.right + 1)};
    const float rows[2] = {float(rect.top), float(rect.bottom + 1)};
    QK_poly cover;
    cover.type = kPolyTextureFiltered;
    cover.count = 4;
    constexpr int kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int corner = 0; corner < 4; ++corner) {
        const float x = columns[kCorners[corner][0]];
        const float y = rows[kCorners[corner][1]];
        QK_polyVertex& vertex = cover.vertices[corner];
        vertex.x = (x - width / 2) / (height / 2);
        vertex.y = 1 - 2 * y / height;
        vertex.u = (x - float(texels.left)) / float(texels.Width());
        vertex.v = (y - float(texels.top)) / float(texels.Height());
        vertex.w = 1;
    }
    const rgb_color color = view.Color();
    // White, which OpenGL multiplies the texture by.
    view.SetColor(255, 255, 255, std::clamp(alpha, 0, 255));
    view.SetMipMap(nullptr);
    view.DisableTextureTint();
    view.SetColorBrush(false);
    view.SetTexture(picture);
    view.DrawPoly(&cover, true);
    view.SetTexture(nullptr);
    view.SetColor(color);
}
