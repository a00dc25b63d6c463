#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

#include "app/app_info.h"
#include "app/shell/autosave.h"
#include "app/shell/document_files.h"
#include "app/shell/plix.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/main_layer.h"
#include "app/view/plix_view.h"
#include "base/result_codes.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/layer_walk.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/base/mesh_file_source.h"
#include "engine/layer/image/image_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_base_image.h"
#include "gui/keys/qk_key_binding_manager.h"
#include "gui/window/qk_docking_view.h"
#include "gui/window/qk_screen.h"
#include "media/image/qk_image_io.h"
#include "media/movie/qk_movie_writer.h"
#include "tests/app/support/app_test.h"
#include "tests/base/support/captured_reports.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/long_text.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/gui/support/window_on_screen.h"
#include "tests/media/support/hand_made_psd.h"
#include "tests/media/support/numbered_movie.h"
#include "tests/support/found.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temporary_folder.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

enum { kYes, kNo, kCancel };
const std::string kSaveQuestion = "Save changes to this document?";
const std::string kReplaceQuestion =
    "This document's file was changed by another program, or by another copy of this one, since it was opened or "
    "saved here.";

int PagesIn(const std::string& path) {
    return PlixUtils::CountPages(OpenDocument(path.c_str()).get());
}

/// The last frame and the pages' offsets, which playback changes while it lays the pages end to end.
std::vector<int> TimingIn(const std::string& path) {
    const std::unique_ptr<VexoDoc> doc = OpenDocument(path.c_str());
    std::vector<int> timing{doc->EndFrame()};
    for (int page = 0; page < PlixUtils::CountPages(doc.get()); ++page)
        timing.push_back(PlixUtils::GetPage(doc.get(), page)->TimingOffset());
    return timing;
}

using MainWindow = AppTest;

TEST_F(MainWindow, NoWorkIsDroppedUnlessTheUserSaysSo) {
    Start();
    EXPECT_EQ(Window().Title(), "Untitled.plix - Panelvia");
    Send(Msg::AddScene);
    const VexoDoc* edited = Doc();

    fAlerts->WillPress(kCancel);
    Send(Msg::Open, fHome.Write("Other.plix", DocumentText(*NewStoryDocument())));
    fAlerts->WillPress(kYes);  // And the save dialog is cancelled.
    Send(Msg::NewEmptyDocument);
    fAlerts->WillPress(kYes);
    fFileDialogs.WillChoose({fHome.Path("missing/Story.plix")});
    Send(MSG_QUIT);
    EXPECT_THAT(fAlerts->Take(),
                ElementsAre(kSaveQuestion, kSaveQuestion, kSaveQuestion, "The document wasn't saved properly."));
    ASSERT_EQ(Doc(), edited);
    EXPECT_TRUE(Doc()->IsDirty() && !Doc()->HasPath());
    EXPECT_FALSE(fApp->IsTerminating());

    fAlerts->WillPress(kYes);
    fFileDialogs.WillChoose({fHome.Path("Story.plix")});
    Send(MSG_QUIT);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(kSaveQuestion));
    EXPECT_TRUE(fApp->IsTerminating());
    EXPECT_EQ(PagesIn(fHome.Path("Story.plix")), 2);
}

// Save As that fails, into a folder that is not there, leaves the story with its own file, as it was: the next Save
// goes there without asking where, and a story that its file held whole still is.
TEST_F(MainWindow, ASaveAsThatFailsLeavesTheStoryWithItsOwnFile) {
    Start();
    const std::string path = fHome.Write("Story.plix", DocumentText(*NewStory(1)));
    Send(Msg::Open, path);
    Send(Msg::SaveAs, fHome.Path("missing/Copy.plix"));
    EXPECT_EQ(Doc()->Path(), path);
    EXPECT_EQ(Window().Title(), "Story.plix - Panelvia");

    Send(Msg::AddScene);
    Send(Msg::SaveAs, fHome.Path("missing/Copy.plix"));
    EXPECT_THAT(fAlerts->Take(),
                ElementsAre("The document wasn't saved properly.", "The document wasn't saved properly."));
    EXPECT_EQ(Window().Title(), "*Story.plix - Panelvia");
    Send(Msg::Save);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    EXPECT_FALSE(Doc()->IsDirty());
    EXPECT_EQ(PagesIn(path), 2);
    EXPECT_FALSE(std::filesystem::exists(fHome.Path("missing")));
}

// A path may be 4095 bytes long. The temporary file that each save writes beside the story's file has a longer name
// than the story's, so its path may be longer than that: the story saves again all the same, and leaves nothing
// beside it.
TEST_F(MainWindow, AStoryWhosePathIsNearlyAsLongAsOneMayBeSavesAgain) {
    Start();
    constexpr size_t kLongestPath = 4095;
    const std::string name = std::string(200, 's') + ".plix";
    std::string folder = fHome.Path("");
    while (folder.size() + 1 + 250 + 1 + name.size() <= kLongestPath)
        folder += "/" + std::string(250, 'f');
    folder += "/" + std::string(kLongestPath - folder.size() - 1 - name.size() - 1, 'g');
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    ASSERT_EQ(path.size(), kLongestPath);

    Send(Msg::SaveAs, path);
    for (int page = 2; page <= 3; ++page) {
        Send(Msg::AddScene);
        Send(Msg::Save);
        EXPECT_THAT(fAlerts->Take(), IsEmpty()) << page;
        EXPECT_EQ(PagesIn(path), page);
    }
    EXPECT_THAT(FilesIn(folder), ElementsAre(name));
}

// A save that fails says why, in the system's words, and only that: a full disk, or a folder that went while the story
// was open, is not a file that is read-only, which the alert guessed too.
TEST_F(MainWindow, ASaveThatFailsSaysWhy) {
    Start();
    const std::string path = fHome.Write("Story/Story.plix", DocumentText(*NewStory(1)));
    Send(Msg::Open, path);
    Send(Msg::AddScene);
    {
        const FileSizeLimit fullDisk(100);
        Send(Msg::Save);
    }
    const std::string failed = "The document wasn't saved properly.";
    EXPECT_THAT(fAlerts->Take(), ElementsAre(failed));
    EXPECT_THAT(fAlerts->LastLines(), ElementsAre(failed, std::string("Story.plix: ") + std::strerror(EFBIG)));
    EXPECT_EQ(PagesIn(path), 1);

    std::filesystem::remove_all(fHome.Path("Story"));
    Send(Msg::Save);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(failed));
    EXPECT_THAT(fAlerts->LastLines(), ElementsAre(failed, std::string("Story.plix: ") + std::strerror(ENOENT)));
    EXPECT_TRUE(Doc()->IsDirty());
}

TEST_F(MainWindow, ACancelledCloseLeavesTheDocumentWhereItWas) {
    Start();
    MainLayer& layer = *Window().GetMainLayer();
    Send(Msg::FirstTool);
    ToolScript* tool = layer.CurTool();
    ASSERT_NE(tool, nullptr);
    Send(Msg::AddScene);
    const VexoDoc* edited = Doc();

    fAlerts->WillPress(kCancel);
    Send(Msg::Close);
    ASSERT_EQ(Doc(), edited);
    EXPECT_EQ(VexoGlobals::CurrentDocument, edited);
    EXPECT_EQ(layer.CurTool(), tool);
    EXPECT_EQ(Window().Title(), "*Untitled.plix - Panelvia");
    ASSERT_NE(layer.Timeline(), nullptr);
    EXPECT_EQ(layer.Timeline()->Doc(), edited);

    fAlerts->WillPress(kNo);
    Send(Msg::Close);
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_EQ(VexoGlobals::CurrentDocument, nullptr);
    EXPECT_EQ(layer.Timeline()->Doc(), nullptr);
}

TEST_F(MainWindow, ReopeningTheStoryAfterSavingItShowsWhatWasSaved) {
    Start();
    const std::string path = fHome.Write("Story.plix", DocumentText(*NewStory(1)));
    Send(Msg::Open, path);
    Send(Msg::AddScene);
    // From the recent files, where the open story is first; the answer saves the new page.
    fAlerts->WillPress(kYes);
    Send(Msg::FirstRecentFile);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(kSaveQuestion));
    ASSERT_EQ(PagesIn(path), 2);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 2);
    EXPECT_FALSE(Doc()->IsDirty());

    // Had the story shown been the one read before the save, this save would take the page away unasked.
    Send(Msg::AddScene);
    Send(Msg::Save);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    EXPECT_EQ(PagesIn(path), 3);
}

