/*
 * Opens the export and grid dialogs on a small story, sends them OK, and checks which options,
 * globals and files come out. The fixture puts the story in a temporary folder and answers the
 * folder and file choosers from a script, so an answer has to be queued before the OK that needs
 * it. Results are read from the options structure that the dialog was given. The movie dialog also
 * remembers a document in a static member, which its tests clear before and after, and changed
 * globals are put back by scoped values.
 */
#include <gtest/gtest.h>

#include "app/dialogs/anim_dlog.h"
#include "app/dialogs/export_html_dlog.h"
#include "app/dialogs/export_ibooks_dlog.h"
#include "app/dialogs/export_style_menu.h"
#include "app/dialogs/grid_settings_dlog.h"
#include "app/support_folders.h"
#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/render_job.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/scripted_alerts.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/scripted_file_dialogs.h"
#include "tests/support/found.h"

namespace {

class ExportDialogs : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The document needs a file name, as the export folder is named after it: Story.plix gives
        // Story. The file itself is not written here.
        fDoc->SetPath(fFolder.Path("Story.plix").c_str());
    }

    /// Shows the dialog in a window of its own, and returns what the document saves as before it is touched.
    std::string Show(QK_Dialog* dialog, const char* screenshot) {
        // Modeless, so the call returns and the test can go on working with the open dialog.
        dialog->DoModeless(false);
        AwaitWindow(dialog->DialogWnd());
        // Each dialog shown this way has to fit a screen of 1366 by 768.
        const QK_Rect bounds = dialog->DialogWnd()->Bounds();
        EXPECT_LE(bounds.Width(), 1366) << screenshot;
        EXPECT_LE(bounds.Height(), 768) << screenshot;
        SaveScreenshot(dialog->DialogWnd(), screenshot);
        // The text is taken once the dialog is open, so a later comparison with it measures what
        // pressing OK does.
        return DocumentText(*fDoc);
    }

    // Gives the dialog the message that a button would send, then lets pending events run, so that
    // a dialog which closes has gone from the window list before the test looks.
    static void Press(QK_Dialog* dialog, int code) {
        QK_Message message(code);
        dialog->HandleMessage(&message);
        Settle();
    }

    // Declared before the document, so the folder is made first and removed last, after the
    // document whose path lies in it.
    TempDir fFolder;
    std::unique_ptr<VexoDoc> fDoc = NewStory();
    ScriptedFileDialogs fFileDialogs;
};

TEST_F(ExportDialogs, HTMLAsksForAFolderAndExportsIntoOneNamedAfterTheDocument) {
    ExportHTMLOptions options;
    options.fFullScreen = true;
    auto* dialog = new ExportHTMLDlog(fDoc.get(), &options, nullptr);
    const std::string before = Show(dialog, "export_html_dialog");
    // No answer is queued yet, so the folder chooser counts as cancelled. The dialog must survive
    // this, because the same pointer is pressed again below.
    Press(dialog, MSG_OK);
    ASSERT_EQ(fFileDialogs.Asked().size(), 1u) << "cancelling the folder leaves the dialog open";
    EXPECT_EQ(First(fFileDialogs.Asked()).kind, FileDialog::kChooseFolder);

    fFileDialogs.WillChoose({fFolder.Path()});
    Press(dialog, MSG_OK);
    // The chosen folder is not the export folder itself: a child named after the document is
    // added, so choosing X stores X/Story.
    EXPECT_STREQ(options.fExportFolder, QK_Path(fFolder.Path()).Child("Story"));
    EXPECT_STREQ(options.fStyleSheetPath, BuiltInSupportFolder(kHTMLStylesFolder).Child("Panelvia"))
        << "the program's first style";
    EXPECT_TRUE(options.fScaleImages);
    EXPECT_EQ(DocumentText(*fDoc), before);
}

TEST_F(ExportDialogs, TheEBookWidgetAlwaysScalesAndFillsTheScreen) {
    ExportIBooksOptions options;
    // Set to false beforehand, so the true found after OK can only have come from the dialog.
    options.fScaleImages = false;
    auto* dialog = new ExportIBooksDlog(fDoc.get(), &options, nullptr);
    Show(dialog, "export_ibooks_dialog");
    fFileDialogs.WillChoose({fFolder.Path()});
    Press(dialog, MSG_OK);
    EXPECT_TRUE(options.fScaleImages);
    EXPECT_TRUE(options.fFullScreen);
    EXPECT_STREQ(options.fExportFolder, QK_Path(fFolder.Path()).Child("Story"));
}

