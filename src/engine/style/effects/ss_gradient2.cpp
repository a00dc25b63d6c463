/*
 * Fills a shape with a gradient of any number of stops, along an axis set by the shape's two
 * handles or fitted to its box. GradientAxis turns a point into a location, and ValueToColor turns
 * a location into a colour. A render carries locations in the texture coordinate u and looks the
 * colour up in the callback, while the canvas looks it up at the grid's corners. GridFill bends
 * the result with the layer. Stops must be in order of location for the lookup, which SortEntries
 * sees to.
 */
#include "engine/style/effects/ss_gradient2.h"

#include <algorithm>

#include "base/math/qk_math.h"
#include "engine/mesh/m_shape.h"
#include "engine/style/effects/grid_fill.h"
#include "gfx/raster/qk_raster.h"

namespace {

constexpr const char* kTypeNames[] = {
    "/Dialogs/Styles/Gradient2/Linear=Linear",
    "/Dialogs/Styles/Gradient2/Radial=Radial",
    "/Dialogs/Styles/Gradient2/Reflected=Reflected",
    "/Dialogs/Styles/Gradient2/Angle=Angle",
};

constexpr int kVersionThroughAlpha = 28;

constexpr EffectField kFields[] = {
    {.fValue = Member<&SS_Gradient2::fGradientType>,
     .fLabel = "/Dialogs/Styles/Gradient2/Type=Type",
     .fControl = EffectField::kMenu,
     .fChoices = kTypeNames},
    {.fValue = Member<&SS_Gradient2::fThroughAlpha>,
     .fLabel = "/Dialogs/Styles/Gradient2/AllowTransparency=Allow transparency",
     .fStorage = EffectField::kOffInOlderFiles,
     .fSince = kVersionThroughAlpha},
    {Member<&SS_Gradient2::fEntries>, "/Dialogs/Styles/Gradient2/Color=Color "},
};

/// Where a gradient lies in drawing space.
class GradientAxis {
public:
    /// Without a shape it is fitted to the box.
    GradientAxis(int type, const M_Shape* shape, const QK_BBox& bbox) : fType(type), fStart(bbox.Center2D()) {
        // In a box from (0, 0) to (4, 2), a linear gradient runs from (0, 1) to (4, 1), a
        // reflected one from (2, 1) to (4, 1), and the other two from (2, 1) to (2, 2).
        const bool level = type == SS_Gradient2::kLinear || type == SS_Gradient2::kReflected;
        QK_Vector2 end = level ? QK_Vector2(bbox.fMax.x, fStart.y) : QK_Vector2(fStart.x, bbox.fMax.y);
        // The handles replace both ends, whatever the type.
        if (shape) {
            fStart = shape->EffectHandle1();
            end = shape->EffectHandle2();
        } else if (type == SS_Gradient2::kLinear) {
            fStart.x = bbox.fMin.x;
        }
        // Handles in one place give a hard edge.
        fLength = std::max((end - fStart).Mag(), kEpsilon);
        fDirection = (end - fStart).Norm();
    }

    // Gives 0 at the start and, for all but the angle type, 1 at the end. Linear locations can be
    // negative or above 1; ValueToColor gives those beyond the outer stops the colour of the
    // nearest one.
    float LocationOf(QK_Vector2 point) const {
        const QK_Vector2 offset = point - fStart;
        switch (fType) {
            case SS_Gradient2::kRadial: return offset.Mag() / fLength;
            case SS_Gradient2::kReflected: return std::fabs(offset.Dot(fDirection)) / fLength;
            case SS_Gradient2::kAngle: {
                // Turning the offset round puts the jump of atan2 on the side of the second
                // handle. There the location passes from 1 to 0, and straight opposite it is 0.5.
                const QK_Vector2 back = -offset.Norm();
                return (std::atan2(back.Dot(fDirection.GetOrthogonal()), back.Dot(fDirection)) + kPiF) / kTwoPiF;
            }
            default: return offset.Dot(fDirection) / fLength;
        }
    }

private:
    int fType;
    QK_Vector2 fStart;
    QK_Vector2 fDirection;
    // At least kEpsilon, so that LocationOf can divide by it.
    float fLength;
};

/// Makes the locations of a triangle that lies across an angle gradient's seam run on past 1, not back through 0.5.
void CrossSeam(QK_poly& triangle) {
    // Locations 0.95, 0.98 and 0.03 span 0.95, which is taken for a crossing, and the last becomes
    // 1.03. The callback takes the 1 off again.
    constexpr float kWidestOrdinarySpan = 0.85f;
    const auto [least, most] = std::ranges::minmax_element(triangle, {}, &QK_polyVertex::u);
    if (most->u - least->u <= kWidestOrdinarySpan)
        return;
    for (QK_polyVertex& vertex : triangle) {
        if (vertex.u < 0.5f)
            vertex.u += 1;
    }
}

}  // namespace

SS_Gradient2::SS_Gradient2() {
    AddEntry(0, {255, 255, 255, 255});
    AddEntry(1, {0, 0, 0, 255});
}

