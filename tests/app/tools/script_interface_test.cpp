/*
 * Exercises ScriptInterface, the object through which scripts create, place, duplicate, delete and
 * select layers, on real documents instead of mocked ones. A test builds a few layers, makes an
 * interface on the document, calls it, and then reads the document itself, in places after an Undo
 * or after saving and reopening. Commands meant for the window end up in a FakeAppHost, so a test
 * that makes its interface on another document points the host there first. The later tests cover
 * lock alerts, cached counts and the text form of script preferences.
 */
#include <gmock/gmock.h>

#include "app/commands/lock_check.h"
#include "app/messages.h"
#include "app/shell/document_files.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_prefs.h"
#include "base/message/qk_message.h"
#include "engine/document/vexo_doc.h"
#include "engine/engine_host.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/engine/support/depth_ties.h"
#include "tests/engine/support/documents.h"
#include "tests/support/found.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class ScriptInterfaceTest : public testing::Test {
protected:
    // GoogleTest calls this once the fixture's members are built, so fDoc and fHost are
    // constructed before the globals are initialised. A member whose constructor relied on these
    // globals would run too early.
    void SetUp() override { VexoGlobals::InitializeGlobals(); }

    // Joins the names in Layers() order, each followed by a comma, so an empty document gives an
    // empty string. Only the document's own layers are walked: a group shows by its name, its
    // children do not.
    static std::string Names(const VexoDoc& doc) {
        std::string names;
        for (const auto& layer : doc.Layers())
            names += std::string(layer->Name()) + ",";
        return names;
    }

    VexoDoc fDoc;
    // Holds the address of fDoc, so it stays declared after it: members are destroyed in reverse
    // order, and the host goes first.
    FakeAppHost fHost{&fDoc};
};

TEST_F(ScriptInterfaceTest, ANewLayerIsOneUndoStepAndGoesAboveTheSelection) {
    for (const char* name : {"A", "B", "C"})
        NewLayer(fDoc, LT_VECTOR, name);
    fDoc.SetShape(480, 480);
    // With nothing selected the new layer goes to the front of the list. Its number is one more
    // than the three layers present, hence "Layer 4".
    fDoc.SetSelLayer(nullptr);
    ScriptInterface context(&fDoc, nullptr);
    auto* made = static_cast<MeshLayer*>(context.CreateNewLayer(LT_VECTOR));
    EXPECT_EQ(Names(fDoc), "Layer 4,A,B,C,");
    EXPECT_EQ(fDoc.SelLayer(), made);
    // The shape set above fixes these figures: 6 / 480 is 0.0125, and 1 / 60 is the same as 8 /
    // 480. Another shape would need the expectations worked out again.
    EXPECT_FLOAT_EQ(made->fNoiseAmp, 6.0f / 480);
    EXPECT_FLOAT_EQ(made->fShadowBlur.GetValue(0), 1.0f / 60);

    ScriptInterface again(&fDoc, nullptr);
    GroupLayer* group = AsGroup(again.CreateNewLayer(LT_GROUP));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsExpanded());
    // "Layer 4" became the selection when it was made, so the next layer lands directly after it
    // and ahead of A.
    EXPECT_EQ(Names(fDoc), "Layer 4,Layer 5,A,B,C,");

    // One Undo for each creation, newest first. If naming, selecting or inserting were recorded as
    // steps of their own, a single Undo would not bring back the earlier list.
    fDoc.Undo();
    EXPECT_EQ(Names(fDoc), "Layer 4,A,B,C,");
    fDoc.Undo();
    EXPECT_EQ(Names(fDoc), "A,B,C,");
}

