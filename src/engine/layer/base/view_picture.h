#pragma once

#include "base/math/qk_rect.h"
#include "gfx/image/qk_base_image.h"

class XGraphics;

/// A picture of the view's size into which part of the view is drawn apart, through a software context of its own
/// that places things as the view's does, and which is then laid on the view at an opacity. What is drawn there shows
/// as one picture, as the output composites the image of a layer at part opacity: nothing drawn early shows through
/// what is drawn over it. The pictures, with their contexts, are kept for the next ones of the thread, transparent:
/// each is cleared where it was drawn on, so that a frame pays for what it draws, not for the view's size.
class ViewPicture {
public:
    /// Places as `view` does at the moment, with its current transform, and samples pictures as it does; but with no
    /// mask open.
    explicit ViewPicture(XGraphics& view);
    ~ViewPicture();
    ViewPicture(const ViewPicture&) = delete;
    ViewPicture& operator=(const ViewPicture&) = delete;

    /// False when memory was short.
    bool IsValid() const;
    XGraphics& Graphics();
    /// Lays what was drawn on the view, through the view's draw mode, its colours' alphas scaled by `opacity`.
    void LayOn(float opacity);
    /// Lays what was drawn on the view as LayOn(1) does, each pixel's share of it first scaled by the coverage
    /// (alpha) of `coverage` at the same place, as the output's mask of levels takes what it masks; or, `cut`, by
    /// what that coverage leaves, as a mask that shows all and that `coverage` cuts.
    void LayOnWithin(ViewPicture& coverage, bool cut = false);
    /// Adds the coverage of `more` to what was drawn, or with `cut` takes it away, as the output's mask of levels takes
    /// one layer after another: alpha by alpha, up to opaque or down to clear. The colours are left as they were.
    void AddCoverage(ViewPicture& more, bool cut);
    /// Lays the coverage of `more` over what was drawn, both being the art of one layer drawn at its `opacity` (of
    /// 255), as though it had been drawn into the layer's picture before that was faded: where what was drawn is opaque
    /// for that opacity, `more` adds nothing. The colours are left as they were.
    void LayCoverageOver(ViewPicture& more, uint8_t opacity);
    /// Lays what was drawn on the view within a panel's shape, not yet shown: `fill`, the shape's fills, and `border`,
    /// its lines, both drawn at the shape's `opacity` (of 255). As the output draws them, the shape as one picture at
    /// that opacity is the coverage that scales what was drawn, which shows over the fills (over that picture, for a
    /// faint shape), and the border over it.
    /// With `fillHasLines`, `fill` is that picture already, its lines drawn in it in their order among the fills.
    void LayOnWithinPanel(ViewPicture& fill, ViewPicture& border, uint8_t opacity, bool fillHasLines = false);

    /// One of the thread's kept pictures; in use while a ViewPicture holds it.
    struct Kept;

private:
    /// Sets each pixel drawn inside `covered` to `within(x, y, pixel)`, and the others clear; then lays the picture on.
    template <class Within>
    void LayOnWithin(QK_Rect covered, Within within);
    /// Sets the alpha of each pixel where `more` was drawn to `alpha(its alpha, that of more)`, the colours left as
    /// they were; what was drawn spreads to where `more` was drawn when it `grows`.
    template <class Alpha>
    void ChangeCoverage(ViewPicture& more, bool grows, Alpha alpha);

    XGraphics& fView;
    Kept* fKept = nullptr;
};

/// Makes `pixels` a transparent picture for the view's target, one row taller (see LayViewPicture), and returns the
/// part of it of the target's size. Leaves `pixels` not valid, and returns an empty view, when memory was short.
QK_image BeginViewPicture(QK_BaseImage& pixels, const XGraphics& view);

/// Lays the pixels of `picture` (straight colours, one row taller than the view's target, the last row empty) inside
/// `rect` on the view's target at the same places, through the view's draw mode, their alphas scaled by `alpha`
/// (0 to 255). In OpenGL mode the texture of the picture must be bound, or that of its part `textured`.
void LayViewPicture(XGraphics& view, const QK_image* picture, const QK_Rect& rect, int alpha,
                    const QK_Rect* textured = nullptr);