// Zooming out without end once reached a zoom of 0, from which zooming in never came back, and which the page kept
// when it was saved.
TEST_F(MainWindow, ZoomingOutAndInByKeysStaysWithinReachAndTheSavedViewWithIt) {
    Start();
    const std::string path = fHome.Write("Story.plix", DocumentText(*NewStory(1)));
    Send(Msg::Open, path);
    Plix& app = *Plix::PlixApp();
    for (int press = 0; press < 200; ++press)
        app.AppKeyDown('-', MODIFIER_COMMAND);
    const XGraphics& view = *AppHost::Current().CurEditView()->Graphics();
    EXPECT_FLOAT_EQ(view.ViewZoom(), 0.01f);
    for (int press = 0; press < 10; ++press)
        app.AppKeyDown('=', MODIFIER_COMMAND);
    EXPECT_FLOAT_EQ(view.ViewZoom(), 0.01f * 1024);
    for (int press = 0; press < 200; ++press)
        app.AppKeyDown('=', MODIFIER_COMMAND);
    EXPECT_FLOAT_EQ(view.ViewZoom(), 10000);

    Send(Msg::AddScene);
    Send(Msg::Save);
    const std::string saved = ReadWholeFile(path);
    EXPECT_NE(saved.find("\"director_view_zoom\"\t\"10000.000000\""), std::string::npos);
    EXPECT_EQ(saved.find("nan"), std::string::npos);
    EXPECT_EQ(saved.find("inf"), std::string::npos);
}

// Turning the wheel with Option held reached an infinite zoom after some 500 notches, which turning it back never
// left, and which the page kept when it was saved.
TEST_F(MainWindow, ZoomingByTheWheelStaysWithinReachAndTheSavedViewWithIt) {
    Start();
    const std::string path = fHome.Write("Story.plix", DocumentText(*NewStory(1)));
    Send(Msg::Open, path);
    PlixView& view = *AppHost::Current().CurEditView();
    for (int notch = 0; notch < 600; ++notch)
        view.OnMouseWheel(1, {10, 10}, MODIFIER_OPTION, nullptr);
    EXPECT_FLOAT_EQ(view.Graphics()->ViewZoom(), 10000);

    Send(Msg::AddScene);
    Send(Msg::Save);
    const std::string saved = ReadWholeFile(path);
    EXPECT_NE(saved.find("\"director_view_zoom\"\t\"10000.000000\""), std::string::npos);
    EXPECT_EQ(saved.find("inf"), std::string::npos);
    for (int notch = 0; notch < 100; ++notch)
        view.OnMouseWheel(-1, {10, 10}, MODIFIER_OPTION, nullptr);
    EXPECT_FLOAT_EQ(view.Graphics()->ViewZoom(), 0.01f);
}

/// The program, on a clock that stands still.
class StillClock : public MainWindow {
protected:
    FakeClock fClock;
};

TEST_F(StillClock, WhatIsSavedIsTheStoryAsItIsEditedNotAsItPlays) {
    Start();
    Send(Msg::AddScene);
    const std::string file = fHome.Path("Story.plix");
    Send(Msg::SaveAs, file);
    const std::vector<int> saved = TimingIn(file);
    ASSERT_THAT(saved, ElementsAre(30, 0, 0));
    const QK_Path autosave = Window().Autosaver().File();
    Doc()->SetDirty();  // An autosave keeps only unsaved work.

    // The Export Movie dialog shows the pages laid end to end.
    WhenModal([](QK_Wnd& dialog) {
        Send(Msg::AutosaveTick);
        dialog.Layer(0)->SendMessage(MSG_CANCEL);
    });
    Send(Msg::ExportMovie);
    // The tick held back behind it is taken once it closes.
    EXPECT_EQ(TimingIn(autosave.Std()), saved);

    // Quitting while it plays saves what was edited.
    Doc()->SetDirty();
    Send(Msg::TogglePlayback);
    ASSERT_TRUE(Window().GetMainLayer()->IsPlaying());
    fAlerts->WillPress(kYes);
    Send(MSG_QUIT);
    ASSERT_TRUE(fApp->IsTerminating());
    EXPECT_EQ(TimingIn(file), saved);
}

TEST_F(MainWindow, ALuaFileRunsOnceThoughItsTimerFiresDuringItsDialog) {
    const std::string saved = fHome.Path("made.plix");
    const std::string script = fHome.Write("story.lua", R"(
        function VexoScript(context)
            VEXO.PlixUtils:AddPage(context.document, 1, 1)
            QK.GUI.OpenFile("Pick a picture")
            context:FileSaveAs([[)" + saved + R"(]])
        end)");
    // The platform's file dialog runs a loop of its own, in which the window's timers go on.
    fFileDialogs.WillAnswer([](FileDialog&) {
        QK_Message tick(Msg::RunDelayedScript);
        Window().HandleMessage(&tick);
        return std::vector<std::string>();
    });
    Start(script);
    ASSERT_TRUE(WaitFor([&] { return QK_Path(saved.c_str()).FileExists(); }));
    EXPECT_EQ(fFileDialogs.Asked().size(), 1u);
    EXPECT_EQ(PagesIn(saved), 2);
}

TEST_F(MainWindow, AScriptOpenedOverAStoryThatTheUserKeepsDoesNotRunOnIt) {
    Start();
    Send(Msg::AddScene);
    VexoDoc* edited = Doc();
    const int pages = PlixUtils::CountPages(edited);
    const std::string script = fHome.Write("story.lua", R"(
        function VexoScript(context)
            VEXO.PlixUtils:AddPage(context.document, 1, 1)
        end)");
    fAlerts->WillPress(kCancel);
    Send(Msg::Open, script);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(kSaveQuestion));
    QK_Message tick(Msg::RunDelayedScript);
    Window().HandleMessage(&tick);
    ASSERT_EQ(Doc(), edited);
    EXPECT_EQ(PlixUtils::CountPages(edited), pages);
    EXPECT_TRUE(edited->IsDirty());

    // Once the story goes, the script runs on the new one.
    fAlerts->WillPress(kNo);
    Send(Msg::Open, script);
    Window().HandleMessage(&tick);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 2);
}

TEST_F(MainWindow, RetiredCommandsSayThatTheyDoNothing) {
    Start();
    ASSERT_NE(Doc(), nullptr);
    const std::string before = DocumentText(*Doc());
    for (const int code : {int(Msg::RetiredExport1), int(Msg::RetiredExport2), int(Msg::RetiredUpload)})
        Send(code);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("Not implemented!", "Not implemented!", "Not implemented!"));
    EXPECT_EQ(DocumentText(*Doc()), before);
}

// A story opens with a sound that cannot be heard, damaged or empty, and says so once, however many layers use it; a
// sound that can be heard is not spoken of.
TEST_F(MainWindow, ASoundThatCannotBeHeardIsToldAsTheStoryOpens) {
    Start();
    const std::string tone = fHome.Path("tone.wav");
    const std::string empty = fHome.Path("empty.wav");
    for (const auto& [file, source, seconds] :
         {std::tuple{tone, "aevalsrc=sin(880*t)/4:s=8000", "0.5"}, {empty, "anullsrc=r=8000:cl=mono", "0"}}) {
        ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-t", seconds, file}).status,
                  0);
    }
    const std::string junk = fHome.Write("junk.wav", "no sound");
    const struct {
        std::string file;
        const char* line;
    } kCases[] = {
        {junk, "junk.wav: It is damaged, or it is in no sound format that this program can read."},
        {empty, "empty.wav: It holds no sound: its file has a header and no samples."},
    };
    for (const auto& [file, line] : kCases) {
        SCOPED_TRACE(file);
        const std::unique_ptr<VexoDoc> story = NewStory(1);
        for (const std::string& used : {file, tone, file})
            static_cast<AudioLayer*>(NewLayer(*story, LT_AUDIO, "Sound", PlixUtils::GetPage(story.get(), 0)))
                ->SetAudioFile(used.c_str());
        Send(Msg::Open, fHome.Write("Story.plix", DocumentText(*story)));
        ASSERT_NE(Doc(), nullptr);
        EXPECT_EQ(PlixUtils::CountPages(Doc()), 1);
        EXPECT_THAT(fAlerts->Take(), ElementsAre("Could not read a sound."));
        EXPECT_THAT(fAlerts->LastLines(), testing::Contains(line));
    }
}

// A sound longer than the longest that is loaded is heard only to there, and the story that holds it says so as it
// opens, once however many layers use it, as it does when the sound is added.
TEST_F(MainWindow, ASoundTooLongToBeHeardWholeIsToldAsTheStoryOpens) {
    Start();
    // Silence at 192 kHz, whose file is small: 277 seconds are more than 53,000,000 frames.
    const std::string sound = fHome.Path("long.flac");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=192000:cl=mono", "-t", "277",
                          "-c:a", "flac", sound})
                  .status,
              0);
    const std::unique_ptr<VexoDoc> story = NewStory(1);
    for (int copy = 0; copy < 2; ++copy)
        static_cast<AudioLayer*>(NewLayer(*story, LT_AUDIO, "Sound", PlixUtils::GetPage(story.get(), 0)))
            ->SetAudioFile(sound.c_str());
    Send(Msg::Open, fHome.Write("Story.plix", DocumentText(*story)));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("A sound is too long."));
    EXPECT_THAT(
        fAlerts->LastLines(),
        testing::Contains("long.flac: Only its first 4 minutes and 36 seconds are heard; the rest is left out."));
}

