/*
 * Three kinds of link, a followed curve, a patch target and a profile curve, are made to point at
 * one layer, and the same checks run through each of them. A link is represented by a function
 * that resolves it anew in the fixture's document, with null for a link that leads nowhere. The
 * checks put another layer in the memory of the linked one, or delete it and undo. A separate test
 * on the sample document follows the selection through undo and redo.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/document/layer_walk.h"
#include "engine/layer/patch/patch_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "sample_document.h"
#include "tests/engine/support/layer_in_place.h"

namespace {

void AddOpenCurve(VexoLayer& layer, float length) {
    layer.VectorMesh()->AddLonePoint({0, 0}, 0);
    layer.VectorMesh()->AppendPoint({length, 0}, 0);
}

/// "Target", an open curve in "Group", is followed by "Follower", patched by a patch layer and repeated along the
/// stroke of "Stroked".
struct LayerLinks : testing::Test {
    // The target gets its curve before the links are made, since Curve(target) reads curve 0. The
    // UUID is kept in the fixture because the tests remove the target and can't ask the old
    // pointer afterwards.
    LayerLinks() {
        VexoLayer* group = NewLayer(fDoc, LT_GROUP, "Group");
        VexoLayer* target = NewLayer(fDoc, LT_VECTOR, "Target", group);
        AddOpenCurve(*target, 1);
        NewLayer(fDoc, LT_VECTOR, "Follower")->SetFollowingCurve(target, Curve(target), 0.5f, false);
        NewLayer<PatchLayer>(fDoc, "")->SetTargetLayer(target);
        VexoLayer* stroked = NewLayer(fDoc, LT_VECTOR, "Stroked");
        AddOpenCurve(*stroked, 2);
        Curve(stroked)->SetProfileCurve(target, Curve(target), &fDoc);
        fTargetUUID = target->UUID();
    }

    static M_Curve* Curve(VexoLayer* layer) { return layer->VectorMesh()->GetCurve(0); }
    VexoLayer* Named(const char* name) { return LayerNamed(fDoc, name); }
    /// The layer whose mesh holds the curve, at any depth.
    VexoLayer* OwnerOf(const M_Curve* curve) {
        // Compares mesh addresses, so the curve itself must still be alive. A null curve, as a
        // broken profile link gives, passes through as null.
        return curve ? FindLayer(fDoc.Layers(), [&](VexoLayer& layer) { return layer.VectorMesh() == curve->fMesh; })
                     : nullptr;
    }

    VexoDoc fDoc;
    QK_String fTargetUUID;
};

struct Link {
    const char* fName;
    std::function<VexoLayer*(LayerLinks&)> fFound;
};

class LinkedLayer : public LayerLinks, public testing::WithParamInterface<Link> {
protected:
    VexoLayer* Found() { return GetParam().fFound(*this); }
};

const Link kLinks[] = {
    {"Follow", [](LayerLinks& links) { return LayerNamed(links.fDoc, "Follower")->GetFollowingLayer(); }},
    {"Patch",
     [](LayerLinks& links) {
         // A patch is named after its target.
         const auto isPatch = [](const VexoLayer& layer) { return layer.LayerType() == LT_PATCH; };
         return static_cast<PatchLayer*>(FindLayer(links.fDoc.Layers(), isPatch))->TargetLayer();
     }},
    {"Profile",
     [](LayerLinks& links) {
         VexoLayer* stroked = LayerNamed(links.fDoc, "Stroked");
         return links.OwnerOf(stroked->VectorMesh()->GetCurve(0)->GetProfileCurve(&links.fDoc));
     }},
};

TEST_P(LinkedLayer, ALayerGivenTheMemoryOfTheLinkedOneIsNotTakenForIt) {
    ASSERT_EQ(Found(), Named("Target"));
    {
        LayerInPlace<MeshLayer, MeshLayer> impostor(static_cast<MeshLayer*>(Named("Target")));
        impostor->SetName("Impostor");
        AddOpenCurve(*impostor.get(), 3);
        ASSERT_EQ(Named("Impostor"), impostor.get());
        // The impostor sits in the document at the old address, so a link that went by its pointer
        // alone would return it.
        EXPECT_EQ(Found(), nullptr);
        // Saving must not name the impostor in place of the layer that went.
        const std::string text = DocumentText(fDoc);
        // The first and last positions agree when the UUID occurs once, as the layer's own; a link
        // saved with it would add a second place.
        EXPECT_EQ(text.find(impostor->UUID()), text.rfind(impostor->UUID()));
    }
    EXPECT_EQ(Found(), nullptr);
}

TEST_P(LinkedLayer, UndoingADeletionLinksTheCopyThatComesBack) {
    ASSERT_EQ(Found(), Named("Target"));
    fDoc.PrepUndo(Named("Group"));
    AsGroup(Named("Group"))->RemoveLayer(Named("Target"), false);
    EXPECT_EQ(Found(), nullptr);
    fDoc.Undo();
    ASSERT_NE(Found(), nullptr);
    // Compared by UUID, as the layer that comes back may be a new object at another address.
    EXPECT_EQ(QK_String(Found()->UUID()), fTargetUUID);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinkedLayer, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<Link>& info) { return info.param.fName; });

}  // namespace

TEST(UndoSelection, RedoSelectsTheLayerThatWasSelectedThoughItsPlaceHasMoved) {
    std::unique_ptr<VexoDoc> doc = SampleDocument();
    const QK_String path = LayerNamed(*doc, "Path")->UUID();
    doc->SetSelLayer(LayerNamed(*doc, "Path"));
    doc->PrepUndo(nullptr);
    // The new child of the first layer moves the place of every layer after it.
    NewLayer(*doc, LT_VECTOR, "New", LayerNamed(*doc, "Kinds"));
    // Undo takes the new child away and redo brings it back, so Path sits one place further on in
    // the second pass, where a selection kept by place would land on a neighbour.
    for (const auto step : {&VexoDoc::Undo, &VexoDoc::Redo}) {
        ((*doc).*step)();
        ASSERT_NE(doc->SelLayer(), nullptr);
        EXPECT_EQ(QK_String(doc->SelLayer()->UUID()), path);
    }
}
