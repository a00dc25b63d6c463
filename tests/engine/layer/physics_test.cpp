#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/layer/bone/bone_layer.h"
#include "engine/physics/physics_steps.h"
#include "engine/physics/physics_world.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/playback_timing.h"
#include "engine/story/plix_utils.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_scene.h"
#include "tests/gfx/support/test_images.h"

namespace {

/// A group whose physics starts at frame 1, at 30 frames a second.
class PhysicsTest : public testing::Test {
protected:
    PhysicsTest() { fGroup.EnablePhysics(1, true); }

    QK_Vector2 PlaceAt(int frame, VexoLayer& layer) {
        layer.Doc()->SetCurFrame(frame);
        QK_Matrix transform;
        layer.GetFullTransform(frame, &transform, nullptr);
        return transform.Transformed(QK_Vector2());
    }

    MeshLayer& AddFloor() {
        MeshLayer& floor = AddSquareLayer(fGroup, {0, -2.8f}, 4, kSceneGreen);
        floor.fPhysicsOptions.fStaticBody = true;
        return floor;
    }

    /// Two bones in a row, pinned at the first one's base.
    BoneLayer& AddPendulum() {
        BoneLayer& rig = AddChild<BoneLayer>(fGroup);
        rig.fPhysicsOptions.fPivotOnOrigin = true;
        for (int id = 0; id < 2; ++id) {
            M_Bone& bone = *rig.Skeleton()->AddBone(0);
            bone.fParent = id - 1;
            bone.fPhysicsTorque = 0;
            bone.fAnimAngle.SetValue(0, 0);
            bone.fAnimPos.SetValue(0, id == 0 ? QK_Vector2(0.4f, 0.5f) : QK_Vector2(bone.fLength, 0));
        }
        return rig;
    }

