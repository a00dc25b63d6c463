#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"

std::unique_ptr<VexoLayer> VexoLayer::CreateLayer(int type) {
    switch (type) {
        case LT_TEXT: return std::make_unique<TextLayer>();
        default: return std::make_unique<MeshLayer>();
    }
}