// A sound whose file lost its end is told of as cut short, as it is added and as the story that holds it opens.
TEST_F(MainWindow, ASoundFileCutShortIsToldAsItIsAddedAndAsTheStoryOpens) {
    Start();
    const std::string whole = fHome.Path("whole.wav");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=r=8000:d=2", whole}).status, 0);
    const std::string wav = ReadWholeFile(whole);
    const std::string sound = fHome.Write("cut.wav", wav.substr(0, wav.size() / 2));
    const char* kTold = "Its file ends before the sound does, and only what is there is heard.";
    Send(Msg::ImportSound, sound);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("The sound \"cut.wav\" is cut short."));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(kTold));
    const std::string story = fHome.Write("Story.plix", DocumentText(*Doc()));
    Doc()->SetClean();
    Send(Msg::Open, story);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("A sound is cut short."));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(std::string("cut.wav: ") + kTold));
}

// So is the sound of a movie placed in the story, heard at 44,100 Hz for 1,201.8 seconds: as it is placed, and as the
// story that holds it opens.
TEST_F(MainWindow, AMoviesSoundTooLongToBeHeardWholeIsToldAsASoundsIs) {
    Start();
    const std::string movie = fHome.Path("long.mp4");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=16x16:r=1", "-f", "lavfi",
                          "-i", "anullsrc=r=8000:cl=mono", "-c:v", "libx264", "-c:a", "aac", "-t", "1203", movie})
                  .status,
              0);
    const char* kTold = "Only its first 20 minutes and 1 second are heard; the rest is left out.";
    Send(Msg::ImportMovie, movie);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("The sound \"long.mp4\" is too long."));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(kTold));
    const std::string story = fHome.Write("Story.plix", DocumentText(*Doc()));
    Doc()->SetClean();  // nothing to ask about as the story opens
    Send(Msg::Open, story);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("A sound is too long."));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(std::string("long.mp4: ") + kTold));
}

// A text too long to draw is told of as the story opens, its counts below the headline that says so.
TEST_F(MainWindow, ATextTooLongToDrawIsToldAsTheStoryOpens) {
    Start();
    const std::unique_ptr<VexoDoc> story = NewStory(1);
    InsertTextParams params = VexoGlobals::InsertText;
    params.fFontName = "No Such Face";  // So that the file holds no art, and reading it finds the text too long.
    params.fText = PastedWords(16 * 1024);
    ASSERT_NE(PlixUtils::AddTextLayer(story.get(), &params, false), nullptr);
    std::string text = DocumentText(*story);
    const std::string face = "font \"No Such Face\"";
    text.replace(text.find(face), face.size(), "font \"DejaVu Sans Bold\"");
    Send(Msg::Open, fHome.Write("Story.plix", text));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("A text is too long to draw."));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::HasSubstr("16384 characters")));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::HasSubstr("too long")).Times(1));
}

// So does a 3D model whose texture is there but does not read, which shows without it, once however many of its
// materials and layers use the picture; a missing one was asked about as the story was read, and a good one is not
// spoken of.
TEST_F(MainWindow, AModelsPictureThatDoesNotReadIsToldAsTheStoryOpens) {
    Start();
    fHome.Write("junk.png", "not a picture");
    fHome.Write("skin.mtl", "newmtl skin\nmap_Kd junk.png\nmap_D junk.png\nnewmtl hair\nmap_Kd junk.png\n");
    const std::string model = fHome.Write("model.obj",
                                          "mtllib skin.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n"
                                          "f 1/1 2/1 3/1\nusemtl hair\nf 1/1 3/1 2/1\n");
    const std::unique_ptr<VexoDoc> story = NewStory(1);
    VexoLayer* layer = nullptr;
    for (int copy = 0; copy < 2; ++copy) {
        layer = NewLayer(*story, LT_3D, "Model", PlixUtils::GetPage(story.get(), 0));
        dynamic_cast<MeshFileSource&>(*layer).SetSourceMesh(model.c_str(), false);
    }
    Send(Msg::Open, fHome.Write("Story.plix", DocumentText(*story)));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("Could not read a picture of the 3D model \"Model\"."));
    EXPECT_THAT(
        fAlerts->LastLines(),
        testing::Contains("junk.png: It is damaged, or it is in no picture format that this program can read."));

    fHome.Write("skin.mtl", "newmtl skin\nKd 1 0 0\n");
    const std::unique_ptr<VexoDoc> plain = NewStory(1);
    layer = NewLayer(*plain, LT_3D, "Model", PlixUtils::GetPage(plain.get(), 0));
    dynamic_cast<MeshFileSource&>(*layer).SetSourceMesh(model.c_str(), false);
    Send(Msg::Open, fHome.Write("Plain.plix", DocumentText(*plain)));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_THAT(fAlerts->Take(), testing::IsEmpty());
}

// A story made on another machine names its picture and its sound by that machine's paths; where they travelled with
// it, beside it or in its folders, under those names or names that differ only in case, they are found as it opens,
// and nobody is asked to find them. One that is nowhere is asked for, from the story's folder.
TEST_F(MainWindow, MediaNamedByAnotherMachinesPathsIsFoundWhereItTravelledWithTheStory) {
    Start();
    const std::string picture = fHome.Path("Moved/wood.png");
    const std::string sound = fHome.Path("Moved/Sounds/tone.wav");
    std::filesystem::create_directories(fHome.Path("Moved/Sounds"));
    ASSERT_EQ(RunProgram({"convert", "-size", "8x8", "xc:red", picture}).status, 0);
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=r=8000:d=1", sound}).status, 0);
    const struct {
        const char* picture;
        const char* sound;
    } kCases[] = {
        {R"(C:\\Users\\ann\\Story\\wood.png)", R"(C:\\Users\\ann\\Story\\Sounds\\tone.wav)"},
        {R"(D:\\art\\wood.png)", R"(Sounds\\tone.wav)"},
        {"/Users/ann/Desktop/wood.png", "/Users/ann/Story/Sounds/tone.wav"},
        {R"(C:\\USERS\\ann\\Story\\Wood.PNG)", R"(C:\\Story\\SOUNDS\\Tone.WAV)"},
    };
    for (const auto& [writtenPicture, writtenSound] : kCases) {
        SCOPED_TRACE(writtenPicture);
        const std::unique_ptr<VexoDoc> story = NewStory(1);
        VexoLayer* page = PlixUtils::GetPage(story.get(), 0);
        static_cast<ImageLayer*>(NewLayer(*story, LT_IMAGE, "Wood", page))->SetSourceImage(picture.c_str());
        static_cast<AudioLayer*>(NewLayer(*story, LT_AUDIO, "Tone", page))->SetAudioFile(sound.c_str());
        std::string text = DocumentText(*story);
        for (const auto& [from, to] : {std::pair(picture, writtenPicture), std::pair(sound, writtenSound)}) {
            const size_t at = text.find('"' + from + '"');
            ASSERT_NE(at, text.npos);
            text.replace(at + 1, from.size(), to);
        }
        Send(Msg::Open, fHome.Write("Moved/Story.plix", text));
        ASSERT_NE(Doc(), nullptr);
        EXPECT_THAT(fAlerts->Take(), IsEmpty());
        EXPECT_STREQ(static_cast<ImageLayer*>(LayerNamed(*Doc(), "Wood"))->SourceImage(), picture.c_str());
        EXPECT_EQ(static_cast<AudioLayer*>(LayerNamed(*Doc(), "Tone"))->AudioFile(), sound);
    }
    // An older story's own sound is looked for as every other file is, and one that is nowhere is asked about.
    std::string old = DocumentText(*NewStory(1));
    old.insert(old.find("dimensions"), "soundtrack \"/Users/ann/Story/Lost/gone.wav\"\n");
    fAlerts->WillPress(kYes);
    fFileDialogs.WillChoose({sound});
    Send(Msg::Open, fHome.Write("Moved/Old.plix", old));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("The following file could not be located:"));
    ASSERT_EQ(fFileDialogs.Asked().size(), 1u);
    EXPECT_EQ(First(fFileDialogs.Asked()).title, "Find gone.wav");
    EXPECT_EQ(First(fFileDialogs.Asked()).startFolder, fHome.Path("Moved"));
}

