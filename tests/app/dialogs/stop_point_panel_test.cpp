#include <climits>

#include "app/dialogs/camera_stop_point_dlog.h"
#include "app/dialogs/object_stop_point_dlog.h"
#include "base/util/scope_guard.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_short_button.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/app/support/scripted_alerts.h"
#include "tests/engine/support/channel_keys.h"
#include "tests/engine/support/depth_ties.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_in_place.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/found.h"

using testing::ElementsAre;

namespace {

int HoldAt(const AnimChannel& channel, int frame) {
    return InterpAt(channel, frame).hold;
}

// The fields of each panel, in the order of the tree; an angle control holds a field of its own.
enum CameraField { kCameraFrame, kCameraHold, kCameraX, kCameraY, kCameraZoom };
enum ObjectField { kObjectFrame, kObjectHold, kBlur, kOpacity, kX, kY, kZ, kScaleX, kScaleY };

class StopPointPanels : public GuiTest {
protected:
    StopPointPanels() {
        PlixUtils::SetKeyframeSynchronization(fPage, false);
        PlixUtils::SetKeyframeSynchronization(fBox, false);
        fDoc->SetSelLayer(fBox);
    }

    template <class Panel>
    Panel& Show(int frame) {
        auto* panel = new Panel(fDoc.get(), frame, nullptr);
        ShowInWindow(panel, WND_PANEL);
        return *panel;
    }

    static QK_TextControl* Field(QK_View& panel, int index) { return ViewsOf<QK_TextControl>(&panel)[index]; }
    /// As the user commits a field: the message goes only when the text differs.
    static void Enter(QK_View& panel, int field, std::string_view text) {
        Retype(Field(panel, field), text);
        Field(panel, field)->SendMessageIfTextChanged();
    }

