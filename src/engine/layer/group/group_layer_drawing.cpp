#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/opacity_around.h"
#include "engine/layer/base/view_picture.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/group/layer_draw_call.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/group/panel_parts.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/shape_look.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gfx/image/alpha_math.h"

namespace {

/// Whether a part of `alpha` is seen in the output's mask at `level` (of 255), but not fully: the view's one-bit mask
/// would show what it masks there whole, or not at all, where the output's mask shows it in part.
bool IsFaint(uint8_t alpha, uint8_t level) {
    return alpha > 0 && level > 0 && MulAlpha(alpha, level) < 255;
}

/// The widest a picture's soft part may be on the view, in the view's pixels, for the view's one-bit mask to serve it:
/// about the few pixels that an opaque shape's smoothed edge spans there, whose shortcut the one-bit road already
/// takes. Measured in whole pixels of the picture, a ramp over two of them comes out 2 to 2.4 wide. Wider, the view
/// would show as a hard cut what the output blends.
constexpr float kOneBitSoftWidth = 3.0f;

bool IsPartAlpha(const Pixel32& pixel) {
    // 1 to 254, where 0 wraps round to 255.
    return uint8_t(pixel.a - 1) < 254;
}

/// How many part-opaque pixels lie in one line with the one at `(x, y)`, stepping by `(dx, dy)` both ways, counting
/// it, and stopping past `limit`.
int SoftRun(const QK_BaseImage& picture, int x, int y, int dx, int dy, int limit) {
    int run = 1;
    for (const int sign : {-1, 1}) {
        for (int px = x + sign * dx, py = y + sign * dy; run <= limit && px >= 0 && py >= 0 && px < picture.Width() &&
                                                         py < picture.Height() && IsPartAlpha(picture.Row32(py)[px]);
             px += sign * dx, py += sign * dy)
            ++run;
    }
    return run;
}

/// Whether a picture's own pixels are seen in part somewhere wider than `width` of its pixels: across the soft
/// part, not along it, so that a smoothed edge counts by its ramp. A ramp that a row crosses in h pixels and a column
/// in v is 1/sqrt(1/h^2 + 1/v^2) wide. Asked at each picture the view draws, so a large picture is looked at on a
/// grid of samples, which finds any soft part of a few samples' width: what it misses, such as a thin soft edge, only
/// takes the view's one-bit mask, as before.
bool HasPartAlphaWiderThan(const QK_BaseImage& picture, float width) {
    constexpr int kSamplesAcross = 256;
    if (!picture.IsValid() || picture.PixelBits() != 32)
        return false;
    const int longest = std::max(picture.Width(), picture.Height());
    if (width >= float(longest))
        return false;
    // Past this a run's length changes the estimate by little: the other way's gives it.
    const int limit = int(std::min(width * 4 + 4, float(longest)));
    const int columnStep = std::max(1, picture.Width() / kSamplesAcross);
    const int rowStep = std::max(1, picture.Height() / kSamplesAcross);
    for (int y = 0; y < picture.Height(); y += rowStep) {
        const Pixel32* row = picture.Row32(y);
        for (int x = 0; x < picture.Width(); x += columnStep) {
            if (!IsPartAlpha(row[x]))
                continue;
            const float across = float(SoftRun(picture, x, y, 1, 0, limit));
            if (across <= width)
                continue;
            const float down = float(SoftRun(picture, x, y, 0, 1, limit));
            if (across * down > width * std::hypot(across, down))
                return true;
        }
    }
    return false;
}

/// The most view pixels that one of a picture's pixels spans, at its corners and its middle: where the view is drawn
/// in perspective, the nearest part counts. 0 where none of it lies in front of the viewer.
float ViewPixelsPerPicturePixel(ImageLayer& picture, const LayerDrawCall& call) {
    if (picture.PixelWidth() <= 0 || picture.PixelHeight() <= 0)
        return 0;
    XGraphics& view = *call.fGraphics;
    view.Push();
    picture.ApplyLayerTransform(call.fDoc, &view);
    const ScopeGuard popped([&view] { view.Pop(); });
    const QK_Vector2 half(picture.Width() / 2, picture.Height() / 2);
    const QK_Vector2 step(picture.Width() / float(picture.PixelWidth()),
                          picture.Height() / float(picture.PixelHeight()));
    const float toPixels = float(view.Height()) / 2;  // from the frame in which the view's height spans 2
    float most = 0;
    for (const QK_Vector2 at :
         {QK_Vector2(0, 0), -half, half, QK_Vector2(half.x, -half.y), QK_Vector2(-half.x, half.y)}) {
        QK_Vector2 origin, across, down;
        if (!view.WorldToScreen(at, origin) || !view.WorldToScreen(at + QK_Vector2(step.x, 0), across) ||
            !view.WorldToScreen(at + QK_Vector2(0, step.y), down))
            continue;
        most = std::max({most, (across - origin).Mag() * toPixels, (down - origin).Mag() * toPixels});
    }
    return most;
}

/// Whether a picture's own pixels are seen in part where the view's one-bit mask would not do: somewhere wider on
/// the view than an opaque shape's smoothed edge.
bool ShowsPartAlpha(ImageLayer& picture, const LayerDrawCall& call) {
    const float scale = ViewPixelsPerPicturePixel(picture, call);
    return scale > 0 && HasPartAlphaWiderThan(*picture.Image(), kOneBitSoftWidth / scale);
}

/// Whether art that makes a mask makes it somewhere in part: a filled shape or a line of a vector layer, by its
/// colour's alpha and the layer's opacity; a picture or a movie's frame by its opacity and its pixels' alphas, where
/// they are soft over more than a smoothed edge on the view; any other layer by its opacity.
bool MasksFaintly(VexoLayer& art, const LayerDrawCall& call) {
    const uint8_t level = RoundToByte(std::clamp(OpacityInMask(art), 0.0f, 1.0f) * 255);
    const M_Mesh* mesh = art.VectorMesh();
    if (!mesh) {
        // The picture, as it was loaded for the frame the view last drew.
        return IsFaint(255, level) ||
               (level > 0 && art.LayerType() == LT_IMAGE && ShowsPartAlpha(static_cast<ImageLayer&>(art), call));
    }
    for (int i = 0; i < mesh->GetNumShapes(); ++i) {
        const M_Shape& shape = *mesh->GetShape(i);
        if (shape.fHidden)
            continue;
        if (shape.fHasFill && IsFaint(StyleThatDefines(shape, &M_Style::fDefineFillCol).fFillCol.value.a, level))
            return true;
        if (shape.fHasOutline && IsFaint(StyleThatDefines(shape, &M_Style::fDefineLineCol).fLineCol.value.a, level))
            return true;
    }
    return false;
}

bool ClearsMask(int mode) {
    return mode == MM_CLEAR_ADD_MASK || mode == MM_CLEAR_ADD_MASK_INVIS;
}

bool AddsToMask(int mode) {
    return mode == MM_ADD_MASK || mode == MM_ADD_MASK_INVIS || ClearsMask(mode);
}

bool CutsMask(int mode) {
    return mode == MM_SUB_MASK || mode == MM_SUB_MASK_INVIS;
}

bool MakesMask(int mode) {
    return AddsToMask(mode) || CutsMask(mode);
}

/// How many of a group's first layers make its mask, a panel's shape among them, where the view can show what it
/// masks through the art's own coverage, pixel by pixel, as the output's mask of levels does, and where the view's
/// one-bit mask would show otherwise: the first layer adds to the mask of a group that hides all, or cuts that of a
/// group that shows all, or clears either mask and adds to it; the next ones add to it, cut it or clear it and add;
/// each layer after them is masked, not masked, or makes the mask further; and some layer is masked where art since
/// the last that cleared the mask makes it in part. None otherwise, and then the one-bit mask serves.
int FaintMaskArtCount(GroupLayer& group, bool isPanel, const LayerDrawCall& call) {
    const int type = call.fMode->fType;
    constexpr int kNeeded = LDQ_MASKING | LDQ_TRANSPARENCY;
    if (group.CountLayers() < 2 || call.IsOverlay() || call.fMode->IsOnionSkin() || type == kDrawNothing ||
        type == kDrawForPicking || call.fGraphics->PixelBits() != 32 ||
        (group.EffectiveQualityFlags(call.fOptions) & kNeeded) != kNeeded)
        return 0;
    const int groupMask = group.GetGroupMask();
    VexoLayer& first = *group.LayerByDepth(0);
    const int mode = first.MaskingMode();
    if (groupMask == GROUP_MASK_SHOW_ALL) {
        if (isPanel || !(CutsMask(mode) || ClearsMask(mode)))
            return 0;
    } else if (groupMask != GROUP_MASK_HIDE_ALL) {
        return 0;
    } else if (isPanel) {
        // A panel's shape without a fill masks unseen, with one given for the purpose: the one-bit road serves it.
        const M_Mesh* mesh = first.VectorMesh();
        if (!mesh || mesh->GetNumShapes() == 0 || !mesh->GetShape(0)->fHasFill || mode != MM_ADD_MASK)
            return 0;
    } else if (!AddsToMask(mode)) {
        return 0;
    }
    if (!first.IsFullyVisible(call.fDoc, false, false, -1))
        return 0;
    bool faint = MasksFaintly(first, call);
    bool maskedFaintly = false;
    int count = 1;
    while (count < group.CountLayers() && MakesMask(group.LayerByDepth(count)->MaskingMode()))
        ++count;
    for (int i = 1; i < group.CountLayers(); ++i) {
        VexoLayer& layer = *group.LayerByDepth(i);
        const int later = layer.MaskingMode();
        if (later == MM_MASKED) {
            maskedFaintly = maskedFaintly || faint;
        } else if (later != MM_NOTMASKED && !MakesMask(later)) {
            return 0;
        } else if (later != MM_NOTMASKED && layer.IsFullyVisible(call.fDoc, false, false, -1)) {
            // What came before it no longer counts.
            faint = (faint && !ClearsMask(later)) || MasksFaintly(layer, call);
        }
    }
    return maskedFaintly ? count : 0;
}

/// While it lives, what is drawn asks nothing of the view's renderer: it goes into a picture drawn in software, which
/// either renderer lays on, so that what OpenGL cannot show does not turn the view's OpenGL off.
class SoftwareDrawn {
public:
    SoftwareDrawn() = default;
    ~SoftwareDrawn() { VexoGlobals::OpenGLDrawingFailed = fFailed; }
    SoftwareDrawn(const SoftwareDrawn&) = delete;
    SoftwareDrawn& operator=(const SoftwareDrawn&) = delete;

private:
    const bool fFailed = VexoGlobals::OpenGLDrawingFailed;
};

/// While it lives, the shapes of a layer leave out the parts that `keeps(index, part)` does not keep: their lines,
/// where a bordered panel's shape draws them again on top, or their fills, or a run of the shapes whole. Nothing, for a
/// null layer or one without a mesh.
class PartsLeftOut {
public:
    enum Part { kLines, kFills };

