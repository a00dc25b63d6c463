#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/view/anim_wnd.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/window/qk_layer.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/tool_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gfx/support/test_images.h"
#include "tests/gui/support/fake_clock.h"

/// The program, for following a user who exports a movie through the menu item's dialog.
class MovieExportTest : public ToolTest {
protected:
    /// A story of 320 x 180 whose first page lasts 40 frames, and a group of that name in the page's first panel.
    static std::pair<std::unique_ptr<VexoDoc>, GroupLayer*> StoryOfAGroup(const char* name) {
        std::unique_ptr<VexoDoc> story = NewStory();
        story->SetShape(320, 180);
        VexoLayer* page = PlixUtils::CurrentPage(story.get());
        PlixUtils::SetPageDuration(page, 40);
        GroupLayer* group = NewLayer<GroupLayer>(*story, name, PlixUtils::GetPanel(page, 0));
        return {std::move(story), group};
    }

    /// Saves the story at that path under that name and opens it in the program, once it shows the layer `shown`.
    void OpenSaved(VexoDoc& story, const std::string& path, const char* name, const char* shown) {
        story.SetPath(path.c_str());
        ASSERT_EQ(story.Save(name), kResultOk);
        Start(path);
        ASSERT_TRUE(WaitFor([shown] { return Doc() && LayerNamed(*Doc(), shown); }));
    }

    /// Exports the story as an MP4 movie, with multi-threaded rendering on or off, and closes the export window.
    void ExportMovie(const std::string& movie, bool threads) {
        FakeClock clock;
        StartMovieExport(movie, threads);
        ASSERT_TRUE(WaitFor([&] {
            clock.Advance(0.05);
            return VexoGlobals::PreviousExportedMovie == movie.c_str();
        }));
        CloseExportWindow();
    }

    /// Chooses the menu item, and in its dialog an MP4 movie with multi-threaded rendering on or off.
    void StartMovieExport(const std::string& movie, bool threads) {
        VexoGlobals::PreferredExportFormat = "Preset|MP4 (H.264-AAC)";
        fFileDialogs.WillChoose({movie});
        WhenModal([threads](QK_Wnd& dialog) {
            QK_CheckBox* box = FindCheckBox(*dialog.Layer(0), "Enable multi-threaded rendering");
            ASSERT_NE(box, nullptr);
            box->SetValue(threads);
            dialog.Layer(0)->SendMessage(MSG_OK);
        });
        Send(Msg::ExportMovie);
    }

    /// What Render Frame saves at `path` of the current frame, on the document's colour, as a movie or a web page shows
    /// it.
    static QK_BaseImage RenderedFrame(const std::string& path) {
        Send(Msg::RenderFrame, path);
        QK_BaseImage picture;
        EXPECT_EQ(QK_ImageIo::LoadImage(path.c_str(), &picture), 0);
        QK_BaseImage flat = SolidImage(picture.Width(), picture.Height(), Doc()->BackCol());
        QK_ImageOps::BlitAlpha(picture, flat, 0, 0);
        return flat;
    }

    static void CloseExportWindow() {
        for (QK_Wnd* window : QK_Wnd::AllWindows()) {
            if (dynamic_cast<AnimWnd*>(window)) {
                delete window;  // Closing it would start the desktop's player.
                break;
            }
        }
    }

    template <class Parent>
    static QK_CheckBox* FindCheckBox(const Parent& parent, std::string_view label) {
        for (int i = 0; i < parent.CountChildren(); ++i) {
            QK_View* child = parent.GetChild(i);
            if (auto* box = dynamic_cast<QK_CheckBox*>(child); box && label == box->Label())
                return box;
            if (QK_CheckBox* found = FindCheckBox(*child, label))
                return found;
        }
        return nullptr;
    }
};
