/*
 * Exercises storing, moving and deleting stop points, which are keys that stand at one frame on
 * several channels, first for the document's camera and then for a layer. Each store test follows
 * one path: set keys, read which channels have a key at the frame, describe the wanted state in an
 * edit, store it, then compare key frames, values and holds. The reading must come before the
 * store, because it tells the store which channels took part before the edit. The page and box set
 * up by the fixture class are shared by the tests.
 */
#include "engine/story/stop_point_store.h"

#include "story_fixture.h"

using testing::ElementsAre;

namespace {

class StopPointStore : public StoryTest {
protected:
    StopPointStore() {
        // The tests compare exact key lists per channel, such as a zoom key at 10 beside a track
        // without one, so keys must not be spread to sibling channels.
        PlixUtils::SetKeyframeSynchronization(fPage, false);
        PlixUtils::SetKeyframeSynchronization(fBox, false);
    }

    /// Keys on all three camera channels at frame 10, with hold 3 and a step interpolation.
    void KeyCameraAt10() {
        fDoc->fCameraTrack.SetValue(10, QK_Vector3(1, 2, 5));
        fDoc->fCameraZoom.SetValue(10, 3);
        fDoc->fCameraRoll.SetValue(10, 0.5f);
        for (AnimChannel* channel :
             {(AnimChannel*)&fDoc->fCameraTrack, (AnimChannel*)&fDoc->fCameraZoom, (AnimChannel*)&fDoc->fCameraRoll}) {
            // The present setting is read first, so that writing it back changes nothing but the
            // mode and the hold.
            InterpSetting interp;
            channel->GetKeyInterp(10, interp);
            interp.interpMode = INTERP_STEP;
            interp.hold = 3;
            channel->SetKeyInterp(10, interp);
        }
    }

    /// As the panel shows the camera at `frame`, moved to `to`.
    CameraStopPointEdit Shown(int frame, int to) const {
        // The "changed" flags and the pause flag are not set here. A test raises just the ones it
        // means, so an edit straight from here asks for a move at most.
        CameraStopPointEdit edit;
        edit.fOldFrame = frame;
        edit.fNewFrame = to;
        edit.fPosition = fDoc->fCameraTrack.GetValue(frame).XY();
        edit.fZoom = fDoc->fCameraZoom.GetValue(frame);
        edit.fRoll = fDoc->fCameraRoll.GetValue(frame);
        edit.fHold = InterpAt(fDoc->fCameraTrack, frame).hold;
        return edit;
    }