    /// Leaves out `part` of every shape.
    PartsLeftOut(const VexoLayer* layer, Part part) : PartsLeftOut(layer, [part](int, Part p) { return p != part; }) {}

    template <class Keeps>
    PartsLeftOut(const VexoLayer* layer, Keeps keeps) {
        const M_Mesh* mesh = layer ? layer->VectorMesh() : nullptr;
        for (int i = 0; mesh && i < mesh->GetNumShapes(); ++i) {
            M_Shape* shape = mesh->GetShape(i);
            for (const Part part : {kLines, kFills}) {
                if (bool& drawn = Drawn(*shape, part); drawn && !keeps(i, part)) {
                    drawn = false;
                    fChanged.push_back({shape, part});
                }
            }
        }
    }
    ~PartsLeftOut() {
        for (const auto& [shape, part] : fChanged)
            Drawn(*shape, part) = true;
    }
    PartsLeftOut(const PartsLeftOut&) = delete;
    PartsLeftOut& operator=(const PartsLeftOut&) = delete;

private:
    static bool& Drawn(M_Shape& shape, Part part) { return part == kLines ? shape.fHasOutline : shape.fHasFill; }

    std::vector<std::pair<M_Shape*, Part>> fChanged;
};

/// The last shape of each run of the shapes of `art` in drawing order, a run ending at each shape whose line a later
/// shape's fill may cover: the output takes each shape's fill and then its line, so that such a fill covers again
/// what the line cut out of the mask, or hides the line under it. One run, ending past the last shape, where no
/// line has a fill after it, or for art without a mesh.
std::vector<int> RunEnds(const VexoLayer& art) {
    const M_Mesh* mesh = art.VectorMesh();
    const int count = mesh ? mesh->GetNumShapes() : 0;
    std::vector<int> ends;
    bool filledLater = false;
    for (int i = count - 1; i >= 0; --i) {
        const M_Shape& shape = *mesh->GetShape(i);
        if (shape.fHidden)
            continue;
        if (shape.fHasOutline && filledLater)
            ends.push_back(i);
        filledLater = filledLater || shape.fHasFill;
    }
    std::ranges::reverse(ends);
    ends.push_back(count);
    return ends;
}

/// Whether a line of `art` lies under a later shape's fill, in drawing order.
bool HasLinesUnderLaterFills(const VexoLayer& art) {
    return RunEnds(art).size() > 1;
}

/// Lays `picture` on `view` through the masks around the group alone, its own level being shut where the picture
/// shows, after `lay` has made it ready and before it lays it on.
template <class Lay>
void LayOnThroughOuterMasks(XGraphics& view, Lay lay) {
    const unsigned mode = view.DrawMode();
    view.SetDrawMode(kDrawOuterMasked);
    lay();
    view.SetDrawMode(mode);
}

/// Draws `art`, a layer of `group` that makes its mask, into `picture` as it is, with no mask. What holds the group
/// gives it no opacity there, as none reaches the mask.
void DrawArtInto(ViewPicture& picture, const GroupLayer& group, LayerDrawCall apart, VexoLayer& art) {
    apart.fGraphics = &picture.Graphics();
    const OpacityTakenBy taken(group);
    const SoftwareDrawn drawn;
    const int maskingMode = art.MaskingMode();
    art.SetMaskingMode(MM_NOTMASKED);
    const ScopeGuard restored([&art, maskingMode] { art.SetMaskingMode(maskingMode); });
    apart.DrawChild(art);
}

/// Whether the lines of `art`, which makes a mask, are left out of it, and shown only.
bool KeepsLinesOutOfMask(VexoLayer& art) {
    return art.LayerType() == LT_VECTOR && static_cast<MeshLayer&>(art).fExcludeLinesFromMask &&
           AddsToMask(art.MaskingMode());
}

/// Draws the art that makes a group's mask into a picture of its own, seen and as it is, whose alpha is then the
/// mask's coverage, as the output takes it: the lines that the art keeps out of the mask cut it where they lie over the
/// fills drawn before them, so that what it masks does not cover them, and a later fill covers the cut again. A
/// `bordered` panel's shape, not yet shown, is drawn as it shows, and leaves its lines out for DrawBorder but where
/// HasLinesUnderLaterFills. False, having drawn nothing, when there was no memory for the pictures.
bool DrawCoverage(ViewPicture& coverage, const GroupLayer& group, const LayerDrawCall& call, VexoLayer& art,
                  bool bordered) {
    if (!coverage.IsValid())
        return false;
    VexoLayerDrawMode mode = *call.fMode;
    LayerDrawCall apart = call;
    if (!bordered) {
        mode.fType = kDrawBelowCurrent;  // Not highlighted as selected, nor greyed as other layers are.
        apart.fMode = &mode;
        apart.fCurrent = nullptr;
    }
    // An enlarged picture's soft edge ramps as in the output, not in steps.
    coverage.Graphics().SetTexelsMixed(true);
    if (bordered || !KeepsLinesOutOfMask(art)) {
        const PartsLeftOut lines(bordered && !HasLinesUnderLaterFills(art) ? &art : nullptr, PartsLeftOut::kLines);
        DrawArtInto(coverage, group, apart, art);
        return true;
    }
    // Each run's fills over the coverage so far, as they lie in the art's picture, then its lines cut it.
    const uint8_t opacity = RoundToByte(std::clamp(OpacityInMask(art), 0.0f, 1.0f) * 255);
    const auto drawRun = [&](ViewPicture& into, PartsLeftOut::Part drawn, int from, int to) {
        const PartsLeftOut others(
            &art, [&](int i, PartsLeftOut::Part part) { return part == drawn && i >= from && i <= to; });
        into.Graphics().SetTexelsMixed(true);
        DrawArtInto(into, group, apart, art);
    };
    int first = 0;
    for (const int last : RunEnds(art)) {
        if (first == 0) {
            drawRun(coverage, PartsLeftOut::kFills, first, last);
        } else {
            ViewPicture fills(*call.fGraphics);
            if (!fills.IsValid())
                return false;
            drawRun(fills, PartsLeftOut::kFills, first, last);
            coverage.LayCoverageOver(fills, opacity);
        }
        ViewPicture lines(*call.fGraphics);
        if (!lines.IsValid())
            return false;
        drawRun(lines, PartsLeftOut::kLines, first, last);
        coverage.AddCoverage(lines, true);
        first = last + 1;
    }
    return true;
}

/// Draws the lines of a panel's shape into a picture of their own, as the border looks, to go with its fills under
/// what the panel holds and again over it: stroked once, as stroking costs more than the rest of the panel. False,
/// having drawn nothing, when there was no memory for the picture.
bool DrawBorder(ViewPicture& border, const GroupLayer& group, const LayerDrawCall& call) {
    if (!border.IsValid())
        return false;
    VexoLayer& art = *group.Layer(0);
    const PanelShapeRole role(&art, PanelShapeRole::kBorder);
    DrawArtInto(border, group, call, art);
    return true;
}

/// Draws the layers after a group's mask art through the art's coverage, from the last of the art that clears the mask:
/// each run of masked layers into a picture of its own, which has no mask and so shows them whole, scaled pixel by
/// pixel by that coverage and laid on, the layers not masked straight between them. Art that makes the mask further
/// down is drawn as the view draws such art, and changes the coverage for the layers after it. The group's own level
/// of the mask is shut where the pictures show; those around it still hold. The view has drawn the first art, but for
/// a `bordered` panel's shape, whose layers are all masked: that goes on with them, its fills and lines under them as
/// one picture, whose coverage scales them, as the output draws it, and its lines again over them. False, having drawn
/// nothing, when there was no memory for the pictures.
bool DrawThroughCoverage(const GroupLayer& group, const LayerDrawCall& call, int artCount, bool bordered) {
    VexoLayer& art = *group.LayerByDepth(0);
    const auto seen = [&call](VexoLayer& layer) { return layer.IsFullyVisible(call.fDoc, false, false, -1); };
    int from = artCount - 1;
    while (from > 0 && !(ClearsMask(group.LayerByDepth(from)->MaskingMode()) && seen(*group.LayerByDepth(from))))
        --from;
    std::optional<ViewPicture> coverage(std::in_place, *call.fGraphics);
    if (!DrawCoverage(*coverage, group, call, *group.LayerByDepth(from), bordered))
        return false;
    bool shapeWithLines = bordered && HasLinesUnderLaterFills(*group.LayerByDepth(from));
    // Where the group shows all, and nothing cleared it, the coverage is what the art cuts.
    bool showsAll = group.GetGroupMask() == GROUP_MASK_SHOW_ALL && from == 0 && !ClearsMask(art.MaskingMode());
    // False when there was no memory for the picture.
    const auto addCoverage = [&](VexoLayer& more) {
        ViewPicture picture(*call.fGraphics);
        if (!DrawCoverage(picture, group, call, more, false))
            return false;
        coverage->AddCoverage(picture, CutsMask(more.MaskingMode()) != showsAll);
        return true;
    };
    for (int i = from + 1; i < artCount; ++i) {
        if (seen(*group.LayerByDepth(i)) && !addCoverage(*group.LayerByDepth(i)))
            return false;
    }
    std::optional<ViewPicture> border;
    std::optional<ViewPicture> masked;
    if (bordered) {
        if (!DrawBorder(border.emplace(*call.fGraphics), group, call) || !masked.emplace(*call.fGraphics).IsValid())
            return false;
    }
    const uint8_t opacity = RoundToByte(std::clamp(OpacityInMask(art), 0.0f, 1.0f) * 255);
    LayerDrawCall apart = call;
    if (masked)
        apart.fGraphics = &masked->Graphics();
    const auto layOn = [&] {
        if (!masked)
            return;
        LayOnThroughOuterMasks(*call.fGraphics, [&] {
            if (border)
                masked->LayOnWithinPanel(*coverage, *border, opacity, shapeWithLines);
            else
                masked->LayOnWithin(*coverage, showsAll);
        });
        masked.reset();
    };
    for (int i = artCount; i < group.CountLayers(); ++i) {
        VexoLayer& child = *group.LayerByDepth(i);
        const int childMode = child.MaskingMode();
        if (childMode != MM_MASKED) {
            layOn();
            call.DrawChild(child);
            if (!MakesMask(childMode) || !seen(child))
                continue;
            bool covered = true;
            if (ClearsMask(childMode)) {
                // What the mask held before it no longer counts.
                coverage.reset();
                showsAll = false;
                shapeWithLines = false;
                covered = DrawCoverage(coverage.emplace(*call.fGraphics), group, call, child, false);
            } else {
                covered = addCoverage(child);
            }
            if (covered)
                continue;
            // Through the one-bit mask, which the art drawn so far has written, when memory was short.
            while (++i < group.CountLayers())
                call.DrawChild(*group.LayerByDepth(i));
            return true;
        }
        if (!masked) {
            masked.emplace(*call.fGraphics);
            if (!masked->IsValid()) {
                masked.reset();
                call.DrawChild(child);  // Through the one-bit mask, when memory was short.
                continue;
            }
            apart.fGraphics = &masked->Graphics();
        }
        const SoftwareDrawn drawn;
        apart.DrawChild(child);
    }
    layOn();
    return true;
}

void DrawChildren(GroupLayer& group, bool isPanel, const LayerDrawCall& call) {
    const bool bordered = isPanel && group.CountLayers() > 0 && IsAllMasked(group);
    const int artCount = FaintMaskArtCount(group, isPanel, call);
    // A bordered panel's shape goes on with what the panel holds; other art is drawn first, as it is.
    const int throughCoverageFrom = bordered ? 0 : artCount;
    for (int i = 0; i < group.CountLayers(); ++i) {
        if (artCount > 0 && i == throughCoverageFrom && DrawThroughCoverage(group, call, artCount, bordered))
            return;
        VexoLayer* child = group.LayerByDepth(i);
        const PanelShapeRole role(isPanel && i == 0 ? child : nullptr, PanelShapeRole::kMask);
        // The border comes again on top, so here the shape leaves its lines out: drawn twice, they would build up on
        // each other wherever the panel is part transparent.
        const PartsLeftOut lines(bordered && i == 0 ? child : nullptr, PartsLeftOut::kLines);
        call.DrawChild(*child);
    }
    if (bordered) {
        const PanelShapeRole role(group.Layer(0), PanelShapeRole::kBorder);
        call.DrawChild(*group.Layer(0));
    }
}

/// Draws the group's layers into a picture of their own, as opaque, and lays it down at the group's opacity, as the
/// output composites the group's image: what lies under the group's art inside it, a panel's fill among it, does not
/// show through that art. False, having drawn nothing, when there was no memory for the picture.
bool DrawApart(GroupLayer& group, bool isPanel, const LayerDrawCall& call, float opacity) {
    ViewPicture picture(*call.fGraphics);
    if (!picture.IsValid())
        return false;
    {
        LayerDrawCall apart = call;
        apart.fGraphics = &picture.Graphics();
        const OpacityTakenBy taken(group);
        const GroupMaskScope mask(apart, group);
        DrawChildren(group, isPanel, apart);
    }
    group.SetMaskDrawMode(call.fGraphics, call.fOptions);
    picture.LayOn(opacity);
    call.fGraphics->SetDrawMode(kDrawNormal);
    return true;
}

}  // namespace

void GroupLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                        VexoDrawStatus* status, VexoRenderOptions* options) {
    const LayerDrawCall call{doc, g, target, mode, current, status, options};
    SetCurFrameFromDoc(doc);
    const OnionSkinScope onionSkin(call, *this);
    if (doc->CurFrame() == 0 && fAnimatedLayerOrder) {
        if (!KeepsTrialPose(*doc))
            fLayerOrdering.SetCurFrame(TotalTimingOffset());
        DepthSort(nullptr);
    }
    RunLayerScript();

    LayerSpace space(g);
    const QK_Matrix transform = space.Enter(*this, doc);
    const bool isPanel = PlixUtils::IsPanel(this);
    if (isPanel && ViewModeOf(doc) == PLIX_VIEW_PANEL) {
        g->ResetTransformMatrix();
        g->ApplyMatrix(transform);
    }
    if (isPanel && IsPanelOffScreen(*this, *g))
        return;

    if (const float opacity = OpacityApart(call, *this); opacity < 1 && DrawApart(*this, isPanel, call, opacity))
        return;
    const GroupMaskScope mask(call, *this);
    if (!call.IsOverlay() && mask.ShowsNothing()) {
        call.PassOver(*this);
    } else if (!call.IsOverlay()) {
        DrawChildren(*this, isPanel, call);
    } else if (current != this) {
        for (const auto& child : fLayers)
            call.DrawOverlayIn(*child);
    } else if (ConstructionCurvesOn(current)) {
        call.DrawOrigin(*this);
    }
}
