#include <utility>

#include "engine/layer/base/camera_transform.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/story/playback_timing.h"
#include "engine/story/stop_points.h"
#include "story_fixture.h"

using testing::ElementsAre;

namespace {

using StoryTiming = StoryTest;

TEST_F(StoryTiming, DurationsFollowTheAnimationUnlessFixed) {
    EXPECT_EQ(PlixUtils::PanelDuration(fPanel), 24);
    fDoc->Layer(0)->Metadata()->Set(kDefaultPanelDurationKey, 30);
    fPanel->fAlpha.AddKey(40);
    EXPECT_EQ(PlixUtils::PanelDuration(fPanel, true), 30);
    EXPECT_EQ(PlixUtils::PanelDuration(fPanel), 40);

    Box(1, 1, {}, fPanel)->fRotationZ.AddKey(48);
    Box(1, 1, {}, fPage)->fTranslation.AddKey(60);
    EXPECT_EQ(PlixUtils::PageDuration(fPage), 60);
    fPanel->SetTimingOffset(-20);
    EXPECT_EQ(PlixUtils::PanelDuration(fPanel), 48);
    EXPECT_EQ(PlixUtils::PageDuration(fPage), 68);
    PlixUtils::SetPageDuration(fPage, 10);
    PlixUtils::UpdateDocumentDuration(fDoc);
    EXPECT_EQ(fDoc->EndFrame(), 10);
}

TEST_F(StoryTiming, OnlyAnimatableLayersHaveTheirKeysSynchronized) {
    PlixUtils::SynchronizeKeyframes(5, fPanel);
    EXPECT_FALSE(fPanel->fBlur.HasKey(5));
    PlixUtils::SetAnimatable(fPanel, true);
    PlixUtils::SynchronizeKeyframes(5, fPanel);
    PlixUtils::SynchronizeKeyframes(6, fPage);
    EXPECT_TRUE(fPanel->fScale.HasKey(5) && fDoc->fCameraRoll.HasKey(6));

    PlixUtils::SetPagePresentationMode(fPage, true);
    EXPECT_FALSE(PlixUtils::IsAnimatable(fPanel));
    EXPECT_TRUE(PlixUtils::IsAnimatable(Box(1, 1, {}, fPanel)));
    PlixUtils::SetAnimatable(fPanel, false);
    EXPECT_FALSE(fPanel->fScale.HasKey(5));
}

TEST_F(StoryTiming, PlaybackLaysPagesEndToEndAndPutsThemBack) {
    PlixUtils::SetPageDuration(fPage, 48);
    fPage->Metadata()->Set(kTransitionKey, 100);
    fDoc->fCameraZoom.SetValue(80, 4);
    const float zoomOnLastFrame = fDoc->fCameraZoom.GetValue(47);
    PlixUtils::AddPage(fDoc)->SetVisible(false);
    PlixUtils::SetPageDuration(PlixUtils::AddPage(fDoc), 24);
    fDoc->fCameraRoll.SetValue(10, 1);
    PlixUtils::SetPageDuration(PlixUtils::AddPage(fDoc), 60);
    PlixUtils::SetCurrentPage(fDoc, 2);
    PlixUtils::UpdateDocumentDuration(fDoc);
    const std::string before = DocumentText(*fDoc);
    {
        const PlaybackTiming timing(*fDoc);
        const AnimString& pages = *PlixUtils::PageSwitch(fDoc)->SwitchValues();
        EXPECT_THAT(KeyFrames(pages), ElementsAre(0, 1, 49, 73));
        EXPECT_EQ(fDoc->EndFrame(), 133);
        EXPECT_EQ(std::pair(InterpAt(pages, 1).interpMode, InterpAt(pages, 1).hold), std::pair(100, 12));
        EXPECT_EQ(InterpAt(pages, 49).hold, 0);
        EXPECT_NEAR(fDoc->fCameraZoom.GetValue(48), zoomOnLastFrame, 1e-5);
        EXPECT_EQ(fDoc->fCameraZoom.GetValue(49), 2);
        EXPECT_EQ(fDoc->fCameraRoll.GetValue(59), 1);
        EXPECT_EQ(fDoc->fCameraRoll.GetValue(72), 1);
        fDoc->SetCurFrame(80);
        EXPECT_EQ(PlixUtils::CurrentPage(fDoc)->CurFrame(), 7);
    }
    EXPECT_EQ(DocumentText(*fDoc), before);
}

// The range is the story's own, as it was saved or as the program set it: a new story starts at frame 0, and one saved
// by hand may be longer or shorter than its page. The layout borrows it while it lasts.
TEST_F(StoryTiming, LaidBackPagesLeaveTheStoryItsRange) {
    PlixUtils::SetPageDuration(fPage, 24);
    PlixUtils::SetPageDuration(PlixUtils::AddPage(fDoc), 20);
    PlixUtils::SetCurrentPage(fDoc, 0);
    for (const auto& range : {std::pair(0, 24), std::pair(1, 240), std::pair(5, 12), std::pair(1, 0)}) {
        fDoc->SetStartFrame(range.first);
        fDoc->SetEndFrame(range.second);
        {
            const PlaybackTiming timing(*fDoc);
            EXPECT_EQ(std::pair(fDoc->StartFrame(), fDoc->EndFrame()), std::pair(1, 45));
        }
        EXPECT_EQ(std::pair(fDoc->StartFrame(), fDoc->EndFrameValue()), range);
    }
}

TEST_F(StoryTiming, KeysThatStandTogetherShareTheLongestHold) {
    PlixUtils::SetCameraPausePoint(fDoc, 10);
    PlixUtils::SetCameraPausePoint(fDoc, 30);
    SetHolds({&fDoc->fCameraZoom}, 30, 12);
    VexoLayer* art = Box(1, 1, {}, fPanel);
    PlixUtils::SynchronizeKeyframes(10, art);
    SetHolds({&art->fTranslation}, 10, 8);

    PlixUtils::SyncStopPointHoldValues(fDoc, true, true);
    EXPECT_EQ(InterpAt(fDoc->fCameraTrack, 10).hold, kPausePointHold);
    EXPECT_EQ(InterpAt(fDoc->fCameraTrack, 30).hold, 12);
    EXPECT_EQ(InterpAt(art->fRotationZ, 10).hold, 8);
}

TEST_F(StoryTiming, DeletingSelectedKeysSparesLockedLayersAndCanBeUndone) {
    for (const bool locked : {false, true}) {
        VexoLayer* floater = Box(1, 1, {}, fPage);
        floater->fScale.AddKey(10);
        floater->SetLocked(locked);
    }
    const auto hasKey = [this](int index) { return PlixUtils::GetFloater(fPage, index)->fScale.HasKey(10); };
    EXPECT_FALSE(PlixUtils::DeleteSelectedKeys(fDoc));
    EXPECT_FALSE(fDoc->IsUndoable());

    PlixUtils::SelectAll(fDoc);
    EXPECT_EQ(fDoc->SelLayer(), fPanel);
    for (VexoLayer* layer : fDoc->SelectedLayers())
        layer->SelectLayerKey(10, true);
    EXPECT_TRUE(PlixUtils::DeleteSelectedKeys(fDoc));
    EXPECT_EQ(std::pair(hasKey(0), hasKey(1)), std::pair(false, true));
    fDoc->Undo();
    EXPECT_TRUE(hasKey(0));
}

TEST_F(StoryTiming, TheAutomaticCameraVisitsEachLayerInTurn) {
    PlixUtils::SetPanelDuration(fPanel, 48);
    VexoLayer* near = Box(2, 10, {1, 0}, fPage);
    PlixUtils::SetImmuneToAutoCamera(Box(1, 1, {5, 5}, fPage), true);
    NewLayer(*fDoc, LT_AUDIO, "Sound", fPage);
    VexoLayer* far = Box(20, 0.1f, {21, 0}, fPage);
    far->SetEditOnly(true);
    PlixUtils::SetPagePresentationMode(fPage, true);
    fDoc->fCameraTrack.AddKey(500);

    PlixUtils::AutoCamera(fDoc, fPage, {}, 0);
    EXPECT_THAT(KeyFrames(fDoc->fCameraTrack), ElementsAre(0, 48 + 12, 60 + 24 + 48));
    EXPECT_EQ(InterpAt(fDoc->fCameraZoom, 0).hold, 48);
    EXPECT_THAT(fDoc->fCameraTrack.GetValue(132), IsAt(21, 0));
    EXPECT_EQ(near->TimingOffset(), -60);
    EXPECT_THAT(KeyFrames(near->fAlpha), ElementsAre(-12, 0, 24, 36));
    EXPECT_EQ(far->fAlpha.CountKeys(), 1);

    // Through the camera, the tall layer fills the height and the wide one the width, but for the margin.
    VexoGlobals::PlixViewMode = PLIX_VIEW_CAMERA;
    QK_Matrix camera;
    near->GetFullTransform(70, &camera, fDoc);
    EXPECT_THAT(camera.Transformed(QK_Vector2(0, 5)), IsAt(0, 1 / 1.1));
    far->GetFullTransform(140, &camera, fDoc);
    EXPECT_THAT(camera.Transformed(QK_Vector2(10, 0)), IsAt(fDoc->AspectRatio() / 1.1, 0));

    PlixUtils::AutoCamera(fDoc, fPage, {.fTargetsOnly = true, .fPausePoints = true}, 0);
    EXPECT_THAT(KeyFrames(fDoc->fCameraTrack), ElementsAre(0, 24));
    EXPECT_THAT(fDoc->fCameraTrack.GetValue(24), IsAt(21, 0));
}

// The timeline can drag a page's first camera keys away from its frame 0. While the page is edited, its camera then
// rests at its first key until that key's frame; so it must in playback, on the first page as on a later one, instead
// of gliding over from where the page before left it, or from the page that was current when playing began.
TEST_F(StoryTiming, APageCameraWhoseKeysWereDraggedLaterRestsAtItsFirstKeyUntilThen) {
    PlixUtils::SetPageDuration(fPage, 24);
    fDoc->fCameraTrack.SetValue(20, {-0.8f, 0, 5});
    fDoc->fCameraTrack.SetKeyWhen(0, 8);
    PlixUtils::SetPageDuration(PlixUtils::AddPage(fDoc), 48);
    PlixUtils::SetCurrentPage(fDoc, 1);
    fDoc->fCameraTrack.SetValue(30, {0.8f, 0.3f, 5});
    fDoc->fCameraTrack.SetValue(0, {0.5f, -0.4f, 5});
    fDoc->fCameraTrack.SetKeyWhen(0, 12);
    fDoc->fCameraTrack.SetValue(40, {0.2f, 0.3f, 5});
    const auto edited = [&](int frame) { return fDoc->fCameraTrack.GetValue(frame); };
    constexpr int kSecondPageFrames[] = {0, 15, 30, 35};
    std::vector<QK_Vector3> second;
    for (const int frame : kSecondPageFrames)
        second.push_back(edited(frame));
    PlixUtils::SetCurrentPage(fDoc, 0);
    const std::vector<QK_Vector3> first = {edited(0), edited(8)};
    PlixUtils::SetCurrentPage(fDoc, 1);

    const PlaybackTiming timing(*fDoc);
    EXPECT_THAT(fDoc->fCameraTrack.GetValue(1), IsAt(first[0].x, first[0].y));
    EXPECT_THAT(fDoc->fCameraTrack.GetValue(5), IsAt(first[1].x, first[1].y));
    for (size_t i = 0; i < second.size(); ++i) {
        SCOPED_TRACE(kSecondPageFrames[i]);
        EXPECT_THAT(fDoc->fCameraTrack.GetValue(25 + kSecondPageFrames[i]), IsAt(second[i].x, second[i].y));
    }
}

/// How a page's camera moves from key to key, in a test of laid-out pages.
struct CameraCurve {
    const char* fName;
    int fMode;
    float fVal1 = 0.1f;
    float fVal2 = 0.5f;
    float fHandleAngle = 0;  // of Bezier keys, leaving and arriving
};

/// Keys the edited page's camera at page frames 0, 10 and `lastKey` in the curve's way, the middle one held for
/// three frames.
void KeyCamera(VexoDoc& doc, const CameraCurve& curve, int lastKey) {
    const int frames[] = {0, 10, lastKey};
    const float zooms[] = {2, 3.1f, 4};
    for (int i = 0; i < 3; ++i) {
        doc.fCameraZoom.SetValue(frames[i], zooms[i]);
        doc.fCameraTrack.SetValue(frames[i], {0.3f * static_cast<float>(i), -0.2f * zooms[i], 5});
        doc.fCameraRoll.SetValue(frames[i], 0.4f * static_cast<float>(i * i));
        for (AnimChannel* channel :
             {static_cast<AnimChannel*>(&doc.fCameraZoom), static_cast<AnimChannel*>(&doc.fCameraTrack),
              static_cast<AnimChannel*>(&doc.fCameraRoll)}) {
            channel->SetKeyInterp(frames[i], curve.fMode, curve.fVal1, curve.fVal2);
            InterpSetting interp = InterpAt(*channel, frames[i]);
            interp.hold = i == 1 ? 3 : 0;
            interp.SetBezierOutAngle(-1, curve.fHandleAngle);
            interp.SetBezierInAngle(-1, -curve.fHandleAngle);
            channel->SetKeyInterp(frames[i], interp);
        }
    }
}

template <class Value>
float Distance(const Value& a, const Value& b) {
    if constexpr (std::is_same_v<Value, float>)
        return std::fabs(a - b);
    else
        return (a - b).Mag();
}

/// The largest difference between two cameras, element by element: the lean into a move turns the view and widens it.
float Distance(const QK_Matrix& a, const QK_Matrix& b) {
    float largest = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            largest = std::max(largest, std::fabs(a.m[row][column] - b.m[row][column]));
    return largest;
}

/// The largest difference between the page's own curve and the laid-out one over the page's frames.
template <class Channel>
float LargestDeparture(const std::vector<decltype(Channel().GetValue(0))>& own, const Channel& laidOut, int start) {
    float largest = 0;
    for (size_t frame = 0; frame < own.size(); ++frame)
        largest = std::max(largest, Distance(laidOut.GetValue(start + static_cast<int>(frame)), own[frame]));
    return largest;
}

TEST_F(StoryTiming, ALaidOutPageMovesItsCameraAsItsEditViewDoes) {
    constexpr int kDuration = 24;
    const CameraCurve kCurves[] = {
        {"linear", INTERP_LINEAR},   {"smooth", INTERP_SMOOTH},        {"ease", INTERP_EASE},
        {"step", INTERP_STEP},       {"noisy", INTERP_NOISY, 0.3f, 2}, {"cycle", INTERP_CYCLE, 0.1f, 4},
        {"ease in", INTERP_EASE_IN}, {"ease out", INTERP_EASE_OUT},    {"bezier", INTERP_BEZIER, 0.1f, 0.5f, 0.7f},
        {"bounce", INTERP_BOUNCE},   {"elastic", INTERP_ELASTIC},
    };
    // The last key inside the page, on its last frame, on the first frame of the next page and past it.
    constexpr int kLastKeys[] = {18, kDuration - 1, kDuration, 40};
    for (const CameraCurve& curve : kCurves) {
        for (const int lastKey : kLastKeys) {
            // On the first page, and on the second after a page that ends elsewhere.
            for (const int page : {0, 1}) {
                SCOPED_TRACE(testing::Message() << curve.fName << ", last key " << lastKey << ", page " << page);
                const auto story = NewStory(3);
                const ScopedValue edited(VexoGlobals::CurrentDocument, story.get());
                VexoDoc& doc = *story;
                for (int other = 0; other < 3; ++other) {
                    PlixUtils::SetPageDuration(PlixUtils::GetPage(&doc, other), kDuration);
                    PlixUtils::SetCurrentPage(&doc, other);
                    doc.fCameraZoom.SetValue(0, 1.5f + static_cast<float>(other));
                    doc.fCameraRoll.SetValue(0, -0.5f);
                }
                PlixUtils::SetCurrentPage(&doc, page);
                KeyCamera(doc, curve, lastKey);
                std::vector<float> zoom, roll;
                std::vector<QK_Vector3> track;
                std::vector<QK_Matrix> seen;  // through the camera, which leans into the moves between its keys
                for (int frame = 0; frame < kDuration; ++frame) {
                    zoom.push_back(doc.fCameraZoom.GetValue(frame));
                    track.push_back(doc.fCameraTrack.GetValue(frame));
                    roll.push_back(doc.fCameraRoll.GetValue(frame));
                    seen.push_back(CameraTransform(doc, frame, PLIX_VIEW_CAMERA, 0));
                }

                const PlaybackTiming timing(doc);
                const int start = 1 + page * kDuration;
                EXPECT_LT(LargestDeparture(zoom, doc.fCameraZoom, start), 1e-4f);
                EXPECT_LT(LargestDeparture(track, doc.fCameraTrack, start), 1e-4f);
                EXPECT_LT(LargestDeparture(roll, doc.fCameraRoll, start), 1e-4f);
                float leanedOtherwise = 0;
                for (int frame = 0; frame < kDuration; ++frame)
                    leanedOtherwise =
                        std::max(leanedOtherwise,
                                 Distance(CameraTransform(doc, start + frame, PLIX_VIEW_CAMERA, 0), seen[frame]));
                EXPECT_LT(leanedOtherwise, 1e-4f);
            }
        }
    }
}

TEST_F(StoryTiming, APageWhoseCurveAgreesKeepsItsKeysAndOneCutAtItsEndKeepsItsStopPoints) {
    PlixUtils::SetPageDuration(fPage, 24);
    fDoc->fCameraZoom.SetValue(10, 3);
    SetHolds({&fDoc->fCameraZoom}, 10, 5);
    PlixUtils::SetCameraPausePoint(fDoc, 16);
    PlixUtils::SetPageDuration(PlixUtils::AddPage(fDoc), 24);
    {
        const PlaybackTiming timing(*fDoc);
        EXPECT_THAT(KeyFrames(fDoc->fCameraZoom), ElementsAre(0, 1, 11, 17, 24, 25, 48));
        EXPECT_EQ(InterpAt(fDoc->fCameraZoom, 11).hold, 5);
        EXPECT_EQ(InterpAt(fDoc->fCameraTrack, 17).hold, kPausePointHold);
    }

    // The curve from the pause point now leads to a key past the end: the frames after it get keys of their own,
    // which are no stop points, while the stop points keep their holds.
    PlixUtils::SetCurrentPage(fDoc, 0);
    fDoc->fCameraZoom.SetValue(40, 5);
    const PlaybackTiming timing(*fDoc);
    EXPECT_EQ(InterpAt(fDoc->fCameraZoom, 11).hold, 5);
    EXPECT_EQ(InterpAt(fDoc->fCameraZoom, 17).hold, kPausePointHold);
    for (int frame = 18; frame < 24; ++frame) {
        EXPECT_TRUE(fDoc->fCameraZoom.HasKey(frame)) << frame;
        EXPECT_EQ(InterpAt(fDoc->fCameraZoom, frame).hold, 0) << frame;
    }
}

// The keys that keep a page's curve belong to the laid-out timeline only: undoing the layout gives back the document
// as it was saved before playing, whichever page was current and however its curve runs past its end.
TEST_F(StoryTiming, UndoingTheLayoutLeavesTheStoryAsItWas) {
    const CameraCurve kCurves[] = {
        {"smooth", INTERP_SMOOTH},
        {"noisy", INTERP_NOISY, 0.3f, 2},
        {"cycle", INTERP_CYCLE, 0.1f, 4},
        {"bezier", INTERP_BEZIER, 0.1f, 0.5f, 0.7f},
    };
    for (const CameraCurve& curve : kCurves) {
        for (const int current : {0, 2}) {
            SCOPED_TRACE(testing::Message() << curve.fName << ", page " << current << " current");
            const auto story = NewStory(3);
            const ScopedValue edited(VexoGlobals::CurrentDocument, story.get());
            VexoDoc& doc = *story;
            for (int page = 0; page < 3; ++page) {
                PlixUtils::SetPageDuration(PlixUtils::GetPage(&doc, page), 24);
                PlixUtils::SetCurrentPage(&doc, page);
                KeyCamera(doc, curve, 40);
            }
            PlixUtils::SetCameraPausePoint(&doc, 16);
            PlixUtils::SetCurrentPage(&doc, current);
            doc.SetEndFrame(PlixUtils::PageDuration(PlixUtils::CurrentPage(&doc)));
            const std::string before = DocumentText(doc);
            { const PlaybackTiming timing(doc); }
            EXPECT_EQ(DocumentText(doc), before);
        }
    }
}

}  // namespace
