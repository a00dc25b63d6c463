#include "engine/layer/base/vexo_layer.h"

std::unique_ptr<VexoLayer> VexoLayer::CreateLayer(int type) {
    switch (type) {
        default: return std::make_unique<VexoLayer>();
    }
}