// Only the last extension is dropped, so a.b.plix gives a.b. Dropping it from .plix leaves
// nothing, and from ...plix it leaves two dots, which would name the parent of the chosen folder;
// such names become Untitled.
TEST_F(ExportDialogs, ANameThatLeadsOutOfTheChosenFolderBecomesUntitled) {
    const QK_Path chosen = fFolder.Path("Exports");
    for (const auto& [name, folder] : {std::pair{"Story.plix", "Story"},
                                       {"Story", "Story"},
                                       {"a.b.plix", "a.b"},
                                       {".plix", "Untitled"},
                                       {"...plix", "Untitled"},
                                       {"..", "Untitled"}}) {
        fDoc->SetPath(fFolder.Path(name).c_str());
        EXPECT_STREQ(ExportFolderFor(chosen, *fDoc), chosen.Child(folder)) << name;
    }
}

TEST_F(ExportDialogs, StylesAreTheFoldersOfBothStyleFolders) {
    // Points the user's files at the temporary folder until the test ends, so the styles found
    // there are just the ones written below.
    const ScopedValue<QK_Path> user(VexoGlobals::EditableFilesDir, QK_Path(fFolder.Path("User")));
    // Of these three entries only Plain may be listed: one folder is hidden by its leading dot,
    // and notes.txt is not a folder.
    fFolder.Write("User/HTML Export Styles/Plain/style.css", "");
    fFolder.Write("User/HTML Export Styles/.Hidden/style.css", "");
    fFolder.Write("User/HTML Export Styles/notes.txt", "");
    QK_PopupMenu popup(180, true);
    popup.SetMenu(MakeExportStyleMenu("None"));
    // The five items are None, a divider, Panelvia, a divider and Plain, so dividers count as
    // items.
    ASSERT_EQ(popup.Menu()->CountItems(), 5) << "None, the program's Panelvia and the user's Plain, each group divided";
    // Labels are looked up by command number, not by position. The program's styles start at 6501
    // and the user's at 7001, and the folder of a checked item is worked out from the group it
    // belongs to.
    EXPECT_STREQ(popup.Menu()->ItemLabel(6501), "Panelvia");
    EXPECT_STREQ(popup.Menu()->ItemLabel(7001), "Plain");
    CheckFirstExportStyle(&popup);
    EXPECT_STREQ(CheckedExportStyleFolder(&popup), BuiltInSupportFolder(kHTMLStylesFolder).Child("Panelvia"));
    // Panelvia is still checked from the step above, and the lookup expects one checked style, so
    // it is cleared first.
    popup.Menu()->UncheckAll();
    popup.Menu()->SetChecked(7001, true);
    EXPECT_STREQ(CheckedExportStyleFolder(&popup), UserSupportFolder(kHTMLStylesFolder).Child("Plain"));
    // The menu is not built again, so Plain stays checked while its folder disappears. The lookup
    // must notice that on disk and give an empty path.
    QK_Path(fFolder.Path("User/HTML Export Styles/Plain/style.css")).DeleteFile();
    QK_Path(fFolder.Path("User/HTML Export Styles/Plain")).RemoveDir(true);
    EXPECT_TRUE(CheckedExportStyleFolder(&popup).IsEmpty()) << "a style that has gone";
}