// The switch's keys choose its children by name: a new layer under a sibling's name would take that sibling's place.
TEST_F(ScriptInterfaceTest, ANewLayerInASwitchTakesNoSiblingsName) {
    auto* hands = static_cast<SwitchLayer*>(NewLayer(fDoc, LT_SWITCH, "Hands"));
    VexoLayer* first = NewLayer(fDoc, LT_VECTOR, "Layer 1", hands);
    VexoLayer* drawn = NewLayer(fDoc, LT_VECTOR, "Layer 3", hands);
    hands->SwitchValues()->SetValue(0, "Layer 3");
    fDoc.SetSelLayer(first);
    ScriptInterface context(&fDoc, nullptr);
    // The switch already has two children, so the plain name would be "Layer 3", which is taken. A
    // further " 2" is added to it instead of trying "Layer 4".
    VexoLayer* made = context.CreateNewLayer(LT_VECTOR);
    ASSERT_EQ(made->Parent(), hands);
    EXPECT_STREQ(made->Name(), "Layer 3 2");
    // The key at frame 0 holds the text "Layer 3", so it finds the drawn layer only while no other
    // child answers to that name.
    EXPECT_EQ(hands->ActiveChild(0), drawn);
}

// A layer that a script moves into a switch under a child's name would take that child's keys over: the switch would
// show the newcomer, and a rename of either would rename both in the keys.
TEST_F(ScriptInterfaceTest, ALayerMovedIntoASwitchTakesNoChildsName) {
    auto* mouth = static_cast<SwitchLayer*>(NewLayer(fDoc, LT_SWITCH, "Mouth"));
    VexoLayer* open = NewLayer(fDoc, LT_VECTOR, "Open", mouth);
    VexoLayer* shut = NewLayer(fDoc, LT_VECTOR, "Shut", mouth);
    VexoLayer* group = NewLayer(fDoc, LT_GROUP, "Group");
    VexoLayer* wide = NewLayer(fDoc, LT_VECTOR, "Open", group);
    VexoLayer* sideways = NewLayer(fDoc, LT_VECTOR, "Shut", group);
    mouth->SwitchValues()->SetValue(0, "Open");
    mouth->SwitchValues()->SetValue(10, "Shut");
    ScriptInterface context(&fDoc, nullptr);
    // Both ways of moving a layer are tried, since each could bring in a duplicate name: straight
    // into the switch, and behind one of its children, which makes the switch the new parent.
    context.PlaceLayerInGroup(wide, mouth, false);
    context.PlaceLayerBehindAnother(sideways, open);
    ASSERT_EQ(wide->Parent(), mouth);
    ASSERT_EQ(sideways->Parent(), mouth);
    EXPECT_STREQ(wide->Name(), "Open 2");
    EXPECT_STREQ(sideways->Name(), "Shut 2");
    EXPECT_EQ(mouth->ActiveChild(0), open);
    EXPECT_EQ(mouth->ActiveChild(10), shut);

    // Reloading makes new layer objects and leaves the keys to be matched by name once more.
    // Pointers from fDoc mean nothing in the copy, so each child is looked up there by its index
    // in the old switch.
    std::unique_ptr<VexoDoc> reopened = Reloaded(fDoc);
    auto* again = static_cast<SwitchLayer*>(LayerNamed(*reopened, "Mouth"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ActiveChild(0), again->Layer(mouth->LayerID(open)));
    EXPECT_EQ(again->ActiveChild(10), again->Layer(mouth->LayerID(shut)));
}

TEST_F(ScriptInterfaceTest, PlacingInAGroupIsOneUndoStepAndNeverIntoItself) {
    VexoLayer* outer = NewLayer(fDoc, LT_GROUP, "Outer");
    VexoLayer* inner = NewLayer(fDoc, LT_GROUP, "Inner", outer);
    VexoLayer* art = NewLayer(fDoc, LT_VECTOR, "Art");
    ScriptInterface context(&fDoc, nullptr);
    // Three moves that must change nothing: a group into itself, a group into its own descendant,
    // which would cut both off from the document, and a layer that belongs to another document.
    context.PlaceLayerInGroup(outer, outer);
    context.PlaceLayerInGroup(outer, inner);
    VexoDoc other;
    context.PlaceLayerInGroup(NewLayer(other, LT_VECTOR, "Elsewhere"), outer);
    EXPECT_EQ(inner->Parent(), outer);
    EXPECT_EQ(outer->Parent(), nullptr);
    // A refusal that first made the move and then undid it would leave a step to redo.
    EXPECT_FALSE(fDoc.IsRedoable());

    context.PlaceLayerInGroup(art, inner, false);
    EXPECT_EQ(art->Parent(), inner);
    // Art is back beside Outer after a single Undo. Inner is missing from the text because Names
    // lists no children.
    fDoc.Undo();
    EXPECT_EQ(Names(fDoc), "Outer,Art,");
}

TEST_F(ScriptInterfaceTest, DuplicatesAreNamedOnAndOnlyLayersOfTheDocumentAreDuplicatedOrSelected) {
    VexoLayer* group = nullptr;
    ScriptInterface context(&fDoc, nullptr);
    // Each in a group of its own: beside a layer named as its copy would be, the copy takes the next free name.
    for (const auto& [name, copy] : {std::pair{"Layer 9", "Layer 10"}, std::pair{"Layer 9b", "Layer 10"},
                                     std::pair{"Hair 2 back", "Hair 2 back 2"}, std::pair{"Arm", "Arm 2"}}) {
        group = NewLayer(fDoc, LT_GROUP, "Group");
        VexoLayer* made = context.DuplicateLayer(NewLayer(fDoc, LT_VECTOR, name, group));
        ASSERT_NE(made, nullptr);
        // The four cases show the naming rule. "Layer 9" counts up to "Layer 10", and "Layer 9b"
        // does too, losing its letter. A number inside another name is left alone, so "Hair 2
        // back" gains a " 2" at its end, as "Arm" does.
        EXPECT_STREQ(made->Name(), copy);
        EXPECT_EQ(made->Parent(), group);
        EXPECT_EQ(context.fLayer, made);
    }

    VexoDoc other;
    VexoLayer* elsewhere = NewLayer(other, LT_VECTOR, "Elsewhere", NewLayer(other, LT_GROUP, "Outer"));
    // Selects a known layer of this document, so that a foreign layer wrongly accepted below would
    // show as a changed selection.
    fDoc.SetSelLayer(group);
    EXPECT_EQ(context.DuplicateLayer(elsewhere), nullptr);
    context.SetSelLayer(elsewhere, false, true);
    EXPECT_EQ(fDoc.SelLayer(), group);
    // The refused duplicate must not have been made in the other document either: its group still
    // has one child.
    EXPECT_EQ(AsGroup(elsewhere->Parent())->CountLayers(), 1);
}

TEST_F(ScriptInterfaceTest, APageIsDuplicatedWithItsCameraAndANewLayerGoesIntoTheSelectedPage) {
    std::unique_ptr<VexoDoc> story = NewStoryDocument();
    fHost.fDoc = story.get();
    VexoLayer* page = PlixUtils::CurrentPage(story.get());
    story->fCameraTrack.SetValue(10, {0.5f, 0.25f, 2});
    story->SetSelLayer(page);
    ScriptInterface context(story.get(), nullptr);
    const int layersInPage = AsGroup(page)->CountLayers();
    VexoLayer* made = context.CreateNewLayer(LT_VECTOR);
    // A selected page takes the new layer inside itself. Placed beside the page, as happens with
    // an ordinary selected layer, it would sit at the level of the pages.
    EXPECT_EQ(made->Parent(), page);
    EXPECT_EQ(PlixUtils::CountPages(story.get()), 1);
    EXPECT_EQ(AsGroup(page)->CountLayers(), layersInPage + 1);

    VexoLayer* copy = context.DuplicateLayer(page);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(PlixUtils::CountPages(story.get()), 2);
    EXPECT_EQ(PlixUtils::CurrentPage(story.get()), copy);
    // One key is the move set at frame 10; the other was not set by this test. The copy is now the
    // current page, so the document's camera track is the copy's.
    EXPECT_EQ(story->fCameraTrack.CountKeys(), 2);
    EXPECT_EQ(story->fCameraTrack.GetValue(10), QK_Vector3(0.5f, 0.25f, 2));
}

// A script that takes a story sorted by depth to a frame where its layers meet, or adds or takes away a layer there,
// leaves them stacked as a render of the saved story stacks them: "Near" sank behind the panel before frame 20, and
// stays behind it there.
TEST_F(ScriptInterfaceTest, LayersSortedByDepthStackAsARenderOfTheSavedStory) {
    std::unique_ptr<VexoDoc> story = NewStory();
    fHost.fDoc = story.get();
    VexoLayer* page = PlixUtils::CurrentPage(story.get());
    SinkingLayer(*story);
    ScriptInterface context(story.get(), nullptr);
    // Compares the order that the interface left in the live document with the order a render
    // gives. It runs after every step, and the text passed in names the step that broke the match.
    const auto expectRendered = [&story](const char* after) {
        EXPECT_EQ(DepthOrder(*story), RenderedDepthOrder(*story)) << after;
    };
    context.SetCurFrame(20);
    expectRendered("going to frame 20");
    // Makes sure that the scene really has the crossing: "Near" is at the back here. Without it
    // the two orders could agree for want of anything to reorder.
    ASSERT_EQ(First(DepthOrder(*story)), "Near");
    context.SetCurFrame(0);
    expectRendered("going back to frame 0");
    context.SetCurFrame(20);

    story->SetSelLayer(page);
    ASSERT_EQ(context.CreateNewLayer(LT_VECTOR)->Parent(), page);
    expectRendered("a new layer");
    VexoLayer* copy = context.DuplicateLayer(PlixUtils::GetPanel(page, 0));
    ASSERT_EQ(copy->Parent(), page);
    expectRendered("a copy of the panel");
    context.DeleteLayer(copy);
    expectRendered("the copy deleted");
}

TEST_F(ScriptInterfaceTest, DeletingAGroupWithItsSelectedChildLeavesTheInterfaceOnLiveLayers) {
    std::unique_ptr<VexoDoc> story = NewStoryDocument();
    fHost.fDoc = story.get();
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(story.get()), 0);
    VexoLayer* group = NewLayer(*story, LT_GROUP, "Group", panel);
    VexoLayer* child = NewLayer(*story, LT_VECTOR, "Child", group);
    story->SetSelLayer(group);
    // The second argument adds to the selection, so a group and its own child are both selected
    // when the deletion starts.
    story->SetSelLayer(child, true);

    ScriptInterface context(story.get(), nullptr);
    EXPECT_EQ(context.fLayer, child);
    // Deleting the group takes the child with it, and with the child the layer that fLayer pointed
    // to. The interface has to take up the document's new selection, and group and child may not
    // be dereferenced from here on.
    context.DeleteMultipleLayers();
    EXPECT_FALSE(story->IsLayerValid(group));
    EXPECT_EQ(context.fLayer, story->SelLayer());
    EXPECT_TRUE(story->IsLayerValid(context.fLayer));
    EXPECT_EQ(context.fPage, PlixUtils::CurrentPage(story.get()));
}

