/*
 * Turns a layer type number into a new, default-constructed layer of the matching class, which the
 * caller owns.
 */
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/note/note_layer.h"
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/patch/patch_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"

std::unique_ptr<VexoLayer> VexoLayer::CreateLayer(int type) {
    switch (type) {
        case LT_IMAGE: return std::make_unique<ImageLayer>();
        case LT_GROUP: return std::make_unique<GroupLayer>();
        case LT_BONE: return std::make_unique<BoneLayer>();
        case LT_SWITCH: return std::make_unique<SwitchLayer>();
        case LT_PARTICLE: return std::make_unique<ParticleLayer>();
        case LT_NOTE: return std::make_unique<NoteLayer>();
        case LT_3D: return std::make_unique<Mesh3DLayer>();
        case LT_AUDIO: return std::make_unique<AudioLayer>();
        case LT_PATCH: return std::make_unique<PatchLayer>();
        case LT_TEXT: return std::make_unique<TextLayer>();
        // The result is never null: a number without a case of its own also becomes a MeshLayer. A
        // new layer type therefore needs a case above, or it is silently created as the wrong
        // class.
        default: return std::make_unique<MeshLayer>();
    }
}