TEST_F(ExportDialogs, GridSpacingOutOfRangeIsRefusedOnceAndAcceptingTurnsTheGridOn) {
    const ScopedValue on(VexoGlobals::GridOn, false);
    // Lies above the largest spacing, 1024, so the dialog opens with a value that it has to
    // refuse.
    const ScopedValue size(VexoGlobals::GridSize, 5000);
    const ScopedValue style(VexoGlobals::GridStyle, 1);
    auto* dialog = new GridSettingsDlog(nullptr);
    Show(dialog, "grid_settings_dialog");
    // The first OK stores nothing: it only puts 1024 into the field and leaves the dialog open, so
    // the grid is still off.
    Press(dialog, MSG_OK);
    EXPECT_EQ(VexoGlobals::GridSize, 5000) << "refused, with the field at the bound";
    EXPECT_FALSE(VexoGlobals::GridOn);
    // The field now holds 1024, so the second OK stores it, keeps the style and turns the grid on.
    Press(dialog, MSG_OK);
    EXPECT_EQ(VexoGlobals::GridSize, 1024);
    EXPECT_EQ(VexoGlobals::GridStyle, 1);
    EXPECT_TRUE(VexoGlobals::GridOn);
}

TEST_F(ExportDialogs, AMovieExportChangesNothingOfTheDocumentNumbersOnlyTheFileNameAndKeepsItsFormat) {
    QK_ImageIo::InitImageLoader();
    VexoRenderOptions options;
    const ScopedValue format(VexoGlobals::PreferredExportFormat, QK_String("Image|PNG"));
    // With no document remembered, the dialog offers the document's own frame range instead of one
    // left by an earlier export.
    AnimDlog::fSavedDoc = nullptr;
    auto* dialog = new AnimDlog(fDoc.get(), &options, nullptr);
    const std::string before = Show(dialog, "export_movie_dialog");
    // The folder name has a dot and the file name has none. A search for the extension over the
    // whole path would split it at the folder, so the stored path must still end in
    // my.folder/Story.
    const std::string folder = fFolder.Path("my.folder");
    // Inside this answer, dialog is the file chooser and hides the movie dialog of the same name.
    // The first option is the field for the file name, and the returned list holds the chosen
    // folder.
    fFileDialogs.WillAnswer([&](FileDialog& dialog) {
        dialog.options.front().text = "Story";
        return std::vector<std::string>{folder};
    });
    Press(dialog, MSG_OK);
    EXPECT_TRUE(QK_Wnd::AllWindows().empty()) << "the dialog closed with OK";
    EXPECT_STREQ(options.fOutputPath, QK_Path(folder).Child("Story"));
    EXPECT_EQ(options.fStartFrame, fDoc->StartFrame());
    EXPECT_EQ(DocumentText(*fDoc), before);
    // The format is the one that the next export offers, after a crash too: it is in the settings file already.
    QK_Message onDisk;
    ASSERT_EQ(onDisk.Load(QK_App::gApp->Prefs()->GetString("prefs_path")), QK_Message::FileLoad::kRead);
    EXPECT_STREQ(onDisk.GetString("PreferredExportFormat"), "Image|PNG");
    // The document goes with the fixture, so no pointer to it may stay behind in the static member
    // for the next test.
    AnimDlog::fSavedDoc = nullptr;
}

TEST_F(ExportDialogs, EscapeKeepsAnImageSequenceThatIsThere) {
    QK_ImageIo::InitImageLoader();
    VexoRenderOptions options;
    const ScopedValue format(VexoGlobals::PreferredExportFormat, QK_String("Image|PNG"));
    AnimDlog::fSavedDoc = nullptr;
    auto* dialog = new AnimDlog(fDoc.get(), &options, nullptr);
    Show(dialog, "export_movie_dialog");
    // Both numbers are written, so a sequence that begins at 0 and one that begins at 1 each find
    // a file in their way.
    for (const char* first : {"Story_00000.png", "Story_00001.png"})
        fFolder.Write(first, "");
    fFileDialogs.WillAnswer([&](FileDialog& dialog) {
        // The name typed has no number, and no file is called Story.png. The question can only
        // come from comparing the numbered frame names with the folder.
        dialog.options.front().text = "Story.png";
        return std::vector<std::string>{fFolder.Path("")};
    });
    bool asked = false;
    // Has to be in place before OK is pressed, because the alert runs inside that call. The key is
    // sent as real input, so the alert's window must be up first.
    WhenModal([&](QK_Wnd& alert) {
        asked = true;
        AwaitWindow(&alert);
        RealKey("Escape");
    });
    Press(dialog, MSG_OK);
    ASSERT_TRUE(asked);
    ASSERT_FALSE(QK_Wnd::AllWindows().empty()) << "the dialog stays open for another name";
    // A refused overwrite leaves the options untouched, so no output path is stored.
    EXPECT_STREQ(options.fOutputPath, "");
    // The dialog is still open after the refusal, so the test closes it itself.
    dialog->DismissDialog();
    Settle();
    AnimDlog::fSavedDoc = nullptr;
}