    VectorScene fScene;
    VexoDoc& fDoc = fScene.fDoc;
    GroupLayer& fGroup = fScene.AddLayer<GroupLayer>();
    MeshLayer& fBox = AddSquareLayer(fGroup, {}, 0.2f);
};

TEST_F(PhysicsTest, ABodyFallsTheSameHoweverTheFrameIsReached) {
    fBox.fPhysicsNudge.SetValue(6, {0.5f, 0});
    const QK_Vector2 direct = PlaceAt(15, fBox);
    EXPECT_NEAR(direct.y, -0.5f * 10 * 0.5f * 0.5f, 0.02f);
    EXPECT_NEAR(direct.x, 0.5f * 9 / 30, 0.001f) << "a mass of 1, nudged once";

    for (int frame = 0; frame < 15; ++frame) {
        PlaceAt(frame, fBox);
        fDoc.Refresh();
    }
    EXPECT_EQ(PlaceAt(15, fBox), direct);
    PlaceAt(40, fBox);
    EXPECT_EQ(PlaceAt(15, fBox), direct);
}

TEST_F(PhysicsTest, BodiesPileUpAndBakedPlaybackRepeatsIt) {
    AddFloor();
    AddSquareLayer(fGroup, {0.13f, 0.5f}, 0.3f, kSceneBlue);
    fBox.SetName("Box");
    std::vector<QK_Vector2> path;
    for (int frame = 0; frame <= 90; ++frame) {
        path.push_back(PlaceAt(frame, fBox));
        if (frame % 15 == 0)
            DumpImage(fScene.Render(), "physics_" + std::to_string(frame));
    }
    EXPECT_NEAR(path.back().y, -0.7f, 0.02f);

    const auto baked = Reloaded(fDoc);
    baked->UseBakedPhysics(true);
    VexoLayer& box = *LayerNamed(*baked, "Box");
    for (const int frame : {50, 7, 90})
        EXPECT_LT((PlaceAt(frame, box) - path[frame]).Mag(), 1e-3f) << frame;
    EXPECT_EQ(box.fPhysicsBody, nullptr);
}

TEST_F(PhysicsTest, AForceFieldPushesWhatItTouchesUntilItIsRemoved) {
    fGroup.SetPhysicsGravity({});
    MeshLayer& field = AddSquareLayer(fGroup, {}, 8);
    field.fPhysicsOptions.fStaticBody = field.fPhysicsOptions.fForceObject = true;
    field.fPhysicsOptions.fForceVector.SetValue(0, {0.2f, 0});
    EXPECT_GT(PlaceAt(15, fBox).x, 0.05f);

    const float speed = fBox.fPhysicsBody->Velocity().x;
    fGroup.RemoveLayer(&field, true);
    PlaceAt(20, fBox);
    EXPECT_FLOAT_EQ(fBox.fPhysicsBody->Velocity().x, speed);
}

TEST_F(PhysicsTest, PhysicsStartsAtItsKeyAndKeysThatChangeNothingAreDropped) {
    fGroup.EnablePhysics(1, false);
    fGroup.EnablePhysics(10, true);
    fGroup.EnablePhysics(12, true);
    EXPECT_EQ(fGroup.fEnablePhysics.CountKeys(), 2);
    EXPECT_EQ(PlaceAt(9, fBox).y, 0);
    EXPECT_NEAR(PlaceAt(15, fBox).y, -0.5f * 10 * 0.2f * 0.2f, 0.01f);
    fGroup.EnablePhysics(10, false);
    EXPECT_EQ(fBox.fPhysicsBody, nullptr);
}

TEST_F(PhysicsTest, NestedGroupsMeetOnlyStaticBodiesAndSleepersWait) {
    AddFloor();
    fBox.fPhysicsOptions.fSleeping = true;
    MeshLayer& inner = AddSquareLayer(AddChild<GroupLayer>(fGroup), {}, 0.2f);
    inner.fTranslation.SetValue(0, {0, 0.5f, 0});
    EXPECT_NEAR(PlaceAt(90, inner).y, -0.7f, 0.02f);
    EXPECT_NEAR(PlaceAt(90, fBox).y, 0, 1e-5);
}

TEST_F(PhysicsTest, BonesSwingAsAChainAndRepeatAfterScrubbing) {
    for (const int start : {1, 5}) {
        fGroup.EnablePhysics(1, start == 1);
        fGroup.EnablePhysics(start, true);
        fDoc.SetCurFrame(0);
        const M_Skeleton& skeleton = *AddPendulum().Skeleton();
        fDoc.SetCurFrame(start + 8);
        const QK_Vector2 tip = skeleton.GetBone(1)->MovedTip();
        EXPECT_LT(tip.y, 0.3f);
        EXPECT_LT((skeleton.GetBone(0)->MovedBase() - QK_Vector2(0.4f, 0.5f)).Mag(), 0.01f);
        EXPECT_LT((skeleton.GetBone(1)->MovedBase() - skeleton.GetBone(0)->MovedTip()).Mag(), 0.01f);
        EXPECT_TRUE(skeleton.GetBone(1)->fAnimAngle.HasKey(start + 3));

        fDoc.SetCurFrame(30);
        fDoc.SetCurFrame(start + 8);
        EXPECT_LT((skeleton.GetBone(1)->MovedTip() - tip).Mag(), 1e-5f) << start;
        fGroup.RemoveLayer(fGroup.Layer(1), true);
    }
}

TEST_F(PhysicsTest, NoLayerKeepsABodyOfAWorldThatItHasLeft) {
    GroupLayer& nested = AddChild<GroupLayer>(fGroup);
    MeshLayer& inner = AddSquareLayer(nested, {1, 0}, 0.2f);
    BoneLayer& rig = AddPendulum();
    fDoc.SetCurFrame(5);
    ASSERT_TRUE(inner.fPhysicsBody && rig.Skeleton()->GetBone(1)->fPhysicsJoint);

    const auto removedGroup = fGroup.RemoveLayer(&nested, true);
    const auto removedRig = fGroup.RemoveLayer(&rig, true);
    EXPECT_FALSE(inner.fPhysicsBody || rig.fPhysicsJoint || rig.Skeleton()->GetBone(1)->fPhysicsBody);

    fBox.SetVisible(false);
    fDoc.SetCurFrame(0);
    EXPECT_EQ(fBox.fPhysicsBody, nullptr);
}

TEST(PhysicsOfAPage, IsTheSameWhenThePagesAreLaidEndToEndForPlaying) {
    // Playing puts the second page after the first, from frame 31 on: its world and its springs start there, and the
    // crate is thrown in again every 10 frames of the page, as while the page is edited.
    const std::unique_ptr<VexoDoc> doc = NewStory(2);
    PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), 0), 30);
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::GetPage(doc.get(), 1), 0);
    auto& world = *NewLayer<GroupLayer>(*doc, "World", panel);
    world.EnablePhysics(0, true);
    VexoLayer& crate = *NewBoxLayer(*doc, "Crate", 0.2f, 0.2f, &world);
    crate.fPhysicsOptions.fRespawnInterval = 10;
    crate.fPhysicsNudge.SetValue(0, {0.5f, 0});
    crate.fPhysicsNudge.SetValue(3, {0.5f, 0});
    // A pendulum in the world, and an arm that swings on springs as its layer is raised.
    const auto addBones = [](BoneLayer& rig, QK_Vector2 base) {
        for (int id = 0; id < 2; ++id) {
            M_Bone& bone = *rig.Skeleton()->AddBone(0);
            bone.fParent = id - 1;
            bone.fLength = 0.4f;
            bone.fPhysicsTorque = 0;
            bone.fAnimPos.SetValue(0, id == 0 ? base : QK_Vector2(bone.fLength, 0));
            bone.fAnimAngle.SetValue(0, 0);
        }
        return rig.Skeleton()->GetBone(1);
    };
    auto& pendulum = *NewLayer<BoneLayer>(*doc, "Pendulum", &world);
    pendulum.fPhysicsOptions.fPivotOnOrigin = true;
    M_Bone& hanging = *addBones(pendulum, {0.4f, 0.5f});
    auto& rig = *NewLayer<BoneLayer>(*doc, "Rig", panel);
    rig.fTranslation.SetValue(4, {});
    rig.fTranslation.SetValue(6, {0, 0.5f, 0});
    M_Bone& swinging = *addBones(rig, {});
    swinging.fBoneDynamics.SetValue(0, true);

    struct Pose {
        QK_Vector2 fCrate;
        QK_Vector2 fPendulum;
        float fSpring;
    };
    const auto place = [&](int frame) {
        doc->SetCurFrame(frame);
        QK_Matrix transform;
        crate.GetFullTransform(frame, &transform, nullptr);
        return Pose{transform.Transformed(QK_Vector2()), hanging.MovedTip(), swinging.fAngle};
    };
    std::vector<Pose> edited;
    PlixUtils::SetCurrentPage(doc.get(), 1);
    for (int frame = 0; frame <= 25; ++frame)
        edited.push_back(place(frame));
    ASSERT_LT(edited[9].fCrate.y, -0.1f) << "it falls";
    ASSERT_LT(edited[9].fPendulum.y, 0.4f) << "it drops";
    ASSERT_GT(std::abs(edited[9].fSpring), 0.01f) << "it swings";

    PlixUtils::SetCurrentPage(doc.get(), 0);
    {
        const PlaybackTiming timing(*doc);
        for (int frame = 1; frame <= 25; ++frame) {
            const Pose played = place(31 + frame);
            EXPECT_LT((played.fCrate - edited[frame].fCrate).Mag(), 1e-4f) << frame;
            EXPECT_LT((played.fPendulum - edited[frame].fPendulum).Mag(), 1e-4f) << frame;
            EXPECT_NEAR(played.fSpring, edited[frame].fSpring, 1e-4f) << frame;
        }
    }
    // Playing leaves the keys of the page's first frame as they were, and keys nothing before it.
    EXPECT_EQ(hanging.fAnimAngle.GetValue(0), 0);
    EXPECT_EQ(crate.fTranslation.GetKeyWhen(0), 0);
    EXPECT_EQ(hanging.fAnimAngle.GetKeyWhen(0), 0);
}