// The document's camera holds the current page's moves: a script that deletes that page hands the camera to the page
// that is shown in its place, and leaves the last page where it is.
TEST_F(ScriptInterfaceTest, AScriptDeletingTheCurrentPageHandsTheCameraOn) {
    std::unique_ptr<VexoDoc> story = NewStoryDocument();
    fHost.fDoc = story.get();
    VexoLayer* first = PlixUtils::CurrentPage(story.get());
    VexoLayer* second = PlixUtils::AddPage(story.get());
    PlixUtils::SetCurrentPage(story.get(), 1);
    ASSERT_EQ(PlixUtils::CurrentPage(story.get()), second);
    story->fCameraZoom.SetValue(10, 3);  // The second page's move.

    ScriptInterface context(story.get(), nullptr);
    context.DeleteLayer(second);
    ASSERT_EQ(PlixUtils::CountPages(story.get()), 1);
    EXPECT_EQ(PlixUtils::CurrentPage(story.get()), first);
    EXPECT_FALSE(story->fCameraZoom.HasKey(10)) << "the first page shown with the deleted page's camera";
    // A second look from another side. The check above reads the camera as the deletion left it;
    // choosing the page again would bring out a move that had been stored with the first page.
    PlixUtils::SetCurrentPage(story.get(), 0);
    EXPECT_FALSE(story->fCameraZoom.HasKey(10)) << "the first page given the deleted page's camera";

    // With one page left the deletion is refused, so first is still a live layer in the checks
    // below.
    context.DeleteLayer(first);
    EXPECT_EQ(PlixUtils::CountPages(story.get()), 1) << "a story keeps its last page";
    EXPECT_EQ(PlixUtils::CurrentPage(story.get()), first);
}

