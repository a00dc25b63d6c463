/*
 * Tests three commands that work on the selected layers: shaking them, toggling their visibility
 * in sequence and setting their start frame. SelectBoxes makes the boxes and selects them, a
 * command is run on the document, and the resulting key frames, values or timing offsets are
 * compared. The commands start from the document's current frame, or from the frame they are
 * given. Undo is checked along with two of them.
 */
#include "engine/story/layer_shake.h"
#include "engine/story/layer_start_frame.h"
#include "engine/story/visibility_sequence.h"
#include "story_fixture.h"
#include "tests/support/found.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

class LayerAnimation : public StoryTest {
protected:
    /// Selected in this order, each a 2 by 1 box in the panel.
    std::vector<VexoLayer*> SelectBoxes(int count) {
        std::vector<VexoLayer*> boxes;
        for (int index = 0; index < count; ++index) {
            boxes.push_back(Box(2, 1, {}, fPanel));
            boxes.back()->SetName(("Box " + std::to_string(index)).c_str());
            // The first box replaces the selection and the others extend it. A second call
            // therefore starts afresh, although earlier boxes remain in the panel.
            fDoc->SetSelLayer(boxes.back(), index > 0);
        }
        return boxes;
    }

    // Starts from the default seed, so the random offsets are the same on each run.
    std::mt19937 fRandom;
};

TEST_F(LayerAnimation, ShakeKeysAGridWithRandomOffsetsBetweenUnshakenEnds) {
    VexoLayer* box = First(SelectBoxes(1));
    box->fTranslation.SetValue(17, QK_Vector3());  // Inside the range, and not on the grid.
    fDoc->SetCurFrame(10);
    // Taken before the shake, which removes the key at 17 and with it the curve the offsets are
    // measured from.
    std::vector<QK_Vector3> unshaken;
    for (int frame = 0; frame <= 25; ++frame)
        unshaken.push_back(box->fTranslation.GetValue(frame));
    ShakeSelectedLayers(*fDoc, {15, 90, 50}, fRandom);

    // The shake lasts 15 frames from 10 with a step of 2. Frame 0 is the key the box had already,
    // and 25 is off the grid but keyed as the unshaken end.
    const std::vector<int> grid = {0, 10, 12, 14, 16, 18, 20, 22, 24, 25};
    for (const AnimChannel* channel :
         std::initializer_list<const AnimChannel*>{&box->fTranslation, &box->fScale, &box->fRotationZ, &box->fShear})
        EXPECT_THAT(KeyFrames(*channel), ElementsAreArray(grid));
    EXPECT_EQ(box->fTranslation.GetValue(10), unshaken[10]);
    EXPECT_EQ(box->fTranslation.GetValue(25), unshaken[25]);
    EXPECT_EQ(box->fScale.GetValue(10), QK_Vector3(1, 1, 1));
    // The two ends are left out, as they must not be shaken.
    for (int frame = 12; frame < 25; frame += 2) {
        // The box is 2 by 1: at intensity 50 it moves by up to 0.0385 in x and y, and scales by up to 13 %.
        const float moved = std::abs(box->fTranslation.GetValue(frame).y - unshaken[frame].y);
        EXPECT_LE(moved, 0.0386f) << frame;
        EXPECT_GT(moved, 0) << frame;
        EXPECT_LE(std::abs(box->fScale.GetValue(frame).y - 1), 0.131f) << frame;
        EXPECT_NE(box->fRotationZ.GetValue(frame), 0) << frame;
    }
    EXPECT_TRUE(fDoc->IsDirty());
    // One undo takes back all four channels. The box is then looked up again by name.
    fDoc->Undo();
    EXPECT_THAT(KeyFrames(LayerNamed(*fDoc, "Box 0")->fShear), ElementsAre(0));
}

TEST_F(LayerAnimation, ShakeStepsFollowSpeedAndStayInsideTheDuration) {
    struct Case {
        ShakeSettings fSettings;
        int fStep;
    };
    // Speed 0 gives half the duration, rounded down: 15 / 2 is 7 and 6 / 2 is 3. Half is no upper
    // limit, though, since speed 50 gives 8 for a duration of 15.
    for (const Case& c : {Case{{15, 0, 50}, 15 / 2}, Case{{15, 50, 50}, 8}, Case{{15, 90, 50}, 2},
                          Case{{15, 100, 50}, 1}, Case{{6, 0, 50}, 3}, Case{{5, 100, 0}, 1}})
        EXPECT_EQ(ShakeStep(c.fSettings), c.fStep) << c.fSettings.fSpeed << " " << c.fSettings.fDuration;

    VexoLayer* box = First(SelectBoxes(1));
    ShakeSelectedLayers(*fDoc, {6, 0, 0}, fRandom);
    // The step of 3 leaves room for one shaken key between the two ends.
    EXPECT_THAT(KeyFrames(box->fScale), ElementsAre(0, 3, 6));
    // At intensity 0 the mean size 1.5 still gives a shake of up to 0.0015.
    EXPECT_LE(std::abs(box->fTranslation.GetValue(3).x), 0.0015f);
}

