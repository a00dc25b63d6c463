#include "engine/layer/vector/mesh_layer.h"

// The engine has no builder of models yet: with no 3D layer, every mode shows the flat shapes.
void MeshLayer::Update3D(bool /*render*/, const QK_image* /*scratch*/) {}
