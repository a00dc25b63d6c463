#pragma once

#include <functional>
#include <span>
#include <vector>

#include "base/math/qk_vector3.h"

class VexoDoc;
class VexoLayer;

/// From where depths are measured: the document's camera or its outside view.
class Viewpoint {
public:
    /// Without a document, the default camera.
    explicit Viewpoint(const VexoDoc* doc);

    /// Along the direction of view or, `byDistance`, straight from the eye.
    float DepthOf(QK_Vector3 point, bool byDistance) const;

private:
    QK_Vector3 fEye;
    QK_Vector3 fDirection{0, 0, -1};
};

/// Whether two points that stay where they are lie at one depth at every frame: they are one point or, where the view
/// looks along the z axis at every frame (`LooksAlongZAlways`), level in z.
bool LevelAtEveryFrame(QK_Vector3 one, QK_Vector3 other, bool alongZ);
/// Whether depths from `doc` (the default camera without one) are measured straight along the z axis at every frame:
/// along the direction of view, neither the camera's pan nor its tilt animated and both at nothing, and no outside
/// view.
bool LooksAlongZAlways(const VexoDoc* doc, bool byDistance);

/// Whether a layer stays where its parent holds it at every frame: nothing that places it is animated.
bool StaysInPlace(const VexoLayer& layer);
/// Whether nothing of a layer, nor of any layer inside it, is animated, so that it covers the same place of its parent
/// at every frame.
bool HoldsStill(VexoLayer& layer);

/// The indices of `depths`, farthest first. Those of all but equal depth keep their order.
std::vector<int> FarthestFirst(std::span<const float> depths);

/// Whether `FarthestFirst` gives one order of `depths` whatever order they come in: no two of them lie within the
/// tolerance of each other, and none is NaN. Otherwise those that do keep the order they came in, and it decides.
bool IsOrderDecided(std::span<const float> depths);
/// The same, where those of equal depth also decide it when `alwaysLevel(i, j)` says that items `i` and `j` lie at one
/// depth at every frame, and so have kept the order they had. The answer is an equivalence.
bool IsOrderDecided(std::span<const float> depths, const std::function<bool(int, int)>& alwaysLevel);

/// Rearranges `items` by their depths, one for each.
template <class Item>
void SortFarthestFirst(std::vector<Item>& items, std::span<const float> depths) {
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const int index : FarthestFirst(depths))
        sorted.push_back(std::move(items[index]));
    // In place, since the caller's caller may be walking the list.
    std::move(sorted.begin(), sorted.end(), items.begin());
}
