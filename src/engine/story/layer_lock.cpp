#include "engine/story/layer_lock.h"

#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"

LayerLock LockOn(const VexoLayer* layer) {
    const VexoLayer* panel = PlixUtils::ParentPanel(layer);
    const VexoLayer* page = PlixUtils::ParentPage(layer);
    if (page && !page->IsVisible())
        return {"/Scripting/SceneIsInvisible=The scene is invisible and cannot be modified.", page};
    if (layer && layer != panel && layer != page && layer->IsLocked())
        return {"/Scripting/ObjectIsLocked=The object is locked and cannot be modified.", layer};
    if (panel && panel->IsLocked())
        return {"/Scripting/PanelIsLocked=The panel is locked and cannot be modified.", layer};
    if (page && page->IsLocked())
        return {"/Scripting/SceneIsLocked=The scene is locked and cannot be modified.", layer};
    return {};
}