TEST(PhysicsWorldTest, WildNumbersDoNotReachTheSolver) {
    for (const float wild : {NAN, INFINITY, -3e38f, 1e-30f, 0.0f}) {
        const std::unique_ptr<PhysicsWorld> made = PhysicsWorld::Make({wild, -50});
        ASSERT_TRUE(made);
        PhysicsWorld& world = *made;
        const PhysicsMaterial material{.fDensity = wild, .fFriction = wild, .fRestitution = wild};
        PhysicsBody* anvil = world.CreateBody({wild, 0}, false);
        anvil->AddTriangle({}, {wild, 1}, {1, 0}, material);
        anvil->AddBox({}, {1, 1}, wild, material);
        anvil->AddCircle({}, wild, material);
        anvil->SetMassFromShapes();
        PhysicsBody* speck = world.CreateBody({}, false);
        speck->AddTriangle({400, 400}, {400.04f, 400}, {400, 400.04f}, {.fDensity = 1});
        speck->SetMassFromShapes();
        speck->ApplyImpulse({wild, wild});
        world.CreatePin(anvil, speck, {wild, 0}, {true, wild, wild, true, 1, wild});
        for (int frame = 0; frame < 10; ++frame)
            world.StepFrame(30);
        world.StepFrame(wild);
        EXPECT_TRUE(anvil->Position().IsFinite() && speck->Position().IsFinite()) << wild;
    }
}

}  // namespace

