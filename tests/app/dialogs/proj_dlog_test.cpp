#include "app/dialogs/proj_dlog.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "base/util/scope_guard.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/window/qk_app.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/scripted_file_dialogs.h"
#include "tests/support/found.h"
#include "tests/support/temp_dir.h"

namespace {

// The fields in the order of the dialog.
enum Field { kWidth, kHeight, kFrameRate, kPanelDuration, kPanelOpacity };
// The check boxes.
enum Box { kConstrain, kBackgroundAudio, kTransparent, kAutoPlay };

class ProjectSettings : public GuiTest {
protected:
    void Run(const std::function<void(ProjDlog&)>& work, int endKey = KEY_RETURN) {
        auto* dialog = new ProjDlog(fDoc.get(), nullptr);
        RunModal(dialog, [&](QK_Wnd& window) {
            work(*dialog);
            PressKey(&window, endKey);
        });
    }

    static QK_TextControl* FieldOf(ProjDlog& dialog, Field field) { return ViewsOf<QK_TextControl>(dialog)[field]; }
    static QK_CheckBox* BoxOf(ProjDlog& dialog, Box box) { return ViewsOf<QK_CheckBox>(dialog)[box]; }
    static std::string ShownPreset(ProjDlog& dialog) {
        QK_Menu* menu = First(ViewsOf<QK_PopupMenu>(dialog))->Menu();
        return menu->ItemLabelByID(menu->FirstChecked());
    }