    std::unique_ptr<VexoDoc> fDoc = NewStory();
    FakeAppHost fHost{fDoc.get()};
    VexoLayer* fPage = PlixUtils::GetPage(fDoc.get(), 0);
    VexoLayer* fPanel = PlixUtils::GetPanel(fPage, 0);
    VexoLayer* fBox = NewBoxLayer(*fDoc, "Box", 2, 1, fPanel);
    ScopedValue<int> fViewMode{VexoGlobals::PlixViewMode, PLIX_VIEW_DIRECTOR};
};

TEST_F(StopPointPanels, MovingACameraStopPointMovesAllItsKeys) {
    fDoc->fCameraTrack.SetValue(10, QK_Vector3(1, 2, 5));
    fDoc->fCameraZoom.SetValue(10, 3);
    fDoc->fCameraRoll.SetValue(10, 0.5f);
    auto& panel = Show<CameraStopPointDlog>(10);
    SaveScreenshot(panel.Window(), "camera stop point");
    EXPECT_FALSE(panel.IsDisabled());
    EXPECT_EQ(Field(panel, kCameraZoom)->FloatValue(), 3);

    Enter(panel, kCameraFrame, "20");
    for (const AnimChannel* channel :
         std::initializer_list<const AnimChannel*>{&fDoc->fCameraTrack, &fDoc->fCameraZoom, &fDoc->fCameraRoll})
        EXPECT_THAT(KeyFrames(*channel), ElementsAre(0, 20));
    EXPECT_EQ(fDoc->fCameraRoll.GetValue(20), 0.5f);
    EXPECT_EQ(fDoc->CurFrame(), 20);
    EXPECT_TRUE(fDoc->IsDirty());
    fDoc->Undo();
    EXPECT_THAT(KeyFrames(fDoc->fCameraZoom), ElementsAre(0, 10));
}

TEST_F(StopPointPanels, APauseHoldsTheCameraAndAHoldMustEndBeforeTheNextKey) {
    fDoc->fCameraTrack.SetValue(10, QK_Vector3(1, 2, 5));
    fDoc->fCameraTrack.SetValue(35, QK_Vector3(1, 2, 5));
    auto& panel = Show<CameraStopPointDlog>(10);
    auto* pause = First(ViewsOf<QK_CheckBox>(&panel));
    Click(pause);
    EXPECT_EQ(HoldAt(fDoc->fCameraTrack, 10), kPausePointHold);
    EXPECT_EQ(HoldAt(fDoc->fCameraZoom, 10), kPausePointHold);
    EXPECT_FALSE(Field(panel, kCameraHold)->IsEnabled());
    panel.UpdateDisplay();
    EXPECT_TRUE(pause->Value());
    EXPECT_EQ(Field(panel, kCameraHold)->IntValue(), 0);

    Click(pause);
    EXPECT_EQ(HoldAt(fDoc->fCameraTrack, 10), 0);
    EXPECT_TRUE(Field(panel, kCameraHold)->IsEnabled());
    Enter(panel, kCameraHold, "40");
    EXPECT_EQ(Field(panel, kCameraHold)->IntValue(), 25);
    EXPECT_EQ(HoldAt(fDoc->fCameraTrack, 10), 0);
}

// A hold that runs past the next key, as the automatic camera gives its keys beside those the user made, stays as it
// is while another field is edited, and that edit is stored; the panels used to cut the hold short and drop the edit.
TEST_F(StopPointPanels, AnEditBesideAHoldPastTheNextKeyIsStoredAndTheHoldKept) {
    fDoc->fCameraZoom.SetValue(0, 1);
    fDoc->fCameraRoll.SetValue(0, 0);
    fBox->fTranslation.SetValue(0, QK_Vector3());
    for (AnimChannel* channel : std::initializer_list<AnimChannel*>{&fDoc->fCameraTrack, &fDoc->fCameraZoom,
                                                                    &fDoc->fCameraRoll, &fBox->fTranslation}) {
        InterpSetting interp = InterpAt(*channel, 0);
        interp.hold = 48;
        channel->SetKeyInterp(0, interp);
    }
    fDoc->fCameraTrack.SetValue(20, fDoc->fCameraTrack.GetValue(0));
    fDoc->fCameraZoom.SetValue(20, 2);
    fBox->fTranslation.SetValue(20, QK_Vector3(1, 0, 0));

    auto& camera = Show<CameraStopPointDlog>(0);
    ASSERT_EQ(Field(camera, kCameraHold)->IntValue(), 48);
    Enter(camera, kCameraZoom, "3");
    EXPECT_EQ(fDoc->fCameraZoom.GetValue(0), 3);
    EXPECT_EQ(HoldAt(fDoc->fCameraZoom, 0), 48);
    EXPECT_EQ(Field(camera, kCameraHold)->IntValue(), 48);

    auto& objects = Show<ObjectStopPointDlog>(0);
    ASSERT_EQ(Field(objects, kObjectHold)->IntValue(), 48);
    Enter(objects, kOpacity, "50");
    EXPECT_EQ(fBox->fAlpha.GetValue(0), 0.5f);
    EXPECT_EQ(HoldAt(fBox->fTranslation, 0), 48);

    // Typed, it is cut to the next key as before.
    Enter(objects, kObjectHold, "40");
    EXPECT_EQ(Field(objects, kObjectHold)->IntValue(), 20);
}

TEST_F(StopPointPanels, ALockedPageOrLayerIsNotChangedAndTheUserIsTold) {
    ScriptedAlerts<> alerts;
    fDoc->fCameraZoom.SetValue(10, 3);
    fBox->fAlpha.SetValue(10, 0.5f);
    auto& camera = Show<CameraStopPointDlog>(10);
    auto& objects = Show<ObjectStopPointDlog>(10);
    fPage->SetLocked(true);
    const std::string before = DocumentText(*fDoc);
    Retype(Field(camera, kCameraZoom), "4");
    camera.SendMessage(8104);  // Delete
    Retype(Field(objects, kOpacity), "20");
    EXPECT_EQ(DocumentText(*fDoc), before);
    EXPECT_FALSE(fDoc->IsDirty());
    const std::vector<std::string> told = alerts.Take();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0], "The scene is locked and cannot be modified.");
}

