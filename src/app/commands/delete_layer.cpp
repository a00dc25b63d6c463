#include "app/commands/delete_layer.h"

#include <algorithm>

#include "app/app_host.h"
#include "app/commands/undoable_edit.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"

void ResetParticles(VexoDoc& doc, VexoLayer* group) {
    if (!group || group->LayerType() != LT_PARTICLE)
        return;
    group->SetCurFrame(0);
    if (doc.CurFrame() != 0)
        group->SetCurFrame(doc.CurFrame());
}

void DeleteLayerFromDocument(VexoDoc& doc, VexoLayer& layer) {
    GroupLayer* parent = AsGroup(layer.Parent());
    const UndoableEdit edit(&doc, UndoStep::Of(parent), kAfterValueChange);
    if (!parent && doc.CountLayers() == 1)
        return;

    const int below = std::max((parent ? parent->LayerID(&layer) : doc.LayerID(&layer)) - 1, 0);
    std::unique_ptr<VexoLayer> removed = parent ? parent->RemoveLayer(&layer, true) : doc.RemoveLayer(&layer, true);
    ResetParticles(doc, parent);
    const LayerSpan siblings = parent ? parent->Children() : doc.Layers();
    doc.SetSelLayer(siblings.empty() ? parent : siblings[below].get());

    AppHost::Current().UpdateSoundMixer();
    removed.reset();
    AppHost::Current().UpdatePageTabs();
}
