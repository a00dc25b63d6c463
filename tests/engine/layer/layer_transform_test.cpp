/*
 * Checks where a layer's transform puts points, with and without a document's camera. Placed takes
 * the full matrix for a frame and carries a point through it, and Near compares the result with
 * coordinates worked out by hand. The tests build up from one free-standing layer to parent
 * groups, then camera views, and finally chains of layers following each other's curves. Some
 * tests change a layer between expectations, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/group/group_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "engine/vexo_globals.h"
#include "tests/engine/support/documents.h"

namespace {

testing::AssertionResult Near(QK_Vector3 actual, QK_Vector3 expected) {
    // The tolerance bounds the length of the whole difference, not each coordinate on its own.
    if ((actual - expected).Mag() < 0.002f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << actual.x << ", " << actual.y << ", " << actual.z;
}

// With a camera the result is a place on the screen, so z is dropped and expectations can use 0
// for it; without one, z is kept and compared too.
QK_Vector3 Placed(VexoLayer& layer, QK_Vector3 point, int frame = 0, VexoDoc* camera = nullptr) {
    QK_Matrix matrix;
    layer.GetFullTransform(frame, &matrix, camera);
    matrix.TransformHomo(point);
    return camera ? QK_Vector3(point.XY()) : point;
}

TEST(LayerTransform, FlipsScalesAndTurnsAboutTheOrigin) {
    VexoLayer layer;
    layer.SetOrigin({0.5f, 0});
    layer.fTranslation.SetValue(0, {1, 2, 0});
    layer.fScale.SetValue(0, {2, 2, 1});
    layer.fRotationZ.SetValue(0, kPiF / 2);
    layer.fFlipH.SetValue(10, true);
    layer.fShear.SetValue(10, {1, 0, 0});
    EXPECT_TRUE(Near(Placed(layer, {0.5f, 0, 0}), {1.5f, 2, 0}));
    // The point lies 1 right of the origin: scaled to 2 and turned a quarter, it is (0, 2), and
    // the origin plus the translation adds (1.5, 2).
    EXPECT_TRUE(Near(Placed(layer, {1.5f, 0, 0}), {1.5f, 4, 0}));

    layer.fAlpha.value = 0.25f;
    EXPECT_TRUE(Near(Placed(layer, {1.5f, 0, 0}, 10), {1.5f, 0, 0}));
    // The offset (0, 1) is sheared to (1, 1), scaled to (2, 2) and turned to (-2, 2). A flip
    // applied after the shear would mirror it and give y 0 instead of 4.
    EXPECT_TRUE(Near(Placed(layer, {0.5f, 1, 0}, 10), {-0.5f, 4, 0}));
    EXPECT_EQ(layer.fAlpha.value, 0.25f) << "a look at another frame leaves cached values alone";
    EXPECT_FALSE(layer.fFlipH.value);
}

TEST(LayerTransform, TimingOffsetsAddUp) {
    VexoDoc doc;
    VexoLayer& group = *NewLayer(doc, LT_GROUP, "Layer");
    VexoLayer& child = *NewLayer(doc, LT_NOTE, "Layer", &group);
    child.fTranslation.SetValue(15, {3, 0, 0});
    group.SetTimingOffset(10);
    child.SetTimingOffset(5);
    EXPECT_EQ(child.CurFrame(), 15);
    // Frame 0 is the document's frame; the offsets 10 and 5 bring the child to its key at 15.
    EXPECT_TRUE(Near(Placed(child, {}), {3, 0, 0}));
    child.ActivatePose("Wave", true);
    EXPECT_EQ(child.TotalTimingOffset(), 0);
}

TEST(LayerTransform, TheCameraFramesTwoUnitsAndOnlyTheEditedDocumentHasOtherViews) {
    VexoDoc doc;
    VexoLayer& layer = *NewLayer(doc, LT_NOTE, "Layer");
    EXPECT_TRUE(Near(Placed(layer, {0, 1, 0}, 0, &doc), {0, 1, 0}));
    doc.fCameraTrack.SetValue(0, {1, 0, 2 * kDefaultCameraDistance});
    // From twice the distance everything is half as large: (0 - 1, 1) becomes (-0.5, 0.5).
    EXPECT_TRUE(Near(Placed(layer, {0, 1, 0}, 0, &doc), {-0.5f, 0.5f, 0}));

    const ScopedValue mode(VexoGlobals::PlixViewMode, PLIX_VIEW_DIRECTOR);
    layer.SetImmuneToCamera(true);
    EXPECT_TRUE(Near(Placed(layer, {0, 1, 0}, 0, &doc), {0, 1, 0}));
    const ScopedValue edited(VexoGlobals::CurrentDocument, &doc);
    EXPECT_TRUE(Near(Placed(layer, {0, 1, 0}, 0, &doc), {1, 1, 0}));
    layer.SetImmuneToCamera(false);
    EXPECT_TRUE(Near(Placed(layer, {0, 1, 0}, 0, &doc), {0, 1, 0}));
}

TEST(LayerTransform, TheCameraLeansIntoAMove) {
    VexoDoc doc;
    doc.fCameraTrack.SetValue(20, doc.fCameraTrack.GetValue(0) + QK_Vector3(4, 0, 0));
    VexoLayer& layer = *NewLayer(doc, LT_NOTE, "Layer");
    const float widened = std::tan(kDefaultFieldOfView / 2 / 0.75f / 2);
    // An unturned camera above x 2 would show this point at 0; turning towards the move pushes it
    // left, by the ratio of the two tangents.
    EXPECT_TRUE(Near(Placed(layer, {2, 0, 0}, 10, &doc), {-std::tan(0.17453294f) / widened, 0, 0}));
    EXPECT_TRUE(Near(Placed(layer, {4, 0, 0}, 20, &doc), {0, 0, 0}));
}

TEST(LayerTransform, FacesAndAlignsWithTheCamera) {
    VexoDoc doc;
    doc.fCameraTrack.SetValue(0, {3, 0, 3});
    doc.fCameraPanTilt.SetValue(0, {0, kPiF / 4});
    VexoLayer& group = *NewLayer(doc, LT_GROUP, "Layer");
    group.fRotationY.SetValue(0, 0.3f);
    for (VexoLayer* layer : {NewLayer(doc, LT_NOTE, "Layer"), NewLayer(doc, LT_NOTE, "Layer", &group)}) {
        layer->SetFaceCamera(true, FC_CAMERA_FREE);
        // The layer sits at the world origin, so a point on its z axis projects to the middle of
        // the screen only if that axis runs through the eye. The second layer must also undo its
        // group's turn.
        EXPECT_NEAR(Placed(*layer, {0, 0, 1}, 0, &doc).Mag(), 0, 0.002f) << "its z axis points at the eye";
        layer->SetFaceCamera(false, FC_NONE);
        layer->AlignWithCamera(0, &doc, false);
        EXPECT_LT((Placed(*layer, {1, 1, 0}, 0, &doc) - QK_Vector3(1, 1, 0)).Mag(), 0.01f);
    }
}

TEST(LayerTransform, MovingTheOriginLeavesTheLayerInPlaceUnderATurnedParent) {
    VexoDoc doc;
    VexoLayer& group = *NewLayer(doc, LT_GROUP, "Layer");
    group.fScale.SetValue(0, {3, 3, 3});
    group.fRotationZ.SetValue(0, 1);
    VexoLayer& layer = *NewLayer(doc, LT_NOTE, "Layer", &group);
    layer.fRotationZ.SetValue(0, 2);
    const QK_Vector3 before = Placed(layer, {1, 1, 0});
    layer.SetOriginWithTransformCorrection({0.7f, -0.2f});
    EXPECT_TRUE(Near(Placed(layer, {1, 1, 0}), before));
}

TEST(LayerTransform, FollowsACurveAndSurvivesALoopOfFollowers) {
    VexoDoc doc;
    VexoLayer* layers[3];
    for (VexoLayer*& layer : layers) {
        layer = NewLayer(doc, LT_VECTOR, "Layer");
        layer->VectorMesh()->AddLonePoint({0, 0}, 0);
        layer->VectorMesh()->AppendPoint({2, 0}, 0);
    }
    const auto follow = [&](int follower, int followed) {
        layers[follower]->SetFollowingCurve(layers[followed], layers[followed]->VectorMesh()->GetCurve(0), 1.7f, false);
    };
    follow(0, 1);
    follow(1, 0);
    // Following back directly is refused, so layer 1 is left free to follow layer 2.
    EXPECT_EQ(layers[1]->GetFollowingLayer(), nullptr);
    follow(1, 2);
    // The position 1.7 counts as the end of the curve, so each of the two links adds 2.
    EXPECT_TRUE(Near(Placed(*layers[0], {}), {4, 0, 0}));
    follow(2, 0);
    // In the loop of three, each link counts once: 3 times 2.
    EXPECT_TRUE(Near(Placed(*layers[0], {}), {6, 0, 0}));
}

}  // namespace