TEST_F(ScriptInterfaceTest, AScriptDeletesNoPanelsShape) {
    std::unique_ptr<VexoDoc> story = NewStoryDocument();
    fHost.fDoc = story.get();
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(story.get()), 0);
    VexoLayer* shape = PlixUtils::PanelMaskLayer(panel);
    ASSERT_NE(shape, nullptr);
    VexoLayer* art = NewLayer(*story, LT_VECTOR, "Art", panel);

    ScriptInterface context(story.get(), nullptr);
    context.DeleteLayer(shape);
    story->SetSelLayer(art);
    story->SetSelLayer(shape, true);
    // The selection mixes a layer that may go with the shape that may not.
    context.DeleteMultipleLayers();
    // Either would have left the panel with its artwork for its border, or no panel at all.
    ASSERT_EQ(PlixUtils::GetPanel(PlixUtils::CurrentPage(story.get()), 0), panel);
    EXPECT_EQ(PlixUtils::PanelMaskLayer(panel), shape);
    // One layer is left, the shape. The deletion took Art and passed over the shape; it did not
    // refuse the whole selection.
    EXPECT_EQ(AsGroup(panel)->CountLayers(), 1);
}

// A panel's shape is its bottom layer: a script that moved it away, or put another layer in its place, would leave
// a panel bordered by its artwork, or no panel once the story is opened again.
TEST_F(ScriptInterfaceTest, AScriptMovesNoPanelsShapeAndPutsNothingBehindIt) {
    std::unique_ptr<VexoDoc> story = NewStoryDocument();
    fHost.fDoc = story.get();
    VexoLayer* page = PlixUtils::CurrentPage(story.get());
    VexoLayer* panel = PlixUtils::GetPanel(page, 0);
    VexoLayer* shape = PlixUtils::PanelMaskLayer(panel);
    ASSERT_NE(shape, nullptr);
    VexoLayer* art = NewLayer(*story, LT_VECTOR, "Art", page);
    VexoLayer* picture = NewLayer(*story, LT_IMAGE, "Picture", page);

    ScriptInterface context(story.get(), nullptr);
    // Two moves that could put something below the shape, then three that could take the shape out
    // of its panel: into the page, behind a layer of the page, and behind nothing.
    context.PlaceLayerInGroup(art, panel, false);
    context.PlaceLayerBehindAnother(picture, shape);
    context.PlaceLayerInGroup(shape, page);
    context.PlaceLayerBehindAnother(shape, art);
    context.PlaceLayerBehindAnother(shape, nullptr);
    ASSERT_EQ(PlixUtils::PanelMaskLayer(panel), shape);
    // Art went in first. Picture was aimed behind the shape but ends up directly above it, and so
    // comes before Art.
    EXPECT_EQ(PlixUtils::PanelContents(panel), (std::vector<VexoLayer*>{picture, art}));

    std::unique_ptr<VexoDoc> reopened = Reloaded(*story);
    VexoLayer* panelAgain = PlixUtils::GetPanel(PlixUtils::GetPage(reopened.get(), 0), 0);
    ASSERT_NE(panelAgain, nullptr);
    EXPECT_STREQ(PlixUtils::PanelMaskLayer(panelAgain)->Name(), shape->Name());
    EXPECT_EQ(PlixUtils::PanelContents(panelAgain).size(), 2u);
}