TEST_F(StopPointPanels, AZoomTypedWithADecimalCommaIsTheZoomMeant) {
    fDoc->fCameraZoom.SetValue(10, 3);
    auto& camera = Show<CameraStopPointDlog>(10);
    Enter(camera, kCameraZoom, "2,5");
    EXPECT_FLOAT_EQ(fDoc->fCameraZoom.GetValue(10), 2.5f);
    EXPECT_STREQ(Field(camera, kCameraZoom)->Value(), "2.5");
}

// Layers sorted by depth that meet stack as a render of the saved story stacks them, wherever the panels take the
// story and whatever they change there: "Near" sinks behind the panel before frame 20 and stays behind it there, is on
// top at frame 0, and once its key at frame 5 no longer sinks it, on top at frame 5 too. The panels used to set the
// story straight to a frame, and to leave the order as it was after an edit.
TEST_F(StopPointPanels, LayersSortedByDepthStackAsARenderOfTheSavedStory) {
    VexoLayer* near = SinkingLayer(*fDoc);
    fDoc->fCameraTrack.SetValue(20, fDoc->fCameraTrack.GetValue(0));
    const auto expectRendered = [this](int frame, const char* after) {
        ASSERT_EQ(fDoc->CurFrame(), frame) << after;
        EXPECT_EQ(DepthOrder(*fDoc), RenderedDepthOrder(*fDoc)) << after;
    };
    auto& camera = Show<CameraStopPointDlog>(20);
    expectRendered(20, "opening the camera panel");
    ASSERT_EQ(First(DepthOrder(*fDoc)), "Near");
    camera.UpdateDisplay();
    camera.SendMessage(8102);  // Previous
    expectRendered(0, "the previous camera stop point");
    camera.SendMessage(8103);  // Next
    expectRendered(20, "the next camera stop point");

    fDoc->SetSelLayer(near);
    auto& objects = Show<ObjectStopPointDlog>(5);
    expectRendered(5, "opening the object panel");
    Enter(objects, kZ, "0");
    ASSERT_EQ(near->fTranslation.GetValue(5).z, 0);
    expectRendered(5, "its key at frame 5 no longer sinking it");
    ASSERT_EQ(Last(DepthOrder(*fDoc)), "Near");
    objects.UpdateDisplay();
    objects.SendMessage(8103);  // Next
    expectRendered(10, "the next object stop point");
}

// Layers that hold still at one place stay in the order they are stacked in, which a render starts from: one moved
// away and back again stacks as it did before, not as it was sorted while it was away.
TEST_F(StopPointPanels, ALayerSortedByDepthMovedAwayAndBackStacksAsARender) {
    static_cast<GroupLayer*>(fPage)->SetDepthSorted(true);
    NewBoxLayer(*fDoc, "Under", 1, 1, fPage);
    VexoLayer* over = NewBoxLayer(*fDoc, "Over", 1, 1, fPage);
    fDoc->SetSelLayer(over);
    auto& objects = Show<ObjectStopPointDlog>(0);
    ASSERT_EQ(Last(DepthOrder(*fDoc)), "Over");
    Enter(objects, kZ, "-1");
    ASSERT_EQ(First(DepthOrder(*fDoc)), "Over");
    Enter(objects, kZ, "0");
    EXPECT_EQ(DepthOrder(*fDoc), RenderedDepthOrder(*fDoc));
}

TEST_F(StopPointPanels, TheCameraPanelIsDisabledWhereTheCameraIsNotTheUsers) {
    auto& panel = Show<CameraStopPointDlog>(0);
    EXPECT_FALSE(Field(panel, kCameraFrame)->IsEnabled()) << "frame 0 can be edited but not moved";
    EXPECT_TRUE(Field(panel, kCameraX)->IsEnabled());
    VexoGlobals::PlixViewMode = PLIX_VIEW_PANEL;
    panel.UpdateDisplay();
    EXPECT_TRUE(panel.IsDisabled());
    EXPECT_FALSE(Field(panel, kCameraX)->IsEnabled());
    VexoGlobals::PlixViewMode = PLIX_VIEW_DIRECTOR;
    PlixUtils::SetPagePresentationMode(fPage, true);
    panel.UpdateDisplay();
    EXPECT_TRUE(panel.IsDisabled());
    const std::string before = DocumentText(*fDoc);
    panel.SendMessage(8105);
    EXPECT_EQ(DocumentText(*fDoc), before);
}

