/*
 * Edits a document, steps back and forth through its undo history and compares the outcome, as
 * saved text or as single values, with what was there before. A step is recorded before its edit:
 * PrepUndo takes one layer, or null for the whole document, and PrepMultiUndo takes the selection.
 * A preview is begun before the edit too, and can be converted into a step afterwards or
 * cancelled. Undo may replace layers and styles by new objects, so many of the tests look them up
 * again by name, index or UUID.
 */
#include <gtest/gtest.h>

#include "base/util/scope_guard.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/style/selected_style.h"
#include "sample_document.h"

namespace {

void Nudge(VexoLayer* layer) {
    layer->fScale.SetValue(7, {2, 2, 1});
}

class Undo : public testing::Test {
protected:
    VexoLayer* Named(const char* name) { return LayerNamed(*fDoc, name); }

    // Read once, so that what reading settles is not taken for the work of undo.
    std::unique_ptr<VexoDoc> fDoc = Reloaded(*SampleDocument(), Medium::Memory);
};

TEST_F(Undo, UndoAndRedoGiveBackTheSameText) {
    VexoDoc& doc = *fDoc;
    std::vector<std::function<void()>> steps = {
        [&] {
            // The step names Box alone, yet the size, camera and style of the document change too
            // and must come back with it.
            doc.PrepUndo(Named("Box"));
            Named("Box")->VectorMesh()->DeletePoint(0);
            doc.SetShape(100, 200);
            doc.fCameraRoll.SetValue(9, 1);
            doc.Style(0)->fLineWidth = 0.5f;
        },
        [&] {
            doc.PrepUndo(Named("Kinds"), true);
            Nudge(Named("Kinds"));
        },
        [&] {
            // The new child moves the absolute ID of the second layer.
            doc.SetSelLayer(Named("Kind 3"));
            doc.SetSelLayer(Named("Path"), true);
            // The selection made just above decides which layers the step holds: Kind 3 and Path.
            doc.PrepMultiUndo();
            NewLayer(doc, LT_VECTOR, "New", Named("Kind 3"));
            Nudge(Named("Path"));
        },
        [&] {
            doc.BeginPreviewingChanges(Named("Kinds"));
            Nudge(Named("Kind 1"));
            doc.ConvertPreviewToUndo();
        },
        [&] {
            doc.PrepUndo(nullptr);
            doc.SetSelLayer(Named("Path"));
            doc.RemoveLayer(Named("Box"));
            doc.RemoveStyle(doc.Style(0));
        },
    };
    // These levels and the five above must together fit in the 32 that the history keeps, or the
    // last undos would find nothing. The index is captured by value because the steps run after
    // the loop has ended.
    for (int index = 0; index < LT_TEXT; ++index) {
        steps.push_back([&doc, index] {
            VexoLayer* layer = AsGroup(doc.Layer(0))->Layer(index);
            doc.PrepUndo(layer);
            layer->fAlpha.SetValue(3, 0.5f);
        });
    }

    doc.SetCurFrame(4);
    std::vector<std::string> texts = {DocumentText(doc)};
    for (const auto& step : steps) {
        step();
        texts.push_back(DocumentText(doc));
    }
    // texts[0] is the state before the first step and texts[n] the one after step n, so undoing
    // level 5 must give texts[4], and redoing it texts[5].
    for (size_t level = steps.size(); level > 0; --level) {
        doc.Undo();
        ASSERT_EQ(DocumentText(doc), texts[level - 1]) << "undoing " << level;
    }
    EXPECT_FALSE(doc.IsUndoable());
    EXPECT_EQ(Named("Follower")->GetFollowingLayer(), Named("Path"));
    for (size_t level = 1; level <= steps.size(); ++level) {
        doc.Redo();
        ASSERT_EQ(DocumentText(doc), texts[level]) << "redoing " << level;
    }
    EXPECT_FALSE(doc.IsRedoable());
    EXPECT_EQ(doc.Layer(0)->Parent(), nullptr);
}

TEST_F(Undo, ThirtyTwoLevelsAreKeptAndANewEditEndsRedo) {
    // Edit n sets the start frame to 100 + n. With 33 edits the oldest level is dropped, so
    // undoing the 32 that remain ends just before edit 2, at 101, and not at the frame the
    // document was loaded with.
    for (int edit = 1; edit <= 33; ++edit) {
        fDoc->PrepUndo(Named("Path"));
        fDoc->SetStartFrame(100 + edit);
    }
    while (fDoc->IsUndoable())
        fDoc->Undo();
    EXPECT_EQ(fDoc->StartFrame(), 101);
    fDoc->PrepUndo(Named("Path"));
    // Recording a step is enough to end redo; no edit has followed it yet.
    EXPECT_FALSE(fDoc->IsRedoable());
}

TEST_F(Undo, UndoAndRedoLetGoOfTheCachedPictureOfWhatTheyReload) {
    // The picture showed the layer before the undo or redo, so the view and the web export would show old art.
    fDoc->PrepUndo(Named("Box"));
    Nudge(Named("Box"));
    for (const auto step : {&VexoDoc::Undo, &VexoDoc::Redo}) {
        // Cached again in each pass, so that redo too has a picture to let go of.
        ASSERT_EQ(Named("Box")->CacheLayerImage(0, 16, 64, true), 0);
        ((*fDoc).*step)();
        EXPECT_FALSE(Named("Box")->fCachedImage.IsValid());
    }
}

TEST_F(Undo, ALayerThatIsGoneIsPassedOver) {
    fDoc->SetSelLayer(Named("Box"));
    fDoc->SetSelLayer(Named("Path"), true);
    fDoc->PrepMultiUndo();
    Nudge(Named("Path"));
    fDoc->SetFps(5);
    // Box is in the recorded step but gone when undo runs, so its part is skipped while Path and
    // the frame rate are still restored. Path is back to one key because the nudge had added its
    // second at frame 7.
    fDoc->RemoveLayer(Named("Box"));
    fDoc->Undo();
    EXPECT_TRUE(Named("Follower"));
    EXPECT_EQ(Named("Path")->fScale.CountKeys(), 1);
    EXPECT_EQ(fDoc->Fps(), 30);
}

TEST_F(Undo, AShallowLevelLeavesTheChildrenAndAnActionStaysOpen) {
    VexoLayer* kinds = Named("Kinds");
    VexoLayer* child = Named("Kind 1");
    fDoc->SetSelLayer(kinds);
    kinds->ActivatePose("Wave", true);
    fDoc->PrepUndo(kinds, true);
    Nudge(kinds);
    Nudge(child);
    fDoc->Undo();
    // The same pointer shows that the child was not made anew, and lets the lines below go on
    // using it.
    ASSERT_EQ(Named("Kind 1"), child);
    EXPECT_STREQ(kinds->CurrentPose(), "Wave");
    EXPECT_FALSE(kinds->fScale.HasKey(7));
    EXPECT_TRUE(child->fScale.HasKey(7));
}

TEST_F(Undo, StylesStayLinkedToLayersThatAreNotReloaded) {
    const M_Shape* shape = Named("Path")->VectorMesh()->GetShape(0);
    // The new style comes second, after Ink. Even if undo makes the styles anew, the shape of
    // Path, which the step does not hold, and the global selection must both point at the object
    // that now stands at index 1. ScopedValue gives the global its former value back when the test
    // ends.
    const ScopedValue selected(gSelectedStyle, AddStyleFor(*fDoc, "Made since loading", Named("Path")));
    fDoc->PrepUndo(Named("Follower"));
    fDoc->Undo();
    ASSERT_EQ(fDoc->CountStyles(), 2);
    EXPECT_EQ(shape->fInheritedStyle, fDoc->Style(1));
    EXPECT_EQ(gSelectedStyle, fDoc->Style(1));
}

TEST_F(Undo, LinksFindTheirLayersWhenThoseAreMovedOrMadeAnew) {
    const auto followed = [this] { return Named("Follower")->GetFollowingLayer(); };
    EXPECT_EQ(fDoc->DuplicateLayer(Named("Follower"), false)->GetFollowingLayer(), Named("Path"));

    VexoLayer* track = NewBoxLayer(*fDoc, "Track", 1, 1, Named("Kinds"));
    Named("Follower")->SetFollowingCurve(track, track->VectorMesh()->GetCurve(0), 0, false);
    fDoc->PrepUndo(Named("Kinds"));
    // The link ends as soon as Track leaves the group, even while the result of the removal is
    // still held.
    const auto deleted = AsGroup(Named("Kinds"))->RemoveLayer(track, true);
    EXPECT_EQ(followed(), nullptr);
    fDoc->Undo();
    EXPECT_EQ(followed(), Named("Track"));
}

TEST_F(Undo, PreviewsNestAndLeaveNoTrace) {
    const std::string before = DocumentText(*fDoc);
    const M_Style* style = fDoc->Style(0);
    fDoc->BeginPreviewingChanges(nullptr);
    Nudge(Named("Box"));
    fDoc->BeginPreviewingChanges(Named("Path"));
    Nudge(Named("Path"));
    // Committing the inner preview leaves its change to the outer one, so cancelling that takes
    // back both nudges.
    fDoc->CommitPreview();
    fDoc->CancelPreview(true);
    EXPECT_EQ(DocumentText(*fDoc), before);
    EXPECT_EQ(fDoc->Style(0), style);
    EXPECT_FALSE(fDoc->IsUndoable());
    EXPECT_FALSE(fDoc->IsDirty());
}

TEST_F(Undo, APreviewThatAnUndoOrARedoWentPastKeepsWhatTheyBroughtBack) {
    VexoLayer* box = Named("Box");
    const float before = box->fScale.GetValue(7).x;
    fDoc->PrepUndo(box);
    Nudge(box);
    const float nudged = box->fScale.GetValue(7).x;
    for (const bool convert : {false, true}) {
        SCOPED_TRACE(convert ? "converted" : "cancelled");
        const auto end = [&] { convert ? fDoc->ConvertPreviewToUndo() : fDoc->CancelPreview(true); };
        fDoc->BeginPreviewingChanges(box);
        // The undo falls inside the preview. Ending the preview must not put back the nudged value
        // it began with, nor add a step: that would end redo, and the Redo below could not bring
        // the nudge back.
        fDoc->Undo();
        end();
        EXPECT_EQ(box->fScale.GetValue(7).x, before);
        fDoc->BeginPreviewingChanges(box);
        fDoc->Redo();
        end();
        EXPECT_EQ(box->fScale.GetValue(7).x, nudged);
        EXPECT_TRUE(fDoc->IsUndoable());
        EXPECT_FALSE(fDoc->IsRedoable()) << "no step was added";
    }
}

TEST(UndoInAStory, EachPageKeepsItsOwnCameraMovesWhenAnotherPageIsShown) {
    // The document's camera holds the moves of the page shown; the others keep theirs in themselves.
    const std::unique_ptr<VexoDoc> doc = NewStory(2);
    PlixUtils::SetCurrentPage(doc.get(), 0);
    const QK_Vector3 far(1, 0.5f, 10);
    doc->fCameraTrack.SetValue(24, far);
    const QK_String first = PlixUtils::GetPage(doc.get(), 0)->UUID();
    const auto firstPage = [&] { return doc->LayerByUUID(first.Buffer(), true); };

    // A move made on the first page, then undone and redone while the second is shown.
    doc->PrepUndo(firstPage());
    firstPage()->fTranslation.SetValue(0, QK_Vector3(0.5f, 0, 0));
    PlixUtils::SetCurrentPage(doc.get(), 1);
    for (const bool undo : {true, false, true}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        undo ? doc->Undo() : doc->Redo();
        EXPECT_EQ(PlixUtils::CurrentPageID(doc.get()), 1);
        EXPECT_EQ(doc->fCameraTrack.CountKeys(), 1) << "the second page's camera stands still";
        EXPECT_EQ(firstPage()->fTranslation.GetValue(0).x, undo ? 0 : 0.5f);
    }
    PlixUtils::SetCurrentPage(doc.get(), 0);
    // The two keys are the starting one and the move at frame 24. They have survived although the
    // page was undone and redone while the other was shown.
    EXPECT_EQ(doc->fCameraTrack.CountKeys(), 2);
    EXPECT_EQ(doc->fCameraTrack.GetValue(24), far);
    PlixUtils::SetCurrentPage(doc.get(), 1);
    EXPECT_EQ(doc->fCameraTrack.CountKeys(), 1);

    // A step that holds the whole story goes back to the page that it was recorded on, and forward again.
    PlixUtils::SetCurrentPage(doc.get(), 0);
    doc->PrepUndo(nullptr);
    PlixUtils::SetCurrentPage(doc.get(), 1);
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo whole" : "redo whole");
        undo ? doc->Undo() : doc->Redo();
        EXPECT_EQ(PlixUtils::CurrentPageID(doc.get()), undo ? 0 : 1);
        EXPECT_EQ(doc->fCameraTrack.CountKeys(), undo ? 2 : 1);
    }
    PlixUtils::SetCurrentPage(doc.get(), 0);
    EXPECT_EQ(doc->fCameraTrack.GetValue(24), far);
}

// Only a story's background sound loops: in any other document a sound that is the second of two layers keeps its
// restart keys through undo.
TEST(UndoOfSounds, ASoundThatIsNotAStorysBackgroundKeepsItsRestarts) {
    VexoDoc doc;
    NewBoxLayer(doc, "Box", 1, 1);
    auto* sound = NewLayer<AudioLayer>(doc, "Sound");
    sound->fJumpToFrame.SetValue(20, 5);
    ASSERT_EQ(doc.CountLayers(), 2);

    // The step concerns Box alone, yet the sound must come out of the undo unchanged.
    doc.PrepUndo(LayerNamed(doc, "Box"));
    Nudge(LayerNamed(doc, "Box"));
    doc.Undo();
    const AnimVal& restarts = static_cast<AudioLayer*>(LayerNamed(doc, "Sound"))->fJumpToFrame;
    // The starting key and the one set at frame 20.
    ASSERT_EQ(restarts.CountKeys(), 2);
    EXPECT_EQ(restarts.GetValue(20), 5);
}

}  // namespace
