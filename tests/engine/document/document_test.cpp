/*
 * Exercises a live VexoDoc: each test builds a small layer tree through the sample helpers,
 * changes it, and asks the document about frames, selection, numbering, drawing order, camera,
 * styles or media. Layers are held by plain pointers that the document owns, so tests that undo
 * fetch them again by index, and tests that remove something they still look at keep the returned
 * owner. Styles are referred to by UUID in the shapes and turned into pointers by relinking, a
 * step that undo, duplication and reloading all have to get right. A few tests also save, copy or
 * gather files to see that the source document stays as it was.
 */
#include <gmock/gmock.h>

#include <functional>

#include "base/message/qk_notification_center.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/vexo_globals.h"
#include "sample_document.h"
#include "tests/base/support/function_handler.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;

namespace {

// Joins the names from depth 0 upwards, so layers with one-letter names give a string such as
// "CBAD" that shows the whole order at once. Children of groups are not visited.
std::string DrawingOrder(const VexoDoc& doc) {
    std::string names;
    for (int index = 0; index < doc.CountLayers(); ++index)
        names += doc.LayerByDepth(index)->Name();
    return names;
}

TEST(Document, TimeCodes) {
    VexoDoc doc;
    // At the default 30 frames a second, 45 is 1 second and 15 frames, and 109829 is 108000 for
    // the hour, 1800 for the minute and 29 more.
    for (const auto& [frame, code] : {std::pair(0, "00:00:00:00"), {45, "00:00:01:15"}, {109829, "01:01:00:29"}}) {
        QK_String text;
        doc.FrameToSMPTE(frame, text);
        EXPECT_STREQ(text, code);
    }
    // Fields are counted from the right and need no padding: "5" is five frames and "1:00" is one
    // second. Text that is no number gives -1, which must have been written by the call, since the
    // variable starts at 0.
    for (const auto& [code, frame] :
         {std::pair("1:1:0:29", 109829), {"1:00", 30}, {"5", 5}, {"x", -1}, {"0:0:1:-3", -3}}) {
        int read = 0;
        doc.SMPTEToFrame(code, read);
        EXPECT_EQ(read, frame) << code;
    }
}

TEST(Document, OnlyANewFrameIsAnnounced) {
    VexoDoc doc;
    int announcements = 0;
    // Adds 1 only for a message that names this document, because the center is shared and may
    // carry messages of others.
    FunctionHandler observer([&](QK_Message& message) { announcements += message.GetPtr("VexoDoc") == &doc; });
    QK_NotificationCenter::SharedCenter()->AddObserver(&observer, NOTIFY_FRAME_CHANGED);
    doc.SetCurFrame(5);
    // Neither a refresh, nor a change made with false, nor writing the text may be announced, so
    // the count stays at the one from SetCurFrame(5).
    doc.Refresh();
    doc.SetCurFrame(6, false);
    DocumentText(doc);
    // The observer lives on the stack and must be taken off the shared center before the test
    // returns.
    QK_NotificationCenter::SharedCenter()->RemoveObserver(&observer);
    EXPECT_EQ(announcements, 1);
}

TEST(Document, AbsoluteIDsAndSelection) {
    VexoDoc doc;
    VexoLayer* a = NewLayer(doc, LT_GROUP, "A");
    VexoLayer* b = NewLayer(doc, LT_VECTOR, "B", a);
    VexoLayer* c = NewLayer(doc, LT_VECTOR, "C", a);
    VexoLayer* d = NewLayer(doc, LT_VECTOR, "D");
    // A group is numbered before its children and these before the next sibling: A 0, B 1, C 2, D
    // 3. Number 4 is past the end and gives null, while -100 names a layer outside this count.
    EXPECT_EQ(doc.LayerAbsoluteID(d), 3);
    EXPECT_EQ(doc.LayerByAbsoluteID(2), c);
    EXPECT_EQ(doc.LayerByAbsoluteID(4), nullptr);
    EXPECT_EQ(doc.LayerAbsoluteID(doc.LayerByAbsoluteID(-100)), -100);

    EXPECT_EQ(doc.CountSelectedLayers(), 0);
    for (VexoLayer* layer : {d, c, b})
        doc.SetSelLayer(layer, true);
    // Selected from the top down, yet reported in the order of the tree.
    EXPECT_THAT(doc.SelectedLayers(), ElementsAre(b, c, d));
    // Passing true for a layer that is already selected takes it out of the selection, except when
    // it is the last one left.
    doc.SetSelLayer(d, true);
    doc.SetSelLayer(b, true);
    doc.SetSelLayer(c, true);  // The last one stays.
    EXPECT_THAT(doc.SelectedLayers(), ElementsAre(c));

    c->ActivatePose("Walk", true);
    // Selecting another layer by itself also ends the editing of an action on the one that was
    // selected before.
    doc.SetSelLayer(a);
    EXPECT_FALSE(c->IsEditingPose());
    // B counts as part of the set through its selected group A, though it is not selected itself.
    EXPECT_TRUE(doc.IsLayerInSelectedSet(b));
    EXPECT_FALSE(doc.IsLayerInSelectedSet(d));

    d->SetUUID(b->UUID());
    // Validation merely reports that two layers share an ID; the repair is a separate call that
    // has to follow.
    EXPECT_FALSE(doc.ValidateLayerUUIDs());
    doc.RepairInvalidLayerUUIDs();
    EXPECT_TRUE(doc.ValidateLayerUUIDs());
}

/// The names of the layers by absolute ID, each checked to give its ID back.
std::string NamesByAbsoluteID(const VexoDoc& doc) {
    std::string names;
    // Stops at the first number without a layer, so a gap in the numbering would cut the string
    // short and fail the comparison.
    for (int id = 0; VexoLayer* layer = doc.LayerByAbsoluteID(id); ++id) {
        EXPECT_EQ(doc.LayerAbsoluteID(layer), id) << layer->Name();
        names += layer->Name();
    }
    return names;
}

// The numbers are kept between questions: every change to which layers a group holds, and in what order, renumbers.
TEST(Document, AbsoluteIDsFollowEveryChangeOfTheTree) {
    VexoDoc doc;
    auto* a = static_cast<GroupLayer*>(NewLayer(doc, LT_GROUP, "A"));
    VexoLayer* b = NewLayer(doc, LT_VECTOR, "B", a);
    VexoLayer* c = NewLayer(doc, LT_VECTOR, "C", a);
    VexoLayer* d = NewLayer(doc, LT_VECTOR, "D");
    auto* e = static_cast<GroupLayer*>(NewLayer(doc, LT_GROUP, "E"));
    auto& top = static_cast<GroupLayer&>(*doc.LayerByAbsoluteID(VexoDoc::kRootGroupID));
    // Also makes the document compute its numbers once before the first edit, so that a stale set
    // could be noticed afterwards.
    ASSERT_EQ(NamesByAbsoluteID(doc), "ABCDE");

    // Carries C from the edit that takes it out to the one that puts it into E. The edits build on
    // one another, so each expected string includes those before it and their order cannot be
    // changed.
    std::unique_ptr<VexoLayer> taken;
    // Keeps A, and B inside it, alive after the last edit; the questions about B at the end need a
    // pointer that is still good.
    std::unique_ptr<VexoLayer> removedGroup;
    const struct {
        const char* edit;
        std::function<void()> make;
        const char* names;
    } kEdits[] = {
        {"move within a group", [&] { a->MoveLayer(b, c); }, "ACBDE"},
        {"move at the top", [&] { top.MoveLayer(a, nullptr); }, "DEACB"},
        {"swap", [&] { top.SwapLayer(d, e); }, "EDACB"},
        {"take out of a group", [&] { taken = a->RemoveLayer(c, true); }, "EDAB"},
        {"put into another group", [&] { e->AddLayer(std::move(taken), true); }, "ECDAB"},
        {"insert below a layer", [&] { a->InsertLayer(std::make_unique<MeshLayer>(), b, false, true)->SetName("F"); },
         "ECDAFB"},
        {"take out a group and all in it", [&] { removedGroup = doc.RemoveLayer(a); }, "ECD"},
    };
    for (const auto& [edit, make, names] : kEdits) {
        make();
        EXPECT_EQ(NamesByAbsoluteID(doc), names) << edit;
    }
    // A layer outside the tree has no number, even while it still exists, and null is answered in
    // the same way.
    EXPECT_EQ(doc.LayerAbsoluteID(b), -1);
    EXPECT_FALSE(doc.IsLayerValid(b));
    EXPECT_EQ(doc.LayerAbsoluteID(nullptr), -1);
}

TEST(Document, DuplicatesAreNumberedAndShownByTheirSwitch) {
    VexoDoc doc;
    // A number after the last space goes up by one, and letters behind it are dropped: "9x" gives
    // 10 and -3 gives -2. A name without such a number gets " 2", and so does "7", which has no
    // space in it.
    for (const auto& [name, next] :
         {std::pair("Arm", "Arm 2"), {"Layer 9x", "Layer 10"}, {"Layer -3", "Layer -2"}, {"7", "7 2"}})
        EXPECT_STREQ(doc.DuplicateLayer(NewLayer(doc, LT_VECTOR, name), false)->Name(), next);

    auto* mouths = NewLayer<SwitchLayer>(doc, "Mouths");
    VexoLayer* source = NewBoxLayer(doc, "X", 1, 1, mouths);
    NewLayer(doc, LT_VECTOR, "X 2", mouths);
    const M_Style* style = AddStyleFor(doc, "Ink", source);
    doc.SetCurFrame(8);
    VexoLayer* copy = doc.DuplicateLayer(source, true);
    // "X 2" is already taken in the switch, so the copy is named "X 2 2". It sits directly above
    // its source, at index 1, and the switch shows it at the current frame 8.
    EXPECT_STREQ(copy->Name(), "X 2 2");
    EXPECT_EQ(mouths->LayerID(copy), 1);
    EXPECT_EQ(mouths->ActiveChild(8), copy);
    EXPECT_EQ(copy->VectorMesh()->GetShape(0)->fInheritedStyle, style);
}

TEST(Document, DepthSortingPassesOverLayersFixedToTheCamera) {
    VexoDoc doc;
    // B has the lowest depth but is fixed to the camera next, so it must keep its place instead of
    // moving to the front of the order.
    for (const auto& [name, z] : {std::pair("A", 1.0f), {"B", -9.0f}, {"C", -1.0f}, {"D", 1.0f}})
        NewLayer(doc, LT_VECTOR, name)->fTranslation.SetValue(0, {0, 0, z});
    doc.Layer(1)->SetImmuneToCamera(true);
    doc.Refresh();
    EXPECT_EQ(DrawingOrder(doc), "ABCD");
    doc.SetDepthSorted(true);
    // B stays second while the others are sorted around it by z: C at -1, then A and D at 1. Equal
    // depths keep their stored order, so A comes before D.
    EXPECT_EQ(DrawingOrder(doc), "CBAD");

    doc.EnableOutsideView(true);
    doc.SetOutsideView(0, kPiF, 5, nullptr);
    doc.Refresh();
    // Seen from behind, after half a turn, C comes last. A still precedes D, and B is still
    // second.
    EXPECT_EQ(DrawingOrder(doc), "ABDC");
}

TEST(Document, CompsShowHideAndForget) {
    VexoDoc doc;
    VexoLayer* group = NewLayer(doc, LT_GROUP, "Group");
    VexoLayer* child = NewLayer(doc, LT_VECTOR, "Child", group);
    doc.AddLayerComp(std::make_unique<LayerComp>());
    LayerComp* comp = doc.GetLayerComp(0);
    const auto after = [&](LayerCompState state) {
        doc.ApplyLayerComp(comp, state);
        return std::pair(group->IsVisible(), child->IsVisible());
    };
    comp->AddLayer(*child);
    // Setting a comp hides layers that are not in it, the parent group of a member included.
    EXPECT_EQ(after(LAYER_COMP_SET), std::pair(false, true));
    // Added twice on purpose: the description at the end must list the group once.
    comp->AddLayer(*group);
    comp->AddLayer(*group);
    EXPECT_EQ(after(LAYER_COMP_ACTIVATE), std::pair(true, true));
    // Deactivating hides the child, while the group that holds it stays visible.
    EXPECT_EQ(after(LAYER_COMP_DEACTIVATE), std::pair(true, false));

    // The returned layer is dropped and so destroyed; child must not be used after this.
    // CleanLayerComps then removes the entry that no longer has a layer.
    AsGroup(group)->RemoveLayer(child, true);
    doc.CleanLayerComps();
    EXPECT_EQ(comp->Description(&doc).Std(),
              std::string("Layer Comp: \nLayer ID: ") + group->UUID() + " - Name: Group\n");
}

TEST(Document, EachViewHasItsOwnOutsideView) {
    VexoDoc doc;
    // Views are told apart by address alone, so the values of these ints are never set or read.
    int views[5];
    doc.SetCurView(&views[0]);
    doc.EnableOutsideView(true);
    doc.SetCurView(&views[1]);
    EXPECT_FALSE(doc.IsOutsideViewEnabled());

    float angle = 0;
    float distance = 0;
    QK_Vector3 target;
    // Asks about the first view while the second is current; the angles are of no interest and
    // share a variable.
    EXPECT_TRUE(doc.GetOutsideView(&angle, &angle, &distance, &target, &views[0]));
    EXPECT_FLOAT_EQ(distance, 2 * 3.7321f + 2);
    // Making five views current, one after another, pushes out what was kept for the first, so it
    // comes back with its outside view off.
    for (int& view : views)
        doc.SetCurView(&view);
    doc.SetCurView(&views[0]);
    EXPECT_FALSE(doc.IsOutsideViewEnabled());

    QK_Matrix camera;
    doc.GetCameraMatrix(0, &camera);
    EXPECT_NEAR(camera.Transformed(QK_Vector2(0, 1)).y, 1, 1e-4);
}

TEST(Document, CameraKeysAreOneRow) {
    VexoDoc doc;
    doc.fCameraTrack.AddKey(24);
    doc.fCameraZoom.AddKey(24);
    doc.fCameraZoom.AddKey(48);
    // Keys are counted by frame over all camera channels: 0, which is there from the start, 24,
    // which two channels share, and 48.
    EXPECT_EQ(doc.CountCameraKeys(), 3);
    doc.SelectCameraKey(0, true);
    doc.SelectCameraKey(24, true);
    doc.DeleteSelectedCameraKeys();
    // Both 0 and 24 were selected, yet the key at frame 0 cannot be deleted and remains beside 48.
    EXPECT_EQ(doc.CountCameraKeys(), 2);
    EXPECT_EQ(doc.GetCameraKeyWhen(0), 0);
    EXPECT_EQ(doc.AnimDuration(), 48);
    doc.ClearAnimation(10, false);
    EXPECT_EQ(doc.AnimDuration(), 0);
}

TEST(Document, BakingKeepsTheMotionInStepKeys) {
    VexoDoc doc;
    doc.SetEndFrame(10);
    // Placed inside a group to check that baking reaches nested layers.
    VexoLayer* layer = NewLayer(doc, LT_VECTOR, "Ball", NewLayer(doc, LT_GROUP, "Group"));
    layer->fRotationZ.SetValue(10, 1);
    layer->fRotationZ.SetKeyInterp(0, INTERP_BOUNCE, 2, 0.5f);
    layer->fAlpha.SetValue(10, 0.5f);
    // A copy of the channel from before the bake, which the baked values must equal exactly at
    // each frame.
    const AnimVal before = layer->fRotationZ;
    doc.BakeAnimation(false);
    for (int frame = 0; frame <= 10; ++frame)
        EXPECT_EQ(layer->fRotationZ.GetValue(frame), before.GetValue(frame));
    EXPECT_EQ(layer->fRotationZ.GetKeyInterpMode(5), INTERP_STEP);
    EXPECT_EQ(layer->fRotationZ.PoseCount(), 0);
    // Baking has not given this channel a key for every frame: it still has two.
    EXPECT_EQ(layer->fAlpha.CountKeys(), 2);
}

TEST(Document, StyleReferencesFollowRenamingAndRemoval) {
    VexoDoc doc;
    VexoLayer* box = NewBoxLayer(doc, "Box", 1, 1, NewLayer(doc, LT_GROUP, "Group"));
    M_Shape& shape = *box->VectorMesh()->GetShape(0);
    M_Style* ink = AddStyleFor(doc, "Ink", box);
    EXPECT_EQ(shape.fInheritedStyleName, ink->fUUID);

    // No style is called "Lost", so the reference dangles until the renaming gives it the name of
    // an existing style and links it.
    shape.fInheritedStyleName2 = "Lost";
    doc.RenameStyle("Lost", "Ink");
    EXPECT_EQ(shape.fInheritedStyle2, ink);
    InsertTextParams& text = NewLayer<TextLayer>(doc, "Text")->fTextParams;
    text.fInheritedStyleName = "Other";
    text.fInheritedStyleName2 = ink->fUUID;

    const auto copy = Reloaded(doc);
    // The text refers to the style by its second reference alone, so this fails if use is looked
    // up by the first one only.
    EXPECT_TRUE(copy->IsStyleUsed(copy->Style(0), copy->Layer(1)));

    // The caller becomes the owner of the removed style, so ink can still be passed to IsStyleUsed
    // below.
    const std::unique_ptr<M_Style> removed = doc.RemoveStyle(ink);
    EXPECT_EQ(removed.get(), ink);
    EXPECT_FALSE(doc.IsStyleUsed(ink));
    // Removal clears references to that style alone; a name that matches nothing is left as it is.
    EXPECT_STREQ(text.fInheritedStyleName, "Other");
}

// A style without a name, or with that of another, keeps its shapes in a file, through undo and in a copy of a layer.
TEST(Document, StylesOfOneNameOrNoneKeepTheirShapes) {
    VexoDoc doc;
    for (const char* name : {"", "Ink", "Ink", "Ink 2", ""}) {
        NewBoxLayer(doc, name, 1, 1);
        M_Style* style = doc.AddStyle(std::make_unique<M_Style>());
        style->fName = name;
        // Linked by UUID, since a name that is empty or shared could not tell the styles apart.
        // Layer and style have the same index throughout, which the comparisons below depend on.
        doc.Layer(doc.CountLayers() - 1)->VectorMesh()->GetShape(0)->fInheritedStyleName = style->fUUID;
    }
    doc.RelinkStyles();
    const auto linked = [](const VexoDoc& owner, int index) {
        return owner.Layer(index)->VectorMesh()->GetShape(0)->fInheritedStyle;
    };
    for (int index = 0; index < doc.CountLayers(); ++index)
        doc.PrepUndo(doc.Layer(index));
    // As many undos as there were preparations, so each layer has been put back from its saved
    // state.
    for (int index = 0; index < doc.CountLayers(); ++index)
        doc.Undo();
    const auto copy = Reloaded(doc);
    std::vector<std::string> names;
    for (int index = 0; index < doc.CountLayers(); ++index) {
        EXPECT_EQ(linked(doc, index), doc.Style(index)) << index;
        EXPECT_EQ(linked(*copy, index), copy->Style(index)) << index;
        names.push_back(copy->Style(index)->fName.Buffer());
    }
    // In the copy each name is unique: the second "Ink" becomes "Ink 3" because "Ink 2" is taken,
    // and the empty ones become "Style" and "Style 2". The open document keeps its own names.
    EXPECT_THAT(names, ElementsAre("Style", "Ink", "Ink 3", "Ink 2", "Style 2"));
    EXPECT_STREQ(doc.Style(2)->fName, "Ink");
    // The higher index goes first, because a copy is inserted above its source and would shift the
    // layers that follow.
    for (const int index : {4, 2}) {
        VexoLayer* copy = doc.DuplicateLayer(doc.Layer(index), false);
        EXPECT_EQ(copy->VectorMesh()->GetShape(0)->fInheritedStyle, doc.Style(index)) << index;
    }
}

// A text layer's styles, which its art is made from anew, keep theirs through undo and in a copy of the layer; a
// text without a second style takes none, though a style has no name.
TEST(Document, TextOfAStyleSharingANameOrWithoutOneKeepsIt) {
    VexoDoc doc;
    for (const char* name : {"", "Ink", "Ink", ""})
        doc.AddStyle(std::make_unique<M_Style>())->fName = name;
    // The first round has a second style, the nameless one at index 3; the second round has none,
    // and -1 stands for that.
    for (const int second : {3, -1}) {
        InsertTextParams& params = NewLayer<TextLayer>(doc, "Text")->fTextParams;
        params.fText = "Hello";
        params.fInheritedStyleName = doc.Style(2)->fUUID;
        params.fInheritedStyleName2 = second < 0 ? "" : doc.Style(second)->fUUID.Buffer();
        const auto expectStyles = [&doc, second](VexoLayer* layer, const char* when) {
            auto& text = static_cast<TextLayer&>(*layer);
            // The art has to be made anew before its shapes are looked at, as it is there that the
            // styles are linked.
            text.UpdateMesh();
            const M_Shape& shape = *text.Mesh()->GetShape(0);
            EXPECT_EQ(shape.fInheritedStyle, doc.Style(2)) << when;
            EXPECT_EQ(shape.fInheritedStyle2, doc.Style(second)) << when;
        };
        // Computed anew each round, since the duplicate of the first round adds a layer: the index
        // is 0, then 2.
        const int index = doc.CountLayers() - 1;
        doc.PrepUndo(doc.Layer(index));
        doc.Undo();
        expectStyles(doc.Layer(index), "undone");
        doc.Redo();
        expectStyles(doc.Layer(index), "redone");
        expectStyles(doc.DuplicateLayer(doc.Layer(index), false), "duplicated");
    }
}

TEST(Document, OldPointWidthsBecomeMultiplesOfTheInheritedLine) {
    VexoDoc doc;
    VexoLayer* box = NewBoxLayer(doc, "Box", 1, 1);
    AddStyleFor(doc, "Ink", box)->fLineWidth = 2;
    // The shape takes its line width from the style, so an old point width of 4 over a line of 2
    // becomes the factor 2. The true passed to RelinkStyles asks for this conversion.
    box->VectorMesh()->GetShape(0)->fMyStyle.fDefineLineWidth = false;
    AnimVal& width = box->VectorMesh()->GetPoint(0)->fWidth;
    width.SetValue(0, 4);
    doc.RelinkStyles(nullptr, true);
    EXPECT_EQ(width.GetValue(0), 2);
}

TEST(Document, ACopyLeavesTheTemplateShapeAlone) {
    const auto doc = SampleDocument(LT_VECTOR);
    M_Shape shape(0);
    shape.fInheritedStyleName = "Ink";
    // Both globals are put back when the test ends, before the shape and the document they point
    // to are destroyed.
    const ScopedValue current(VexoGlobals::CurrentDocument, doc.get());
    const ScopedValue properties(VexoGlobals::NewShapeProperties, &shape);
    doc->RelinkStyles();
    // The copy has a style "Ink" of its own and is destroyed at the end of this line. Had the
    // template been linked to that style, it would be left with a dangling pointer.
    ASSERT_TRUE(CopyDocument(*doc));
    EXPECT_EQ(shape.fInheritedStyle, doc->Style(0));
}

TEST(Document, GatheringCopiesEachFileOnceAndReportsFailure) {
    const TempDir dir;
    const TempDir project;
    VexoDoc doc;
    const std::string missing = dir.Path("gone.lua");
    // Four layers: two share one file, the third has another file of the same name, and the last
    // names a file that does not exist.
    for (const std::string& path : {dir.Write("a/x.lua", "a"), dir.Path("a/x.lua"), dir.Write("b/x.lua", "b"), missing})
        NewLayer(doc, LT_VECTOR, "Layer")->SetLayerScript(path.c_str());
    // The missing file makes the result false but does not stop the others from being gathered.
    // Its layer keeps the old path, and the second x.lua is renamed to x_1.lua instead of
    // overwriting the first.
    EXPECT_FALSE(doc.GatherMediaFiles(project.Path().c_str(), nullptr));
    const QK_StringList used = doc.GetAllMediaUsed();
    EXPECT_THAT(std::vector(used.begin(), used.end()),
                ElementsAre("Scripts/x.lua", "Scripts/x_1.lua", missing.c_str()));
    EXPECT_EQ(ReadWholeFile(project.Path("Scripts/x_1.lua")), "b");
}

TEST(Document, GatheringLeavesLayersWithoutAFileAlone) {
    const TempDir project;
    VexoDoc doc;
    auto* picture = NewLayer<ImageLayer>(doc, "No picture");
    auto* sound = NewLayer<AudioLayer>(doc, "No sound");
    // An empty path is not a missing file: it neither counts as a failure nor turns into a path
    // inside the project.
    EXPECT_TRUE(doc.GatherMediaFiles(project.Path().c_str(), nullptr));
    EXPECT_STREQ(picture->SourceImage(), "");
    EXPECT_STREQ(sound->AudioFile(), "");
    EXPECT_EQ(doc.GetAllMediaUsed().Count(), 0);
}

TEST(Document, TheBillOfMaterialsListsFilesByKind) {
    VexoDoc doc;
    // The extension is matched without regard to case, so b.png and a.PNG share a heading. The
    // part between asterisks is dropped, which leaves art.psd listed once for two layers.
    for (const char* image : {"/m/b.png", "/m/art.psd*2*", "/m/a.PNG", "/m/art.psd*5*"})
        NewLayer(doc, LT_VECTOR, "Layer")->SetHsvImage(image);
    doc.Layer(0)->SetLayerScript("/m/run.lua");
    const std::string bill = doc.GetBillOfMaterialsString().Std();
    // Checked from both ends because the date in the middle changes with each run.
    EXPECT_THAT(bill, testing::StartsWith("Bill of Materials\n\nProject: Untitled.plix\n\n"
                                          "Report generated by Panelvia 1.3 (14633) on "));
    EXPECT_THAT(bill, testing::EndsWith(".\n\nLayer Scripts\n-------------\n/m/run.lua\n\n\n"
                                        "PNG\n---\n/m/a.PNG\n/m/b.png\n\n\nPSD\n---\n/m/art.psd\n\n\n"));
}

}  // namespace