TEST_F(ScriptInterfaceTest, NewAndOpenTakeTheDocumentThatTheWindowShowsThen) {
    auto shown = std::make_unique<VexoDoc>();
    NewLayer(*shown, LT_VECTOR, "Old");
    fHost.fDoc = shown.get();
    ScriptInterface context(shown.get(), nullptr);
    fHost.fOnMessage = [&](QK_Message& message) {
        if (message.fWhat != Msg::NewEmptyDocument)
            return;
        // The assignment destroys the old document while FileNew is still running, so the
        // interface must fetch its document and layer anew from the host once the message has been
        // handled.
        shown = std::make_unique<VexoDoc>();
        shown->SetSelLayer(NewLayer(*shown, LT_VECTOR, "New"));
        fHost.fDoc = shown.get();
    };
    context.FileNew();
    ASSERT_EQ(context.fDoc, shown.get());
    ASSERT_NE(context.fLayer, nullptr);
    EXPECT_STREQ(context.fLayer->Name(), "New");
}

TEST_F(ScriptInterfaceTest, FilesGoToTheWindowUnderTheCommandOfTheirType) {
    TempDir folder;
    ScriptInterface context(&fDoc, nullptr);
    // Every file holds just "x", so the command can come only from the extension, whose case does
    // not matter: "a.PNG" is an image. The text file is passed on too, with the code 0.
    for (const char* name : {"a.PNG", "b.EPS", "c.svg", "d.obj", "e.wav", "f.txt", "g.zlz", "h.exr"})
        context.FileImport(folder.Write(name, "x").c_str());
    EXPECT_THAT(fHost.TakeCodes(), ElementsAre(Msg::ImportImage, Msg::ImportIllustrator, Msg::ImportSVG, Msg::ImportOBJ,
                                               Msg::ImportSound, 0, Msg::ImportFigure, Msg::ImportImage));
    // Opening is stricter than importing: for a text file nothing at all reaches the window.
    context.FileOpen(folder.Write("notes.txt", "x").c_str());
    EXPECT_THAT(fHost.TakeCodes(), IsEmpty());
    // Tries both ends of the range and the code just outside each. The two ends are sent on and
    // the outer two are dropped.
    for (const int code : {int(Msg::FirstNewKey) - 1, int(Msg::FirstNewKey), int(Msg::LastNewKey), Msg::LastNewKey + 1})
        context.NewKeyframe(code);
    EXPECT_THAT(fHost.TakeCodes(), ElementsAre(Msg::FirstNewKey, Msg::LastNewKey));
}