/// Shares the record between a stepper, on a thread of its own through the frames up to the last, and one worker.
static std::thread ShareSteps(const std::shared_ptr<PhysicsSteps>& steps, VexoDoc& stepper, VexoDoc& worker,
                              int lastFrame) {
    stepper.SharePhysicsSteps(steps, PhysicsSteps::kStepper);
    worker.SharePhysicsSteps(steps, 0);
    std::thread stepping([steps, &stepper, lastFrame] {
        for (int frame = 0; frame <= lastFrame && steps->StepperMayGoTo(frame); ++frame) {
            stepper.SetCurFrame(frame, false);
            steps->StepperAt(frame);
        }
        steps->StepperEnded();
    });
    steps->Dealt(lastFrame);
    return stepping;
}

/// A page of 40 frames whose first panel holds a simulating group, "World": a static floor and six boxes above it,
/// "Box 0" to "Box 5", a little apart.
static GroupLayer& SixBoxesOnAFloor(VexoDoc& doc) {
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(&doc), 40);
    auto& world = *NewLayer<GroupLayer>(doc, "World", PlixUtils::GetPanel(PlixUtils::CurrentPage(&doc), 0));
    world.EnablePhysics(0, true);
    NewBoxLayer(doc, "Floor", 3, 0.2f, &world)->fTranslation.SetValue(0, {0, -0.8f, 0});
    LayerNamed(doc, "Floor")->fPhysicsOptions.fStaticBody = true;
    for (int index = 0; index < 6; ++index) {
        const std::string name = "Box " + std::to_string(index);
        NewBoxLayer(doc, name.c_str(), 0.15f, 0.15f, &world)
            ->fTranslation.SetValue(0, {float(index) * 0.1f - 0.3f, float(index) * 0.2f, 0});
    }
    return world;
}

