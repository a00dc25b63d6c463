/*
 * Measures how far layers lie from the viewer, sorts them farthest first, and tells whether such
 * an order can be relied on. Depths come from an eye and a direction taken from the document.
 * Sorting treats depths within a tolerance as equal and leaves those items as they came, so the
 * result can depend on the earlier order. The remaining functions find out when it does not, or
 * when a tie holds at every frame because neither layers nor view move.
 */
#include "engine/layer/group/depth_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"

Viewpoint::Viewpoint(const VexoDoc* doc) : fEye(0, 0, kDefaultCameraDistance) {
    if (!doc)
        return;
    QK_Vector2 orbit;
    QK_Vector3 target;
    if (doc->GetOutsideView(&orbit.x, &orbit.y, &fEye.z, &target)) {
        // The eye starts on the z axis at the view's distance and is swung about x, then y;
        // rotations do not commute, so the order matters.
        fEye.Rotate(X_AXIS, orbit.x);
        fEye.Rotate(Y_AXIS, orbit.y);
        fDirection = (target - fEye).Norm();
    } else {
        fEye = doc->fCameraTrack.value;
        fDirection = doc->GetCameraDirection();
    }
}

float Viewpoint::DepthOf(QK_Vector3 point, bool byDistance) const {
    return byDistance ? (point - fEye).Mag() : (point - fEye).Dot(fDirection);
}

bool LevelAtEveryFrame(QK_Vector3 one, QK_Vector3 other, bool alongZ) {
    return one == other || (alongZ && one.z == other.z);
}

bool LooksAlongZAlways(const VexoDoc* doc, bool byDistance) {
    if (byDistance)
        return false;
    if (!doc)
        return true;
    QK_Vector2 orbit;
    QK_Vector3 target;
    float distance = 0;
    // Along (0, 0, -1), the x and y of a point and of the eye count for nothing, exactly.
    return !doc->GetOutsideView(&orbit.x, &orbit.y, &distance, &target) && doc->fCameraPanTilt.IsConstant() &&
           doc->GetCameraDirection() == QK_Vector3(0, 0, -1);
}

bool StaysInPlace(const VexoLayer& layer) {
    const auto constant = [](const auto&... channels) { return (channels.IsConstant() && ...); };
    const int bone = layer.LayerParentBone();
    // The flexible binding is tested by itself, as being negative would not rule it out.
    return bone < 0 && bone != kFlexiBoundLayer && !layer.fPhysicsBody &&
           constant(layer.fTranslation, layer.fScale, layer.fRotationX, layer.fRotationY, layer.fRotationZ,
                    layer.fShear, layer.fFlipH, layer.fFlipV, layer.fFollowing);
}

bool HoldsStill(VexoLayer& layer) {
    // A parent bone or a physics body moves a layer without any channel of its own changing, so
    // the channels alone would not be enough.
    bool animated = !StaysInPlace(layer);
    layer.ForEachChannel([&animated](AnimChannel& channel, int, int) { animated = animated || !channel.IsConstant(); });
    return !animated && std::ranges::all_of(layer.Children(), [](const auto& child) { return HoldsStill(*child); });
}

std::vector<int> FarthestFirst(std::span<const float> depths) {
    // The tolerance needs an insertion sort, which in a crowd would cost more than exact ties are worth.
    constexpr size_t kCrowd = 4096;

    std::vector<int> order(depths.size());
    std::iota(order.begin(), order.end(), 0);
    if (order.size() > kCrowd) {
        // NaN counts as 0 here, because a sort needs a consistent ordering and NaN compares false
        // with everything.
        const auto depth = [=](int index) { return std::isnan(depths[index]) ? 0 : depths[index]; };
        std::ranges::stable_sort(order, std::greater(), depth);
        return order;
    }
    // An item moves forward only past those nearer by more than the tolerance. With depths 1, 3, 2
    // and a tolerance below 1, the order goes 0 1 2, then 1 0 2, then 1 2 0. A NaN difference
    // fails the test, so such an item stays put.
    for (size_t next = 1; next < order.size(); ++next) {
        for (size_t i = next; i > 0 && depths[order[i]] - depths[order[i - 1]] > kEpsilon; --i)
            std::swap(order[i], order[i - 1]);
    }
    return order;
}

bool IsOrderDecided(std::span<const float> depths) {
    // With no pair known to be level, even exactly equal depths leave the order undecided.
    return IsOrderDecided(depths, [](int, int) { return false; });
}

bool IsOrderDecided(std::span<const float> depths, const std::function<bool(int, int)>& alwaysLevel) {
    // This comes before the sort, which NaN would leave without a valid ordering.
    if (std::ranges::any_of(depths, [](float depth) { return std::isnan(depth); }))
        return false;
    std::vector<int> ascending(depths.size());
    std::iota(ascending.begin(), ascending.end(), 0);
    std::ranges::sort(ascending, std::less(), [&](int index) { return depths[index]; });
    // Rounding keeps differences in order, so those of neighbours bound all others; infinities that meet give NaN.
    // Depths that are equal form classes, which the sort keeps as they come when each holds items always level.
    return std::ranges::adjacent_find(ascending, [&](int nearer, int farther) {
               if (depths[farther] == depths[nearer] && std::isfinite(depths[nearer]))
                   return !alwaysLevel(nearer, farther);
               // Written as a negation so that a NaN difference, as between two equal infinities,
               // counts as undecided.
               return !(depths[farther] - depths[nearer] > kEpsilon);
           }) == ascending.end();
}
