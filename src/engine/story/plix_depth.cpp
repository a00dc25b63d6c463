#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"

namespace {

constexpr float kFarthestDepth = -8;
constexpr int kFewestSelectedLayers = 3;

/// Where one of several layers goes, and by how much it must grow there to look the same from the default camera.
/// The camera's distance is rounded, so the factor is taken relative to depth 0, where it is exactly 1: otherwise the
/// front layer would keep a scale of 1.00001, which flattening, leaving flat layers alone, never takes away.
struct DepthPlace {
    DepthPlace(size_t index, size_t count) {
        const float behind = count > 1 ? 1 - float(index) / float(count - 1) : 0;
        fDepth = kFarthestDepth * behind * behind;
        fFactor = (VexoDoc::kDefaultCameraZ - fDepth) / VexoDoc::kDefaultCameraZ;
    }

    float fDepth;
    float fFactor;
};

void ChangeKeys(AnimVec3& channel, const auto& change) {
    for (int id = 0; id < channel.CountKeys(); ++id)
        channel.SetValueByID(id, change(channel.GetValueByID(id)));
    channel.SetCurFrame(channel.CurFrame());
}

void Spread(VexoLayer& layer, DepthPlace place) {
    ChangeKeys(layer.fTranslation, [=](QK_Vector3 key) { return QK_Vector3(key.XY() * place.fFactor, place.fDepth); });
    ChangeKeys(layer.fScale, [=](QK_Vector3 key) { return key * place.fFactor; });
}

bool IsFlat(const VexoLayer& layer) {
    for (int id = 0; id < layer.fTranslation.CountKeys(); ++id) {
        if (layer.fTranslation.GetValueByID(id).z != 0)
            return false;
    }
    return true;
}

void Flatten(VexoLayer& layer, DepthPlace place) {
    ChangeKeys(layer.fTranslation,
               [=](QK_Vector3 key) { return key.z == 0 ? key : QK_Vector3(key.XY() / place.fFactor); });
    ChangeKeys(layer.fScale, [=](QK_Vector3 key) { return key == QK_Vector3(1, 1, 1) ? key : key / place.fFactor; });
}

}  // namespace

void PlixUtils::ArrangeSelectionIn3D(VexoDoc* doc) {
    if (!IsPlixDocument(doc))
        return;
    const std::vector<VexoLayer*> layers = doc->SelectedLayers();
    if (std::ranges::count(layers, false, &VexoLayer::IsLocked) < kFewestSelectedLayers)
        return;
    for (size_t index = 0; index < layers.size(); ++index) {
        if (!layers[index]->IsLocked())
            Spread(*layers[index], {index, layers.size()});
    }
}

void PlixUtils::ArrangePanelIn3D(VexoLayer* panel) {
    const std::vector<VexoLayer*> layers = PanelContents(panel);
    for (size_t index = 0; index < layers.size(); ++index)
        Spread(*layers[index], {index, layers.size()});
}

void PlixUtils::FlattenPanel(VexoLayer* panel) {
    const std::vector<VexoLayer*> layers = PanelContents(panel);
    for (size_t index = 0; index < layers.size(); ++index) {
        if (!IsFlat(*layers[index]))
            Flatten(*layers[index], {index, layers.size()});
    }
}
