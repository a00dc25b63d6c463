/*
 * Keeps fDepthList, the children in drawing order, in step with fLayers, the same children in
 * stacking order. FullDepthSort refills the list from fLayers, and DepthSort then rearranges it by
 * distance from the camera or by the ordering channel, depth sorting taking precedence. The
 * channel names children by UUID; the last functions convert old index entries and place new
 * layers in it.
 */
#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/group/depth_order.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/group/layer_ordering.h"
#include "engine/story/plix_utils.h"

namespace {

/// Keeps a panel's shape behind all that is in the panel.
constexpr float kPanelShapeDepth = 1000000;

bool CanBeReordered(const VexoLayer& layer) {
    return layer.LayerType() == LT_GROUP || layer.LayerType() == LT_BONE;
}

std::unordered_map<std::string_view, VexoLayer*> IndexByUUID(LayerSpan layers) {
    std::unordered_map<std::string_view, VexoLayer*> index;
    // The keys are views of the layers' UUIDs, so the index must not outlive the layers. Of two
    // equal UUIDs the first is kept.
    for (const auto& layer : layers)
        index.emplace(layer->UUID(), layer.get());
    return index;
}

bool IsWholeNumber(std::string_view field) {
    field.remove_prefix(field.starts_with('-') ? 1 : 0);
    return !field.empty() && field.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

void GroupLayer::SetDepthSorted(bool on) {
    fDepthSort = on;
    // DepthSort alone would not do: with sorting switched off and no ordering channel, it leaves
    // the list as last sorted.
    FullDepthSort(nullptr);
}

void GroupLayer::EnableLayerOrdering(bool on) {
    fAnimatedLayerOrder = on;
    if (!on)
        fLayerOrdering.Clear(TotalTimingOffset());
}

bool GroupLayer::IsLayerOrdered() const {
    return fAnimatedLayerOrder && !fDepthSort && CanBeReordered(*this);
}

void GroupLayer::SetDepthSortDoc(VexoDoc* doc) {
    fDepthSortDoc = doc;
    for (const auto& child : fLayers) {
        if (GroupLayer* group = AsGroup(child.get()))
            group->SetDepthSortDoc(doc);
    }
}

void GroupLayer::FullDepthSort(VexoDoc* doc) {
    // Overwrites entries without resizing, so fDepthList must already be as long as fLayers.
    std::ranges::transform(fLayers, fDepthList.begin(), [](const auto& child) { return child.get(); });
    DepthSort(doc);
}

void GroupLayer::DepthSort(VexoDoc* doc) {
    // A null document means the one remembered from an earlier call.
    if (doc)
        fDepthSortDoc = doc;
    if (fDepthSort)
        SortByDepth();
    else if (fAnimatedLayerOrder)
        return FollowOrderingChannel();

    // Each group sorts only its own children, so the order in which they are visited does not matter.
    for (GroupLayer* group : fGroupChildren) {
        if (CanBeReordered(*group))
            group->DepthSort(fDepthSortDoc);
    }
}

/// Children that the key leaves out come last, in stacking order.
void GroupLayer::FollowOrderingChannel() {
    // Each UUID found is taken out of the index, so repeated and unknown names use up no place.
    // With children A, B, C, D and a key naming C, X, C, A, C gets place 0 and A place 1; B and D
    // then follow at 2 and 3, so every slot is filled once.
    std::unordered_map<std::string_view, VexoLayer*> unplaced = IndexByUUID(fLayers);
    std::unordered_map<const VexoLayer*, size_t> places;
    for (const std::string_view uuid : SplitOrdering(fLayerOrdering.value.View())) {
        if (const auto entry = unplaced.extract(uuid))
            places.emplace(entry.mapped(), places.size());
    }
    size_t next = places.size();
    for (const auto& child : fLayers) {
        const auto place = places.find(child.get());
        fDepthList[place == places.end() ? next++ : place->second] = child.get();
    }
}

void GroupLayer::SortByDepth() {
    // The depths match fDepthList entry by entry as it stands before the sort. Drawing the
    // farthest first lets nearer children cover it.
    SortFarthestFirst(fDepthList, ChildDepths());
}

/// Those of the children in drawing order, at the frame the group is at, and the points whose depths they are (none
/// for a panel's shape).
std::vector<float> GroupLayer::ChildDepths(std::vector<std::optional<QK_Vector3>>* points) {
    const Viewpoint view(fDepthSortDoc);
    const int frame = CurDocFrame();
    // The shape is looked up in fLayers because sorting can move it within fDepthList.
    const VexoLayer* panelShape = !fLayers.empty() && PlixUtils::IsPanel(this) ? fLayers.front().get() : nullptr;

    std::vector<float> depths;
    for (VexoLayer* child : fDepthList) {
        QK_Matrix toDocument;
        child->GetFullTransform(frame, &toDocument, nullptr);
        const QK_Vector3 point = toDocument.Transformed(child->Bounds(frame).Center());
        depths.push_back(child == panelShape ? kPanelShapeDepth : view.DepthOf(point, fDistanceSort));
        if (points)
            points->push_back(child == panelShape ? std::nullopt : std::optional(point));
    }
    return depths;
}

bool GroupLayer::IsDrawingOrderDecided() {
    if (!fDepthSort)
        return true;
    // In a group that stays in place, children at one point that hold still stay there, and lie at one depth wherever
    // the camera goes.
    bool inPlace = true;
    // One moving ancestor is enough to shift the children in the document, so the whole parent
    // chain is checked.
    for (const VexoLayer* layer = this; layer && inPlace; layer = layer->Parent())
        inPlace = StaysInPlace(*layer);
    std::vector<std::optional<QK_Vector3>> points;
    const std::vector<float> depths = ChildDepths(&points);
    const bool alongZ = LooksAlongZAlways(fDepthSortDoc, fDistanceSort);
    return IsOrderDecided(depths, [&](int one, int other) {
        return inPlace && points[one] && points[other] && LevelAtEveryFrame(*points[one], *points[other], alongZ) &&
               HoldsStill(*fDepthList[one]) && HoldsStill(*fDepthList[other]);
    });
}

void GroupLayer::RestoreDrawingOrder(std::span<VexoLayer* const> order) {
    // Only the count is compared, so the pointers must be to this group's present children.
    if (order.size() == fDepthList.size())
        std::ranges::copy(order, fDepthList.begin());
}

void GroupLayer::ConvertLayerOrderingToUUIDs() {
    EditOrdering(fLayerOrdering, [this](OrderingFields& fields) {
        // The last version with indices is also the first with UUIDs.
        if (!std::ranges::all_of(fields, IsWholeNumber))
            return;
        std::vector<bool> named(fLayers.size());
        for (const std::string_view field : std::exchange(fields, {})) {
            // A number too big for an int leaves the index at -1 and is dropped, as are negative,
            // out-of-range and repeated ones. With three children, 2, 0, 2, 7 becomes the UUIDs of
            // children 2 and 0.
            int index = -1;
            std::from_chars(field.data(), field.data() + field.size(), index);
            if (index < 0 || index >= CountLayers() || named[index])
                continue;
            named[index] = true;
            fields.push_back(fLayers[index]->UUID());
        }
    });
}

void GroupLayer::InsertNewLayerIntoOrdering(const VexoLayer* layer, int index) {
    if (!IsLayerOrdered() || fLoading)
        return;
    const std::string_view uuid = layer->UUID();
    const std::string_view below = index > 0 && index <= CountLayers() ? fLayers[index - 1]->UUID() : "";
    const auto children = IndexByUUID(fLayers);

    EditOrdering(fLayerOrdering, [&](OrderingFields& fields) {
        // The layer's own entry goes first so that it is not listed twice, and former children go
        // so that positions count present ones only.
        std::erase_if(fields, [&](std::string_view field) { return field == uuid || !children.contains(field); });
        // The new layer goes right after the one beneath it in stacking order: with B beneath N, a
        // key C, B, A becomes C, B, N, A. If that one is not named, the index serves as the
        // position; if it is past the end, the key stays without the layer, which
        // FollowOrderingChannel then puts after the named ones.
        if (const auto predecessor = std::ranges::find(fields, below); predecessor != fields.end())
            fields.insert(predecessor + 1, uuid);
        else if (index >= 0 && index <= std::ssize(fields))
            fields.insert(fields.begin() + index, uuid);
    });
}