TEST_F(LayerAnimation, PagesFixedPanelsAndLockedLayersAreLeftAlone) {
    VexoLayer* locked = First(SelectBoxes(1));
    locked->SetLocked(true);
    fDoc->SetSelLayer(fPage, true);
    fDoc->SetSelLayer(fPanel, true);
    ShakeSelectedLayers(*fDoc, {}, fRandom);
    SequenceSelectedVisibility(*fDoc, {}, fRandom);
    // This command treats the panel differently from the other two: it is moved in time, but gets
    // no keys.
    SetSelectedLayersStartFrame(*fDoc, 20);
    for (const VexoLayer* layer : {fPage, fPanel, locked}) {
        EXPECT_THAT(KeyFrames(layer->fTranslation), ElementsAre(0)) << layer->Name();
        EXPECT_THAT(KeyFrames(layer->fVisibility), ElementsAre(0)) << layer->Name();
    }
    EXPECT_EQ(locked->TimingOffset(), 0) << "it starts with its panel";
    EXPECT_EQ(LayerStartFrame(*fPanel), 20) << "a panel may move in time";
}

TEST_F(LayerAnimation, VisibilityTogglesLayersOneAfterAnother) {
    struct Case {
        VisibilitySequence fSequence;
        std::vector<int> fFirst, fSecond;  // Visibility keys of the first and second selected box.
    };
    // Boxes toggle in steps of 5 from frame 0, where the key already exists, so a toggle there
    // adds none. Top to bottom, the first of three boxes comes last, at 10. With the last setting
    // on, the step is 6 and a box toggles back as the next one starts. A fade of 2 moves the
    // second toggle to 7.
    const Case cases[] = {
        {{5, VisibilityOrder::BottomToTop, 0, false}, {0}, {0, 5}},
        {{5, VisibilityOrder::TopToBottom, 0, false}, {0, 10}, {0, 5}},
        {{5, VisibilityOrder::BottomToTop, 0, true}, {0, 6}, {0, 6, 12}},
        {{5, VisibilityOrder::BottomToTop, 2, false}, {0}, {0, 7}},
    };
    for (const Case& c : cases) {
        std::vector<VexoLayer*> boxes = SelectBoxes(3);
        SequenceSelectedVisibility(*fDoc, c.fSequence, fRandom);
        EXPECT_THAT(KeyFrames(boxes[0]->fVisibility), ElementsAreArray(c.fFirst));
        EXPECT_THAT(KeyFrames(boxes[1]->fVisibility), ElementsAreArray(c.fSecond));
    }
}

TEST_F(LayerAnimation, AFadeEndsAtTheToggle) {
    VexoLayer* box = First(SelectBoxes(1));
    box->fVisibility.SetValue(0, false);
    fDoc->SetCurFrame(20);
    SequenceSelectedVisibility(*fDoc, {5, VisibilityOrder::Random, 4, false}, fRandom);
    // The box becomes visible 4 frames early, 20 - 4 = 16, so that the fade can be seen and alpha
    // reaches 1 on the current frame.
    EXPECT_THAT(KeyFrames(box->fVisibility), ElementsAre(0, 16));
    EXPECT_TRUE(box->fVisibility.GetValue(16));
    EXPECT_EQ(box->fAlpha.GetValue(16), 0);
    EXPECT_EQ(box->fAlpha.GetValue(20), 1);
    EXPECT_EQ(fDoc->CurFrame(), 20);
}

TEST_F(LayerAnimation, StartFramesAreDocumentFramesWhateverTheParentsOffsets) {
    std::vector<VexoLayer*> boxes = SelectBoxes(2);
    fPanel->SetTimingOffset(-10);
    boxes[0]->SetTimingOffset(-5);
    // Offsets add up along the parents: -10 and -5 make the box start at document frame 15.
    EXPECT_EQ(LayerStartFrame(*boxes[0]), 15);
    fDoc->SetSelLayer(fPage, true);
    SetSelectedLayersStartFrame(*fDoc, 30);
    // The panel already accounts for 10 of the 30 frames, which leaves -20 for the box itself.
    EXPECT_EQ(boxes[0]->TimingOffset(), -20);
    EXPECT_EQ(LayerStartFrame(*boxes[0]), 30);
    EXPECT_EQ(LayerStartFrame(*boxes[1]), 30);
    EXPECT_EQ(fPage->TimingOffset(), 0);
    fDoc->Undo();  // One step a layer.
    // Box 1 was set last and is undone first. It falls back to the panel's 10, while Box 0 keeps
    // its 30.
    EXPECT_EQ(LayerStartFrame(*LayerNamed(*fDoc, "Box 1")), 10);
    EXPECT_EQ(LayerStartFrame(*LayerNamed(*fDoc, "Box 0")), 30);
}

}  // namespace
