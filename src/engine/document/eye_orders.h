#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/document/drawing_orders.h"

class VexoDoc;
class VexoLayer;

/// What the orders sorted by depth from one eye were worked out from: the frame, the edits of the layers so far, the
/// layers themselves, and for an outside view its eye and the orders it sorted on from.
struct EyeOrdersKey {
    int fFrame = 0;
    std::uint64_t fEdits = 0;
    std::vector<VexoLayer*> fLayers;  ///< Every layer, groups' children after their group.
    std::vector<float> fEye;          ///< An outside view's angles, distance and target; none for the camera.
    std::optional<DrawingOrders> fSortedFrom;

    bool operator==(const EyeOrdersKey& other) const = default;
};

/// Keeps the orders that sorting by depth gave when a view that looks through the camera, or one that looks from
/// outside, became the current one, so that going back and forth between two views puts them back as long as nothing
/// they were worked out from changed, instead of working them out again at every paint: from the camera that means
/// going through every frame before.
class EyeOrders {
public:
    /// Puts back the orders kept for `key`, and says whether there were any.
    bool Recall(const EyeOrdersKey& key) const;
    /// Keeps the document's present orders for `key`.
    void Keep(EyeOrdersKey key, VexoDoc& doc);

private:
    struct Kept {
        EyeOrdersKey fKey;
        DrawingOrders fOrders;
    };
    std::optional<Kept> fCamera;
    std::optional<Kept> fOutside;

    std::optional<Kept>& Slot(const EyeOrdersKey& key) { return key.fEye.empty() ? fCamera : fOutside; }
    const std::optional<Kept>& Slot(const EyeOrdersKey& key) const { return key.fEye.empty() ? fCamera : fOutside; }
};

/// Every layer of the document, each group's children after it.
std::vector<VexoLayer*> AllLayers(const VexoDoc& doc);
