#include "engine/document/eye_orders.h"

#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"

bool EyeOrders::Recall(const EyeOrdersKey& key) const {
    const std::optional<Kept>& kept = Slot(key);
    // The layers are compared before any order is put back, so that none that has gone is reached.
    if (!kept || !(kept->fKey == key))
        return false;
    kept->fOrders.Restore();
    return true;
}

void EyeOrders::Keep(EyeOrdersKey key, VexoDoc& doc) {
    Slot(key).emplace(Kept{std::move(key), DrawingOrders(doc)});
}

std::vector<VexoLayer*> AllLayers(const VexoDoc& doc) {
    std::vector<VexoLayer*> layers;
    ForEachLayer(doc.Layers(), [&layers](VexoLayer& layer) { layers.push_back(&layer); });
    return layers;
}