// A render job's workers take each step of a world from the one document that simulates it, and draw its bodies
// where a document of their own would: bit for bit, with nudges, respawns, sleepers and bones.
TEST(SharedPhysicsSteps, PutTheBodiesWhereTheirOwnStepsWouldAndLetTheWorkerStepAloneWhenItMust) {
    std::unique_ptr<VexoDoc> built = NewStory();
    GroupLayer& world = SixBoxesOnAFloor(*built);
    LayerNamed(*built, "Box 5")->fPhysicsOptions.fSleeping = true;
    LayerNamed(*built, "Box 0")->fPhysicsNudge.SetValue(4, {0.6f, 0.3f});
    LayerNamed(*built, "Box 1")->fPhysicsOptions.fRespawnInterval = 7;
    auto& pendulum = *NewLayer<BoneLayer>(*built, "Pendulum", &world);
    pendulum.fPhysicsOptions.fPivotOnOrigin = true;
    for (int id = 0; id < 2; ++id) {
        M_Bone& bone = *pendulum.Skeleton()->AddBone(0);
        bone.fParent = id - 1;
        bone.fLength = 0.3f;
        bone.fPhysicsTorque = 0;
        bone.fAnimPos.SetValue(0, id == 0 ? QK_Vector2(0.5f, 0.4f) : QK_Vector2(bone.fLength, 0));
        bone.fAnimAngle.SetValue(0, 0);
    }
    const std::string text = DocumentText(*built);
    const std::unique_ptr<VexoDoc> alone = ReadDocument(text), stepper = ReadDocument(text),
                                   worker = ReadDocument(text);
    ASSERT_TRUE(alone && stepper && worker);

    constexpr int kLastFrame = 30;
    const auto steps = std::make_shared<PhysicsSteps>(1);
    std::thread stepping = ShareSteps(steps, *stepper, *worker, kLastFrame);

    struct Pose {
        std::vector<QK_Vector2> fBoxes;
        QK_Vector2 fTip;
        bool operator==(const Pose&) const = default;
    };
    const auto pose = [](VexoDoc& doc, int frame) {
        doc.SetCurFrame(frame, false);
        Pose pose;
        for (int index = 0; index < 6; ++index) {
            QK_Matrix transform;
            LayerNamed(doc, ("Box " + std::to_string(index)).c_str())->GetFullTransform(frame, &transform, nullptr);
            pose.fBoxes.push_back(transform.Transformed(QK_Vector2()));
        }
        pose.fTip = static_cast<BoneLayer*>(LayerNamed(doc, "Pendulum"))->Skeleton()->GetBone(1)->MovedTip();
        return pose;
    };
    // Frames that a worker is dealt, with those between left out.
    for (const int frame : {1, 3, 10, 11, 21, kLastFrame})
        EXPECT_TRUE(pose(*worker, frame) == pose(*alone, frame)) << frame;
    EXPECT_EQ(steps->StepsSolved(), 0);
    EXPECT_EQ(steps->StepsPlayed(), kLastFrame + 1) << "the key's frame and each after it";
    EXPECT_NE(pose(*alone, 2).fBoxes, pose(*alone, 20).fBoxes) << "the boxes fell";
    EXPECT_NE(pose(*alone, 2).fTip, pose(*alone, 20).fTip) << "the pendulum swung";
    stepping.join();

    // Going back, the worker builds the world again, whose first steps the record has let go: it steps alone.
    EXPECT_TRUE(pose(*worker, 5) == pose(*alone, 5));
    EXPECT_EQ(steps->StepsSolved(), 6);
    // So does a world that took its steps from a record that the document shares no more.
    worker->SharePhysicsSteps(nullptr, 0);
    EXPECT_TRUE(pose(*worker, 12) == pose(*alone, 12));
    EXPECT_EQ(steps->StepsSolved(), 6);
}

/// Where the six boxes of `SixBoxesOnAFloor` stand at `frame`, to which the document goes.
static std::vector<QK_Vector2> BoxPlaces(VexoDoc& doc, int frame) {
    doc.SetCurFrame(frame, false);
    std::vector<QK_Vector2> boxes;
    for (int index = 0; index < 6; ++index) {
        QK_Matrix transform;
        LayerNamed(doc, ("Box " + std::to_string(index)).c_str())->GetFullTransform(frame, &transform, nullptr);
        boxes.push_back(transform.Transformed(QK_Vector2()));
    }
    return boxes;
}