TEST_F(ScriptInterfaceTest, TheGridOfAVeryFlatDocumentIsFinite) {
    VexoGlobals::GridSize = 20;
    // The spacing is the grid size over half the height: 20 / 240 for 480. Half of 1 is 0 in whole
    // numbers, which would give an infinite spacing; the expected 20 shows a divisor of 1.
    for (const auto& [height, spacing] : {std::pair{480, 20.0f / 240}, std::pair{1, 20.0f}}) {
        fDoc.SetShape(640, height);
        EXPECT_FLOAT_EQ(ScriptInterface(&fDoc, nullptr).fGridSize, spacing) << height;
    }
}

/// Counts the alerts that would be shown.
class AlertCounter : public EngineHost {
public:
    int Alert(EngineAlert& alert) override {
        // Keeps the alert's first line as a string of its own, so that the texts can be read after
        // the alert is gone.
        fTexts.emplace_back(alert.fLines[0]);
        return 0;
    }
    std::vector<std::string> fTexts;
};

TEST_F(ScriptInterfaceTest, ALockedSceneAlertsOnceUntilAnUnlockedLayerIsTried) {
    AlertCounter alerts;
    // Declared after the counter it refers to, so it is destroyed before it.
    const ScopedEngineHost scoped(alerts);
    std::unique_ptr<VexoDoc> story = NewStoryDocument();
    VexoLayer* page = PlixUtils::CurrentPage(story.get());
    VexoLayer* panel = PlixUtils::GetPanel(page, 0);
    VexoLayer* first = NewLayer(*story, LT_VECTOR, "First", panel);
    VexoLayer* second = NewLayer(*story, LT_VECTOR, "Second", panel);
    VexoLayer* free = NewLayer(*story, LT_VECTOR, "Free");
    // Hiding the page locks what is inside it. The layer "Free" lies outside every page and stays
    // usable.
    page->SetVisible(false);

    EXPECT_TRUE(CheckIfLocked(first, false));
    EXPECT_TRUE(ScriptInterface::CheckIfLocked(first, true));
    EXPECT_TRUE(ScriptInterface::CheckIfLocked(second, true));  // the same scene: a beep
    // Three calls, one alert: the first passed false and stayed silent, the second alerted, and
    // the third met the same hidden page through another layer.
    EXPECT_EQ(alerts.fTexts.size(), 1u);
    // Success on an unlocked layer clears the memory of the last alert, so the next failure alerts
    // again and the list grows to two.
    EXPECT_FALSE(ScriptInterface::CheckIfLocked(free, true));
    EXPECT_TRUE(ScriptInterface::CheckIfLocked(second, true));
    EXPECT_THAT(alerts.fTexts, ElementsAre(testing::HasSubstr("invisible"), testing::HasSubstr("invisible")));

    page->SetVisible(true);
    second->SetLocked(true);
    EXPECT_TRUE(ScriptInterface::CheckIfLocked(second, true));
    EXPECT_THAT(alerts.fTexts.back(), testing::HasSubstr("object is locked"));
    EXPECT_FALSE(CheckIfLocked(free, false));
}