    // Initialized after the base class has built fPanel and before the constructor body, which
    // already uses it.
    VexoLayer* fBox = Box(2, 1, {}, fPanel);
};

TEST_F(StopPointStore, MovingACameraStopPointTakesValuesAndInterpolationAlong) {
    KeyCameraAt10();
    fDoc->fCameraTrack.SetValue(30, QK_Vector3(9, 9, 9));
    // The keys at 10 go to 20, while the unrelated track key at 30 stays. The key at 0 was there
    // before the test set any.
    StoreCameraStopPoint(*fDoc, CameraKeysAt(*fDoc, 10), Shown(10, 20));
    EXPECT_THAT(KeyFrames(fDoc->fCameraTrack), ElementsAre(0, 20, 30));
    EXPECT_THAT(KeyFrames(fDoc->fCameraRoll), ElementsAre(0, 20));
    EXPECT_EQ(fDoc->fCameraTrack.GetValue(20), QK_Vector3(1, 2, 5));
    EXPECT_EQ(fDoc->fCameraZoom.GetValue(20), 3);
    EXPECT_EQ(fDoc->fCameraRoll.GetValue(20), 0.5f);
    EXPECT_EQ(InterpAt(fDoc->fCameraZoom, 20).interpMode, INTERP_STEP);
    EXPECT_EQ(InterpAt(fDoc->fCameraRoll, 20).hold, 3);
}

TEST_F(StopPointStore, OnlyTheSectionsThatHadKeysOrWereEditedAreWritten) {
    fDoc->fCameraZoom.SetValue(10, 3);
    // At frame 10 just the zoom has a key, so the move to 15 writes the zoom and leaves the other
    // two channels with their key at 0.
    StoreCameraStopPoint(*fDoc, CameraKeysAt(*fDoc, 10), Shown(10, 15));
    EXPECT_THAT(KeyFrames(fDoc->fCameraZoom), ElementsAre(0, 15));
    EXPECT_THAT(KeyFrames(fDoc->fCameraTrack), ElementsAre(0));
    EXPECT_THAT(KeyFrames(fDoc->fCameraRoll), ElementsAre(0));

    // A hold edit keys every section but the roll, whose control is untouched; X alone then keys the track again.
    CameraStopPointEdit hold = Shown(15, 15);
    hold.fHold = 4;
    hold.fHoldChanged = true;
    StoreCameraStopPoint(*fDoc, CameraKeysAt(*fDoc, 15), hold);
    EXPECT_THAT(KeyFrames(fDoc->fCameraTrack), ElementsAre(0, 15));
    EXPECT_THAT(KeyFrames(fDoc->fCameraRoll), ElementsAre(0));
    EXPECT_EQ(InterpAt(fDoc->fCameraTrack, 15).hold, 4);

    // Read again after the store above, so that the edit starts from the hold of 4 now at frame
    // 15.
    CameraStopPointEdit x = Shown(15, 15);
    x.fPosition.x = 7;
    x.fPositionChanged = true;
    // Frame 0 lies outside the stop point, but its selected key receives the edited X as well.
    fDoc->fCameraTrack.SetKeySelected(0, true);
    StoreCameraStopPoint(*fDoc, CameraKeysAt(*fDoc, 15), x);
    EXPECT_EQ(fDoc->fCameraTrack.GetValue(15).x, 7);
    EXPECT_EQ(fDoc->fCameraTrack.GetValue(0).x, 7) << "selected keys take an edited value";
    // An edit of X alone must not reset the hold that the earlier edit gave the zoom.
    EXPECT_EQ(InterpAt(fDoc->fCameraZoom, 15).hold, 4);
}

TEST_F(StopPointStore, APausePointKeysEverySectionWithTheHoldOfAPause) {
    fDoc->fCameraZoom.SetValue(10, 3);
    // Old and new frame are equal, so nothing moves. The pause flag by itself makes the track gain
    // a key, while the roll, which had none, stays without.
    CameraStopPointEdit pause = Shown(10, 10);
    pause.fPause = true;
    StoreCameraStopPoint(*fDoc, CameraKeysAt(*fDoc, 10), pause);
    EXPECT_EQ(InterpAt(fDoc->fCameraTrack, 10).hold, kPausePointHold);
    EXPECT_EQ(InterpAt(fDoc->fCameraZoom, 10).hold, kPausePointHold);
    EXPECT_FALSE(fDoc->fCameraRoll.HasKey(10));
}

TEST_F(StopPointStore, DeletingTakesOnlyTheKeysThatWereThere) {
    KeyCameraAt10();
    fDoc->fCameraZoom.SetValue(12, 1);
    // The first flag stands for the track and the second for the zoom. With the second false, the
    // zoom keeps its key at 10 although one exists there.
    DeleteCameraStopPoint(*fDoc, 10, {true, false, true});
    EXPECT_THAT(KeyFrames(fDoc->fCameraTrack), ElementsAre(0));
    EXPECT_THAT(KeyFrames(fDoc->fCameraZoom), ElementsAre(0, 10, 12));
}

TEST_F(StopPointStore, MovingAnObjectStopPointMovesAllSixKeys) {
    fBox->SetTimingOffset(10);  // Document frame 20 is layer frame 30.
    fBox->fTranslation.SetValue(30, QK_Vector3(1, 2, 3));
    fBox->fScale.SetValue(30, QK_Vector3(2, 2, 2));
    fBox->fRotationZ.SetValue(30, 1);
    fBox->fVisibility.SetValue(30, false);
    fBox->fAlpha.SetValue(30, 0.375f);
    fBox->fBlur.SetValue(30, 0.01f);
    const ObjectStopPointKeys had = ObjectKeysAt(*fBox, 30);
    ASSERT_TRUE(had.fTranslation && had.fScale && had.fRotation && had.fVisibility && had.fAlpha && had.fBlur);

    // The frames are layer frames: the keys stand at 30 and go to 40. The scale is given as X and
    // Y only, differing from the stored (2, 2, 2) in Y.
    ObjectStopPointEdit edit{30, 30, 40, true, false, 0.01f, 0.375f, {1, 2, 3}, {2, 3}, 1};
    edit.fScaleChanged = true;
    StoreObjectStopPoint(*fDoc, *fBox, had, edit);
    for (const AnimChannel* channel : std::initializer_list<const AnimChannel*>{
             &fBox->fTranslation, &fBox->fScale, &fBox->fRotationZ, &fBox->fVisibility, &fBox->fAlpha, &fBox->fBlur})
        EXPECT_THAT(KeyFrames(*channel), ElementsAre(0, 40));
    // Z ends up at 3 along with Y, although the edit carries no Z.
    EXPECT_EQ(fBox->fScale.GetValue(40), QK_Vector3(2, 3, 3));
    EXPECT_FALSE(fBox->fVisibility.GetValue(40));
    EXPECT_EQ(fBox->fAlpha.GetValue(40), 0.375f);

    // The keys are looked up again at 40, since those found earlier described frame 30.
    DeleteObjectStopPoint(*fBox, 40, ObjectKeysAt(*fBox, 40));
    EXPECT_THAT(KeyFrames(fBox->fBlur), ElementsAre(0));
}

TEST_F(StopPointStore, AFixedPanelKeepsItsMovesAtFrameZero) {
    // Precondition of the test: on a panel that can be animated, the position would not be bound
    // to frame 0.
    ASSERT_FALSE(PlixUtils::IsAnimatable(fPanel));
    ObjectStopPointEdit edit{12, 12, 12, false, true, 0, 0.5f, {4, 0, 0}, {1, 1}, 0};
    // Both edits are made at frame 12, but only the opacity gets a key there. The position goes
    // into the key at 0, and the scale, not flagged, is left alone.
    edit.fPositionChanged = edit.fOpacityChanged = true;
    StoreObjectStopPoint(*fDoc, *fPanel, ObjectKeysAt(*fPanel, 12), edit);
    EXPECT_THAT(KeyFrames(fPanel->fTranslation), ElementsAre(0));
    EXPECT_EQ(fPanel->fTranslation.GetValue(0).x, 4);
    EXPECT_THAT(KeyFrames(fPanel->fAlpha), ElementsAre(0, 12));
    EXPECT_THAT(KeyFrames(fPanel->fScale), ElementsAre(0));
}

}  // namespace