TEST_F(MainWindow, BadFilesAreReportedAndLeaveTheOpenStoryAsItWas) {
    Start();
    Send(Msg::AddScene);
    const VexoDoc* edited = Doc();
    Send(Msg::Open, fHome.Path("Gone.plix"));
    EXPECT_THAT(fAlerts->Take(), ElementsAre(testing::StartsWith("The file could not be opened")));

    // The file is read before the story is closed, so there is no question about saving it.
    Send(Msg::Open, fHome.Write("Bad.plix", "application/x-vnd.qk_vexodoc\nversion 46\nnonsense {"));
    Send(Msg::Open, fHome.Write("Bad.mov", "no movie"));
    EXPECT_THAT(fAlerts->Take(), ElementsAre("Could not open file.", "Could not open file."));
    // An older file cut before its layers, and one that is not text at all: the alert names the file and says why.
    Send(Msg::Open, fHome.Write("Cut.plix", "application/x-vnd.qk_vexodoc\nversion 46\ndimensions 640 360\n"));
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains("Cut.plix: This file ends early, and may have been cut short: some of "
                                  "the document is missing."));
    const char kNotText[] = {'C', '\xFF', '\x01', 'm', '\xFE', 'C', '\0'};
    Send(Msg::Open, fHome.Write("Junk.plix", kNotText));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains("Junk.plix: Bad file header: this is not a document."));
    // A pipe is never opened, which could wait for ever; the alert says why.
    ASSERT_EQ(::mkfifo(fHome.Path("x.plix").c_str(), 0600), 0);
    Send(Msg::Open, fHome.Path("x.plix"));
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains("x.plix: It is a folder, a pipe, a socket or a device, not a file."));
    std::filesystem::remove(fHome.Path("x.plix"));
    EXPECT_THAT(fAlerts->Take(), ElementsAre("Could not open file.", "Could not open file.", "Could not open file."));
    // Cancel in the Open dialog and in the New dialog.
    Send(Msg::Open);
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_CANCEL); });
    Send(Msg::NewFromTemplate);
    EXPECT_EQ(fFileDialogs.Asked().size(), 1u);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    ASSERT_EQ(Doc(), edited);
    EXPECT_TRUE(Doc()->IsDirty());
    EXPECT_EQ(Window().Title(), "*Untitled.plix - Panelvia");
    EXPECT_EQ(Window().Recent().At(0), "");

    fAlerts->WillPress(kNo);
    Send(Msg::Close);
    Send(Msg::Open, fHome.Path("Bad.plix"));
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_EQ(Window().Title(), "Panelvia");
    Send(Msg::NewEmptyDocument);
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 1);
}

// A script can take every page away; such a story opens, with nothing in the script console, and takes a new page.
TEST_F(MainWindow, AStoryWithoutPagesOpensWithoutAnError) {
    Start();
    const std::string path = fHome.Write("No pages.plix", DocumentText(*NewStory(0)));
    const CapturedReports errors(SetScriptErrorHandler);
    Send(Msg::Open, path);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 0);
    EXPECT_THAT(errors.Lines(), IsEmpty());
    Send(Msg::AddScene);
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 1);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
}

// Two copies of the program on one story: the second to save must not replace the first one's work without a word.
TEST_F(MainWindow, SavingOverAFileThatAnotherCopySavedAsksFirst) {
    enum { kSaveAnyway, kKeepTheirs };
    Start();
    const std::string path = fHome.Write("Shared.plix", DocumentText(*NewStory(1)));
    Send(Msg::Open, path);
    Send(Msg::AddScene);
    Send(Msg::Save);
    Send(Msg::AddScene);
    Send(Msg::Save);
    EXPECT_THAT(fAlerts->Take(), IsEmpty()) << "its own saves ask nothing";
    ASSERT_EQ(PagesIn(path), 3);

    // The other copy saves as every save does: it puts a new file in place.
    std::filesystem::rename(fHome.Write("Other copy.plix", DocumentText(*NewStory(5))), path);
    Send(Msg::AddScene);
    fAlerts->WillPress(kKeepTheirs);
    Send(Msg::Save);
    // Quitting asks to save; keeping the other copy's file keeps this window open with its work.
    fAlerts->WillPress(kYes);
    fAlerts->WillPress(kKeepTheirs);
    Send(MSG_QUIT);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(kReplaceQuestion, kSaveQuestion, kReplaceQuestion));
    EXPECT_FALSE(fApp->IsTerminating());
    EXPECT_EQ(PagesIn(path), 5);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_TRUE(Doc()->IsDirty());

    fAlerts->WillPress(kSaveAnyway);
    Send(Msg::Save);
    EXPECT_EQ(PagesIn(path), 4);
    EXPECT_FALSE(Doc()->IsDirty());
    Send(Msg::AddScene);
    Send(Msg::Save);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(kReplaceQuestion)) << "the file is this window's again";
    EXPECT_EQ(PagesIn(path), 5);
}

// A gathering into the document's own folder writes its file from this window, so saving over that asks nothing.
// Where the file system's times are coarse, another copy's save can bear this window's last save's time and size;
// it is still another file.
TEST_F(MainWindow, SavingAsksWhenAnotherCopyWroteTheFileAndOnlyThen) {
    Start();
    const std::string path = fHome.Write("Story/Story.plix", DocumentText(*NewStory(1)));
    Send(Msg::Open, path);
    fApp->Prefs()->Set("OpenNewGathers", 0);
    Send(Msg::AddScene);
    Send(Msg::GatherMedia, fHome.Path("Story"));
    ASSERT_EQ(Doc()->Path(), path);
    Send(Msg::AddScene);
    Send(Msg::Save);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    EXPECT_EQ(PagesIn(path), 3);

    const auto savedAt = std::filesystem::last_write_time(path);
    std::string theirs = ReadWholeFile(path);
    theirs.replace(theirs.find("### Created"), 11, "### created");
    std::filesystem::rename(fHome.Write("Other copy.plix", theirs), path);
    std::filesystem::last_write_time(path, savedAt);
    Send(Msg::AddScene);
    fAlerts->WillPress(1);  // Keep theirs.
    Send(Msg::Save);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(kReplaceQuestion));
    EXPECT_TRUE(ReadWholeFile(path) == theirs) << "their file stays as it was";
}

TEST_F(MainWindow, TheTitleMarksChangesThatAreNotSaved) {
    Start();
    EXPECT_EQ(Window().Title(), "Untitled.plix - Panelvia");
    Send(Msg::AddScene);
    EXPECT_EQ(Window().Title(), "*Untitled.plix - Panelvia");
    Send(Msg::SaveAs, fHome.Path("Story.plix"));
    EXPECT_EQ(Window().Title(), "Story.plix - Panelvia");
    Send(Msg::Undo);
    EXPECT_EQ(Window().Title(), "*Story.plix - Panelvia");
    Send(Msg::Save);
    EXPECT_EQ(Window().Title(), "Story.plix - Panelvia");
}

TEST_F(MainWindow, AMovieOpensAsADocumentThatCanBeSaved) {
    QK_MovieWriter writer;
    ASSERT_TRUE(WriteNumberedMovie(writer, fHome.Path("Clip.mov"), "QuickTime Movie", 160, 96, 6, 12));
    Start(fHome.Path("Clip.mov"));
    EXPECT_EQ(Window().Title(), "Clip.plix - Panelvia");
    EXPECT_EQ(std::tuple(Doc()->Width(), Doc()->Height(), Doc()->Fps(), Doc()->EndFrame()),
              std::tuple(160, 96, 12.0f, 6));
    EXPECT_FALSE(Doc()->HasPath());
    Send(Msg::SaveAs, fHome.Path("Clip.plix"));
    EXPECT_NE(OpenDocument(fHome.Path("Clip.plix").c_str()), nullptr);
    // It has no pages, so no current one either.
    EXPECT_THAT(ReadWholeFile(fHome.Path("Clip.plix")), testing::Not(testing::HasSubstr(kCurrentSceneKey)));
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
}

// A movie whose sound is longer than the longest that is loaded opens, and says that only its start is heard: at
// 44.1 kHz, 53,000,000 frames last a little over 20 minutes.
TEST_F(MainWindow, AMovieWhoseSoundIsTooLongOpensSayingSo) {
    const MediaFiles files;
    const std::string movie = files.SilentMovie("Long.mp4", 1210);
    Start(movie);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->EndFrame(), 1210);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("A sound is too long."));
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains("Long.mp4: Only its first 20 minutes and 1 second are heard; the rest is left out."));
}

TEST_F(MainWindow, TheNextRunHasTheRecentFilesTheLastDocumentAndThePanels) {
    const auto file = [this](int number) { return fHome.Path(std::to_string(number) + ".plix"); };
    VexoGlobals::StartupFile = "LastSaved";
    Start();
    for (const int number : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5})
        Send(Msg::SaveAs, file(number));
    QK_Path(file(10)).DeleteFile();
    Send(Msg::DockTimeline);
    Send(Msg::ToggleCameraStopPoint);
    Send(MSG_QUIT);

    Relaunch();
    Start();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->Path(), file(5));
    EXPECT_EQ(Window().Recent().At(8).Std(), file(1));
    EXPECT_EQ(Window().Recent().At(9), "");
    Send(Msg::FirstRecentFile + 1);
    EXPECT_EQ(Doc()->Path(), file(9));

    const CompanionWindows& companions = Window().Companions();
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(companions.Panel(PanelKind::Timeline), nullptr);
        EXPECT_EQ(companions.DockedPanel(PanelKind::Timeline), nullptr);
        EXPECT_NE(companions.DockedPanel(PanelKind::CameraStopPoint), nullptr);
        EXPECT_EQ(companions.Panel(PanelKind::ObjectStopPoint), nullptr);
        Send(Msg::ToggleSecondaryWindows);
        EXPECT_EQ(companions.Panel(PanelKind::CameraStopPoint), nullptr);
        EXPECT_EQ(QK_Wnd::AllWindows().size(), 1u);
        Send(Msg::ToggleSecondaryWindows);
    }
}