TEST_F(ScriptInterfaceTest, CountsAreKeptUntilARecountIsAskedFor) {
    auto* art = static_cast<MeshLayer*>(NewLayer(fDoc, LT_VECTOR, "Art"));
    QK_Vector2 place(0, 0);
    // One call makes two points joined by an edge, which is why the counts below are 2, 2 and 1.
    art->Mesh()->AddPoint(place, -1, 0);
    art->Mesh()->SelectAll();
    fDoc.SetSelLayer(art);
    ScriptInterface context(&fDoc, nullptr);
    EXPECT_EQ(context.CountPoints(), 2);
    EXPECT_EQ(context.CountSelectedPoints(), 2);
    EXPECT_EQ(context.CountSelectedEdges(), 1);
    // Changes the mesh without telling the interface. The stored count of 2 is still returned
    // until true asks for a recount, which then finds 0.
    art->Mesh()->SelectNone();
    EXPECT_EQ(context.CountSelectedPoints(), 2);
    EXPECT_EQ(context.CountSelectedPoints(true), 0);
    EXPECT_EQ(context.CountBones(), 0);
    EXPECT_EQ(context.GetAudioLayer(0), nullptr);
}

TEST_F(ScriptInterfaceTest, ScriptPrefsStoreTextsThatTheFileCanHold) {
    QK_Message prefs;
    ScriptPrefs store(&prefs);
    // Double quotes are dropped on storing, not escaped, so the text comes back as: say hi.
    store.SetString("Tool.text", "say \"hi\"");
    store.SetBool("Tool.on", true);
    // Numbers keep six significant digits, so 0.1234567 is read back as 0.123457.
    store.SetFloat("Tool.size", 0.1234567f);
    EXPECT_STREQ(store.GetString("Tool.text", ""), "say hi");
    EXPECT_TRUE(store.GetBool("Tool.on", false));
    EXPECT_STREQ(prefs.GetString("Tool.on"), "TRUE");
    EXPECT_FLOAT_EQ(store.GetFloat("Tool.size", 0), 0.123457f);
    // Reading a missing key returns the caller's default and must not write it: the key is still
    // absent afterwards.
    EXPECT_EQ(store.GetInt("Tool.missing", 7), 7);
    EXPECT_FALSE(prefs.HasKey("Tool.missing"));
}

}  // namespace
