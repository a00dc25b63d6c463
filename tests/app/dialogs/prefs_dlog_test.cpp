/*
 * Opens the preferences dialog modally, works its controls as a user would, and compares the
 * settings in VexoGlobals, QK_ColorOps and the preferences file before and after. Each test sets
 * its globals first, acts on the open dialog inside the callback given to Run, and checks the
 * outcome once Run has returned. The ending key decides which path is tested: Return for OK,
 * Escape for Cancel. The fixture's scoped values put the globals they cover back, so that one
 * test's settings do not reach the next.
 */
#include "app/dialogs/prefs_dlog.h"

#include "base/message/qk_message.h"
#include "base/util/scope_guard.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_tab_view.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/scripted_file_dialogs.h"
#include "tests/support/found.h"

namespace {

// Used as indexes into the pop-up menus found in the dialog, so the order must follow that of the
// view tree.
enum Popup { kThumbnails, kStartup, kTheme };

class Preferences : public GuiTest {
protected:
    // The key is pressed only after `work` returns, so checks inside `work` see the dialog before
    // OK or Cancel has taken effect.
    void Run(const std::function<void(PrefsDlog&)>& work, int endKey = KEY_RETURN) {
        auto* dialog = new PrefsDlog(nullptr);
        RunModal(dialog, [&](QK_Wnd& window) {
            work(*dialog);
            PressKey(&window, endKey);
        });
    }

    static QK_Menu* Menu(PrefsDlog& dialog, Popup popup) { return ViewsOf<QK_PopupMenu>(dialog)[popup]->Menu(); }
    static std::string Checked(PrefsDlog& dialog, Popup popup) {
        QK_Menu* menu = Menu(dialog, popup);
        // A negative ID means that no item is checked; it gives an empty string rather than a
        // label lookup.
        return menu->FirstChecked() < 0 ? "" : menu->ItemLabelByID(menu->FirstChecked());
    }
    /// As the pop-up does when the item is chosen.
    static void Choose(PrefsDlog& dialog, Popup popup, int message) {
        // Cleared first, so that the chosen item is the only one checked when the dialog handles
        // the message.
        Menu(dialog, popup)->UncheckAll();
        Menu(dialog, popup)->SetChecked(message, true);
        dialog.SendMessage(message);
    }