TEST_F(StopPointPanels, TheObjectPanelWorksInLayerTime) {
    fBox->SetTimingOffset(10);  // Document frame 20 is layer frame 30.
    fBox->fAlpha.SetValue(30, 0.375f);
    fBox->fBlur.SetValue(30, 0.01f);
    fBox->fTranslation.SetValue(30, QK_Vector3(1, 2, 3));
    fBox->fTranslation.SetValue(45, QK_Vector3(1, 2, 3));
    auto& panel = Show<ObjectStopPointDlog>(20);
    SaveScreenshot(panel.Window(), "object stop point");
    EXPECT_EQ(Field(panel, kObjectFrame)->IntValue(), 20);
    EXPECT_EQ(Field(panel, kOpacity)->IntValue(), 38);
    EXPECT_EQ(Field(panel, kBlur)->IntValue(), std::lround(0.01 * fDoc->Height()));

    Enter(panel, kObjectFrame, "25");
    for (const AnimChannel* channel : std::initializer_list<const AnimChannel*>{&fBox->fAlpha, &fBox->fBlur})
        EXPECT_THAT(KeyFrames(*channel), ElementsAre(0, 35));
    EXPECT_THAT(KeyFrames(fBox->fTranslation), ElementsAre(0, 35, 45));
    EXPECT_EQ(fBox->fAlpha.GetValue(35), 0.375f);

    Retype(Field(panel, kOpacity), "50");
    EXPECT_EQ(fBox->fAlpha.GetValue(35), 0.5f);
    EXPECT_THAT(KeyFrames(fBox->fScale), ElementsAre(0)) << "only the sections that have keys";

    // The next translation key is 10 frames on.
    Enter(panel, kObjectHold, "20");
    EXPECT_EQ(Field(panel, kObjectHold)->IntValue(), 10);
    EXPECT_EQ(HoldAt(fBox->fTranslation, 35), 0);
}

TEST_F(StopPointPanels, OneScaleEditKeysThreeComponents) {
    auto& panel = Show<ObjectStopPointDlog>(6);
    Retype(Field(panel, kScaleX), "2");
    Retype(Field(panel, kScaleY), "3");
    EXPECT_EQ(fBox->fScale.GetValue(6), QK_Vector3(2, 3, 3));
    EXPECT_FALSE(fBox->fTranslation.HasKey(6));
    panel.SendMessage(8106);  // Reset Scale takes frame 0's.
    EXPECT_EQ(fBox->fScale.GetValue(6), QK_Vector3(1, 1, 1));
}

TEST_F(StopPointPanels, PagesAndThePageSwitchDisableTheObjectPanel) {
    fDoc->SetSelLayer(fPage);
    auto& opened = Show<ObjectStopPointDlog>(4);
    EXPECT_TRUE(opened.IsDisabled());
    EXPECT_FALSE(Field(opened, kX)->IsEnabled());
    EXPECT_STREQ(Field(opened, kOpacity)->Value(), "") << "a page's values are not shown";

    fDoc->SetSelLayer(fBox);
    fBox->fAlpha.SetValue(4, 0.5f);
    fBox->fRotationZ.SetValue(4, 1);
    auto& panel = Show<ObjectStopPointDlog>(4);
    EXPECT_EQ(panel.ShownLayer(), fBox);
    for (VexoLayer* layer : {fPage, fDoc->Layer(0)}) {
        fDoc->SetSelLayer(fBox);
        panel.UpdateDisplay();
        ASSERT_STREQ(Field(panel, kOpacity)->Value(), "50");
        fDoc->SetSelLayer(layer);
        panel.UpdateDisplay();
        EXPECT_TRUE(panel.IsDisabled()) << layer->Name();
        EXPECT_FALSE(Field(panel, kX)->IsEnabled());
        // The box's values, shown under another name, would be taken for that layer's.
        for (QK_TextControl* field : ViewsOf<QK_TextControl>(&panel))
            EXPECT_STREQ(field->Value(), "") << layer->Name();
        EXPECT_FALSE(First(ViewsOf<QK_CheckBox>(&panel))->Value()) << layer->Name();
    }
    const std::string before = DocumentText(*fDoc);
    panel.UpdateData(true);
    panel.SendMessage(8105);
    EXPECT_EQ(DocumentText(*fDoc), before);
}