EffectDescription SS_Gradient2::Description() const {
    return {"/Dialogs/Styles/Gradient2/Title=Gradient", kFields};
}

// Null for an index out of range. The entry still belongs to the effect.
GradientEntry* SS_Gradient2::GetEntry(int index) const {
    return index >= 0 && index < CountEntries() ? fEntries[index].get() : nullptr;
}

// Appends without sorting, so a stop that belongs further forward needs SortEntries afterwards.
// The pointer stays good when the list grows or is sorted, because entries are allocated one by
// one.
GradientEntry* SS_Gradient2::AddEntry(float location, rgb_color color, int frame) {
    GradientEntry& stop = *fEntries.emplace_back(std::make_unique<GradientEntry>());
    stop.fLocation.SetCurFrame(frame);
    stop.fColor.SetCurFrame(frame);
    stop.fLocation.SetValue(frame, location);
    stop.fColor.SetValue(frame, color);
    return &stop;
}

// Stops at the same location keep their order, which decides the colour on either side of a hard
// edge.
void SS_Gradient2::SortEntries() {
    std::ranges::stable_sort(fEntries, {}, [](const auto& stop) { return stop->fLocation.value; });
}

void SS_Gradient2::ValueToColor(float location, QK_ColorVector& color) const {
    // Without stops the caller's colour is left as it was.
    if (fEntries.empty())
        return;
    // A location that falls exactly on a stop belongs to the stretch after it. The stop before is
    // then at or below the location and the next one above it, so the division further down cannot
    // be by zero, even where two stops coincide.
    const auto next =
        std::ranges::find_if(fEntries, [=](const auto& stop) { return location < stop->fLocation.value; });
    // Before the first stop or from the last one on, the colour is flat; a single stop therefore
    // colours everything.
    if (next == fEntries.begin() || next == fEntries.end()) {
        color = (next == fEntries.begin() ? fEntries.front() : fEntries.back())->fColor.value;
        return;
    }
    const GradientEntry& before = *next[-1];
    const GradientEntry& after = *next[0];
    // Between stops at 0.2 and 0.6, location 0.3 gives t = 0.25, a quarter of the way to the
    // second colour.
    const float t = (location - before.fLocation.value) / (after.fLocation.value - before.fLocation.value);
    const QK_ColorVector from = before.fColor.value;
    const QK_ColorVector to = after.fColor.value;
    color = from * (1 - t) + to * t;
    color.a = QK_Math::Lerp(t, from.a, to.a);
}

rgb_color SS_Gradient2TextureCallback(float u, float, void* effect) {
    const auto& gradient = *static_cast<const SS_Gradient2*>(effect);
    // Undoes the shift of CrossSeam. Exactly 1 is left alone, so that it still gets the last
    // stop's colour.
    if (gradient.fGradientType == SS_Gradient2::kAngle && u > 1)
        u -= 1;
    QK_ColorVector color;
    gradient.ValueToColor(u, color);
    return color;
}

void SS_Gradient2::Process2(XGraphics* g, const QK_image*, QK_Rect rect, QK_BBox bbox, const QK_image* scratch,
                            VexoDoc* doc, MeshLayer* layer, float, M_Shape* shape, bool render) {
    const auto window = ShapeWindow::At(g, scratch, rect);
    if (!window || !doc)
        return;
    FollowLayer(layer);

    // Renders work out each pixel's colour from its location; the canvas only shades between the corners' colours.
    const GradientAxis axis(fGradientType, shape, bbox);
    const bool grayed = IsGrayedOut(doc, layer, render);
    const auto paint = [&](QK_Vector2 point) {
        const float location = axis.LocationOf(point);
        // Both coordinates carry the location, though the callback reads just the first.
        if (render)
            return TexturedVertex({location, location});
        QK_ColorVector exact;
        ValueToColor(location, exact);
        const rgb_color color = exact;
        // The grey is the plain mean of the three channels: pure red gives 85.
        return ColoredVertex(grayed ? GrayedColor((color.r + color.g + color.b) / 3, color.a) : color);
    };
    const PolyType type = !render ? kPolyGouraudAlpha : fThroughAlpha ? kPolyCallback : kPolyCallbackComposited;

    QK_Raster raster;
    raster.SetDest(&window->fScratch);
    // The raster holds a bare pointer to this effect, which the callback casts back.
    raster.SetTextureCallback(SS_Gradient2TextureCallback, this);
    const GridFill grid(*g, *window, bbox, render);
    // Opaque renders start from the shape's own pixels, so that translucent stops are composited
    // over them; the other two cases start from nothing.
    grid.PrepareScratch(!render || fThroughAlpha);
    grid.DrawBent(type, paint, layer, *doc, [&](QK_poly& triangle) {
        // Other types have no seam, and a wide span of locations in one triangle is genuine there.
        if (fGradientType == kAngle)
            CrossSeam(triangle);
        raster.DrawPoly_f(&triangle);
    });
    window->Composite(render, fThroughAlpha);
}