TEST_F(ExportDialogs, TheMovieRangeIsRememberedForItsDocumentAndAnExportToTheEndFollowsTheEnd) {
    AnimDlog::fSavedDoc = nullptr;
    std::unique_ptr<VexoDoc> other = NewStory();
    // The range 3 to 90 is set so that the last case can tell this document's own frames from the
    // range remembered for the first one.
    other->SetStartFrame(3);
    other->SetEndFrame(90);
    VexoRenderOptions options;
    // Opens a dialog on the document, types the range, and gives what it showed and what OK stored.
    const auto exportFrames = [&](VexoDoc& doc, int start, int end) {
        auto* dialog = new AnimDlog(&doc, &options, nullptr);
        dialog->DoModeless(false);
        const std::pair shown{dialog->StartField()->IntValue(), dialog->EndField()->IntValue()};
        dialog->StartField()->SetValue(start);
        dialog->EndField()->SetValue(end);
        // The first validation corrects the fields and returns false; the second finds them in
        // order. For 50 to 20 the end becomes 50, and 50 to 50 is then accepted.
        if (!dialog->ValidateData()) {
            EXPECT_TRUE(dialog->ValidateData()) << "a range put right is taken the second time";
        }
        // Copies the fields into the options without pressing OK, so no export starts and no file
        // chooser is needed.
        dialog->UpdateData(true);
        dialog->DismissDialog();
        Settle();
        return std::pair{shown, std::pair{options.fStartFrame, options.fEndFrame}};
    };
    // Read before the story grows, so that the cases can name both the old end and the one 30
    // frames later.
    const int end = fDoc->EndFrame();
    // The order of the cases matters, since each dialog opens with what the one before it left.
    // The second shows 10 to 20 because the first stored that. The third stores the story's very
    // end, so the fourth shows the new end after the growth, not the remembered number.
    const struct {
        VexoDoc* doc;
        int start, end;
        std::pair<int, int> shown, stored;
    } exports[] = {
        {fDoc.get(), 10, 20, {fDoc->StartFrame(), end}, {10, 20}},
        {fDoc.get(), 50, 20, {10, 20}, {50, 50}},  // the end is raised to the start
        {fDoc.get(), 1, end, {50, 50}, {1, end}},
        {fDoc.get(), 1, end + 30, {1, end + 30}, {1, end + 30}},  // the story grew after an export to its end
        {other.get(), 3, 90, {3, 90}, {3, 90}},                   // another document starts afresh
    };
    for (const auto& each : exports) {
        // The story may grow only now. Done earlier, the first case would already show the longer
        // range, and the third would no longer be an export to the end.
        if (each.stored.second == end + 30)
            fDoc->SetEndFrame(end + 30);
        const auto [shown, stored] = exportFrames(*each.doc, each.start, each.end);
        EXPECT_EQ(shown, each.shown) << each.start << ".." << each.end;
        EXPECT_EQ(stored, each.stored) << each.start << ".." << each.end;
    }
    AnimDlog::fSavedDoc = nullptr;
}

TEST_F(ExportDialogs, AFrameTypedBeyondTheLastIsPutRightInItsFieldBeforeTheExport) {
    AnimDlog::fSavedDoc = nullptr;
    VexoRenderOptions options;
    auto* dialog = new AnimDlog(fDoc.get(), &options, nullptr);
    Show(dialog, "export_movie_dialog");
    // The start field has the focus and its text is selected, as the dialog opens.
    TypeText(dialog->DialogWnd(), "3000000");
    Press(dialog, MSG_OK);
    ASSERT_FALSE(QK_Wnd::AllWindows().empty()) << "the dialog stays open";
    // The last frame that can be typed here is 1000000, so 3000000 is cut to it. The end field was
    // below that and is raised to the start.
    EXPECT_STREQ(dialog->StartField()->Value(), "1000000");
    EXPECT_STREQ(dialog->EndField()->Value(), "1000000");
    dialog->DismissDialog();
    Settle();
    AnimDlog::fSavedDoc = nullptr;
}