TEST_F(StopPointPanels, InThePanelViewFramesAreThePanelsAndGoingBackStopsAtItsStart) {
    fPanel->SetTimingOffset(-10);  // The panel starts at document frame 10,
    fBox->SetTimingOffset(5);      // and the box before it, at 5.
    fBox->fAlpha.SetValue(10, 0.5f);
    VexoGlobals::PlixViewMode = PLIX_VIEW_PANEL;
    auto& panel = Show<ObjectStopPointDlog>(15);
    panel.UpdateDisplay();  // As the refresh after opening does.
    EXPECT_EQ(Field(panel, kObjectFrame)->IntValue(), PlixUtils::DocFrameToPanelFrame(fDoc.get(), 15));
    EXPECT_EQ(Field(panel, kOpacity)->IntValue(), 50);
    panel.SendMessage(8102);  // Previous: the key at layer frame 0 lies before the panel's start.
    EXPECT_EQ(fDoc->CurFrame(), 10);
}

// A layer timed near an end of the frame range has neighbours whose document frames lie beyond it: the panel
// goes as far as the document's frames reach, in the direction asked for.
TEST_F(StopPointPanels, ALayerTimedAtAnEndOfTheRangeHasItsNeighboursAndHoldsAtThatEnd) {
    fBox->SetTimingOffset(INT_MIN + 2);  // Document frame INT_MAX - 1 is layer frame 0.
    fBox->fTranslation.SetValue(5, QK_Vector3(1, 2, 3));
    fDoc->SetCurFrame(INT_MAX - 1);
    auto& panel = Show<ObjectStopPointDlog>(INT_MAX - 1);
    panel.UpdateDisplay();    // As the refresh after opening does.
    panel.SendMessage(8103);  // Next
    EXPECT_EQ(fDoc->CurFrame(), INT_MAX);

    // At document frame 0, the next key is more frames away than an int holds: any hold is shorter.
    fDoc->SetCurFrame(0);
    panel.UpdateDisplay();
    Enter(panel, kObjectHold, "20");
    EXPECT_EQ(Field(panel, kObjectHold)->IntValue(), 20);
    EXPECT_EQ(HoldAt(fBox->fTranslation, INT_MIN + 2), 20);

    // A panel that starts beyond the last frame: going back stops at the last frame rather than before the panel.
    fPanel->SetTimingOffset(INT_MIN);
    fBox->SetTimingOffset(100);  // Document frame INT_MAX is layer frame 99.
    fBox->fTranslation.SetValue(50, QK_Vector3(1, 2, 3));
    VexoGlobals::PlixViewMode = PLIX_VIEW_PANEL;
    fDoc->SetCurFrame(INT_MAX);
    panel.UpdateDisplay();
    panel.SendMessage(8102);  // Previous
    EXPECT_EQ(fDoc->CurFrame(), INT_MAX);
}

