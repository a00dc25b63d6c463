/*
 * Checks how group layers keep, order, copy and read their children. The fixture's document has
 * one group with the boxes A, B and C, and many tests compare strings made of the children's
 * names: Stacked gives the order in which they are kept, DrawnAt the order in which they are drawn
 * at a frame. The two differ once an animated order or depth sorting is on, and the drawing order
 * is only right for the frame last set on the document. The GroupKinds tests do without the
 * fixture and look at the saved text, the nesting and the bones of different layer types.
 */
#include <gmock/gmock.h>

#include "base/hooks.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/skeleton/skeleton.h"
#include "tests/base/support/captured_reports.h"
#include "tests/engine/support/documents.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// Names run together without a separator, which stays readable because the children compared here
// have names of one letter. It takes owning and plain pointers alike.
std::string Names(const auto& layers) {
    std::string names;
    for (const auto& layer : layers)
        names += layer->Name();
    return names;
}

/// A group with the children A, B and C.
class GroupLayerTest : public testing::Test {
protected:
    // The members are initialized before this body runs, so fGroup is already there to receive the
    // boxes.
    GroupLayerTest() {
        for (const char* name : {"A", "B", "C"})
            NewBoxLayer(fDoc, name, 1, 1, fGroup);
    }

    VexoLayer* Child(const char* name) const { return fGroup->LayerByName(name); }
    std::string Stacked() const { return Names(fGroup->Children()); }

    // The frame has to be set first, as that is when sorting and the animated order take effect.
    std::string DrawnAt(int frame) {
        fDoc.SetCurFrame(frame);
        return Names(fGroup->DrawingOrder());
    }

    // Keys an order as UUIDs that each end in a bar, first drawn first. Children may be left out:
    // "CA" gives a key with two entries, and the group finds a place for B itself. Without
    // EnableLayerOrdering the keys would have no effect.
    void KeyOrder(int frame, const std::string& names) {
        std::string text;
        for (const char name : names)
            text += std::string(Child(std::string(1, name).c_str())->UUID()) + "|";
        fGroup->EnableLayerOrdering(true);
        fGroup->fLayerOrdering.SetValue(frame, text.c_str());
    }

    // With a target, `after` says on which side of it the layer goes. Without one it picks an end
    // of the group: true puts the layer first and false puts it last.
    void Insert(const char* name, VexoLayer* target, bool after) {
        auto layer = VexoLayer::CreateLayer(LT_VECTOR);
        layer->SetName(name);
        fGroup->InsertLayer(std::move(layer), target, after, true);
    }

    /// A depth-sorted group in `parent` whose child X is behind Y at frame 0 and in front of it at frame 10.
    GroupLayer* NewSortedGroup(const char* name, VexoLayer* parent) {
        auto* group = NewLayer<GroupLayer>(fDoc, name, parent);
        VexoLayer* x = NewBoxLayer(fDoc, "X", 1, 1, group);
        // X passes Y in depth between the two frames, so a sorted group draws XY at frame 0 and YX
        // at frame 10. A test that sees the same order at both knows that sorting no longer
        // reaches the group.
        x->fTranslation.SetValue(0, {0, 0, -1});
        x->fTranslation.SetValue(10, {0, 0, 1});
        NewBoxLayer(fDoc, "Y", 1, 1, group);
        group->SetDepthSorted(true);
        return group;
    }

    VexoDoc fDoc;
    // Its initializer uses fDoc, so it must stay declared below it. The document owns the group.
    GroupLayer* fGroup = NewLayer<GroupLayer>(fDoc, "Group");
};

TEST_F(GroupLayerTest, ChildrenAreInsertedMovedAndRemoved) {
    Insert("0", nullptr, true);
    Insert("9", nullptr, false);
    Insert("x", Child("B"), false);
    EXPECT_EQ(Stacked(), "0AxBC9");
    // MoveLayer puts a layer after its target, or last without one. From 0AxBC9 the steps give
    // 0xBCA9, then xBCA90, and the swap of x and 9 makes it 9BCAx0.
    fGroup->MoveLayer(Child("A"), Child("C"));
    fGroup->MoveLayer(Child("0"), nullptr);
    fGroup->SwapLayer(Child("x"), Child("9"));
    EXPECT_EQ(Stacked(), "9BCAx0");

    // The group hands the layer over to the caller, which keeps it alive for the next check: asked
    // to remove a layer that is no longer its child, the group returns null.
    const auto removed = fGroup->RemoveLayer(Child("C"), false);
    EXPECT_EQ(removed->Parent(), nullptr);
    EXPECT_EQ(fGroup->RemoveLayer(removed.get(), true), nullptr);
    EXPECT_EQ(DrawnAt(0), "9BAx0");

    const CapturedReports errors(SetScriptErrorHandler);
    // Five children are left, so 5 is the first index out of range. It gives null and one line to
    // the script error handler.
    EXPECT_EQ(fGroup->Layer(5), nullptr);
    EXPECT_THAT(errors.Lines(), ElementsAre("GroupLayer:Layer - out of range"));
}