// A story of pages that each last the most a page does ends past the last frame that a field takes. Its end was read
// from the field as that frame, and the export left out what came after.
TEST_F(ExportDialogs, AMovieOfAStoryPastTheLastTypedFrameGoesToItsEnd) {
    AnimDlog::fSavedDoc = nullptr;
    const int end = 2000001;  // two such pages, laid end to end from frame 1
    fDoc->SetEndFrame(end);
    VexoRenderOptions options;
    auto* dialog = new AnimDlog(fDoc.get(), &options, nullptr);
    dialog->DoModeless(false);
    // Untouched fields must pass although the end lies beyond 1000000, the limit for typed frames
    // in a shorter story.
    EXPECT_TRUE(dialog->ValidateData());
    dialog->UpdateData(true);
    EXPECT_EQ(options.fEndFrame, end);
    // For this story the limit is its own end, as that is the higher one: 3000000 is cut to
    // 2000001, not to 1000000.
    dialog->EndField()->SetValue("3000000");
    EXPECT_FALSE(dialog->ValidateData());
    EXPECT_STREQ(dialog->EndField()->Value(), "2000001") << "no further than the story's end";
    dialog->DismissDialog();
    Settle();
    AnimDlog::fSavedDoc = nullptr;
}

// A story wider than a QuickTime movie takes is reduced in one, and the user is asked first; in the other formats
// nothing is reduced, and nobody is asked to let it be.
TEST_F(ExportDialogs, OnlyTheFormatThatReducesLargeFramesAsksToReduceThem) {
    QK_ImageIo::InitImageLoader();
    // The width of 5000 is what the QuickTime movie format cannot take.
    fDoc->SetShape(5000, 2000);
    // Each entry pairs a preferred format, which the dialog picks up when it opens, with whether
    // validating it must raise the question.
    const std::pair<const char*, bool> kFormats[] = {
        {"Movie|QuickTime Movie", true},
        {"Preset|MP4 (H.264-AAC)", false},
        {"Preset|QuickTime (ProRes 422-AAC)", false},
        {"Image|PNG", false},
    };
    for (const auto& [text, asks] : kFormats) {
        AnimDlog::fSavedDoc = nullptr;
        const ScopedValue format(VexoGlobals::PreferredExportFormat, QK_String(text));
        VexoRenderOptions options;
        auto* dialog = new AnimDlog(fDoc.get(), &options, nullptr);
        dialog->DoModeless(false);
        // Installed before validation, which is what raises the question. For the formats that
        // don't ask, the queued press simply stays unused.
        ScriptedAlerts alerts;
        alerts.WillPress(1);  // Cancel
        const bool valid = dialog->ValidateData();
        dialog->UpdateData(true);
        // Confirms that the dialog really took the format under test. Had it fallen back to
        // another, a case that expects no question could pass for the wrong reason.
        EXPECT_STREQ(VexoExportFormat::ToString(options.fExportFormat), text);
        EXPECT_EQ(alerts.Take(), asks ? std::vector<std::string>{"Project dimensions are too large for QuickTime"}
                                      : std::vector<std::string>{})
            << text;
        EXPECT_EQ(valid, !asks) << text << ": the question was cancelled";
        dialog->DismissDialog();
        Settle();
    }
    AnimDlog::fSavedDoc = nullptr;
}

// Only a dot after the last slash starts an extension. In /a/my.folder/Story the sole dot belongs
// to the folder, so the number goes at the very end.
TEST(FrameFileNames, TheNumberGoesBeforeTheExtensionOfTheFileNameOnly) {
    for (const auto& [path, numbered] : {std::pair{"/a/Story.png", "/a/Story_00001.png"},
                                         {"/a/my.folder/Story", "/a/my.folder/Story_00001"},
                                         {"/a/my.folder/Story.tga", "/a/my.folder/Story_00001.tga"},
                                         {"Story", "Story_00001"}})
        EXPECT_STREQ(InsertBeforeExtension(path, "_00001"), numbered) << path;
}

}  // namespace
