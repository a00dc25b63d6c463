#pragma once

#include "engine/layer/group/group_layer.h"
#include "engine/mesh/m_shape.h"
#include "tests/engine/support/vector_scene.h"

constexpr rgb_color kSceneWhite = {255, 255, 255, 255};
constexpr rgb_color kSceneBlack = {0, 0, 0, 255};
constexpr rgb_color kSceneRed = {255, 0, 0, 255};
constexpr rgb_color kSceneGreen = {0, 255, 0, 255};
constexpr rgb_color kSceneBlue = {0, 0, 255, 255};

template <class Layer>
Layer& AddChild(GroupLayer& parent, const char* name = "") {
    auto layer = std::make_unique<Layer>();
    layer->SetName(name);
    return static_cast<Layer&>(*parent.AddLayer(std::move(layer), true));
}

/// A vector layer with one square, which has no outline.
inline MeshLayer& AddSquareLayer(GroupLayer& parent, QK_Vector2 center, float side, rgb_color fill = kSceneRed) {
    MeshLayer& layer = AddChild<MeshLayer>(parent);
    AddBox(layer, center - QK_Vector2(side, side) / 2, side, fill);
    return layer;
}

/// A square panel with a black border and no fill. `page` lies in a top-level switch.
inline GroupLayer& AddSquarePanel(GroupLayer& page, QK_Vector2 center, float side) {
    GroupLayer& panel = AddChild<GroupLayer>(page);
    M_Shape& shape = *AddSquareLayer(panel, center, side).fMesh.GetShape(0);
    shape.fHasFill = false;
    shape.fHasOutline = true;
    shape.fMyStyle.fLineWidth = 0.04f;
    panel.SetGroupMask(GROUP_MASK_HIDE_ALL);
    return panel;
}