TEST_F(GroupLayerTest, TheAnimatedOrderFollowsItsKeysThroughEdits) {
    KeyOrder(0, "ABC");
    KeyOrder(10, "CA");
    // An order holds until the next key. At frame 10 the key names only C and A, and B, which it
    // leaves out, is drawn after them.
    EXPECT_EQ(DrawnAt(9), "ABC");
    EXPECT_EQ(DrawnAt(10), "CAB");

    // Inserting a layer must also enter it into the keys: n goes right behind A and 0 to the
    // front, though at frame 10 A itself stands in another place than in the group.
    Insert("n", Child("A"), true);
    Insert("0", nullptr, true);
    EXPECT_EQ(DrawnAt(10), "0CAnB");
    // Kept so that its UUID can still be asked for, to show that no trace of it is left in the
    // key.
    const auto removed = fGroup->RemoveLayer(Child("C"), true);
    EXPECT_THAT(fGroup->fLayerOrdering.GetValue(10), Not(HasSubstr(removed->UUID())));
    EXPECT_EQ(DrawnAt(0), "0AnB");
}

TEST_F(GroupLayerTest, TheOrderSurvivesFilesAndCopiesAndIndicesAreConverted) {
    KeyOrder(10, "CBA");
    // An order may also be given as indices into the children. Here 1 is B, 7 does not exist, the
    // second 1 is a repeat, and 2 and 0 are C and A, which leaves BCA.
    fGroup->fLayerOrdering.SetValue(20, "1|7|1|2|0|");
    const auto reloaded = Reloaded(fDoc);
    // The copy's children have UUIDs of their own, so the keys copied with it must be rewritten to
    // name them. The loop checks both the group and its copy.
    reloaded->DuplicateLayer(reloaded->Layer(0), false);
    for (const auto& [frame, order] : {std::pair{10, "CBA"}, {20, "BCA"}}) {
        reloaded->SetCurFrame(frame);
        for (const auto& group : reloaded->Layers())
            EXPECT_EQ(Names(AsGroup(group.get())->DrawingOrder()), order) << group->Name();
    }
    EXPECT_TRUE(reloaded->ValidateLayerUUIDs());
}

TEST_F(GroupLayerTest, DepthSortingDrawsFarLayersFirstAndKeepsTies) {
    Child("A")->fTranslation.SetValue(10, {0, 0, 1});
    Child("B")->fTranslation.SetValue(10, {5, 0, 0.5f});
    fGroup->SetDepthSorted(true);
    EXPECT_EQ(DrawnAt(0), "ABC");
    // At frame 10 the depths are 1 for A, 0.5 for B and 0 for C, and the farthest is drawn first.
    EXPECT_EQ(DrawnAt(10), "CBA");
    // Back at frame 0 the three are level again. Ties keep the order of the last drawing and not
    // that of the children, so the same frame now gives CBA where it gave ABC before.
    EXPECT_EQ(DrawnAt(0), "CBA");
    fGroup->SetDistanceSorted(true);
    // By distance B is the farthest, since it lies 5 units off to the side, although its depth is
    // between the other two.
    EXPECT_EQ(DrawnAt(10), "BCA");
}

TEST_F(GroupLayerTest, SortingReachesNestedGroupsWhereverTheyAreMovedAndForgetsRemovedOnes) {
    GroupLayer* inner = NewSortedGroup("Inner", fGroup);
    const auto innerAt = [&](int frame) {
        fDoc.SetCurFrame(frame);
        return Names(inner->DrawingOrder());
    };
    EXPECT_EQ(innerAt(0), "XY");
    EXPECT_EQ(innerAt(10), "YX");

    // Into the top level, then into another group.
    std::unique_ptr<VexoLayer> moved = fGroup->RemoveLayer(inner, false);
    // Only the ownership moves; the group stays the same object, so `inner` remains valid here and
    // in the next move.
    fDoc.AddLayer(std::move(moved));
    EXPECT_EQ(innerAt(0), "XY");
    GroupLayer* other = NewLayer<GroupLayer>(fDoc, "Other");
    other->AddLayer(fDoc.RemoveLayer(inner), true);
    EXPECT_EQ(innerAt(10), "YX");

    // A group that was taken out and deleted is not visited again.
    other->RemoveLayer(inner, false).reset();
    // `inner` now points at a deleted layer, so innerAt must not be called any more. Setting the
    // frame would go wrong if the document still kept the group on a list for sorting.
    fDoc.SetCurFrame(0);
    EXPECT_EQ(other->CountLayers(), 0);
}