// A story among the recent files has gone since the last run, and another copy beside this one saves a story. A
// setting that this copy writes at once keeps the other copy's list: the list shown without the gone story is no
// change of this copy's.
TEST_F(MainWindow, ARecentFileThatIsGoneDoesNotTakeBackTheListAnotherCopySaved) {
    const std::string gone = fHome.Path("Gone.plix");
    const std::string kept = fHome.Path("Kept.plix");
    const std::string theirs = fHome.Write("Theirs.plix", DocumentText(*NewStory(1)));
    Start();
    Send(Msg::SaveAs, gone);
    Send(Msg::SaveAs, kept);
    Relaunch();
    QK_Path(gone).DeleteFile();
    Start();
    EXPECT_EQ(Window().Recent().At(0).Std(), kept);
    EXPECT_EQ(Window().Recent().At(1), "");

    const std::string settings = fApp->Prefs()->GetString("prefs_path");
    QK_Message other;
    ASSERT_EQ(other.Load(settings.c_str()), QK_Message::FileLoad::kRead);
    other.SetSecurePath("RecentFile1", theirs.c_str());
    other.SetSecurePath("RecentFile2", kept.c_str());
    other.Remove("RecentFile3");
    other.Remove("RecentFile3_sec");
    ASSERT_TRUE(other.Save(settings.c_str()));

    Send(Msg::TogglePageGuides);
    QK_Message written;
    ASSERT_EQ(written.Load(settings.c_str()), QK_Message::FileLoad::kRead);
    EXPECT_EQ(std::string(written.GetString("RecentFile1")), theirs);
    EXPECT_EQ(std::string(written.GetString("RecentFile2")), kept);
}

TEST_F(MainWindow, APanelWhoseWindowIsClosedByHandComesBackFloating) {
    Start();
    const CompanionWindows& companions = Window().Companions();
    Send(Msg::DockTimeline);
    QK_DockingView* timeline = companions.Panel(PanelKind::Timeline);
    ASSERT_TRUE(timeline && !timeline->IsDocked());
    timeline->Window()->CloseWindow();
    Settle();
    EXPECT_EQ(companions.Panel(PanelKind::Timeline), nullptr);

    Send(Msg::ToggleTimeline);
    ASSERT_NE(companions.Panel(PanelKind::Timeline), nullptr);
    EXPECT_EQ(companions.DockedPanel(PanelKind::Timeline), nullptr);
}

// The timeline's size kept on a larger screen: floating, it is as large as fits on this one, its close box and resize
// corner within reach, and the kept size is there for the larger screen.
TEST_F(MainWindow, ATimelineKeptLargerThanTheScreenFloatsWhollyOnIt) {
    Start();
    fApp->Prefs()->Set("TimelineWnd_shape", QK_Point(4096, 4096));
    Send(Msg::DockTimeline);
    QK_DockingView* timeline = Window().Companions().Panel(PanelKind::Timeline);
    ASSERT_TRUE(timeline && !timeline->IsDocked());
    AwaitWindow(timeline->Window());
    const QK_Rect screen = QK_Screen::MainScreenSafeBounds();
    QK_Rect content;
    EXPECT_TRUE(ShowsWhollyOn(*timeline->Window(), screen, content))
        << content.left << ", " << content.top << ", " << content.Width() << " x " << content.Height();
    EXPECT_GT(content.Width(), screen.Width() - 100);

    Send(Msg::ToggleTimeline);
    ASSERT_EQ(Window().Companions().Panel(PanelKind::Timeline), nullptr);
    QK_Point kept;
    ASSERT_TRUE(fApp->Prefs()->Get("TimelineWnd_shape", &kept));
    EXPECT_EQ(kept, QK_Point(4096, 4096));
}

TEST_F(MainWindow, AutosavedWorkComesBackAsAModifiedDocument) {
    Start();
    const QK_Path autosave = Window().Autosaver().File();
    Send(Msg::AddScene);
    Send(Msg::AutosaveTick);
    EXPECT_TRUE(Doc()->IsDirty());
    {
        // The copy is brought up to date as the pause begins; nothing is written while it lasts.
        const Autosave::Pause pause(Window().Autosaver());
        Send(Msg::AddScene);
        Send(Msg::AutosaveTick);
    }
    {
        const FileSizeLimit fullDisk(100);
        Window().AutosaveIfSafe();
    }
    ASSERT_EQ(PagesIn(autosave.Std()), 2);

    autosave.CopyFile(fHome.Path("left by a crash").c_str());
    Relaunch();
    EXPECT_FALSE(autosave.FileExists());
    QK_Path(fHome.Path("left by a crash")).CopyFile(autosave);
    fAlerts->WillPress(kYes);
    Start();
    EXPECT_EQ(Window().Title(), "*Recovered File.plix - Panelvia");
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 2);
    EXPECT_TRUE(Doc()->IsDirty() && !Doc()->HasPath());
}

// An artist who plays the story in a steady rhythm can have every tick fall on playback: each one is made up for when
// it stops, and a stop with none held back writes nothing. The clock stands still, so that each run plays until it is
// stopped: a page plays for a second, which a loaded machine can spend on its first frames, and a run stopped late
// leaves the next one to start on the last frame.
TEST_F(StillClock, AnAutosaveHeldBackByPlaybackComesWhenItStops) {
    Start();
    const QK_Path autosave = Window().Autosaver().File();
    MainLayer& layer = *Window().GetMainLayer();
    const auto copiesAfterPlaying = [&](bool tick) {
        std::filesystem::remove(autosave.Std());
        Send(Msg::TogglePlayback);
        EXPECT_TRUE(layer.IsPlaying());
        if (tick)
            Send(Msg::AutosaveTick);
        EXPECT_FALSE(autosave.FileExists()) << "nothing is written while it plays";
        Send(Msg::StopPlayback);
        EXPECT_FALSE(layer.IsPlaying());
        Settle();
        return autosave.FileExists();
    };
    int copies = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        Send(Msg::AddScene);
        copies += copiesAfterPlaying(true);
        EXPECT_EQ(PagesIn(autosave.Std()), cycle + 2);
    }
    EXPECT_EQ(copies, 3);
    EXPECT_FALSE(copiesAfterPlaying(false)) << "no tick fell on playback";
    Send(Msg::SaveAs, fHome.Path("Story.plix"));
    EXPECT_FALSE(copiesAfterPlaying(true)) << "nothing unsaved";
}

// After a crash the copy is offered as unsaved work, so it is there only while the story holds some.
TEST_F(MainWindow, TheCrashCopyIsKeptOnlyWhileTheStoryHoldsUnsavedWork) {
    Start();
    const QK_Path autosave = Window().Autosaver().File();
    const auto copyAfter = [&](const std::function<void()>& step) {
        step();
        Send(Msg::AutosaveTick);
        return autosave.FileExists();
    };
    EXPECT_FALSE(copyAfter([] {})) << "a new story";
    EXPECT_TRUE(copyAfter([] { Send(Msg::AddScene); })) << "a page added";
    EXPECT_FALSE(copyAfter([&] { Send(Msg::SaveAs, fHome.Path("Story.plix")); })) << "saved";
    Send(Msg::AddScene);
    Send(Msg::AutosaveTick);
    Send(Msg::Save);
    EXPECT_FALSE(autosave.FileExists()) << "saved again, before the next autosave";
    EXPECT_TRUE(copyAfter([] { Send(Msg::AddScene); })) << "another page";
    fAlerts->WillPress(kNo);
    EXPECT_FALSE(copyAfter([] { Send(Msg::Close); })) << "closed without saving";
    EXPECT_FALSE(copyAfter([&] { Send(Msg::Open, fHome.Path("Story.plix")); })) << "opened";
}

// What a crash left and this build cannot read, such as the copy of a newer build, stays for a run that can: this
// run starts as it would have without it, autosaves beside it, and its quitting leaves it there.
TEST_F(MainWindow, ACopyThatCannotBeRecoveredStaysForALaterRun) {
    Start();
    const QK_Path autosave = Window().Autosaver().File();
    Relaunch();
    const std::string newer = "application/x-vnd.qk_vexodoc\nversion 9999\n";
    QK_Path(fHome.Write("left by a newer build", newer)).CopyFile(autosave);
    fAlerts->WillPress(kYes);
    Start();
    EXPECT_THAT(fAlerts->Take(),
                ElementsAre("It appears that a file was not properly saved last time.", "Could not open file."));
    EXPECT_NE(Doc(), nullptr);
    EXPECT_NE(Window().Autosaver().File(), autosave);
    Send(Msg::NewEmptyDocument);
    Send(Msg::AddScene);
    Send(Msg::AutosaveTick);
    EXPECT_EQ(PagesIn(Window().Autosaver().File().Std()), 2);
    Relaunch();
    EXPECT_EQ(ReadWholeFile(autosave.Std()), newer);
    fAlerts->WillPress(kNo);
    Start();
    EXPECT_THAT(fAlerts->Take(), ElementsAre("It appears that a file was not properly saved last time."));
}

