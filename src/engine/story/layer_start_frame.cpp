#include "engine/story/layer_start_frame.h"

#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/layer_lock.h"
#include "engine/story/plix_utils.h"

int LayerStartFrame(const VexoLayer& layer) {
    return SaturateToInt(-int64_t{layer.TotalTimingOffset()});
}

int PageStartFrame(const VexoLayer& layer) {
    const VexoLayer* page = PlixUtils::ParentPage(&layer);
    return page ? SaturateToInt(-int64_t{page->TimingOffset()}) : 0;
}

void SetSelectedLayersStartFrame(VexoDoc& doc, int frame) {
    for (int index = 0, count = doc.CountSelectedLayers(); index < count; ++index) {
        VexoLayer* layer = doc.GetSelectedLayer(index);
        if (!layer || PlixUtils::IsPage(layer) || LockOn(layer))
            continue;
        const int total = layer->TotalTimingOffset();
        doc.PrepUndo(layer, true);
        doc.SetDirty();
        layer->SetTimingOffset(SaturateToInt(int64_t{layer->TimingOffset()} - (int64_t{frame} + total)));
    }
}
