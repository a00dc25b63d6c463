#include <new>
#include <span>

#include <gtest/gtest.h>

#include "app/view/plix_view.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/pixel32.h"
#include "tests/app/support/app_test.h"
#include "tests/support/temp_dir.h"

namespace {

/// Art whose drawing runs out of memory while `fFailing` is set, as a huge picture or zoom can.
class ArtOutOfMemory : public MeshLayer {
public:
    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* scratch, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override {
        if (fFailing && fWritesMask) {
            g->PushMask(false);
            g->SetDrawMode(kDrawAddToMask);
        }
        if (fFailing)
            throw std::bad_alloc();
        MeshLayer::DrawMe(doc, g, scratch, mode, current, status, options);
    }

    bool fFailing = true;
    bool fWritesMask = false;  ///< Runs out while it writes only the mask.
};

class EditViewFailureTest : public AppTest {
protected:
    void StartDrawing(bool openGL) {
        VexoGlobals::OpenGLEnabled = openGL;
        Start();
        PlixView& view = *AppHost::Current().CurEditView();
        view.EnableOpenGL(openGL);
        ASSERT_EQ(view.IsGLViewValid(), openGL);
    }

    /// Whether every pixel of the view's picture of the frame has the story's background.
    static bool ShowsOnlyTheBackground() {
        QK_BaseImage picture;
        AppHost::Current().CurEditView()->CapturePixels(picture, true);
        const rgb_color background = Doc()->BackCol();
        for (int y = 0; y < picture.Height(); ++y)
            for (const Pixel32& pixel : std::span(picture.Image()->Row32(y), picture.Width()))
                if (pixel.r != background.r || pixel.g != background.g || pixel.b != background.b)
                    return false;
        return true;
    }
};

// A picture of the edit view that threw, as the drawing does when memory runs out, ended the program and took the
// unsaved story with it. Now that picture shows only the background, the user is told once however often the view is
// drawn again, and the story is unchanged and can be saved.
TEST_F(EditViewFailureTest, APictureThatRunsOutOfMemoryIsToldOnceAndTheStoryStays) {
    for (const bool openGL : {false, true}) {
        SCOPED_TRACE(openGL ? "OpenGL" : "software");
        ASSERT_NO_FATAL_FAILURE(StartDrawing(openGL));
        auto art = std::make_unique<ArtOutOfMemory>();
        ArtOutOfMemory& failing = *art;
        Doc()->AddLayer(std::move(art));
        Doc()->SetClean();
        const int layers = Doc()->CountLayers();

        for (int picture = 0; picture < 3; ++picture) {
            DrawTheStory();
            Settle();
        }
        EXPECT_EQ(fAlerts->Take(), std::vector<std::string>{"The story could not be drawn in the view."});
        EXPECT_EQ(fAlerts->LastLines().at(1), "There is not enough memory to render the document.");
        EXPECT_TRUE(ShowsOnlyTheBackground());
        EXPECT_FALSE(Doc()->IsDirty());
        EXPECT_EQ(Doc()->CountLayers(), layers);

        // Once a picture has been drawn, the next failure is told again.
        failing.fFailing = false;
        DrawTheStory();
        Settle();
        EXPECT_FALSE(ShowsOnlyTheBackground()) << "the story's pages";
        failing.fFailing = true;
        DrawTheStory();
        Settle();
        EXPECT_EQ(fAlerts->Take().size(), 1u);

        const TempDir folder;
        const std::string saved = folder.Path("Kept.plix");
        Send(Msg::SaveAs, saved);
        Settle();
        EXPECT_TRUE(fAlerts->Take().empty());
        const std::unique_ptr<VexoDoc> reopened = OpenDocument(saved.c_str());
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->CountLayers(), layers);
        if (!openGL)
            Relaunch();
    }
}

// A picture that threw while a layer wrote only the mask left colour writes off, so that the background laid over it
// left what the picture had drawn so far.
TEST_F(EditViewFailureTest, APictureThatFailsWhileItWritesAMaskShowsOnlyTheBackground) {
    for (const bool openGL : {false, true}) {
        SCOPED_TRACE(openGL ? "OpenGL" : "software");
        ASSERT_NO_FATAL_FAILURE(StartDrawing(openGL));
        auto art = std::make_unique<ArtOutOfMemory>();
        art->fWritesMask = true;
        Doc()->AddLayer(std::move(art));
        Doc()->SetClean();
        for (int picture = 0; picture < 2; ++picture) {
            DrawTheStory();
            Settle();
        }
        EXPECT_EQ(fAlerts->Take().size(), 1u);
        EXPECT_TRUE(ShowsOnlyTheBackground());
        if (!openGL)
            Relaunch();
    }
}

}  // namespace
