/*
 * Moves the selected, unlocked layers of a group to new places, either loosely packed as circles
 * or in a square grid. Both layouts work out a position and an angle for each layer and give them
 * to a Placement, which alone writes the translation and rotation channels. Placement also decides
 * between setting the values at once and keying a move from the start frame to the end frame.
 * Finish has to follow the last Place, because it fits the contents to the panel as they then
 * stand.
 */
#include "app/commands/group_layouts.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "app/commands/arrange_params.h"
#include "app/commands/lock_check.h"
#include "base/math/qk_circle_packer.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"

namespace {

constexpr int kPackingSteps = 2048;
constexpr float kTouchingDistance = 50;
constexpr float kCellMargin = 1.1f;

/// From -1 to 1.
float RandomSigned() {
    // Adding 1.0 makes the sum a double, which avoids integer overflow where RAND_MAX is the
    // largest int. A draw of 0 gives -1, and one of half the range gives 0.
    return static_cast<float>(2.0 * std::rand() / (RAND_MAX + 1.0) - 1);
}

bool IsSelected(const VexoDoc& doc, const VexoLayer* layer) {
    return layer == doc.SelLayer() || layer->SecondarySelection();
}

std::vector<VexoLayer*> ContentsOf(const GroupLayer& group) {
    if (PlixUtils::IsPanel(&group))
        return PlixUtils::PanelContents(&group);
    std::vector<VexoLayer*> layers;
    for (const auto& child : group.Children())
        layers.push_back(child.get());
    return layers;
}

/// Keys layers into their new places, at once or over a range of frames.
class Placement {
public:
    // A template, so that the scatter and the grid parameters can both be read without a common
    // base. Fitting is dropped when the group is not a panel, whatever the parameters ask for.
    template <class Params>
    Placement(GroupLayer& group, const Params& params)
        : fGroup(group),
          fStart(params.fStartFrame),
          fEnd(params.fEndFrame),
          fFit(params.fFitToPanel && PlixUtils::IsPanel(&group)) {}

    void Place(VexoLayer& layer, QK_Vector2 position, float radians) const {
        // An animated move is written at the arrival frame that BeginMove returns. Otherwise an
        // animatable layer takes the values at the end frame, and one that is not animatable takes
        // them at frame 0.
        const int frame = IsAnimated() ? BeginMove(layer) : PlixUtils::IsAnimatable(&layer) ? fEnd : 0;
        layer.fTranslation.SetValue(frame, QK_Vector3(position.x, position.y, 0));
        layer.fRotationZ.SetValue(frame, radians);
    }

    void Finish() const {
        if (fFit)
            PlixUtils::FitContentToPanel(&fGroup, fEnd, IsAnimated());
    }

private:
    // An end frame equal to the start, or before it, means the layers are placed at once.
    bool IsAnimated() const { return fEnd > fStart; }

    /// Keys where the layer sets out from, and returns the layer frame at which it arrives.
    int BeginMove(VexoLayer& layer) const {
        PlixUtils::SetAnimatable(&layer, true);
        // Animation may not take hold on this layer. It then gets no starting keys, and Place
        // writes its values at frame 0.
        if (!PlixUtils::IsAnimatable(&layer))
            return 0;
        // The parameters count in document frames, but the channels are keyed in the layer's own
        // frames, so both ends of the move are converted.
        const int first = layer.DocToLayerFrame(fStart);
        std::vector<AnimChannel*> channels{&layer.fTranslation, &layer.fRotationZ};
        if (fFit)
            channels.push_back(&layer.fScale);
        // The starting keys go in before Place writes the new values. Without them nothing would
        // mark where the move sets out from.
        for (AnimChannel* channel : channels) {
            channel->AddKey(first);
            // The key at frame 0 only repeats the new one.
            if (first != 0 && channel->CountKeys() == 2)
                channel->DeleteKey(0);
        }
        return layer.DocToLayerFrame(fEnd);
    }