// Every copy that crashes left is offered in turn: one that cannot be read must not keep those after it from coming
// back.
TEST_F(MainWindow, ACopyThatCannotBeRecoveredHidesNoOtherThatCan) {
    Start();
    const QK_Path autosave = Window().Autosaver().File();
    Send(Msg::AddScene);
    Send(Msg::AutosaveTick);
    ASSERT_EQ(PagesIn(autosave.Std()), 2);
    autosave.CopyFile(fHome.Path("left by a crash").c_str());
    Relaunch();
    // A newer build's crash left the first file, one of this build's the second.
    QK_Path(fHome.Write("left by a newer build", "application/x-vnd.qk_vexodoc\nversion 9999\n")).CopyFile(autosave);
    QK_Path(fHome.Path("left by a crash")).CopyFile(autosave.AddFileNameSuffix(2, " "));
    // The second answer closes the warning that the first copy cannot be opened.
    for (const int answer : {int(kYes), 0, int(kYes)})
        fAlerts->WillPress(answer);
    Start();
    const char* const offer = "It appears that a file was not properly saved last time.";
    EXPECT_THAT(fAlerts->Take(), ElementsAre(offer, "Could not open file.", offer));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 2);
    Relaunch();
    EXPECT_TRUE(autosave.FileExists());
}

TEST_F(MainWindow, AScriptRunAsksNothingAndLeavesWhatACrashLeftForLater) {
    Start();
    const QK_Path autosave = Window().Autosaver().File();
    Relaunch();
    QK_Path(fHome.Write("left by a crash", "application/x-vnd.qk_vexodoc")).CopyFile(autosave);
    const std::string saved = fHome.Path("made.plix");
    const std::string script = fHome.Write("story.lua", R"(
        function VexoScript(context)
            context:FileSaveAs([[)" + saved + R"(]])
        end)");
    Start(script);
    ASSERT_TRUE(WaitFor([&] { return QK_Path(saved.c_str()).FileExists(); }));
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    EXPECT_NE(Window().Autosaver().File(), autosave);
    Relaunch();
    EXPECT_TRUE(autosave.FileExists());
}

// On a clock that stands still, the story is still playing when it is saved, however slowly its frames are drawn.
TEST_F(StillClock, NeitherASaveDuringPlaybackNorAnAutosaveBehindTheMovieDialogJoinsThePages) {
    Start();
    Send(Msg::AddScene);
    const auto pagesApart = [](VexoDoc* doc) {
        const VexoLayer* second = doc ? PlixUtils::GetPage(doc, 1) : nullptr;
        return second && second->TimingOffset() == 0;
    };
    WhenModal([](QK_Wnd& dialog) {
        QK_Message tick(Msg::AutosaveTick);
        Window().HandleMessage(&tick);
        dialog.Layer(0)->SendMessage(MSG_CANCEL);
    });
    Send(Msg::ExportMovie);
    EXPECT_TRUE(pagesApart(OpenDocument(Window().Autosaver().File().Buffer()).get())) << "taken once it closed";

    Send(Msg::TogglePlayback);
    ASSERT_TRUE(AppHost::Current().IsPlaying());
    ASSERT_FALSE(pagesApart(Doc()));
    Send(Msg::SaveAs, fHome.Path("Played.plix"));
    EXPECT_FALSE(AppHost::Current().IsPlaying());
    EXPECT_TRUE(pagesApart(OpenDocument(fHome.Path("Played.plix").c_str()).get()));
}

// A tick of the autosave timer that fell while the Export Movie dialog was open was dropped, so the next copy came a
// whole interval after the dialog closed; and a run that ended while it was open kept the copy of before the work that
// had been done since. The copy is now brought up to date as the dialog opens, nothing is written while it is open, and
// a tick that fell meanwhile is taken as soon as it closes: each with the pages as they are edited, and only while the
// story holds unsaved work.
TEST_F(StillClock, TheMovieDialogOpensOnAnUpToDateAutosaveAndOneHeldBackComesWhenItCloses) {
    Start();
    const QK_Path autosave = Window().Autosaver().File();
    struct Seen {
        std::vector<int> onOpening;  ///< The pages' timing in the copy, or nothing for no copy.
        bool writtenBehind = false;
        bool afterClosing = false;
    };
    const auto throughTheDialog = [&](bool tickBehindIt) {
        Seen seen;
        WhenModal([&](QK_Wnd& dialog) {
            if (autosave.FileExists())
                seen.onOpening = TimingIn(autosave.Std());
            std::filesystem::remove(autosave.Std());
            if (tickBehindIt)
                fClock.Advance(Autosave::kIntervalSeconds);
            seen.writtenBehind = autosave.FileExists();
            dialog.Layer(0)->SendMessage(MSG_CANCEL);
        });
        Send(Msg::ExportMovie);
        Settle();
        seen.afterClosing = autosave.FileExists();
        return seen;
    };
    Send(Msg::AddScene);
    Seen seen = throughTheDialog(true);
    EXPECT_THAT(seen.onOpening, ElementsAre(30, 0, 0)) << "the work as it is edited, on opening";
    EXPECT_FALSE(seen.writtenBehind);
    EXPECT_TRUE(seen.afterClosing);
    EXPECT_THAT(TimingIn(autosave.Std()), ElementsAre(30, 0, 0));

    Send(Msg::AddScene);
    seen = throughTheDialog(false);
    EXPECT_THAT(seen.onOpening, ElementsAre(30, 0, 0, 0)) << "with the scene added since";
    EXPECT_FALSE(seen.writtenBehind);
    EXPECT_FALSE(seen.afterClosing) << "no tick fell behind it";

    Send(Msg::SaveAs, fHome.Path("Story.plix"));
    seen = throughTheDialog(true);
    EXPECT_THAT(seen.onOpening, IsEmpty()) << "nothing unsaved";
    EXPECT_FALSE(seen.writtenBehind);
    EXPECT_FALSE(seen.afterClosing);
}

TEST_F(MainWindow, AQuitLeavesNoAutosaveNorItsLockBehind) {
    Start();
    const std::string prefs = QK_App::gApp->PrefsDir().Std();
    EXPECT_THAT(FilesIn(prefs), testing::Contains("Autosave.lock"));
    Relaunch();
    EXPECT_THAT(FilesIn(prefs), testing::Not(testing::Contains(testing::StartsWith("Autosave"))));
}

TEST(Autosave, RunningCopiesKeepApartAndWhatACrashLeftIsFound) {
    const TempDir folder;
    {
        const Autosave first(folder.Path());
        folder.Write("Autosave.plix", "in use");
        const Autosave second(folder.Path());
        EXPECT_EQ(first.File().Name(), "Autosave.plix");
        EXPECT_EQ(second.File().Name(), "Autosave 2.plix");
    }
    // Runs that end take their files with them, their locks too.
    EXPECT_THAT(FilesIn(folder.Path()), IsEmpty());
    const std::string left = folder.Write("Autosave 2.plix", "left by a crash");
    EXPECT_EQ(Autosave(folder.Path()).File().Std(), left);
}

TEST(Autosave, ARunThatCannotOfferTheLeftoverBackLeavesItAlone) {
    const TempDir folder;
    { const Autosave crashed(folder.Path()); }
    const std::string left = folder.Write("Autosave.plix", "left by a crash");
    {
        const Autosave unattended(folder.Path(), false);
        EXPECT_EQ(unattended.File().Name(), "Autosave 2.plix");
    }
    EXPECT_EQ(ReadWholeFile(left), "left by a crash");
    EXPECT_EQ(Autosave(folder.Path()).File().Std(), left);
}

TEST(Autosave, NothingIsWrittenWhileBonesAreTriedOutAtTheFirstFrame) {
    const TempDir folder;
    Autosave autosave(folder.Path());
    const std::unique_ptr<VexoDoc> doc = NewStory();
    for (const char* tool : {"QK_ManipulateBones", "QK_BoneStrength"}) {
        doc->fCurrentToolName = tool;
        EXPECT_FALSE(autosave.Write(*doc)) << tool;
        EXPECT_FALSE(autosave.File().FileExists()) << tool;
    }
    doc->SetCurFrame(1);
    EXPECT_TRUE(autosave.Write(*doc));
    EXPECT_EQ(PagesIn(autosave.File().Std()), 1);
}

TEST_F(MainWindow, EachStartupChoiceOpensItsDocument) {
    const std::string mine = fHome.Path("Mine.plix");
    {
        const std::unique_ptr<VexoDoc> doc = NewStory(2);
        doc->SetPath(mine.c_str());
        ASSERT_EQ(doc->Save("test"), kResultOk);
    }
    struct Case {
        const char* fPolicy;
        std::string fLastSaved;
        const char* fTitle;  ///< Empty when no document opens.
        int fPages;
        bool fHasPath;
        std::vector<std::string> fAlerts;
    };
    const Case cases[] = {
        {"Demo", "", "Untitled.plix - Panelvia", 3, false, {}},
        {"", "", "Untitled.plix - Panelvia", 1, false, {}},
        {"NoDocument", "", "Untitled.plix - Panelvia", 1, false, {}},
        {"LastSaved", "", "Untitled.plix - Panelvia", 1, false, {}},
        {"LastSaved", mine, "Mine.plix - Panelvia", 2, true, {}},
        {"LastSaved",
         fHome.Path("Gone.plix"),
         "Panelvia",
         0,
         false,
         {"The file could not be opened because it is missing or could not be read due to secure access "
          "restrictions."}},
        {mine.c_str(), "", "Untitled.plix - Panelvia", 2, false, {}},
    };
    for (const Case& c : cases) {
        VexoGlobals::StartupFile = c.fPolicy;
        VexoGlobals::LastSavedDocument = c.fLastSaved.c_str();
        Start();
        EXPECT_EQ(Window().Title(), c.fTitle) << c.fPolicy << " " << c.fLastSaved;
        EXPECT_EQ(PlixUtils::CountPages(Doc()), c.fPages) << c.fPolicy << " " << c.fLastSaved;
        EXPECT_EQ(Doc() && Doc()->HasPath(), c.fHasPath) << c.fPolicy << " " << c.fLastSaved;
        EXPECT_EQ(fAlerts->Take(), c.fAlerts) << c.fPolicy << " " << c.fLastSaved;
        Relaunch();
    }
}