    ScopedValue<QK_String> fStartup{VexoGlobals::StartupFile, VexoGlobals::StartupFile};
    ScopedValue<int> fThumbnail{VexoGlobals::DocumentThumbnailSize, VexoGlobals::DocumentThumbnailSize};
    // Stored as a fraction of the document height: with the height of 720 below, 8 / 720 is shown
    // as 8 pixels.
    ScopedValue<float> fLineWidth{VexoGlobals::LineWidth, 8.0f / 720};
    ScopedValue<int> fHeight{VexoGlobals::ProjHeight, 720};
    ScopedValue<rgb_color> fFill{VexoGlobals::FillCol, VexoGlobals::FillCol};
};

TEST_F(Preferences, EveryPageFitsAndOKWithNothingTouchedKeepsEverySetting) {
    VexoGlobals::StartupFile = "/stories/mine.plix";
    // At a height of 720 this is 8.888832 pixels, so a value read back from rounded text would
    // fail the exact comparison below.
    const float lineWidth = VexoGlobals::LineWidth = 0.0123456f;
    Run([](PrefsDlog& dialog) {
        EXPECT_EQ(Checked(dialog, kStartup), "Other File...");
        for (int tab = 0; tab < 4; ++tab) {
            dialog.ActivateTab(tab);
            SaveScreenshot(dialog.DialogWnd(), "preferences " + std::to_string(tab));
            const QK_Rect frame = dialog.DialogWnd()->Bounds();
            // A 1280 by 800 screen at scale 1.5, less a title bar.
            EXPECT_LE(frame.Width(), 1280 / 1.5);
            // 800 / 1.5 - 24 leaves about 509 units of height.
            EXPECT_LE(frame.Height(), 800 / 1.5 - 24);
        }
    });
    EXPECT_EQ(VexoGlobals::StartupFile, "/stories/mine.plix");
    EXPECT_EQ(VexoGlobals::LineWidth, lineWidth);
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(App().Prefs()->GetOr("OpenNewGathers", -1), 0) << "missing, it was asked; now it is answered";
}

TEST_F(Preferences, AnOtherFileThatIsNotChosenLeavesAnEmptyProject) {
    ScriptedFileDialogs files;
    Run([](PrefsDlog& dialog) {
        // No answer is scripted yet, so the file dialog returns without a choice and the check
        // mark must move to the empty project.
        Choose(dialog, kStartup, 4204);
        EXPECT_EQ(Checked(dialog, kStartup), "Empty Project");
    });
    EXPECT_EQ(VexoGlobals::StartupFile, "");

    files.WillChoose({"/stories/first.plix"});
    Run([](PrefsDlog& dialog) { Choose(dialog, kStartup, 4204); });
    EXPECT_EQ(VexoGlobals::StartupFile, "/stories/first.plix");
}

TEST_F(Preferences, AnUnknownThumbnailSizeBecomesTheUsualOneEvenOnCancel) {
    VexoGlobals::DocumentThumbnailSize = 300;
    Run([](PrefsDlog& dialog) { EXPECT_EQ(Checked(dialog, kThumbnails), "512x512 max"); }, KEY_ESCAPE);
    // Escape ended the dialog, so the correction does not depend on OK.
    EXPECT_EQ(VexoGlobals::DocumentThumbnailSize, 512);
}

TEST_F(Preferences, TheStrokeWidthIsShownInPixelsOfNewDocuments) {
    Run([](PrefsDlog& dialog) {
        dialog.ActivateTab(2);  // Only the page shown is in the tree.
        QK_TextControl* width = First(ViewsOf<QK_TextControl>(dialog));
        EXPECT_STREQ(width->Value(), "8");
        dialog.SendMessage(4230);  // Reset
        // In pixels as well: 11.85 / 720 is a stored width of about 0.0165.
        EXPECT_NEAR(width->FloatValue(), 11.85f, 0.01f);
        Retype(width, "4");
    });
    EXPECT_FLOAT_EQ(VexoGlobals::LineWidth, 4.0f / 720);
}

TEST_F(Preferences, CancelPutsBackEveryColourThatAThemeOrASwatchChanged) {
    const rgb_color background = QK_ColorOps::WindowBackground;
    // Those that the theme sets beside the swatches: the timeline draws its page dividers in the shadows.
    const std::vector<rgb_color> derived = {QK_ColorOps::Shadow1, QK_ColorOps::Shadow2,
                                            QK_ColorOps::ScrollViewBackground};
    const rgb_color fill = VexoGlobals::FillCol;
    Run(
        [&](PrefsDlog& dialog) {
            dialog.ActivateTab(7);
            SaveScreenshot(dialog.DialogWnd(), "preferences dark gray");
            dialog.SendMessage(4252);  // Dark Gray
            // Without a real change here, the checks after Cancel would pass even if nothing were
            // put back.
            EXPECT_NE(QK_ColorOps::WindowBackground, background);
            // Set directly, in place of a swatch; Cancel must restore it along with the theme's
            // colours.
            VexoGlobals::FillCol = {1, 2, 3, 255};
        },
        KEY_ESCAPE);
    EXPECT_EQ(QK_ColorOps::WindowBackground, background);
    EXPECT_EQ(std::vector<rgb_color>({QK_ColorOps::Shadow1, QK_ColorOps::Shadow2, QK_ColorOps::ScrollViewBackground}),
              derived);
    EXPECT_EQ(VexoGlobals::FillCol, fill);
}

// OK keeps what the dialog changed in the settings file at once, the colours of a theme too, since a crash leaves no
// moment to write them at the end.
TEST_F(Preferences, OKPutsAThemeChosenInTheSettingsFileAtOnce) {
    Run([&](PrefsDlog& dialog) {
        dialog.ActivateTab(7);
        dialog.SendMessage(4252);  // Dark Gray
    });
    const rgb_color background = QK_ColorOps::WindowBackground;
    QK_Message onDisk;
    // Loaded into a message of its own, so the comparison sees what the file holds and not the
    // preferences in memory.
    ASSERT_EQ(onDisk.Load(App().Prefs()->GetString("prefs_path")), QK_Message::FileLoad::kRead);
    EXPECT_EQ(onDisk.GetOr<rgb_color>("WindowBackground", {}), background);
}

}  // namespace