// Undo and copying make the children anew by reading them, in a plain group and in a bone layer alike.
TEST_F(GroupLayerTest, NestedGroupsMadeAnewByUndoOrACopyAreStillSorted) {
    auto* bones = NewLayer<BoneLayer>(fDoc, "Bones", fGroup);
    NewSortedGroup("Inner", fGroup);
    NewSortedGroup("InBones", bones);
    // Looks the group up by name at each call, because undo makes new objects and a pointer kept
    // from before would be stale.
    const auto drawnAt = [&](const char* name, int frame) {
        fDoc.SetCurFrame(frame);
        return Names(static_cast<GroupLayer*>(LayerNamed(fDoc, name))->DrawingOrder());
    };

    // The group alone, then the whole document.
    for (VexoLayer* reloaded : std::initializer_list<VexoLayer*>{fGroup, nullptr}) {
        // A null layer records the whole document. Undoing with no change in between still reads
        // the children back, which is all that this test needs.
        fDoc.PrepUndo(reloaded);
        fDoc.Undo();
        EXPECT_EQ(drawnAt("Inner", 0), "XY");
        EXPECT_EQ(drawnAt("Inner", 10), "YX");
        EXPECT_EQ(drawnAt("InBones", 10), "YX");
        EXPECT_EQ(drawnAt("InBones", 0), "XY");
    }

    // Looked up again, as undoing the whole document leaves fGroup pointing at a layer that has
    // been replaced.
    auto* group = static_cast<GroupLayer*>(LayerNamed(fDoc, "Group"));
    auto* copy = static_cast<GroupLayer*>(fDoc.DuplicateLayer(group, false));
    fDoc.SetCurFrame(10);
    for (const GroupLayer* each : {group, copy})
        EXPECT_EQ(Names(static_cast<GroupLayer*>(each->LayerByName("Inner"))->DrawingOrder()), "YX");
}

TEST_F(GroupLayerTest, ACopysChildFollowsTheCopysCurveAlsoWhenReopened) {
    // B follows a curve of its sibling A. When the group is copied, the link must lead to the
    // copy's own A, or editing the original would move the copy.
    Child("B")->SetFollowingCurve(Child("A"), Child("A")->VectorMesh()->GetCurve(0), 0, false);
    auto* copy = AsGroup(fDoc.DuplicateLayer(fGroup, false));
    ASSERT_NE(copy, fGroup);
    EXPECT_EQ(copy->LayerByName("B")->GetFollowingLayer(), copy->LayerByName("A"));
    EXPECT_EQ(copy->LayerByName("B")->GetFollowingCurve(), copy->LayerByName("A")->VectorMesh()->GetCurve(0));
    // The original's link is left as it was.
    EXPECT_EQ(Child("B")->GetFollowingLayer(), Child("A"));

    const auto reopened = Reloaded(fDoc);
    const auto* reopenedCopy = AsGroup(reopened->LayerByName(copy->Name()));
    ASSERT_NE(reopenedCopy, nullptr);
    EXPECT_EQ(reopenedCopy->LayerByName("B")->GetFollowingLayer(), reopenedCopy->LayerByName("A"));
}

TEST_F(GroupLayerTest, HiddenChildrenKeepTheirFrameButCountInBoundsAndDuration) {
    Child("A")->SetVisible(false);
    Child("A")->fTranslation.SetValue(30, {2, 0, 0});
    fDoc.SetCurFrame(30);
    // A hidden child is not brought to the new frame, though its key at 30 still sets the length
    // of the animation.
    EXPECT_EQ(Child("A")->CurFrame(), 0);
    EXPECT_EQ(Child("B")->CurFrame(), 30);
    EXPECT_EQ(fGroup->AnimDuration(), 30);
    // At frame 30 A has moved 2 units to the side. With boxes 1 unit wide the group reaches from
    // -0.5 to 2.5, which is 3.
    EXPECT_NEAR(fGroup->Bounds(30).Extent().x, 3, 0.1);
}

TEST_F(GroupLayerTest, OldFilesGetTheirMaskShapeAndPhysicsSwitch) {
    // The third argument makes the stream pass for an old file, where the mask was a matter of the
    // group and its first child took the part of the mask.
    TextStream stream("{ group_mask 2 enable_physics true layer_type 7 { } layer_type 7 { } }", Medium::Disk, 22);
    ASSERT_TRUE(fGroup->Load(&stream)) << stream.ErrorMessage();
    ASSERT_EQ(fGroup->CountLayers(), 2);
    EXPECT_EQ(fGroup->Layer(0)->MaskingMode(), MM_ADD_MASK);
    EXPECT_EQ(fGroup->Layer(1)->MaskingMode(), MM_MASKED);
    // The single switch of the old file becomes the value at frame 0 of a setting that can be
    // keyed, without further keys.
    EXPECT_TRUE(fGroup->IsPhysicsEnabled(0));
    EXPECT_FALSE(fGroup->MultiplePhysicsKeys());
}