// A worker whose document already stood on a frame of the page when the job began, as the program's lent copy may,
// plays the record like a fresh one, and the record lets go of each step once the worker has played it.
TEST(SharedPhysicsSteps, AWorkerBroughtIntoThePageBeforeTheJobPlaysTheRecordAndLetsItGo) {
    std::unique_ptr<VexoDoc> built = NewStory();
    SixBoxesOnAFloor(*built);
    const std::string text = DocumentText(*built);
    const std::unique_ptr<VexoDoc> alone = ReadDocument(text);
    ASSERT_TRUE(alone);

    constexpr int kLastFrame = 30;
    for (const int before : {0, 5, 12}) {
        const std::unique_ptr<VexoDoc> stepper = ReadDocument(text), worker = ReadDocument(text);
        BoxPlaces(*worker, before);
        const auto steps = std::make_shared<PhysicsSteps>(1);
        std::thread stepping = ShareSteps(steps, *stepper, *worker, kLastFrame);
        for (int frame = before + 1; frame <= kLastFrame; ++frame)
            EXPECT_TRUE(BoxPlaces(*worker, frame) == BoxPlaces(*alone, frame)) << before << " " << frame;
        stepping.join();
        EXPECT_EQ(steps->StepsPlayed(), kLastFrame + 1) << before;
        EXPECT_EQ(steps->StepsSolved(), 0) << before;
        // The worker still stands in the world, on its last step.
        EXPECT_EQ(steps->BytesHeld(), 0) << before;
        EXPECT_GE(steps->MostBytes(), int64_t{6 * sizeof(PhysicsBodyState)}) << before;
        worker->SharePhysicsSteps(nullptr, 0);
    }
}

namespace {

/// Hands out the one buffer it is given, so that what is made after the last thing is gone lies at its address, as
/// the heap may place a record of one job where that of the job before it was.
template <class T>
struct OneBuffer {
    using value_type = T;
    static constexpr size_t kBytes = 4096;

    explicit OneBuffer(std::byte* buffer) : fBuffer(buffer) {}
    template <class U>
    explicit(false) OneBuffer(const OneBuffer<U>& other) : fBuffer(other.fBuffer) {}
    T* allocate(size_t count) {
        if (count * sizeof(T) > kBytes)
            throw std::bad_alloc();
        return reinterpret_cast<T*>(fBuffer);
    }
    void deallocate(T*, size_t) {}
    bool operator==(const OneBuffer&) const = default;

    std::byte* fBuffer;
};

}  // namespace

// A world built while its document shared one job's record is built again on the next job's, even when that record
// lies where the first one lay.
TEST(SharedPhysicsSteps, AWorldOfAnEarlierJobDoesNotTakeALaterRecordAtTheSameAddressForItsOwn) {
    std::unique_ptr<VexoDoc> built = NewStory();
    SixBoxesOnAFloor(*built);
    const std::string text = DocumentText(*built);
    const std::unique_ptr<VexoDoc> alone = ReadDocument(text), stepper = ReadDocument(text),
                                   worker = ReadDocument(text);
    ASSERT_TRUE(alone && stepper && worker);
    alignas(std::max_align_t) std::byte buffer[OneBuffer<std::byte>::kBytes];
    const OneBuffer<PhysicsSteps> memory(buffer);

    // The first job has no worker 1: the document's world steps alone, holding nothing of that record.
    auto steps = std::allocate_shared<PhysicsSteps>(memory, 1);
    const PhysicsSteps* first = steps.get();
    worker->SharePhysicsSteps(steps, 1);
    BoxPlaces(*worker, 5);
    worker->SharePhysicsSteps(nullptr, 0);
    steps.reset();

    steps = std::allocate_shared<PhysicsSteps>(memory, 1);
    ASSERT_EQ(steps.get(), first);
    constexpr int kLastFrame = 30;
    std::thread stepping = ShareSteps(steps, *stepper, *worker, kLastFrame);
    for (int frame = 6; frame <= kLastFrame; ++frame)
        EXPECT_TRUE(BoxPlaces(*worker, frame) == BoxPlaces(*alone, frame)) << frame;
    stepping.join();
    EXPECT_EQ(steps->StepsPlayed(), kLastFrame + 1);
    EXPECT_EQ(steps->BytesHeld(), 0) << "the record kept the steps for a worker that never played them";
    worker->SharePhysicsSteps(nullptr, 0);
}