// A layer that starts later than the document has its keys before its start at negative layer frames; they are
// stop points like any other, in both directions, and a hold before one of them ends there.
TEST_F(StopPointPanels, KeysAtNegativeLayerFramesAreNeighbours) {
    fBox->SetTimingOffset(-20);  // Document frame 20 is layer frame 0.
    fBox->fTranslation.SetValue(-5, QK_Vector3(1, 2, 3));
    fBox->fTranslation.SetValue(-2, QK_Vector3(4, 5, 6));
    fBox->fAlpha.SetValue(-1, 0.5f);
    fDoc->SetCurFrame(10);
    auto& panel = Show<ObjectStopPointDlog>(10);
    panel.UpdateDisplay();
    std::vector<int> visited;
    for (int code : {8103, 8103, 8103, 8102, 8102, 8102}) {  // Next three times, then Previous three times.
        panel.SendMessage(code);
        visited.push_back(fDoc->CurFrame());
    }
    EXPECT_THAT(visited, ElementsAre(15, 18, 19, 18, 15, 15)) << "nothing before layer frame -5";

    // The next translation key is 3 frames on.
    Enter(panel, kObjectHold, "8");
    EXPECT_EQ(Field(panel, kObjectHold)->IntValue(), 3);
    EXPECT_EQ(HoldAt(fBox->fTranslation, -5), 0);
}

// Undo makes layers anew, and a new layer may be given the memory of the one that the panel shows. Until the panel
// hears of the change, what is typed into it must not key the newcomer.
TEST_F(StopPointPanels, ANewLayerInTheShownOnesPlaceIsNotEditedUnseen) {
    auto& panel = Show<ObjectStopPointDlog>(6);
    ASSERT_EQ(panel.ShownLayer(), fBox);
    LayerInPlace<MeshLayer, MeshLayer> newcomer(static_cast<MeshLayer*>(fBox));
    const ScopeGuard unselect([this] { fDoc->SetSelLayer(fPanel); });
    ASSERT_EQ(static_cast<VexoLayer*>(newcomer.get()), fBox) << "the same address";
    EXPECT_EQ(panel.ShownLayer(), nullptr);

    Retype(Field(panel, kOpacity), "50");
    panel.SendMessage(8106);  // Reset Scale
    EXPECT_THAT(KeyFrames(newcomer->fAlpha), ElementsAre(0));
    EXPECT_THAT(KeyFrames(newcomer->fScale), ElementsAre(0));

    // Once shown, it is edited as any other.
    fDoc->SetSelLayer(newcomer.get());
    panel.UpdateDisplay();
    EXPECT_EQ(panel.ShownLayer(), newcomer.get());
    Retype(Field(panel, kOpacity), "50");
    EXPECT_EQ(newcomer->fAlpha.GetValue(6), 0.5f);
}

// A file from outside may give two layers one UUID, or a layer none: the panel edits the layer it shows.
TEST_F(StopPointPanels, ALayerWhoseFileSharedOrLeftOutItsUUIDIsTheOneEdited) {
    VexoLayer* other = NewBoxLayer(*fDoc, "Other", 1, 1, fPanel);  // After the box in the document.
    for (const bool shared : {true, false}) {
        fBox->SetUUID(shared ? other->UUID() : "");
        VexoLayer* shown = shared ? other : fBox;
        VexoLayer* unseen = shared ? fBox : other;
        const int frame = shared ? 6 : 7;  // Each case keys a frame of its own.
        fDoc->SetSelLayer(shown);
        auto& panel = Show<ObjectStopPointDlog>(frame);
        EXPECT_EQ(panel.ShownLayer(), shown) << shared;
        Retype(Field(panel, kOpacity), "50");
        EXPECT_EQ(shown->fAlpha.GetValue(frame), 0.5f) << shared;
        EXPECT_FALSE(unseen->fAlpha.HasKey(frame)) << shared;
    }
}

TEST_F(StopPointPanels, LongNamesAreCutBetweenCharacters) {
    // 49 bytes of ASCII, then a character of two bytes across the limit.
    fBox->SetName((std::string(49, 'a') + "\xC3\xA9" + "\r\nrest").c_str());
    auto& panel = Show<ObjectStopPointDlog>(4);
    EXPECT_STREQ(First(ViewsOf<QK_DynamicText>(&panel))->Value(), (std::string(49, 'a') + "...").c_str());
}

}  // namespace