TEST_F(GroupLayerTest, AShallowUndoKeepsTheChildrenAndTakesBackWhatIsNotWritten) {
    VexoLayer* child = Child("A");
    // With true only the group itself is recorded. The same pointer for A afterwards shows that
    // the children were not made anew.
    fDoc.PrepUndo(fGroup, true);
    KeyOrder(0, "CBA");
    fGroup->fCameraZoom.SetValue(5, 3);
    fDoc.Undo();
    EXPECT_EQ(Child("A"), child);
    EXPECT_FALSE(fGroup->IsLayerOrderingEnabled());
    // The key at frame 5 is gone again, which leaves one.
    EXPECT_EQ(fGroup->fCameraZoom.CountKeys(), 1);
}

TEST(GroupKinds, AbsurdNestingIsAReadError) {
    std::string text;
    // The braces are opened 5000 deep and never closed. Reading has to give up with a message
    // before the recursion uses up the stack.
    for (int depth = 0; depth < 5000; ++depth)
        text += "{ layer_type 3 ";
    TextStream stream(text);
    EXPECT_FALSE(GroupLayer().Load(&stream));
    EXPECT_STRNE(stream.ErrorMessage(), "");
}

TEST(GroupKinds, EachWritesItsOwnSectionAndTimelineRows) {
    // Each row has a piece of text that the type must write, one that it must not write, the
    // number of its timeline rows and the channel of the row at index 2.
    const struct {
        int fType;
        const char* fWritten;
        const char* fLeftOut;
        int fRows;
        int fThirdRow;
    } kinds[] = {
        {LT_GROUP, "\tenable_physics \n", "camera_track", 32, 10085},
        {LT_BONE, "\tgroup_mask 0\n", "enable_physics", 62, 10052},
        {LT_SWITCH, "\tswitch_keys\n", "frame_by_frame", 63, 10082},
        {LT_PARTICLE, "\tparticle_activation \n", "group_mask", 33, 10090},
        {LT_NOTE, "\tnote_text \"Empty note.\"\n", "sub-layers", 30, 10000},
        {LT_PATCH, "\ttarget_layer -1\n", "target_layer_uuid", 30, 10000},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.fType);
        const auto layer = VexoLayer::CreateLayer(kind.fType);
        const std::string text = SavedText(*layer);
        EXPECT_THAT(text, HasSubstr(kind.fWritten));
        EXPECT_THAT(text, Not(HasSubstr(kind.fLeftOut)));
        const auto copy = VexoLayer::CreateLayer(kind.fType);
        TextStream stream(text);
        ASSERT_TRUE(copy->Load(&stream)) << stream.ErrorMessage();
        // Saving, reading and saving again must give the same text, so nothing that a type writes
        // is lost or altered by its own reader.
        EXPECT_EQ(SavedText(*copy), text);

        VexoLayerChannel row;
        layer->GetChannelInfo(2, &row);
        EXPECT_EQ(layer->NumChannels(), kind.fRows);
        EXPECT_EQ(row.channelID, kind.fThirdRow);
    }
}

TEST(GroupKinds, ASwitchIsAlsoABranchOfEachKindThatItBuildsOn) {
    std::vector<QK_Message> nodes;
    VexoLayer::CreateLayer(LT_SWITCH)->GatherMediaFileDescriptors(&nodes);
    std::vector<int> types;
    for (const QK_Message& node : nodes)
        types.push_back(node.GetOr("LayerType", 0));
    // The nodes nest like brackets: the switch opens first, then the kinds that it builds on, and
    // they close in the opposite order, which gives three openings and three closings.
    EXPECT_THAT(types, ElementsAre(5, 4, 3, 3, 4, 5));
}

TEST(GroupKinds, AGroupRenumbersItsOwnParentBone) {
    VexoDoc doc;
    auto* rig = NewLayer<BoneLayer>(doc, "Rig");
    for (int i = 0; i < 3; ++i)
        rig->Skeleton()->AddBone(0);
    VexoLayer* group = NewLayer<GroupLayer>(doc, "Group", rig);
    // The bones are 0, 1 and 2. When bone 0 goes, the bone that was 2 becomes 1, and the group has
    // to follow it to stay on the same bone.
    group->SetLayerParentBone(2);
    group->DeleteParentBone(0);
    EXPECT_EQ(group->LayerParentBone(), 1);
}

}  // namespace
