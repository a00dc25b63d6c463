#pragma once

#include <string>
#include <string_view>

#include "app/view/anim_wnd.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/window/qk_layer.h"
#include "tests/app/support/tool_test.h"
#include "tests/gui/support/fake_clock.h"

/// The program, for following a user who exports a movie through the menu item's dialog.
class MovieExportTest : public ToolTest {
protected:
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
