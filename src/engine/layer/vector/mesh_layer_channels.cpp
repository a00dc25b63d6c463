/*
 * Serves the timeline's rows for points, curves and shapes from one table, kRows. Row numbers run
 * through the table twice, first for all items and then for the selected ones, and RowChannels
 * turns a row into a count, a lookup or a list over the mesh. Groups() offers the rows as
 * ChannelGroup entries, while GetChannelInfo and Channel answer for one layer and leave other
 * indexes to VexoLayer. Both subtract kMarkerGroups, which therefore has to match where the rows
 * stand in Groups(). The selected colour rows also depend on the global gSelectedStyle, which
 * GetChannelInfo may clear.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "engine/layer/vector/mesh_layer.h"
#include "engine/style/selected_style.h"

namespace {

/// Above this many points the timeline does without the counts that need a walk over the mesh.
constexpr int kMostPointsToWalk = 2500;
constexpr int kMarkerGroups = 2;

enum class Items { Points, Curves, Shapes };
enum class Filter { All, Visible, Selected };

/// One kind of channel that each point, curve or shape has. It gives the timeline two rows: for all of them, and for
/// the selected ones.
struct MeshRow {
    struct Label {
        const char* fIcon;
        const char* fName;
    };

    // The row for the selection is given fID + 1, so that number has to stay free for it.
    int fID;
    Items fItems;
    // `sub` counts from 0 within the item, not over the whole row. The result may be null, as when
    // a point has no curve for that `sub`.
    AnimChannel* (*fChannel)(M_Mesh& mesh, int item, int sub);
    Label fAll;
    Label fSelected;
    int fPerItem = 1;
    int (*fCount)(M_Mesh& mesh, int item) = nullptr;  ///< In place of fPerItem, where that varies.
};

// The member is a template argument, so each use yields a plain function that fits
// MeshRow::fChannel.
template <auto kMember>
AnimChannel* OfPoint(M_Mesh& mesh, int item, int) {
    return &(mesh.GetPoint(item)->*kMember);
}

template <auto kMember>
AnimChannel* OfStyle(M_Mesh& mesh, int item, int) {
    return &(mesh.GetShape(item)->fMyStyle.*kMember);
}

int CountCurvatures(M_Mesh& mesh, int item) {
    return mesh.GetPoint(item)->GetNumCurves();
}

AnimChannel* Curvature(M_Mesh& mesh, int item, int sub) {
    int position = 0;
    M_Curve* curve = mesh.GetPoint(item)->GetCurve(-sub, &position);
    return curve ? curve->GetCurvature(position) : nullptr;
}

AnimChannel* EffectTransform(M_Mesh& mesh, int item, int sub) {
    M_Shape& shape = *mesh.GetShape(item);
    // The order fixes which `sub` is which: 0 is scale, 1 rotation, 2 offset. The index is not
    // checked here, so the row's fPerItem has to equal the array's size, 3.
    return std::array<AnimChannel*, 3>{&shape.fEffectScale, &shape.fEffectRotation, &shape.fEffectOffset}[sub];
}

int CountEffectSettings(M_Mesh& mesh, int item) {
    int count = 0;
    for (const M_ShapeStyle* effect : mesh.GetShape(item)->fMyStyle.Effects())
        count += effect ? effect->CountChannels() : 0;
    return count;
}

// Skips whole effects until `sub` falls inside one. With effects of 3 channels, null and 2
// channels, `sub` 4 becomes 1 after the first, stays 1 past the null one and picks channel 1 of
// the last. Null effects must count as 0 here just as in CountEffectSettings, or count and lookup
// would drift apart.
AnimChannel* EffectSetting(M_Mesh& mesh, int item, int sub) {
    for (M_ShapeStyle* effect : mesh.GetShape(item)->fMyStyle.Effects()) {
        const int count = effect ? effect->CountChannels() : 0;
        if (sub < count)
            return effect->GetChannel(sub);
        sub -= count;
    }
    return nullptr;
}

AnimChannel* Thickness(M_Mesh& mesh, int item, int) {
    return &mesh.GetShape(item)->f3DThickness;
}

AnimChannel* Exposure(M_Mesh& mesh, int item, int sub) {
    M_Curve& curve = *mesh.GetCurve(item);
    return sub == 0 ? &curve.fStartPercent : &curve.fEndPercent;
}

constexpr MeshRow kRows[] = {
    {CHANNEL_POINT,
     Items::Points,
     OfPoint<&M_Point::fAnimPos>,
     {"channel_point", "/Animation/Channels/PointMotion=Point Motion"},
     {"channel_point_sel", "/Animation/Channels/SelectedPointMotion=Selected Point Motion"}},
    {CHANNEL_CURVE,
     Items::Points,
     Curvature,
     {"channel_curve", "/Animation/Channels/PointCurvature=Point Curvature"},
     {"channel_curve_sel", "/Animation/Channels/SelectedPointCurvature=Selected Point Curvature"},
     0,
     CountCurvatures},
    {CHANNEL_FILL,
     Items::Shapes,
     OfStyle<&M_Style::fFillCol>,
     {"channel_fill", "/Animation/Channels/FillColor=Fill Color"},
     {"channel_fill_sel", "/Animation/Channels/SelectedFillColor=Selected Fill Color"}},
    {CHANNEL_SHAPE_EFFECT_TRANSFORM,
     Items::Shapes,
     EffectTransform,
     {"channel_shapefxxform", "/Animation/Channels/ShapeEffectTransforms=Shape Effect Transforms"},
     {"channel_shapefxxform_sel", "/Animation/Channels/SelectedShapeEffectTransform=Selected Shape Effect Transform"},
     3},
    {CHANNEL_SHAPE_EFFECTS,
     Items::Shapes,
     EffectSetting,
     {"channel_shapefx", "/Animation/Channels/ShapeEffects=Shape Effects"},
     {"channel_shapefx_sel", "/Animation/Channels/SelectedShapeEffects=Selected Shape Effects"},
     0,
     CountEffectSettings},
    {CHANNEL_SHAPE_THICKNESS,
     Items::Shapes,
     Thickness,
     {"channel_thickness", "/Animation/Channels/ShapeThickness=Shape Thickness"},
     {"channel_thickness_sel", "/Animation/Channels/SelectedShapeThickness=Selected Shape Thickness"}},
    {CHANNEL_LINE,
     Items::Shapes,
     OfStyle<&M_Style::fLineCol>,
     {"channel_line", "/Animation/Channels/LineColor=Line Color"},
     {"channel_line_sel", "/Animation/Channels/SelectedLineColor=Selected Line Color"}},
    {CHANNEL_WIDTH,
     Items::Points,
     OfPoint<&M_Point::fWidth>,
     {"channel_width", "/Animation/Channels/LineWidth=Line Width"},
     {"channel_width_sel", "/Animation/Channels/SelectedLineWidth=Selected Line Width"}},
    {CHANNEL_CURVE_EXPOSURE,
     Items::Curves,
     Exposure,
     {"channel_exposure", "/Animation/Channels/CurveExposure=Curve Exposure"},
     {"channel_exposure_sel", "/Animation/Channels/SelectedCurveExposure=Selected Curve Exposure"},
     2},
    {CHANNEL_POINT_COLOR,
     Items::Points,
     OfPoint<&M_Point::fColor>,
     {"channel_pointcol", "/Animation/Channels/PointColor=Point Color"},
     {"channel_pointcol_sel", "/Animation/Channels/SelectedPointColor=Selected Point Color"}},
    {CHANNEL_POINT_COLOR_STRENGTH,
     Items::Points,
     OfPoint<&M_Point::fColorStrength>,
     {"channel_pointstrength", "/Animation/Channels/PointColorStrength=Point Color Strength"},
     {"channel_pointstrength_sel", "/Animation/Channels/SelectedPointColorStrength=Selected Point Color Strength"}},
};
constexpr int kRowCount = std::size(kRows);

/// The channels of one row, over the items of a mesh that pass a filter.
struct RowChannels {
    // Both references are borrowed, so this object must not outlive the mesh; it is made afresh
    // for each question.
    const MeshRow& fRow;
    M_Mesh& fMesh;
    Filter fFilter;

    int CountItems() const {
        switch (fRow.fItems) {
            case Items::Points: return fMesh.GetNumPoints();
            case Items::Curves: return fMesh.GetNumCurves();
            default: return fMesh.GetNumShapes();
        }
    }

    bool Passes(int item) const {
        // Filter::Visible takes `item` for a point index whatever the row holds. That holds
        // because ChannelsOfRow chooses this filter for rows of points only.
        if (fFilter != Filter::Selected)
            return fFilter == Filter::All || !fMesh.GetPoint(item)->fHidden;
        switch (fRow.fItems) {
            case Items::Points: return fMesh.GetPoint(item)->fSelected;
            case Items::Curves: return fMesh.GetCurve(item)->IsSelected();
            default: return fMesh.GetShape(item)->fSelected;
        }
    }

    int CountOf(int item) const { return !Passes(item) ? 0 : fRow.fCount ? fRow.fCount(fMesh, item) : fRow.fPerItem; }
    // A regular row has the same number of channels for each item and leaves none out, so its
    // count and lookups are plain arithmetic instead of a walk over the mesh.
    bool IsRegular() const { return fFilter == Filter::All && !fRow.fCount; }

    int Count() const {
        if (IsRegular())
            return CountItems() * fRow.fPerItem;
        int count = 0;
        for (int item = 0; item < CountItems(); ++item)
            count += CountOf(item);
        return count;
    }

    // `sub` must not be negative. In a regular row it splits into item and remainder: for curve
    // exposure, with 2 per curve, `sub` 5 is curve 2, remainder 1, its fEndPercent. Other rows
    // subtract each item's count until `sub` fits, and items that fail the filter count as 0. Past
    // the end the result is null.
    AnimChannel* At(int sub) const {
        if (IsRegular())
            return sub < Count() ? fRow.fChannel(fMesh, sub / fRow.fPerItem, sub % fRow.fPerItem) : nullptr;
        for (int item = 0; item < CountItems(); ++item) {
            const int count = CountOf(item);
            if (sub < count)
                return fRow.fChannel(fMesh, item, sub);
            sub -= count;
        }
        return nullptr;
    }

    // Keeps what fChannel returns as it is, so the list can hold null entries and its length still
    // agrees with Count().
    std::vector<AnimChannel*> List() const {
        std::vector<AnimChannel*> channels;
        for (int item = 0; item < CountItems(); ++item) {
            for (int sub = 0, count = CountOf(item); sub < count; ++sub)
                channels.push_back(fRow.fChannel(fMesh, item, sub));
        }
        return channels;
    }

    /// The rows of the selected shapes' colours stand for the selected document style, when there is one.
    AnimChannel* SelectedStyleColor() const {
        if (!gSelectedStyle || fFilter != Filter::Selected || (fRow.fID != CHANNEL_FILL && fRow.fID != CHANNEL_LINE))
            return nullptr;
        return fRow.fID == CHANNEL_FILL ? &gSelectedStyle->fFillCol : &gSelectedStyle->fLineCol;
    }
};

/// `own` counts the rows for all items first, then those for the selection.
RowChannels ChannelsOfRow(VexoLayer& layer, int own, bool visibleOnly = false) {
    // The table has 11 rows, so `own` 13 is row 2, the fill colour, and as 13 is not below 11 it
    // is the one for selected shapes.
    const MeshRow& row = kRows[own % kRowCount];
    M_Mesh& mesh = *layer.VectorMesh();
    if (own >= kRowCount)
        return {row, mesh, Filter::Selected};
    // Above the limit hidden points are not left out: a mesh of 2501 points gets Filter::All even
    // with `visibleOnly`, which lets rows with a fixed count per point skip the walk.
    const bool hides = visibleOnly && row.fItems == Items::Points && mesh.GetNumPoints() <= kMostPointsToWalk;
    return {row, mesh, hides ? Filter::Visible : Filter::All};
}

bool IsOwnRow(int own) {
    return own >= 0 && own < 2 * kRowCount;
}

// With the row number as a template argument the lambdas need no capture. They leave `visibleOnly`
// at false, so hidden points count here, and they do not look at gSelectedStyle.
template <int kOwn>
ChannelGroup GroupOfRow() {
    const MeshRow& row = kRows[kOwn % kRowCount];
    constexpr bool kForSelection = kOwn >= kRowCount;
    const MeshRow::Label& label = kForSelection ? row.fSelected : row.fAll;
    return {.fID = row.fID + (kForSelection ? 1 : 0),
            .fIcon = label.fIcon,
            .fName = label.fName,
            .fChannel = [](VexoLayer& layer, int sub, VexoDoc*) { return ChannelsOfRow(layer, kOwn).At(sub); },
            .fFlags = kForSelection ? ChannelGroup::kSelectionBased : 0u,
            .fCount = [](VexoLayer& layer) { return ChannelsOfRow(layer, kOwn).Count(); },
            .fList = [](VexoLayer& layer) { return ChannelsOfRow(layer, kOwn).List(); }};
}

template <int... kOwn>
std::vector<ChannelGroup> InsertOwnGroups(ChannelGroups inherited, std::integer_sequence<int, kOwn...>) {
    ChannelGroup own[] = {GroupOfRow<kOwn>()...};
    // The last entry is the selection row of the table's last line, so the separator follows all
    // of the layer's own rows.
    own[std::size(own) - 1].fFlags |= ChannelGroup::kSeparatorAfter;
    return InsertChannelGroups(own, inherited);
}

}  // namespace

ChannelGroups MeshLayer::Groups() const {
    // Built on the first call and shared by all mesh layers, so VexoLayer::Groups() is read just
    // once and nothing in here may depend on a single layer.
    static const std::vector<ChannelGroup> groups =
        InsertOwnGroups(VexoLayer::Groups(), std::make_integer_sequence<int, 2 * kRowCount>());
    return groups;
}

void MeshLayer::GetChannelInfo(int index, VexoLayerChannel* info, bool visibleOnly) {
    if (index < kMarkerGroups || !IsOwnRow(index - kMarkerGroups))
        return VexoLayer::GetChannelInfo(index, info, visibleOnly);

    DescribeChannelGroup(Groups()[index], info);
    const RowChannels channels = ChannelsOfRow(*this, index - kMarkerGroups, visibleOnly);
    const bool needsWalk = channels.fRow.fCount || channels.fFilter == Filter::Selected;
    // The 0 reported here means "not counted", not "no channels"; Channel() still finds them. Rows
    // with a fixed count for all points, curves or shapes are counted at any size.
    if (needsWalk && (info->noAllChannelsCount || fMesh.GetNumPoints() > kMostPointsToWalk)) {
        info->subChannelCount = 0;
        return;
    }
    info->subChannelCount = channels.Count();
    if (!channels.SelectedStyleColor())
        return;
    // Selected shapes win over the selected style. With 3 shapes selected the style is deselected
    // for the whole program and the row keeps its 3 channels; with none, the row shows one
    // channel, the style's colour.
    if (info->subChannelCount > 0)
        gSelectedStyle = nullptr;
    else
        info->subChannelCount = 1;
}

AnimChannel* MeshLayer::Channel(int index, int sub, VexoDoc* doc, bool visibleOnly) {
    if (index < kMarkerGroups || !IsOwnRow(index - kMarkerGroups))
        return VexoLayer::Channel(index, sub, doc, visibleOnly);

    // `visibleOnly` has to be the same as in the GetChannelInfo call that gave the count, since
    // hidden points shift the meaning of `sub`.
    const RowChannels channels = ChannelsOfRow(*this, index - kMarkerGroups, visibleOnly);
    // While a style is selected its colour is returned for any `sub`, before that is checked.
    if (AnimChannel* color = channels.SelectedStyleColor())
        return color;
    return sub >= 0 ? channels.At(sub) : nullptr;
}