    GroupLayer& fGroup;
    int fStart;
    int fEnd;
    bool fFit;
};

// The cell takes the greatest width and the greatest height separately, which may come from
// different layers. Scaled extents of 100 by 40 and 60 by 80 give 100 by 80, and with the margin
// 110 by 88.
QK_Vector2 CellSize(const std::vector<VexoLayer*>& layers, int frame) {
    QK_Vector2 cell;
    for (VexoLayer* layer : layers) {
        const float scale = layer->fScale.GetValue(frame + layer->TimingOffset()).x;
        const QK_Vector3 extent = PlixUtils::LayerBounds(layer).Extent();
        cell.Set(std::max(cell.x, extent.x * scale), std::max(cell.y, extent.y * scale));
    }
    return cell * kCellMargin;
}

}  // namespace

void ScatterLayers(VexoDoc& doc, GroupLayer& group, const ScatterParams& params) {
    const int start = params.fStartFrame;
    const float spread = static_cast<float>(params.fDistance) / kTouchingDistance;
    const QK_Vector2 middle = PlixUtils::AccumulatedLayerBounds(&group, group.TimingOffset() + start).Center2D();
    const std::vector<VexoLayer*> layers = ContentsOf(group);

    QK_CirclePacker packer;
    for (int index = 0; index < std::ssize(layers); ++index) {
        VexoLayer* layer = layers[index];
        const QK_BBox box = PlixUtils::IsPanel(&group)
                                ? PlixUtils::LayerBoundsWithinPanelTransform(layer, layer->TimingOffset() + start)
                                : PlixUtils::LayerBoundsWithTransform(layer, start);
        // At a distance of 50 the circle just encloses the box: 30 by 40 has a diagonal of 50 and
        // so a radius of 25. A distance of 100 doubles that to 50.
        const float radius = box.IsUnset() ? 0 : box.Extent().XY().Mag() / 2 * spread;
        // Locked and unselected layers still go into the packer, as fixed circles that the others
        // have to find room around.
        const bool fixed = layer->IsLocked() || !IsSelected(doc, layer);
        // Loose circles start close to the middle, at random offsets of up to half their radius on
        // each axis. One with a radius of 0 starts exactly in the middle.
        const QK_Vector2 center =
            fixed ? box.Center2D() : middle + QK_Vector2{RandomSigned(), RandomSigned()} * (radius / 2);
        // The index travels with the circle as user data, and the loop below uses it to find the
        // layer again instead of relying on the order of the circles.
        packer.AddCircle(center, radius, fixed, index);
    }
    packer.PackCircles(kPackingSteps);

    const Placement placement(group, params);
    const float angle = static_cast<float>(params.fRotation) * std::numbers::pi_v<float> / 180;
    for (int circle = 0; circle < packer.CountCircles(); ++circle) {
        if (packer.CircleLocked(circle))
            continue;
        // With 30 degrees, random rotation gives each layer its own angle between -30 and 30.
        // Otherwise all of them turn by 30.
        const float radians = params.fRandomRotation ? angle * RandomSigned() : angle;
        placement.Place(*layers[packer.CircleUserData(circle)], packer.CircleCenter(circle), radians);
    }
    placement.Finish();
}

void LayOutInGrid(VexoDoc& doc, GroupLayer& group, const GridParams& params) {
    std::vector<VexoLayer*> layers = ContentsOf(group);
    // Locked layers stay in the list, so they count toward the cell size and the number of columns
    // although they are given no place.
    std::erase_if(layers, [&doc](const VexoLayer* layer) { return !IsSelected(doc, layer); });
    const QK_Vector2 cell = CellSize(layers, params.fStartFrame);
    // Finds the smallest square that holds all the layers: five need 3 columns, since 2 * 2 is too
    // few. An empty list leaves 1.
    int columns = 1;
    while (columns * columns < std::ssize(layers))
        ++columns;
    const float middle = static_cast<float>(columns - 1) / 2;

    const Placement placement(group, params);
    int place = 0;
    for (VexoLayer* layer : layers) {
        if (CheckIfLocked(layer, false))
            continue;
        const auto column = static_cast<float>(place % columns);
        const auto row = static_cast<float>(place / columns);
        // With 3 columns the middle is 1. Place 0 lands one cell left of the centre and one above
        // it, and place 4, in column 1 and row 1, lands on the centre.
        placement.Place(*layer, {(column - middle) * cell.x, (middle - row) * cell.y}, 0);
        // Counted only for layers that are placed, so a locked layer leaves no gap in the grid.
        ++place;
    }
    placement.Finish();
}