// The bound keys are actions of the main window, which a dialog over it holds: typed into the dialog, they turned the
// story's page, zoomed its view and closed its panels behind the dialog.
TEST_F(MainWindow, KeysTypedIntoTheProjectWizardLeaveTheWindowBehindAsItWas) {
    Start();
    Send(Msg::AddScene);
    const int page = PlixUtils::CurrentPageID(Doc());
    const XGraphics& view = *AppHost::Current().CurEditView()->Graphics();
    const float zoom = view.ViewZoom();
    const CompanionWindows& companions = Window().Companions();
    const bool timelineOpen = companions.Panel(PanelKind::Timeline) != nullptr;
    bool wizardShown = false;
    WhenModal([&](QK_Wnd& wizard) {
        wizardShown = true;
        PressKey(&wizard, ']', MODIFIER_COMMAND);  // next page
        PressKey(&wizard, '=', MODIFIER_COMMAND);  // zoom in
        PressKey(&wizard, KEY_F4);                 // close the panels
        wizard.Layer(0)->SendMessage(MSG_CANCEL);
    });
    Send(Msg::NewFromTemplate);
    ASSERT_TRUE(wizardShown);
    EXPECT_EQ(PlixUtils::CurrentPageID(Doc()), page);
    EXPECT_FLOAT_EQ(view.ViewZoom(), zoom);
    EXPECT_EQ(companions.Panel(PanelKind::Timeline) != nullptr, timelineOpen);

    // Without a dialog the same keys still reach the window.
    Plix::PlixApp()->AppKeyDown(']', MODIFIER_COMMAND);
    EXPECT_NE(PlixUtils::CurrentPageID(Doc()), page);
}

TEST_F(MainWindow, KeysStayWithAFocusedTextFieldButForShortcutsThatDoNotEditText) {
    Start();
    Plix& app = *Plix::PlixApp();
    // Copy's shortcut is the menu's, so for the test another action takes it.
    QK_KeyBinding* copy = QK_KeyBindingManager::SharedMgr()->BindingForAction("/Windows/MainLayer/PreviousScene");
    ASSERT_NE(copy, nullptr);
    copy->fKey = 'c';
    QK_KeyBindingManager::SharedMgr()->KeyListsChanged();
    EXPECT_TRUE(app.AppKeyDown(']', 0));
    EXPECT_TRUE(app.AppKeyDown('C', MODIFIER_COMMAND));

    const ScopedValue<QK_View*> focus(gFocusedTextControl, AppHost::Current().CurEditView());
    struct Case {
        int fKey;
        unsigned fModifiers;
        bool fTaken;
    };
    for (const Case c : {Case{']', 0, false}, Case{']', MODIFIER_COMMAND, true}, Case{'C', MODIFIER_COMMAND, false}})
        EXPECT_EQ(app.AppKeyDown(c.fKey, c.fModifiers), c.fTaken) << char(c.fKey) << c.fModifiers;
}

TEST_F(MainWindow, AFolderOfTheProgramsNameIsTakenAsTheContentFolderItself) {
    Start();
    const QK_Path chosen = fHome.Path("Panelvia").c_str();
    ASSERT_TRUE(chosen.CreateDir());
    fFileDialogs.WillChoose({chosen.Std()});
    QK_Message unwritable(Msg::ChooseContentFolder);
    unwritable.Set("path", "/proc");
    fApp->HandleMessage(&unwritable);
    Settle();

    EXPECT_THAT(fAlerts->Take(), ElementsAre("You do not have permission to write files to the folder you selected."));
    EXPECT_EQ(fFileDialogs.Asked().size(), 1u);
    EXPECT_EQ(VexoGlobals::EditableFilesDir, chosen);
    EXPECT_STREQ(fApp->Prefs()->GetString("EditableFilesDir"), chosen);
    EXPECT_TRUE(chosen.Child("Word Balloons").DirExists());
    EXPECT_FALSE(chosen.Child("Panelvia").ItemExists());
}

TEST_F(MainWindow, WithoutItsShortcutsTheProgramEndsAfterSayingSo) {
    // The program has many threads by now, so the child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TempDir noResources;
    // The child ends at once, with its temporary folders still there.
    const TempDir childsTemporaryFiles;
    const TemporaryFolderIn temporary(childsTemporaryFiles.Path());
    EXPECT_EXIT(
        {
            QK_App::SetResourceDir(noResources.Path().c_str());
            Plix::PlixApp()->LoadKeyBindings();
        },
        testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST_F(MainWindow, ADamagedShortcutFileIsDroppedForTheDefaults) {
    const std::string file =
        fHome.Write("content/Keyboard Shortcuts/Mine.json", "{ not a shortcut file at all, but long enough");
    VexoGlobals::EditableFilesDir = fHome.Path("content").c_str();
    VexoGlobals::KeyBindingsFileName = "Mine.json";
    Start();
    EXPECT_THAT(fAlerts->Take(), ElementsAre("An error occurred reading the keyboard shortcuts."));
    EXPECT_FALSE(QK_Path(file).FileExists());
    EXPECT_EQ(VexoGlobals::KeyBindingsFileName, "");
}

TEST_F(MainWindow, OutdatedShortcutsAreUpdatedOrDroppedAsTheUserChooses) {
    enum { kUpdate, kUseDefaults };
    std::string outdated = ReadWholeFile((QK_App::ResourceDir().Child("KeyBindings.json")).Std());
    const std::string current = "\"Version\": \"2\"";
    ASSERT_NE(outdated.find(current), std::string::npos);
    outdated.replace(outdated.find(current), current.size(), "\"Version\": \"0\"");
    VexoGlobals::EditableFilesDir = fHome.Path("content").c_str();
    for (const int answer : {kUseDefaults, kUpdate}) {
        const std::string file = fHome.Write("content/Keyboard Shortcuts/Mine.json", outdated);
        VexoGlobals::KeyBindingsFileName = "Mine.json";
        fAlerts->WillPress(answer);
        Start();
        EXPECT_THAT(fAlerts->Take(),
                    ElementsAre("Your custom keyboard shortcuts are not in sync with the current application state."));
        EXPECT_EQ(VexoGlobals::KeyBindingsFileName, answer == kUpdate ? "Mine.json" : "");
        EXPECT_EQ(ReadWholeFile(file).find(current) != std::string::npos, answer == kUpdate);
        Relaunch();
    }
}

TEST_F(MainWindow, PreferencesOfNoKnownVersionAreDroppedButForTheLocale) {
    fApp->Prefs()->Set("Locale", "FR");
    fApp->Prefs()->Set("Stale", true);
    // The wizard and the welcome screen of a first run; the splash waits for neither.
    std::vector<std::string> shown;
    std::function<void(QK_Wnd&)> accept = [&](QK_Wnd& window) {
        shown.push_back(window.Title().Std());
        WhenModal(accept);
        window.EndModal(MSG_OK);
    };
    WhenModal(accept);
    fAlerts->WillPress(0);
    fFileDialogs.WillChoose({fHome.Path()});
    fApp->ReadyToRun("");

    EXPECT_FALSE(fApp->Prefs()->HasKey("Stale"));
    EXPECT_STREQ(fApp->Prefs()->GetString("Locale"), "FR");
    EXPECT_THAT(shown, ElementsAre("What Type of Project Do You Want To Create?", "Panelvia"));
    EXPECT_TRUE(QK_Path(fHome.Path("Panelvia/Templates")).DirExists());
    EXPECT_TRUE(QK_Path(fHome.Path("Panelvia/readme/Read Me.txt")).FileExists());
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 1);
}

}  // namespace

/// A PNG file whose header claims another size, its check sum made again.
std::string WithClaimedSize(std::string png, uint32_t width, uint32_t height) {
    // The header's chunk follows the signature: its length, its type, its data and the sum over the last two.
    constexpr size_t kType = 12;
    constexpr size_t kData = 16;
    constexpr size_t kSum = 29;
    png.replace(kData, 8, BigEndian(width, 4) + BigEndian(height, 4));
    const uLong sum = crc32(0, reinterpret_cast<const Bytef*>(png.data() + kType), kSum - kType);
    return png.replace(kSum, 4, BigEndian(sum, 4));
}

