// The story that opens at first start and the built-in page layouts, as the build makes them.

#include <gtest/gtest.h>

#include "app/shell/project_template.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/story/story_settings.h"
#include "tests/support/project_paths.h"

namespace {

// All paths below lead into the build's output, so the resources have to be built before these
// tests can pass.
const QK_Path kTemplates(BuildPath("resources/Support/Templates").c_str());

// Records a failure and still returns whatever it got, which may be null or corrupt, so each
// caller asserts on the result before using it.
std::unique_ptr<VexoDoc> Open(const QK_Path& path) {
    QK_String error;
    std::unique_ptr<VexoDoc> doc = OpenDocument(path, &error);
    EXPECT_TRUE(doc && !doc->IsCorrupt()) << path.Buffer() << ": " << error.Buffer();
    return doc;
}

// Counts the layers that PanelContents gives for each panel of the group; a layer outside the
// panels adds nothing.
int CountLayersOfType(const VexoLayer& group, int type) {
    int count = 0;
    for (VexoLayer* panel : PlixUtils::Panels(&group)) {
        for (VexoLayer* layer : PlixUtils::PanelContents(panel))
            count += layer->LayerType() == type;
    }
    return count;
}

TEST(SampleDocuments, TheFirstStoryHasThreeFilledPagesWithCameraMovesTransitionsAndSound) {
    const std::unique_ptr<VexoDoc> doc = Open(kTemplates.Child("Startup").Child("StartupFile.plix"));
    ASSERT_TRUE(doc && PlixUtils::IsPlixDocument(doc.get()));
    ASSERT_EQ(PlixUtils::CountPages(doc.get()), 3);
    EXPECT_EQ(PlixUtils::CurrentPageID(doc.get()), 0);
    int transitions = 0;
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        VexoLayer* page = PlixUtils::GetPage(doc.get(), index);
        EXPECT_GT(PlixUtils::CountPanels(page), 0);
        EXPECT_GT(CountLayersOfType(*page, LT_VECTOR), 0);
        EXPECT_GT(CountLayersOfType(*page, LT_TEXT), 0);
        EXPECT_GT(PlixUtils::PageDuration(page), 48);
        // A page without a transition key falls back to the cut and so adds 0; just a page with
        // another transition adds 1.
        transitions += page->Metadata()->GetOr(kTransitionKey, kPageTransitionCut) != kPageTransitionCut;
    }
    EXPECT_GE(transitions, 1);

    // The camera stops on more than one place of the first page, and something moves there.
    EXPECT_GE(doc->fCameraTrack.CountKeys(), 2);
    InterpSetting stop;
    // Key 0 is the first stop of the camera; a hold above zero means that it rests there before
    // moving on.
    doc->fCameraTrack.GetKeyInterp(0, stop);
    EXPECT_GT(stop.hold, 0);

    const QK_Path sound(PlixUtils::BackgroundAudio(doc.get()));
    EXPECT_TRUE(sound.FileExists()) << sound.Buffer();
    // Existing is not enough: a path elsewhere on the building machine would pass the check above
    // and fail here.
    EXPECT_TRUE(sound.BeginsWith(kTemplates.Child("Startup").Buffer())) << "the sound must travel with the story";
}

TEST(SampleDocuments, EveryBuiltInTemplateIsListedAndOpensAsAStoryWithPanels) {
    // Each name serves twice: as the folder to read and as the name that the template's own
    // information must give.
    const char* const layouts[] = {"Four Square", "Full Frame", "Strip of Three", "Wide Opening"};
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        const std::optional<ProjectTemplateInfo> info = ReadTemplateInfo(kTemplates.Child(layout));
        // The optional has to hold a value before info is dereferenced below; for the Startup
        // folder it must be empty.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->fName, layout);
        EXPECT_FALSE(info->fDescription.IsEmpty());
        const std::unique_ptr<VexoDoc> doc = Open(info->fDocument);
        ASSERT_TRUE(doc && PlixUtils::IsPlixDocument(doc.get()));
        EXPECT_EQ(PlixUtils::CountPages(doc.get()), 1);
        EXPECT_GT(PlixUtils::CountPanels(PlixUtils::GetPage(doc.get(), 0)), 0);
    }
    // The start-up story is no template of its own.
    EXPECT_FALSE(ReadTemplateInfo(kTemplates.Child("Startup")));
}

}  // namespace