    std::unique_ptr<VexoDoc> fDoc = NewStory(2);
    ScopedValue<int> fWidth{VexoGlobals::ProjWidth, VexoGlobals::ProjWidth};
    ScopedValue<int> fHeight{VexoGlobals::ProjHeight, VexoGlobals::ProjHeight};
    ScopedValue<float> fFps{VexoGlobals::ProjFPS, VexoGlobals::ProjFPS};
    ScopedValue<float> fDofBlur{VexoGlobals::ProjDofBlur, VexoGlobals::ProjDofBlur};
    ScopedValue<rgb_color> fBackCol{VexoGlobals::ProjBackCol, VexoGlobals::ProjBackCol};
};

TEST_F(ProjectSettings, OKWithNothingTouchedChangesNoValue) {
    // Values that the fields cannot show exactly, and a rate that is not whole.
    QK_Message& story = *fDoc->Layer(0)->Metadata();
    story.Set(kAutomaticPanelOpacityKey, 0.123f);
    story.Set("automatic_camera_tilt", 0.12345f);
    fDoc->SetFps(29.97f);
    fDoc->SetSelLayer(PlixUtils::GetPage(fDoc.get(), 0));
    fDoc->SetSelLayer(PlixUtils::GetPage(fDoc.get(), 1), true);
    const std::string before = DocumentText(*fDoc);
    Run([](ProjDlog& dialog) {
        EXPECT_EQ(FieldOf(dialog, kPanelDuration)->IntValue(), 30);
        EXPECT_EQ(FieldOf(dialog, kPanelOpacity)->IntValue(), 12);
        SaveScreenshot(dialog.DialogWnd(), "project settings");
    });
    EXPECT_EQ(DocumentText(*fDoc), before);
    EXPECT_TRUE(fDoc->IsDirty());
}

// A panel without animation lasts the default panel duration, which without a value of its own is one second. A new
// frame rate with the duration shown left as it was keeps that duration: the panels used to take the new second's
// length, unlike what the dialog showed, while their keys stayed on their frames.
TEST_F(ProjectSettings, ANewFrameRateKeepsTheDefaultPanelDurationShown) {
    VexoLayer* panel = PlixUtils::AddPanel(PlixUtils::GetPage(fDoc.get(), 0), 200, 100, true);
    ASSERT_EQ(PlixUtils::PanelDuration(panel), 24);
    const struct {
        const char* fRate;
        const char* fDuration;  // null: left as shown
        int fExpected;
    } cases[] = {{"12.5", nullptr, 24}, {"30", nullptr, 24}, {"30", "30", 30}, {"24", nullptr, 30}};
    for (const auto& c : cases) {
        Run([&c](ProjDlog& dialog) {
            Retype(FieldOf(dialog, kFrameRate), c.fRate);
            if (c.fDuration)
                Retype(FieldOf(dialog, kPanelDuration), c.fDuration);
        });
        EXPECT_EQ(PlixUtils::PanelDuration(panel), c.fExpected) << c.fRate;
        Run([&c](ProjDlog& dialog) { EXPECT_EQ(FieldOf(dialog, kPanelDuration)->IntValue(), c.fExpected); },
            KEY_ESCAPE);
    }
    // Taken back, the rate and the duration go back together.
    fDoc->Undo();
    fDoc->Undo();
    fDoc->Undo();
    EXPECT_EQ(fDoc->Fps(), 12.5f);
    EXPECT_EQ(PlixUtils::PanelDuration(PlixUtils::GetPanel(PlixUtils::GetPage(fDoc.get(), 0), 0)), 24);
}

TEST_F(ProjectSettings, SizesAreNamedByTheirFirstPresetAndFollowTheProportions) {
    struct Case {
        int fWidth, fHeight;
        const char* fName;
    };
    for (const Case& c : {Case{1280, 720, "HDV/HDTV 720p"}, Case{1280, 1024, "iPad HD"}, Case{1000, 500, "Custom"},
                          Case{640, 480, "VGA"}}) {
        EXPECT_EQ(ProjDlog::PresetNameForSize(c.fWidth, c.fHeight), c.fName);
        fDoc->SetShape(c.fWidth, c.fHeight);
        Run([&c](ProjDlog& dialog) { EXPECT_EQ(ShownPreset(dialog), c.fName); }, KEY_ESCAPE);
    }

    fDoc->SetShape(1280, 720);
    Run([](ProjDlog& dialog) {
        Retype(FieldOf(dialog, kWidth), "1920");
        EXPECT_EQ(FieldOf(dialog, kHeight)->IntValue(), 1080);
        EXPECT_EQ(ShownPreset(dialog), "HDTV 1080p");
        Click(BoxOf(dialog, kConstrain));
        Retype(FieldOf(dialog, kWidth), "1000");
        EXPECT_EQ(FieldOf(dialog, kHeight)->IntValue(), 1080);
        Click(BoxOf(dialog, kConstrain));
        Retype(FieldOf(dialog, kHeight), "540");
        EXPECT_EQ(FieldOf(dialog, kWidth)->IntValue(), 500);
    });
    EXPECT_EQ(fDoc->Width(), 500);
    EXPECT_EQ(fDoc->Height(), 540);
}

TEST_F(ProjectSettings, ValuesOutOfRangeAreClampedAndKeepTheDialogOpen) {
    Run([](ProjDlog& dialog) {
        Retype(FieldOf(dialog, kFrameRate), "200");
        FieldOf(dialog, kWidth)->SetValue(5);
        PressKey(dialog.DialogWnd(), KEY_RETURN);
        ASSERT_TRUE(dialog.DialogWnd());
        EXPECT_EQ(FieldOf(dialog, kWidth)->IntValue(), 8);
        EXPECT_EQ(FieldOf(dialog, kFrameRate)->FloatValue(), 120);
    });
    EXPECT_EQ(fDoc->Fps(), 120);
    EXPECT_EQ(fDoc->Width(), 8);
}

TEST_F(ProjectSettings, RestoringDefaultsReachesNewDocumentsOnlyAndCancelKeepsTheDocument) {
    const std::string before = DocumentText(*fDoc);
    Run(
        [](ProjDlog& dialog) {
            dialog.SendMessage(4358);
            EXPECT_EQ(ShownPreset(dialog), "NTSC D1 Widescreen");
        },
        KEY_ESCAPE);
    EXPECT_EQ(DocumentText(*fDoc), before);
    EXPECT_EQ(VexoGlobals::ProjWidth, 872);
    EXPECT_EQ(VexoGlobals::ProjHeight, 486);
    EXPECT_EQ(VexoGlobals::ProjFPS, 30);
}

// Saved or restored, the defaults are those of the next new story, which a crash would take back unless they reach
// the settings file at once.
TEST_F(ProjectSettings, NewDefaultsReachTheSettingsFileAtOnce) {
    const auto settings = [] {
        for (const auto& entry : std::filesystem::directory_iterator(QK_App::gApp->PrefsDir().Std())) {
            if (entry.path().string().ends_with(".user.settings"))
                return ReadWholeFile(entry.path().string());
        }
        return std::string();
    };
    Run(
        [](ProjDlog& dialog) {
            Retype(FieldOf(dialog, kFrameRate), "12.5");
            dialog.SendMessage(4357);
        },
        KEY_ESCAPE);
    EXPECT_THAT(settings(), testing::HasSubstr("\"ProjFPS\"\t\"12.5"));
    Run([](ProjDlog& dialog) { dialog.SendMessage(4358); }, KEY_ESCAPE);
    EXPECT_THAT(settings(), testing::HasSubstr("\"ProjFPS\"\t\"30"));
}

TEST_F(ProjectSettings, BackgroundAudioComesOnlyWithAChosenFile) {
    ScriptedFileDialogs files;
    Run([](ProjDlog& dialog) {
        Click(BoxOf(dialog, kBackgroundAudio));  // The file dialog is cancelled.
        EXPECT_FALSE(BoxOf(dialog, kBackgroundAudio)->Value());
    });
    EXPECT_STREQ(PlixUtils::BackgroundAudio(fDoc.get()), "");

    files.WillChoose({"/sounds/theme.wav"});
    Run([](ProjDlog& dialog) { Click(BoxOf(dialog, kBackgroundAudio)); });
    EXPECT_STREQ(PlixUtils::BackgroundAudio(fDoc.get()), "/sounds/theme.wav");

    Run([](ProjDlog& dialog) {
        EXPECT_TRUE(BoxOf(dialog, kBackgroundAudio)->Value());
        Click(BoxOf(dialog, kBackgroundAudio));
    });
    EXPECT_STREQ(PlixUtils::BackgroundAudio(fDoc.get()), "");
    EXPECT_EQ(fDoc->CountLayers(), 1);
}

// The dialog's change is a step of its own: taking back an earlier edit used to take the new size, rate and colour
// back with it, unseen, and the next edit then lost them for good.
TEST_F(ProjectSettings, OKIsOneUndoStepThatAnEarlierStepDoesNotTakeBack) {
    VexoLayer* page = PlixUtils::GetPage(fDoc.get(), 0);
    fDoc->PrepUndo(page, true);
    page->SetName("Renamed before");
    fDoc->SetShape(872, 486);
    const std::string before = DocumentText(*fDoc);
    ScriptedFileDialogs files;
    files.WillChoose({"/sounds/theme.wav"});
    Run([](ProjDlog& dialog) {
        Retype(FieldOf(dialog, kWidth), "1920");
        Retype(FieldOf(dialog, kFrameRate), "24");
        Retype(FieldOf(dialog, kPanelDuration), "12");
        Click(BoxOf(dialog, kBackgroundAudio));
        BoxOf(dialog, kAutoPlay)->SetValue(true);
    });
    const std::string after = DocumentText(*fDoc);
    ASSERT_EQ(fDoc->Width(), 1920);

    fDoc->Undo();
    EXPECT_EQ(DocumentText(*fDoc), before);
    EXPECT_STREQ(PlixUtils::GetPage(fDoc.get(), 0)->Name(), "Renamed before");
    fDoc->Redo();
    EXPECT_EQ(DocumentText(*fDoc), after);
    fDoc->Undo();
    fDoc->Undo();
    EXPECT_EQ(fDoc->Width(), 872);
    EXPECT_STRNE(PlixUtils::GetPage(fDoc.get(), 0)->Name(), "Renamed before");
}

// OK with nothing touched changes nothing, so it makes no step: one would have thrown away the steps to redo, and
// left an Undo that does nothing.
TEST_F(ProjectSettings, OKWithNothingTouchedKeepsTheHistory) {
    VexoLayer* page = PlixUtils::GetPage(fDoc.get(), 0);
    fDoc->PrepUndo(page, true);
    page->SetName("Renamed");
    const std::string renamed = DocumentText(*fDoc);
    fDoc->Undo();
    Run([](ProjDlog&) {});
    ASSERT_TRUE(fDoc->IsRedoable());
    fDoc->Redo();
    EXPECT_EQ(DocumentText(*fDoc), renamed);
    Run([](ProjDlog&) {});
    fDoc->Undo();
    EXPECT_STRNE(PlixUtils::GetPage(fDoc.get(), 0)->Name(), "Renamed");
}

}  // namespace