TEST_F(MainWindow, APictureMovieOrSoundThatCannotBeReadIsReportedWithWhatIsWrongWithIt) {
    Start();
    QK_BaseImage picture(64, 48);
    const std::string whole = fHome.Path("Whole.png");
    ASSERT_EQ(QK_ImageIo::SaveImage(whole.c_str(), &picture, QK_ImageIo::Format_PNG, 100), kResultOk);
    const std::string bytes = ReadWholeFile(whole);
    const std::string photoshop = fHome.Path("Whole.psd");
    ASSERT_EQ(RunProgram({"convert", "-size", "40x30", "xc:blue", photoshop}).status, 0);
    QK_MovieWriter writer;
    const std::string movie = fHome.Path("Whole.mp4");
    ASSERT_TRUE(WriteNumberedMovie(writer, movie, "Preset|MP4 (H.264-AAC)", 64, 48, 20));
    const std::string movieBytes = ReadWholeFile(movie);

    const char* kDamaged = "It is damaged, or it is in no picture format that this program can read.";
    const char* kNotAFile = "It is a folder, a pipe, a socket or a device, not a file.";
    const std::string folder = fHome.Path("Folder.png");
    std::filesystem::create_directory(folder);
    const std::string soundFolder = fHome.Path("Folder.wav");
    std::filesystem::create_directory(soundFolder);
    const std::string soundPipe = fHome.Path("Pipe.ogg");
    ASSERT_EQ(::mkfifo(soundPipe.c_str(), 0600), 0);
    const std::string emptySound = fHome.Path("Empty.wav");
    ASSERT_EQ(
        RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "0", emptySound})
            .status,
        0);
    // A stereo sound whose header was changed to claim a thousand channels, which it would have played as.
    const std::string stereo = fHome.Path("Stereo.wav");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=f=440:r=8000", "-ac", "2", "-t", "1",
                          "-bitexact", stereo})
                  .status,
              0);
    std::string thousand = ReadWholeFile(stereo);
    const size_t format = thousand.find("fmt ");
    ASSERT_NE(format, std::string::npos);
    constexpr size_t kChannelsInFormat = 10;
    thousand.replace(format + kChannelsInFormat, 2, std::string{'\xE8', '\x03'});  // 1,000, low byte first
    const struct {
        const char* name;
        std::string path;
        const char* reason;
        int command = Msg::ImportImage;
    } kCases[] = {
        {"Notes.png", fHome.Write("Notes.png", "only words"), kDamaged},
        {"Cut.png", fHome.Write("Cut.png", bytes.substr(0, bytes.size() / 2)), kDamaged},
        {"Notes.jpg", fHome.Write("Notes.jpg", "only words"), kDamaged},
        {"Gone.png", fHome.Path("Gone.png"), "The file is missing."},
        {"Folder.png", folder, kNotAFile},
        {"Huge.png", fHome.Write("Huge.png", WithClaimedSize(bytes, 30000, 20000)),
         "There is not enough memory for a picture this large."},
        {"Junk.psd", fHome.Write("Junk.psd", "junkpsd"), kDamaged},
        {"Cut.psd", fHome.Write("Cut.psd", ReadWholeFile(photoshop).substr(0, 30)), kDamaged},
        {"Half.mp4", fHome.Write("Half.mp4", movieBytes.substr(0, movieBytes.size() / 2)),
         "It is damaged, or it is in no movie format that this program can read.", Msg::ImportMovie},
        {"Notes.wav", fHome.Write("Notes.wav", "only words"),
         "It is damaged, or it is in no sound format that this program can read.", Msg::ImportSound},
        {"Gone.mp3", fHome.Path("Gone.mp3"), "The file is missing.", Msg::ImportSound},
        {"Folder.wav", soundFolder, kNotAFile, Msg::ImportSound},
        {"Pipe.ogg", soundPipe, kNotAFile, Msg::ImportSound},
        {"Empty.wav", emptySound, "It holds no sound: its file has a header and no samples.", Msg::ImportSound},
        {"Thousand.wav", fHome.Write("Thousand.wav", thousand),
         "It is damaged, or it is in no sound format that this program can read.", Msg::ImportSound},
    };
    const std::string before = DocumentText(*Doc());
    for (const auto& bad : kCases) {
        Send(bad.command, bad.path);
        EXPECT_EQ(fAlerts->Take().size(), 1u) << bad.name;
        const char* kind = bad.command == Msg::ImportMovie   ? "The movie \""
                           : bad.command == Msg::ImportSound ? "The sound \""
                                                             : "The picture \"";
        EXPECT_THAT(fAlerts->LastLines(),
                    ElementsAre(kind + std::string(bad.name) + "\" could not be read.", bad.reason));
    }
    EXPECT_EQ(DocumentText(*Doc()), before);
    EXPECT_FALSE(Doc()->IsDirty());

    for (const std::string& good : {whole, photoshop})
        Send(Msg::ImportImage, good);
    Send(Msg::ImportMovie, movie);
    Send(Msg::ImportSound, stereo);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    int added = 0;
    ForEachLayer(Doc()->Layers(), [&](VexoLayer& layer) {
        added += std::string_view(layer.Name()) == "Whole" || std::string_view(layer.Name()) == "Stereo";
    });
    EXPECT_EQ(added, 4);
}

TEST_F(MainWindow, PhotoshopFilesWhoseLayersCannotBeReadAreImportedAsTheirPicture) {
    Start();
    // Three pictures of different sizes make a file of two layers, over a picture of the whole.
    const std::vector<std::string> kLayers = {"(", "-size", "20x10", "xc:green",  ")",
                                              "(", "-size", "10x10", "xc:yellow", ")"};
    const struct {
        const char* name;
        std::vector<std::string> options;
    } kCases[] = {
        {"Print", {"-colorspace", "CMYK", "-depth", "8"}},       {"Grey", {"-colorspace", "Gray", "-depth", "8"}},
        {"PrintLayers", {"-colorspace", "CMYK", "-depth", "8"}}, {"GreyLayers", {"-colorspace", "Gray", "-depth", "8"}},
        {"DeepPrint", {"-colorspace", "CMYK", "-depth", "16"}},
    };
    std::vector<std::string> files;
    for (const auto& file : kCases) {
        std::vector<std::string> command = {"convert", "-size", "40x30", "xc:blue"};
        if (std::string_view(file.name).ends_with("Layers"))
            command.insert(command.end(), kLayers.begin(), kLayers.end());
        command.insert(command.end(), file.options.begin(), file.options.end());
        files.push_back(fHome.Path(file.name + std::string(".psd")));
        command.push_back(files.back());
        ASSERT_EQ(RunProgram(command).status, 0) << file.name;
    }

    // File > Import, as one choice in the file dialog.
    fFileDialogs.WillChoose(files);
    Send(Msg::Import);
    std::vector<const ImageLayer*> pictures;
    ASSERT_TRUE(WaitFor([&] {
        pictures.clear();
        ForEachLayer(Doc()->Layers(), [&](VexoLayer& layer) {
            if (const auto* picture = dynamic_cast<const ImageLayer*>(&layer))
                pictures.push_back(picture);
        });
        return pictures.size() == std::size(kCases) && QK_Wnd::AllWindows().size() == 1;
    }));
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    for (size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_STREQ(pictures[i]->Name(), kCases[i].name);
        EXPECT_EQ(pictures[i]->SourceResult(), kResultOk) << kCases[i].name;
        EXPECT_EQ(pictures[i]->PixelWidth(), 40) << kCases[i].name;
        EXPECT_EQ(pictures[i]->PixelHeight(), 30) << kCases[i].name;
    }
}

// The user asks for a Photoshop file's layers, and gets them without being offered the composite: the one layer that
// cannot be read, zipped, is hidden and would be left out anyway.
TEST_F(MainWindow, APhotoshopFileComesInLayersPastAHiddenLayerThatCannotBeRead) {
    using namespace std::string_literals;
    Start();
    const HandMadeLayer sketch = {
        .channels = {{0, "\0\2"s + std::string(100, 'z')}}, .bounds = {0, 0, 100, 50}, .name = "Sketch"};
    const HandMadeLayer top = {.channels = {{0, "\0\0"s + std::string(100 * 50, '\xFF')}},
                               .bounds = {0, 0, 100, 50},
                               .name = "Top",
                               .visible = true};
    const std::string composite = "\0\0"s + std::string(3 * 100 * 50, '\x80');
    const std::string path = fHome.Write("Cast.psd", HandMadeFile({sketch, top}, 8, 3, {100, 50}) + composite);
    constexpr int kIndividualLayers = 0;
    fAlerts->WillPress(kIndividualLayers);
    Send(Msg::ImportImage, path);
    EXPECT_THAT(fAlerts->Take(), ElementsAre("Import from file: Cast"));
    std::vector<std::string> sources;
    ForEachLayer(Doc()->Layers(), [&](VexoLayer& layer) {
        if (layer.LayerType() == LT_IMAGE)
            sources.emplace_back(static_cast<ImageLayer&>(layer).SourceImage());
    });
    EXPECT_THAT(sources, ElementsAre(path + "*1*"));
}
