#pragma once

#include "engine/document/layer_comp.h"
#include "engine/mesh/m_mesh.h"
#include "tests/engine/support/documents.h"

/// Adds a style, which the first shape of `user` inherits.
inline M_Style* AddStyleFor(VexoDoc& doc, const char* name, VexoLayer* user) {
    M_Style* style = doc.AddStyle(std::make_unique<M_Style>());
    style->fName = name;
    user->VectorMesh()->GetShape(0)->fInheritedStyleName = name;
    doc.RelinkStyles();
    return style;
}

/// "Kinds" holds one animated layer for each type code up to `lastType`, in an animated order and with an action.
/// Beside it lie "Box", which inherits the style "Ink", and "Follower", which follows "Path" above it.
inline std::unique_ptr<VexoDoc> SampleDocument(int lastType = LT_TEXT) {
    auto doc = std::make_unique<VexoDoc>();
    doc->SetShape(640, 360);
    doc->Metadata()->Set("author", "A \"quoted\" name");
    doc->fCameraZoom.SetValue(20, 3.5f);
    doc->fTimelineMarkers.SetValue(12, "Cue");

    auto* kinds = NewLayer<GroupLayer>(*doc, "Kinds");
    QK_String reversed;
    for (int type = LT_VECTOR; type <= lastType; ++type) {
        VexoLayer* layer = NewLayer(*doc, type, ("Kind " + std::to_string(type)).c_str(), kinds);
        layer->fTranslation.SetValue(type, {0.1f * float(type), 0.25f, 0});
        if (layer->IsGroupType())
            NewBoxLayer(*doc, "Inner", 0.5f, 0.5f, layer);
        reversed = QK_String(layer->UUID()) + "|" + reversed;
    }
    kinds->EnableLayerOrdering(true);
    kinds->fLayerOrdering.SetValue(10, reversed);
    kinds->ActivatePose("Wave", true);
    kinds->Layer(0)->fRotationZ.SetValue(6, 1);
    kinds->ActivatePose(nullptr, true);

    VexoLayer* box = NewBoxLayer(*doc, "Box", 1, 1);
    AddStyleFor(*doc, "Ink", box);
    VexoLayer* follower = NewLayer(*doc, LT_VECTOR, "Follower");
    VexoLayer* path = NewBoxLayer(*doc, "Path", 2, 1);
    follower->SetFollowingCurve(path, path->VectorMesh()->GetCurve(0), 0.25f, false);

    auto comp = std::make_unique<LayerComp>();
    comp->SetName("Only the box");
    comp->AddLayer(*box);
    doc->AddLayerComp(std::move(comp));
    doc->SetSelLayer(box);
    return doc;
}
