#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "app/shell/gathered_project.h"
#include "app/shell/project_details_box.h"
#include "app/shell/project_template.h"
#include "app/shell/project_wizard.h"
#include "app/shell/web_export.h"
#include "app/support_folders.h"
#include "base/text/app_strings.h"
#include "engine/document/document_stream.h"
#include "engine/document/soundtrack.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/app_test.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/found.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class ProjectFiles : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
    }

    std::string Picture(const std::string& name, int width = 64) const {
        QK_BaseImage image(width, 48);
        image.Clear({200, 60, 40, 255});
        QK_ImageIo::SaveImage(fHome.Path(name).c_str(), &image, QK_ImageIo::Format_PNG, 100);
        return fHome.Path(name);
    }

    /// Imports a picture of the home folder's `picture` (its folder made), makes `link` a link to `target` and saves
    /// the story onto the link as Save As does, without an alert; the link stays a link.
    void SaveAsOntoALink(const std::string& picture, const char* target, const std::string& link) {
        std::filesystem::create_directories(std::filesystem::path(fHome.Path(picture)).parent_path());
        std::filesystem::create_directories(std::filesystem::path(fHome.Path(link)).parent_path());
        Send(Msg::ImportImage, Picture(picture));
        std::filesystem::create_symlink(target, fHome.Path(link));
        fAlerts->Take();
        Send(Msg::SaveAs, fHome.Path(link));
        EXPECT_THAT(fAlerts->Take(), IsEmpty());
        EXPECT_TRUE(std::filesystem::is_symlink(fHome.Path(link)));
    }

    static bool Exists(const std::string& path) { return QK_Path(path).ItemExists(); }

    /// The export's one script, which holds the story.
    static std::string ScriptOf(const std::string& site) {
        std::string script;
        for (const auto& entry : std::filesystem::directory_iterator(site + "/scripts"))
            script += ReadWholeFile(entry.path().string());
        return script;
    }

    static int CountMediaOnDisk(const VexoDoc& doc) {
        int count = 0;
        for (const QK_String& file : doc.GetAllMediaUsed())
            count += QK_Path(file).FileExists() ? 1 : 0;
        return count;
    }

    static bool IsWholeProject(const std::string& document) {
        const std::unique_ptr<VexoDoc> doc = OpenDocument(document.c_str());
        const QK_Path picture = doc ? doc->GetAllMediaUsed()[0] : "";
        return picture.FileExists() && picture.IsInside(QK_Path(document).Parent());
    }
};

TEST_F(ProjectFiles, ImportTakesTheKindsThatItKnowsInTurn) {
    const std::string art = fHome.Write("art.svg", R"(<svg><rect x="0" y="0" width="9" height="9" fill="red"/></svg>)");
    fFileDialogs.WillChoose({Picture("one.png"), fHome.Write("notes.xyz", "?"), Picture("two.png"), art});
    Send(Msg::Import);
    ASSERT_TRUE(
        WaitFor([] { return Doc()->SelLayer()->LayerType() == LT_VECTOR && QK_Wnd::AllWindows().size() == 1; }));
    EXPECT_EQ(Doc()->GetAllMediaUsed().Count(), 2);
    EXPECT_EQ(Window().CountLayers(), 1);
    // What it does not know is told of once the rest is in.
    EXPECT_THAT(fAlerts->Take(), ElementsAre("A file was not imported."));
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains("notes.xyz: This program imports no kind of file whose name ends in \".xyz\"."));

    Send(Msg::ImportBackground, Picture("sky.png"));
    ASSERT_TRUE(WaitFor([] { return Doc()->GetAllMediaUsed().Count() == 3; }));
    const VexoLayer* bottom = First(PlixUtils::CurrentPage(Doc())->Children()).get();
    EXPECT_EQ(bottom->LayerType(), LT_IMAGE);
    EXPECT_TRUE(PlixUtils::IsImmuneToAutoCamera(bottom));
}

TEST_F(ProjectFiles, ComingBackToTheWindowReloadsPicturesChangedMeanwhile) {
    const std::string file = Picture("photo.png");
    Send(Msg::ImportImage, file);
    ASSERT_TRUE(WaitFor([] { return Doc()->SelLayer()->LayerType() == LT_IMAGE; }));
    const auto* picture = static_cast<const ImageLayer*>(Doc()->SelLayer());
    ASSERT_EQ(picture->PixelWidth(), 64);

    Picture("photo.png", 32);
    const utimbuf later = {time(nullptr) + 10, time(nullptr) + 10};
    utime(file.c_str(), &later);
    Window().OnActivateWindow();
    Settle();  // The views draw the picture again, from the new file.
    EXPECT_EQ(picture->PixelWidth(), 32);
}

TEST_F(ProjectFiles, ComingBackToTheWindowLoopsABackgroundSoundChangedMeanwhileAtItsNewEnd) {
    const MediaFiles files;
    PlixUtils::SetBackgroundAudio(Doc(), files.Sound("music.wav", "0.5", 1).c_str());  // As the story's settings do.
    // A longer take, quiet for its first second.
    files.Sound("music.wav", "0.5*gte(t\\,1)", 3);
    const utimbuf later = {time(nullptr) + 10, time(nullptr) + 10};
    utime(files.Path("music.wav").c_str(), &later);
    Window().OnActivateWindow();
    Settle();

    // Two seconds in, the movie plays the new take on, and not its quiet start again.
    const int frames = RoundToInt(Doc()->Fps() * 3);
    const std::vector<float> mix = MixSoundtrack(*Doc(), 1, frames, 8000).value();
    ASSERT_EQ(mix.size(), size_t{8000} * 3 * 2);
    EXPECT_NEAR(mix[2 * 8000 * 2], 0.5f, 0.01f);
}

// A sound that was heard and whose file has changed meanwhile into one that cannot be heard is told of as the user
// comes back to the window, once; one that still can be heard, or is the same as it was, is not.
TEST_F(ProjectFiles, ComingBackToTheWindowTellsOfASoundThatCanNoLongerBeHeard) {
    const MediaFiles files;
    const std::string sound = files.Sound("voice.wav", "0.5", 1);
    Send(Msg::ImportSound, sound);
    ASSERT_TRUE(WaitFor([] { return Doc()->SelLayer() && Doc()->SelLayer()->LayerType() == LT_AUDIO; }));
    Send(Msg::ImportSound, sound);  // A second layer of the same sound.
    ASSERT_TRUE(WaitFor([] { return Doc()->GetAllMediaUsed().Count() == 1 && Doc()->SelLayer(); }));
    EXPECT_THAT(fAlerts->Take(), IsEmpty());

    auto changeTo = [&, step = 10](const std::string& contents) mutable {
        files.Write("voice.wav", contents);
        const utimbuf later = {time(nullptr) + step, time(nullptr) + step};
        step += 10;
        utime(sound.c_str(), &later);
        Window().OnActivateWindow();
        Settle();
    };
    changeTo("no sound");
    EXPECT_THAT(fAlerts->Take(), ElementsAre("Could not read a sound."));
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains("voice.wav: It is damaged, or it is in no sound format that this program can read."));
    Window().OnActivateWindow();  // Nothing has changed since.
    Settle();
    EXPECT_THAT(fAlerts->Take(), IsEmpty());

    files.Sound("voice.wav", "0.25", 1);
    changeTo(ReadWholeFile(sound));
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
}

// So is one that an undo brought back made anew, whose file changes after the undo.
TEST_F(ProjectFiles, ComingBackToTheWindowTellsOfASoundBroughtBackByAnUndoThatCanNoLongerBeHeard) {
    const MediaFiles files;
    const std::string sound = files.Sound("voice.wav", "0.5", 1);
    Send(Msg::ImportSound, sound);
    ASSERT_TRUE(WaitFor([] { return Doc()->SelLayer() && Doc()->SelLayer()->LayerType() == LT_AUDIO; }));
    Doc()->PrepUndo(nullptr, false);
    Doc()->SetBackCol({10, 20, 30, 255});
    Send(Msg::Undo);
    Settle();
    EXPECT_THAT(fAlerts->Take(), IsEmpty());

    files.Write("voice.wav", "no sound");
    const utimbuf later = {time(nullptr) + 10, time(nullptr) + 10};
    utime(sound.c_str(), &later);
    Window().OnActivateWindow();
    Settle();
    EXPECT_THAT(fAlerts->Take(), ElementsAre("Could not read a sound."));
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains("voice.wav: It is damaged, or it is in no sound format that this program can read."));
}

// A step over the whole story, as the story's settings make, brings its layers back made anew; the background sound
// lost that it loops, and looped at its old end again once its file changed.
TEST_F(ProjectFiles, ABackgroundSoundBroughtBackByAnUndoLoopsAtTheEndOfItsChangedFile) {
    const MediaFiles files;
    PlixUtils::SetBackgroundAudio(Doc(), files.Sound("music.wav", "0.5", 1).c_str());
    Doc()->PrepUndo(nullptr, false);
    Doc()->SetBackCol({10, 20, 30, 255});
    Send(Msg::Undo);
    files.Sound("music.wav", "0.5*gte(t\\,1)", 3);
    const utimbuf later = {time(nullptr) + 10, time(nullptr) + 10};
    utime(files.Path("music.wav").c_str(), &later);
    Window().OnActivateWindow();
    Settle();

    const std::vector<float> mix = MixSoundtrack(*Doc(), 1, RoundToInt(Doc()->Fps() * 3), 8000).value();
    ASSERT_EQ(mix.size(), size_t{8000} * 3 * 2);
    EXPECT_NEAR(mix[2 * 8000 * 2], 0.5f, 0.01f);
}

TEST_F(ProjectFiles, ADocumentOfOneLayerGoesInWithoutAQuestionAsOneUndoStep) {
    VexoDoc source;
    NewBoxLayer(source, "Box", 1, 1);
    const std::string file = fHome.Write("box.zphr", DocumentText(source));
    const std::string before = DocumentText(*Doc());
    Send(Msg::ImportDocument, file);
    const VexoLayer* box = LayerNamed(*Doc(), "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(PlixUtils::ParentPage(box), PlixUtils::CurrentPage(Doc()));
    EXPECT_TRUE(Doc()->IsDirty());
    Doc()->Undo();
    EXPECT_EQ(DocumentText(*Doc()), before);
}

TEST_F(ProjectFiles, AGatheredProjectOutlivesItsOriginalsARegatheringAndExports) {
    const std::string original = Picture("photo.png");
    const std::string folder = fHome.Path("Story");
    const std::string document = folder + "/Story.plix";
    Send(Msg::ImportImage, original);
    fAlerts->WillPress(0);  // Switch to the gathered document,
    fAlerts->WillPress(1);  // without saving this one.
    fFileDialogs.WillChoose({folder});
    Send(Msg::GatherMedia);
    ASSERT_EQ(Doc()->Path(), document);
    QK_Path(original).DeleteFile();

    const std::string stale = fHome.Write("Story/stale.txt", "old");
    Send(Msg::GatherMedia, folder);
    EXPECT_FALSE(Exists(stale));
    EXPECT_THAT(ReadWholeFile(folder + "/Bill of Materials.txt"), testing::HasSubstr("photo.png"));

    ExportIBooksOptions options;
    options.fExportFolder = folder.c_str();
    ExportDocumentToHTML(*Doc(), options, false);
    ExportDocumentIBooksWidget(*Doc(), options);
    EXPECT_TRUE(IsWholeProject(document));
}

// The folders that a gathering or an export sets up beside its own are named after it, and must still fit when its
// name is as long as one may be with the document's in it, or the widget's extension.
TEST_F(ProjectFiles, AFolderOfTheLongestNameIsGatheredGatheredAgainAndExported) {
    Send(Msg::ImportImage, Picture("photo.png"));
    const std::string name(255 - std::string_view(".plix").size(), 'g');
    const std::string folder = fHome.Path(name);
    ExportIBooksOptions options;
    options.fExportFolder = folder.c_str();
    for (int round = 0; round < 2; ++round) {
        Send(Msg::GatherMedia, folder);
        EXPECT_THAT(fAlerts->Take(), IsEmpty()) << round;
        EXPECT_TRUE(IsWholeProject(folder + "/" + name + ".plix")) << round;
        EXPECT_FALSE(ExportDocumentIBooksWidget(*Doc(), options)) << round;
        EXPECT_TRUE(Exists(folder + ".wdgt/index.html")) << round;
    }
}

TEST_F(ProjectFiles, AGatheringThatLosesMediaReplacesNothing) {
    Send(Msg::ImportImage, Picture("photo.png"));
    ASSERT_EQ(GatherProject(*Doc(), fHome.Path("Story")), GatherResult::Complete);
    QK_Path(fHome.Path("photo.png")).DeleteFile();
    Send(Msg::GatherMedia, fHome.Path("Story"));
    EXPECT_THAT(fAlerts->Take(), ElementsAre("The project could not be gathered."));
    EXPECT_TRUE(IsWholeProject(fHome.Path("Story/Story.plix")));
    EXPECT_FALSE(Exists(fHome.Path("Story-gathering")));

    // The gathered document, gathered again into its own folder, has its media there; one more picture is lost.
    fAlerts->WillPress(1);  // Do not save the first document.
    Send(Msg::Open, fHome.Path("Story/Story.plix"));
    ASSERT_EQ(Doc()->Path(), fHome.Path("Story/Story.plix"));
    Send(Msg::ImportImage, Picture("other.png"));
    QK_Path(fHome.Path("other.png")).DeleteFile();
    fAlerts->Take();
    Send(Msg::GatherMedia, fHome.Path("Story"));
    EXPECT_THAT(fAlerts->Take(), ElementsAre("The project could not be gathered."));
    EXPECT_TRUE(IsWholeProject(fHome.Path("Story/Story.plix")));
    EXPECT_EQ(CountMediaOnDisk(*Doc()), 1);
}

// A translation may give the folders of the kinds of media different names. One file then has a copy in each folder,
// and a copy must not take the place of another file's that has its name there.
TEST_F(ProjectFiles, AFileGatheredIntoTwoFoldersKeepsEveryLayerOnItsOwnPicture) {
    LoadAppStrings(
        fHome.Write("names", "/Layers/ImageLayer/Images=Pictures\n/Layers/VexoLayer/Images=Shifts\n").c_str());
    std::filesystem::create_directories(fHome.Path("a"));
    std::filesystem::create_directories(fHome.Path("b"));
    const std::string first = Picture("a/face.png", 64);
    const std::string second = Picture("b/face.png", 32);
    Send(Msg::ImportImage, first);
    Send(Msg::ImportImage, second);
    Doc()->SelLayer()->SetHsvImage(second.c_str());
    Send(Msg::GatherMedia, fHome.Path("Story"));
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    LoadAppStrings("");

    // Each picture has its copy, and the copy that two layers share is the second picture.
    const std::unique_ptr<VexoDoc> gathered = OpenDocument(fHome.Path("Story/Story.plix").c_str());
    ASSERT_TRUE(gathered);
    std::vector<std::string> pictures;
    for (const QK_String& file : gathered->GetAllMediaUsed())
        pictures.push_back(ReadWholeFile(file.Std()) == ReadWholeFile(first) ? "first" : "second");
    EXPECT_THAT(pictures, testing::UnorderedElementsAre("first", "second", "second"));
}

// The bill of materials belongs to the project, so a folder that cannot take it is not one, and the old one stays.
// It names the files where the project has them.
TEST_F(ProjectFiles, AGatheringWhoseBillOfMaterialsCannotBeWrittenFails) {
    Send(Msg::ImportImage, Picture("photo.png"));
    ASSERT_EQ(GatherProject(*Doc(), fHome.Path("Story")), GatherResult::Complete);
    const std::string bill = fHome.Path("Story/Bill of Materials.txt");
    const std::string listed = "\n" + fHome.Path("Story/Images/photo.png") + "\n";
    ASSERT_THAT(ReadWholeFile(bill), testing::HasSubstr(listed));

    // Its name, as translated, is taken by the folder of the pictures.
    LoadAppStrings(fHome.Write("names", "/Application/BOM/BOMFileName=Images\n").c_str());
    for (const char* folder : {"Story", "Other"}) {
        Send(Msg::GatherMedia, fHome.Path(folder));
        EXPECT_THAT(fAlerts->Take(), ElementsAre("The project could not be gathered.")) << folder;
        EXPECT_FALSE(Exists(fHome.Path(folder) + "-gathering")) << folder;
    }
    LoadAppStrings("");
    EXPECT_TRUE(IsWholeProject(fHome.Path("Story/Story.plix")));
    EXPECT_THAT(ReadWholeFile(bill), testing::HasSubstr(listed));
    EXPECT_FALSE(Exists(fHome.Path("Other")));
}

// The page plays its sound from its WAVs, which some browsers do not: an Ogg Vorbis that could not be made, here for a
// folder of the user's in its place, is named to the user, and the export goes on without it.
TEST_F(ProjectFiles, AnExportWhoseOggCannotBeMadeSaysSo) {
    const MediaFiles files;
    Send(Msg::ImportSound, files.Sound("voice.wav", "0.5", 1));
    ASSERT_TRUE(WaitFor([] { return Doc()->SelLayer() && Doc()->SelLayer()->LayerType() == LT_AUDIO; }));
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    const std::string folder = fHome.Path("Story");
    const std::string mine = fHome.Write("Story/audio/soundtrack.ogg/mine.txt", "the user's");

    ASSERT_EQ(ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = folder}, false), nullptr);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(testing::HasSubstr("Some browsers will play the page without its sound")));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::StartsWith(folder + "/audio/soundtrack.ogg: ")));
    const std::string script = ScriptOf(folder);
    EXPECT_THAT(script, testing::HasSubstr("soundtrack_wav_hi"));
    EXPECT_THAT(script, testing::Not(testing::HasSubstr("soundtrack_ogg")));
    EXPECT_EQ(ReadWholeFile(mine), "the user's");

    // Made at last, it is named no more.
    std::filesystem::remove_all(folder + "/audio/soundtrack.ogg");
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = folder}, false), nullptr);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    EXPECT_THAT(ScriptOf(folder), testing::HasSubstr("soundtrack_ogg"));
}

TEST_F(ProjectFiles, AnExportIntoAFolderOfTheUsersReplacesOnlyItsOwnFiles) {
    const std::string folder = fHome.Path("Story");
    const std::string mine = fHome.Write("Story/Story.plix", "the user's");
    const std::string deeper = fHome.Write("Story/media/photo.png", "the user's");
    for (const char* name : {"index.html", "info.plist", "Default.png", "Default@2x.png"})
        fHome.Write("Story/" + std::string(name), "an old export's");
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = folder}, false), nullptr);
    EXPECT_EQ(ReadWholeFile(mine), "the user's");
    EXPECT_EQ(ReadWholeFile(deeper), "the user's");
    EXPECT_THAT(ReadWholeFile(folder + "/index.html"), testing::HasSubstr("<html"));
    for (const char* name : {"info.plist", "Default.png", "Default@2x.png"})
        EXPECT_FALSE(Exists(folder + "/" + name)) << name;
}

/// The files of a folder and those below it, by their paths from it.
std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return files;
}

/// The script that a page links to, and the pictures and sounds that the script names, by their paths from the folder.
std::set<std::string> NamedByPage(const std::string& folder, const std::string& page) {
    const std::string html = ReadWholeFile(folder + "/" + page);
    const std::smatch script = [&] {
        std::smatch match;
        std::regex_search(html, match, std::regex(R"#(src="(scripts/[A-Za-z0-9_]+\.js)")#"));
        return match;
    }();
    std::set<std::string> named = {script.empty() ? "" : script[1].str()};
    const std::string text = script.empty() ? "" : ReadWholeFile(folder + "/" + script[1].str());
    const std::regex address(R"#("(?:imgSrc|\w+_wav_lo|\w+_wav_hi|\w+_ogg|\w+_mp4)":"([^"]+)")#");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), address); match != std::sregex_iterator(); ++match)
        named.insert(QK_String((*match)[1].str()).URLDecode().Std());
    return named;
}

// An export, or a preview, into the folder of one before wrote its script and its pictures anew under new names, and
// left those of the one before, so that the folder grew with each: after three, "vector1.png", "vector1_1.png" and
// "vector1_2.png", and a script for each. The user's own files stay as they are, even those named as the export
// names its own, as does a page of an export before that the user kept, with all that it needs.
TEST_F(ProjectFiles, ExportsIntoOneFolderLeaveTheLastOnesFilesAndTheUsersAlone) {
    Send(Msg::ImportImage, Picture("photo.png"));
    VexoLayer* box = NewBoxLayer(*Doc(), "Box", 0.6f, 0.6f, PlixUtils::CurrentPage(Doc()));
    // The box's colour changes, so it has pictures for some of its frames too.
    box->SetAnimatedLayerEffects(true);
    box->fLayerColorOn.SetValue(0, true);
    box->fLayerColor.SetValue(1, rgb_color{0, 160, 255, 0});
    box->fLayerColor.SetValue(4, rgb_color{0, 160, 255, 255});
    const std::vector<std::string> usersFiles = {"images/vector1.png", "images/frames1_3.png", "scripts/mine.js",
                                                 "scripts/abc_1.js", "notes.html"};
    for (const bool preview : {false, true}) {
        const std::string folder = fHome.Path(preview ? "preview" : "site");
        for (const std::string& file : usersFiles)
            fHome.Write((preview ? "preview/" : "site/") + file, "the user's " + file);
        std::set<std::string> kept;
        std::string changed;
        for (int round = 1; round <= 3; ++round) {
            ASSERT_EQ(ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = folder.c_str()}, preview),
                      nullptr);
            std::set<std::string> expected = NamedByPage(folder, "index.html");
            EXPECT_THAT(expected, testing::Contains(testing::StartsWith("images/frames"))) << round;
            if (round == 1) {
                // The user keeps the first page, and puts a picture of their own in the place of one of its own.
                std::filesystem::copy_file(folder + "/index.html", folder + "/first.html");
                kept = NamedByPage(folder, "first.html");
                const auto photo =
                    std::ranges::find_if(kept, [](const auto& file) { return file.starts_with("images/photo"); });
                ASSERT_NE(photo, kept.end());
                changed = *photo;
                std::filesystem::copy_file(Picture("own.png", 32), folder + "/" + changed,
                                           std::filesystem::copy_options::overwrite_existing);
                std::filesystem::last_write_time(
                    folder + "/" + changed, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
                kept.erase(changed);
            }
            expected.insert(kept.begin(), kept.end());
            expected.insert({"index.html", "first.html", changed});
            expected.insert(usersFiles.begin(), usersFiles.end());
            std::set<std::string> files = FilesBelow(folder);
            std::erase_if(files, [](const std::string& file) { return file.starts_with("pvplayer/"); });
            EXPECT_EQ(files, expected) << preview << " " << round;
            // Both pages play in the browser, and find every file that they name.
            const ProgramResult played =
                RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"),
                            "open:file://" + folder + "/index.html", "open:file://" + folder + "/first.html"});
            EXPECT_EQ(played.status, 0) << played.output;
            EXPECT_THAT(played.output,
                        testing::Not(testing::AnyOf(testing::HasSubstr("missing"), testing::HasSubstr("ERR_"))))
                << preview << " " << round;
        }
        for (const std::string& file : usersFiles)
            EXPECT_TRUE(ReadWholeFile(folder + "/" + file) == "the user's " + file) << file;
        EXPECT_TRUE(ReadWholeFile(folder + "/" + changed) == ReadWholeFile(fHome.Path("own.png"))) << changed;
    }
}

// A sheet taken out of the style stayed in the export's "css" folder after the next export. An export now takes away
// the sheets that the page it replaces linked to and its style no longer has, unless another page links to them or
// the user has changed them; a sheet of the style is copied under its own name.
TEST_F(ProjectFiles, AnExportTakesAwayOnlyTheStyleSheetsThatAnExportCopiedAndItsStyleNoLongerHas) {
    const auto style = [this](const std::map<std::string, std::string>& sheets) {
        std::filesystem::remove_all(fHome.Path("Style"));
        for (const auto& [name, text] : sheets)
            fHome.Write("Style/" + name, text);
        return ExportHTMLOptions{.fStyleSheetPath = fHome.Path("Style").c_str(), .fExportFolder = fHome.Path("site")};
    };
    const auto sheets = [this] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fHome.Path("site/css")))
            names.insert(entry.path().filename().string());
        return names;
    };
    const auto plays = [this] {
        const ProgramResult played = RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"),
                                                 "open:file://" + fHome.Path("site/index.html")});
        return played.status == 0 && played.output.find("ERR_") == std::string::npos ? "" : played.output;
    };
    fHome.Write("site/css/mine.css", "the user's");
    ASSERT_EQ(
        ExportDocumentToHTML(*Doc(), style({{"look.css", "p {}"}, {"gone.css", "a {}"}, {"tuned.css", "b {}"}}), false),
        nullptr);
    EXPECT_EQ(plays(), "");
    // The user tunes a sheet that the export copied.
    fHome.Write("site/css/tuned.css", "b { color: red; }");
    std::filesystem::last_write_time(fHome.Path("site/css/tuned.css"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));

    ASSERT_EQ(ExportDocumentToHTML(*Doc(), style({{"look.css", "p { margin: 0; }"}}), false), nullptr);
    EXPECT_EQ(sheets(), (std::set<std::string>{"look.css", "mine.css", "tuned.css"}));
    EXPECT_EQ(ReadWholeFile(fHome.Path("site/css/look.css")), "p { margin: 0; }");
    EXPECT_EQ(plays(), "");

    // A page that the user kept keeps its sheets.
    std::filesystem::copy_file(fHome.Path("site/index.html"), fHome.Path("site/first.html"));
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), style({{"new.css", "q {}"}}), false), nullptr);
    EXPECT_EQ(sheets(), (std::set<std::string>{"look.css", "mine.css", "new.css", "tuned.css"}));
    EXPECT_EQ(plays(), "");

    // A sheet of the style is copied under its own name, and the next export takes it away again once the style no
    // longer has it and nobody changed it; the sheet that the user made stays.
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), style({{"tuned.css", "b {}"}, {"mine.css", "the user's"}}), false), nullptr);
    EXPECT_EQ(ReadWholeFile(fHome.Path("site/css/tuned.css")), "b {}");
    EXPECT_EQ(plays(), "");
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), style({{"mine.css", "the user's"}}), false), nullptr);
    EXPECT_THAT(ReadWholeFile(fHome.Path("site/index.html")), testing::HasSubstr("href=\"css/mine.css\""));
    EXPECT_EQ(sheets(), (std::set<std::string>{"look.css", "mine.css"}));
    EXPECT_EQ(ReadWholeFile(fHome.Path("site/css/mine.css")), "the user's");
    EXPECT_EQ(plays(), "");

    // The user writes a sheet of their own and links the page to it by hand: the page is newer than the sheet, and
    // links to it, but the export did not copy it, and the next one leaves it be.
    fHome.Write("site/css/extra.css", "h1 {}");
    std::string page = ReadWholeFile(fHome.Path("site/index.html"));
    page.insert(page.find("</head>"), "\t<link rel=\"stylesheet\" type=\"text/css\" href=\"css/extra.css\">\n");
    fHome.Write("site/index.html", page);
    std::filesystem::last_write_time(fHome.Path("site/index.html"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), style({{"mine.css", "the user's"}}), false), nullptr);
    EXPECT_EQ(sheets(), (std::set<std::string>{"extra.css", "look.css", "mine.css"}));
    EXPECT_EQ(plays(), "");
}

// A translation names the folders of the pictures and sounds otherwise. An export made in another language than the
// one before left that one's pictures and sounds in their folders; the user's own files there stay, as does a script
// of the user's that begins as many do, and as an export's did.
TEST_F(ProjectFiles, AnExportInAnotherLanguageTakesAwayThePicturesAndSoundsOfTheOneBefore) {
    const MediaFiles media;
    Send(Msg::ImportSound, media.Sound("voice.wav", "0.5", 1));
    ASSERT_TRUE(WaitFor([] { return Doc()->SelLayer() && Doc()->SelLayer()->LayerType() == LT_AUDIO; }));
    Send(Msg::ImportImage, Picture("photo.png"));
    NewBoxLayer(*Doc(), "Box", 0.6f, 0.6f, PlixUtils::CurrentPage(Doc()));
    const std::string folder = fHome.Path("site");
    const std::vector<std::string> usersFiles = {"bilder/mine.png", "ton/mine.wav", "scripts/app.js"};
    const std::string usersScript = "'use strict';\n\nvar app = {};\n\napp.photo = {\"imgSrc\":\"bilder/mine.png\"};\n";
    for (const std::string& file : usersFiles)
        fHome.Write("site/" + file, file.ends_with(".js") ? usersScript : "the user's");
    // The program has its tables of strings in one folder, one for each language, and English needs none.
    const std::string translation = fHome.Write(
        "Strings/Strings.DE.txt",
        "/Layers/ImageLayer/ImagesFolder=bilder\n/Layers/TextLayer/Images=bilder\n/Vexo/Document/audio=ton\n");
    for (const bool translated : {true, false, true}) {
        LoadAppStrings(translated ? translation.c_str() : fHome.Path("Strings/Strings.EN.txt").c_str());
        ASSERT_EQ(ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = folder}, false), nullptr);
        std::set<std::string> expected = NamedByPage(folder, "index.html");
        EXPECT_THAT(expected, testing::Contains(testing::StartsWith(translated ? "bilder/photo" : "images/photo")));
        EXPECT_THAT(expected, testing::Contains(testing::StartsWith(translated ? "ton/" : "audio/")));
        expected.insert(usersFiles.begin(), usersFiles.end());
        expected.insert("index.html");
        std::set<std::string> files = FilesBelow(folder);
        std::erase_if(files, [](const std::string& file) { return file.starts_with("pvplayer/"); });
        EXPECT_EQ(files, expected) << translated;
        const ProgramResult played = RunProgram(
            {"python3", SourcePath("tests/engine/support/play_page.py"), "open:file://" + folder + "/index.html"});
        EXPECT_EQ(played.status, 0) << played.output;
        EXPECT_THAT(played.output,
                    testing::Not(testing::AnyOf(testing::HasSubstr("missing"), testing::HasSubstr("ERR_"))));
    }
    LoadAppStrings("");
    for (const std::string& file : usersFiles)
        EXPECT_EQ(ReadWholeFile(folder + "/" + file), file.ends_with(".js") ? usersScript : "the user's") << file;
}

/// Of the picture named by the page that the script of `folder` holds: its path from the folder.
std::string PictureOfPage(const std::string& folder) {
    const std::set<std::string> named = NamedByPage(folder, "index.html");
    const auto picture = std::ranges::find_if(named, [](const auto& file) { return file.starts_with("images/"); });
    return picture == named.end() ? "" : *picture;
}

/// The green of the middle of the page's canvas, as the browser shows it; -1 when it could not be played.
int GreenPlayed(const std::string& folder, const std::string& shot) {
    const ProgramResult played = RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"),
                                             "open:file://" + folder + "/index.html", "canvas:" + shot});
    QK_BaseImage canvas;
    if (played.status != 0 || played.output.find("missing") != std::string::npos ||
        played.output.find("ERR_") != std::string::npos || QK_ImageIo::LoadImage(shot.c_str(), &canvas) != 0) {
        ADD_FAILURE() << played.output;
        return -1;
    }
    return canvas.Row32(canvas.Height() / 2)[canvas.Width() / 2].g;
}

// A preview wrote its picture again each time, under a new name, however often the story was previewed unchanged. It
// now uses the files of the preview before, but never when the picture has changed since: a source changed on disk,
// a new source, an effect drawn into it, or a file of the preview's that is no longer as it was written. An export
// writes its pictures anew. Each page plays, and shows the picture as it is now.
TEST_F(ProjectFiles, APreviewUsesThePicturesOfTheOneBeforeUntilTheyChange) {
    // Each file is newer than the one before, as the window reads again only those newer than it read.
    int painted = 0;
    const auto paint = [this, &painted](const std::string& name, uint8_t green, int width) {
        QK_BaseImage image(width, 48);
        image.Clear({20, green, 20, 255});
        QK_ImageIo::SaveImage(fHome.Path(name).c_str(), &image, QK_ImageIo::Format_PNG, 100);
        const utimbuf later = {time(nullptr) + 10 * ++painted, time(nullptr) + 10 * painted};
        utime(fHome.Path(name).c_str(), &later);
        return fHome.Path(name);
    };
    Send(Msg::ImportImage, paint("photo.png", 200, 64));
    ASSERT_TRUE(WaitFor([] { return Doc()->SelLayer()->LayerType() == LT_IMAGE; }));
    auto* layer = static_cast<ImageLayer*>(Doc()->SelLayer());
    const std::string shot = fHome.Path("played.png");
    for (const bool preview : {true, false}) {
        const std::string folder = preview ? HTMLPreview::Folder().Std() : fHome.Path("site");
        const auto exportNow = [&] {
            return preview ? Window().Preview().Export(*Doc())
                           : ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = folder}, false);
        };
        paint("photo.png", 200, 64);
        Window().OnActivateWindow();
        ASSERT_EQ(exportNow(), nullptr);
        const std::string first = PictureOfPage(folder);
        ASSERT_FALSE(first.empty());
        const auto written = std::filesystem::last_write_time(folder + "/" + first);
        EXPECT_GT(GreenPlayed(folder, shot), 150);

        ASSERT_EQ(exportNow(), nullptr);
        EXPECT_EQ(PictureOfPage(folder) == first, preview);
        EXPECT_EQ(std::filesystem::exists(folder + "/" + first), preview);
        std::error_code unwritten;
        if (preview) {
            EXPECT_EQ(std::filesystem::last_write_time(folder + "/" + first, unwritten), written) << "written again";
        }
        EXPECT_GT(GreenPlayed(folder, shot), 150);

        // The source changes on disk while the user is in another program.
        paint("photo.png", 60, 64);
        Window().OnActivateWindow();
        ASSERT_EQ(exportNow(), nullptr);
        const std::string changed = PictureOfPage(folder);
        if (preview) {
            EXPECT_NE(changed, first);
            EXPECT_FALSE(std::filesystem::exists(folder + "/" + first));
        }
        EXPECT_LT(GreenPlayed(folder, shot), 100);

        layer->SetSourceImage(paint("other.png", 240, 64).c_str());
        ASSERT_EQ(exportNow(), nullptr);
        const std::string other = PictureOfPage(folder);
        EXPECT_NE(other, changed);
        EXPECT_GT(GreenPlayed(folder, shot), 200);

        // The colour drawn into the picture, the same source file.
        layer->fLayerColorOn.SetValue(0, true);
        layer->fLayerColor.SetValue(0, rgb_color{20, 0, 20, 255});
        ASSERT_EQ(exportNow(), nullptr);
        EXPECT_NE(PictureOfPage(folder), other);
        EXPECT_LT(GreenPlayed(folder, shot), 100);
        layer->fLayerColorOn.SetValue(0, false);

        // Something else stands where the picture of the preview before was.
        ASSERT_EQ(exportNow(), nullptr);
        const std::string again = PictureOfPage(folder);
        std::filesystem::copy_file(fHome.Path("photo.png"), folder + "/" + again,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(exportNow(), nullptr);
        EXPECT_NE(PictureOfPage(folder), again);
        EXPECT_GT(GreenPlayed(folder, shot), 200);
        layer->SetSourceImage(fHome.Path("photo.png").c_str());
    }
    std::filesystem::remove(shot);
}

TEST_F(ProjectFiles, AnExportThatCannotBeWrittenFails) {
    const auto error =
        ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = fHome.Path("no/such")}, false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->fReason.Std(), "Error exporting HTML5: This file could not be written: " +
                                        fHome.Path("no/such/index.html") + ": " + std::strerror(ENOENT));

    // A file stands where the folder of the script, or of the style sheets that the page links to, would go.
    const QK_Path styles = BuiltInSupportFolder(kHTMLStylesFolder).Child("Panelvia");
    // The error names what could not be written there, and why, not the page, which could be.
    for (const char* folder : {"scripts", "css"}) {
        const std::string site = fHome.Path(folder + std::string("-site"));
        fHome.Write(folder + std::string("-site/") + folder, "");
        const auto refused = ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = styles, .fExportFolder = site}, false);
        ASSERT_NE(refused, nullptr) << folder;
        EXPECT_THAT(
            refused->fReason.Std(),
            testing::StartsWith("Error exporting HTML5: This file could not be written: " + site + "/" + folder + "/"));
        EXPECT_THAT(refused->fReason.Std(), testing::EndsWith(std::string(": ") + std::strerror(ENOTDIR)));
        EXPECT_FALSE(Exists(site + "/index.html")) << folder;
    }
}

// A style of the user's own may keep its pictures in a folder beside its sheets: the sheets are copied and linked, and
// the folder is copied with them, so that what the sheets name relative to themselves is there. A hidden folder, such
// as a version control's, stays behind, and a link back up the folders, or two folders that link to each other, are not
// copied into themselves again and again.
TEST_F(ProjectFiles, AnExportWithAStyleThatHoldsAFolderCopiesItsSheetsAndTheFolder) {
    fHome.Write("Style/look.css", "body { background: url(images/paper.png); }");
    fHome.Write("Style/images/paper.png", "a picture");
    fHome.Write("Style/images/borders/corner.png", "a corner");
    fHome.Write("Style/.git/config", "kept by the version control");
    std::filesystem::create_directory_symlink(".", fHome.Path("Style/images/loop"));
    // Two folders that link to each other are each copied once into the other.
    fHome.Write("Style/fonts/face.woff", "a face");
    std::filesystem::create_directory_symlink("../fonts", fHome.Path("Style/images/fonts"));
    std::filesystem::create_directory_symlink("../images", fHome.Path("Style/fonts/images"));
    const std::string site = fHome.Path("site");
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = fHome.Path("Style"), .fExportFolder = site}, false),
              nullptr);
    EXPECT_EQ(ReadWholeFile(site + "/css/look.css"), "body { background: url(images/paper.png); }");
    EXPECT_EQ(ReadWholeFile(site + "/css/images/paper.png"), "a picture");
    EXPECT_EQ(ReadWholeFile(site + "/css/images/borders/corner.png"), "a corner");
    EXPECT_FALSE(std::filesystem::exists(site + "/css/.git"));
    EXPECT_FALSE(std::filesystem::exists(site + "/css/images/loop"));
    EXPECT_EQ(ReadWholeFile(site + "/css/images/fonts/face.woff"), "a face");
    EXPECT_EQ(ReadWholeFile(site + "/css/fonts/images/paper.png"), "a picture");
    EXPECT_FALSE(std::filesystem::exists(site + "/css/images/fonts/images"));
    EXPECT_FALSE(std::filesystem::exists(site + "/css/fonts/images/fonts"));
    const std::string page = ReadWholeFile(site + "/index.html");
    EXPECT_THAT(page, testing::HasSubstr("css/look.css"));
    EXPECT_THAT(page, testing::Not(testing::HasSubstr("css/images")));
}

// What a page cannot use, a pipe, a socket or a link that leads nowhere, is passed over wherever it lies in a style;
// a pipe is never opened, so no export waits for a program to write into it.
TEST_F(ProjectFiles, AnExportPassesOverWhatIsNoFileInAStyle) {
    fHome.Write("Style/look.css", "body { color: black; }");
    fHome.Write("Style/images/paper.png", "a picture");
    ASSERT_EQ(mkfifo(fHome.Path("Style/pipe.css").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(fHome.Path("Style/images/pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink(fHome.Path("nowhere.css"), fHome.Path("Style/gone.css"));
    const std::string socketPath = fHome.Path("Style/images/socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const bool socketFits = socketPath.size() < sizeof(address.sun_path);
    if (socketFits) {
        socketPath.copy(address.sun_path, socketPath.size());
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(socket);
    }
    const std::string site = fHome.Path("site");
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = fHome.Path("Style"), .fExportFolder = site}, false),
              nullptr);
    EXPECT_EQ(ReadWholeFile(site + "/css/look.css"), "body { color: black; }");
    EXPECT_EQ(ReadWholeFile(site + "/css/images/paper.png"), "a picture");
    for (const char* name : {"css/pipe.css", "css/gone.css", "css/images/pipe.png", "css/images/socket"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(site + "/" + name))) << name;
    const std::string page = ReadWholeFile(site + "/index.html");
    EXPECT_THAT(page, testing::HasSubstr("css/look.css"));
    EXPECT_THAT(page, testing::Not(testing::HasSubstr("pipe.css")));
    EXPECT_THAT(page, testing::Not(testing::HasSubstr("gone.css")));
    if (!socketFits)
        std::printf("the socket was left out: its path is too long for one\n");
}

TEST_F(ProjectFiles, AnExportWhoseSoundCannotBeWrittenFails) {
    const MediaFiles files;
    PlixUtils::SetPageDuration(PlixUtils::GetPage(Doc(), 0), 300);
    PlixUtils::UpdateDocumentDuration(Doc());
    Send(Msg::ImportSound, files.Sound("tone.wav", "0.5*sin(2*PI*440*t)", 10));
    const ExportHTMLOptions options{.fStyleSheetPath = {}, .fExportFolder = fHome.Path("site")};
    {
        // Ten seconds of the mix take 441 kB as the smaller WAV; the player's files and the Ogg fit.
        const FileSizeLimit fullDisk(200000);
        EXPECT_NE(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    }
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    EXPECT_THAT(ScriptOf(fHome.Path("site")), testing::HasSubstr("audio/soundtrack_lo.wav"));
}

TEST_F(ProjectFiles, AnExportCarriesItsPlayerOrFails) {
    Send(Msg::ImportImage, Picture("photo.png"));
    const ExportHTMLOptions options{.fStyleSheetPath = {}, .fExportFolder = fHome.Path("site")};
    QK_App::SetResourceDir(fHome.Path("resources").c_str());
    EXPECT_NE(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    EXPECT_FALSE(Exists(fHome.Path("site/index.html")));

    fHome.Write("resources/pvplayer/panelvia.js", "// The player");
    EXPECT_EQ(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    EXPECT_THAT(ReadWholeFile(fHome.Path("site/index.html")), testing::HasSubstr("pvplayer/panelvia.js"));
    EXPECT_EQ(ReadWholeFile(fHome.Path("site/pvplayer/panelvia.js")), "// The player");

    // A file of the user's where the player would go is kept, and named with the system's reason, where the player's
    // own folder was.
    fHome.Write("other/pvplayer", "the user's notes");
    const auto refused =
        ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = fHome.Path("other")}, false);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->fReason.Std(), "Error exporting HTML5: This file could not be written: " +
                                          fHome.Path("other/pvplayer") + ": " + std::strerror(EEXIST));
    EXPECT_EQ(ReadWholeFile(fHome.Path("other/pvplayer")), "the user's notes");
    QK_App::SetResourceDir("");
}

TEST_F(ProjectFiles, AnExportSaysOnceWhichLayersThePlayerHoldsStill) {
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    const ExportHTMLOptions options{.fStyleSheetPath = {}, .fExportFolder = fHome.Path("site")};
    NewBoxLayer(*Doc(), "Still", 0.2f, 0.2f, panel);
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    EXPECT_THAT(fAlerts->Take(), testing::IsEmpty()) << "nothing is lost";

    for (const char* name : {"Waving", "Nodding"}) {
        M_Point& corner = *NewBoxLayer(*Doc(), name, 0.2f, 0.2f, panel)->VectorMesh()->GetPoint(0);
        corner.SetPos(corner.fPos + QK_Vector2(0.1f, 0), 12);
    }
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    EXPECT_THAT(fAlerts->Take(), ElementsAre(testing::HasSubstr("otherwise")));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::EndsWith(": Waving, Nodding")));
    NewLayer(*Doc(), LT_3D, "Model", panel);
    NewBoxLayer(*Doc(), "Drop", 0.05f, 0.05f, NewLayer(*Doc(), LT_PARTICLE, "Fountain", panel));
    NewBoxLayer(*Doc(), "Ember", 0.05f, 0.05f, NewLayer(*Doc(), LT_PARTICLE, "Fire", panel))
        ->Parent()
        ->SetVisible(false);
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    EXPECT_THAT(fAlerts->Take(), testing::SizeIs(1));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::EndsWith("cannot show them: Model, Fountain")));
    const std::string script = ScriptOf(fHome.Path("site"));
    for (const char* name : {"Fountain", "Drop", "Fire", "Ember"})
        EXPECT_THAT(script, testing::Not(testing::HasSubstr(name))) << "a particle is no picture of its own";
    // Both follow where the layer stands in each frame, and the player moves one picture of it; it draws a group's
    // layers one by one, without the shadow of the group's picture, while a vector layer's picture holds its own.
    NewBoxLayer(*Doc(), "Shadowed", 0.2f, 0.2f, panel)->fPerspectiveShadow.SetValue(0, true);
    VexoLayer* rushing = NewBoxLayer(*Doc(), "Rushing", 0.2f, 0.2f, panel);
    rushing->fTranslation.SetValue(12, {0.5f, 0, 0});
    rushing->fMotionBlur.SetValue(6, true);
    VexoLayer* framed = NewLayer(*Doc(), LT_GROUP, "Framed", panel);
    framed->fLayerShadow.SetValue(0, true);
    NewBoxLayer(*Doc(), "Edged", 0.2f, 0.2f, framed)->fLayerOutline.SetValue(0, true);
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    EXPECT_THAT(fAlerts->Take(), testing::SizeIs(1));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::EndsWith("effects: Shadowed, Rushing, Framed")));
    // A text layer is named by its text, which may be long: the notice names it by its opening, so that the alert
    // keeps within the screen.
    InsertTextParams words = VexoGlobals::InsertText;
    std::string tale;
    while (tale.size() < 4000)
        tale += "Once upon a time ";
    words.fText = tale.c_str();
    words.fMakeLayer = true;
    TextLayer* told = PlixUtils::AddTextLayer(Doc(), &words);
    ASSERT_NE(told, nullptr);
    told->fMotionBlur.SetValue(0, true);
    ASSERT_EQ(ExportDocumentToHTML(*Doc(), options, false), nullptr);
    EXPECT_THAT(fAlerts->Take(), testing::SizeIs(1));
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::EndsWith("Framed, " + tale.substr(0, 40) + "\u2026")));
    ASSERT_EQ(Window().Preview().Export(*Doc()), nullptr);
    EXPECT_THAT(fAlerts->Take(), testing::IsEmpty()) << "a preview says nothing";
}

TEST_F(ProjectFiles, ThePreviewAndTheWidgetWearTheShippedStyles) {
    ASSERT_EQ(Window().Preview().Export(*Doc()), nullptr);
    const QK_Path preview = HTMLPreview::Folder();
    EXPECT_THAT(ReadWholeFile(preview.Child("index.html").Std()), testing::HasSubstr("href=\"css/page.css\""));
    EXPECT_FALSE(ReadWholeFile(preview.Child("css/page.css").Std()).empty());

    ExportIBooksOptions options;
    options.fExportFolder = fHome.Path("Book").c_str();
    ASSERT_EQ(ExportDocumentIBooksWidget(*Doc(), options), nullptr);
    EXPECT_THAT(ReadWholeFile(fHome.Path("Book.wdgt/index.html")), testing::HasSubstr("href=\"css/fullscreen.css\""));
}

// A file's name may hold bytes that are no text; the widget named after it must still have a property list that XML
// readers take.
TEST_F(ProjectFiles, AWidgetOfAStoryWhoseNameIsNoTextHasAReadablePropertyList) {
    Doc()->SetPath(fHome.Path("caf\xE9 \x01<\xF0\x9F\x8E\x88>.plix").c_str());
    fFileDialogs.WillChoose({fHome.Path()});
    WhenModal([](QK_Wnd& dialog) { PressKey(&dialog, KEY_RETURN); });
    Send(Msg::ExportIBooks);
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
    const char* print = "import plistlib, sys; print(plistlib.load(open(sys.argv[1], 'rb'))['CFBundleName'])";
    const std::string list = fHome.Path("caf\xE9 \x01<\xF0\x9F\x8E\x88>.wdgt/info.plist");
    EXPECT_EQ(RunProgram({"python3", "-c", print, list}).output, "caf\uFFFD \uFFFD<\U0001F388>\n");
}

TEST_F(ProjectFiles, ASavedTemplateIsOfferedByTheWizardAndOpensUntitled) {
    VexoGlobals::EditableFilesDir = fHome.Path().c_str();
    Send(Msg::ImportImage, Picture("photo.png"));
    const char* description = "Says \"hi\"\nin C:\\new";
    ASSERT_TRUE(SaveTemplate(*Doc(), "~One/Two", description));
    ASSERT_TRUE(SaveTemplate(*Doc(), "~One/Two", "Again"));
    EXPECT_TRUE(IsWholeProject(fHome.Path("Templates/~One_Two_1/~One_Two.plix")));
    const auto info = ReadTemplateInfo(fHome.Path("Templates/~One_Two"));
    ASSERT_TRUE(info);
    EXPECT_STREQ(info->fDescription, description);
    fHome.Write("Templates/~One_Two_1/template.json", R"({"TemplateFileName": "~One_Two.plix", "Display_Name": "~Z"})");

    Doc()->SetClean();
    WhenModal([&](QK_Wnd& wizard) {
        for (size_t row = 0; row < ReadTemplateInfos().size(); ++row)
            PressKey(&wizard, KEY_DOWN);
        SaveScreenshot(&wizard, "project_wizard");
        PressKey(&wizard, KEY_RETURN);
    });
    Send(Msg::NewFromTemplate);
    EXPECT_EQ(ProjectWizard::fLastSelectedTemplate, info->fDocument);
    EXPECT_EQ(Window().Title(), "Untitled.plix - Panelvia");
    EXPECT_FALSE(Doc()->HasPath());
    EXPECT_EQ(Doc()->GetAllMediaUsed().Count(), 1);
}

// A name of 100 characters of three bytes each is longer than a file's name may be: the template's folder and
// document take as much of it as fits, in whole characters, also a second time, and the wizard offers both by the name
// that was given.
TEST_F(ProjectFiles, ATemplateOfALongNameIsSaved) {
    VexoGlobals::EditableFilesDir = fHome.Path().c_str();
    std::string name;
    for (int character = 0; character < 100; ++character)
        name += "\u6f2b";
    ASSERT_TRUE(SaveTemplate(*Doc(), name.c_str(), "Long"));
    ASSERT_TRUE(SaveTemplate(*Doc(), name.c_str(), "Longer"));
    std::vector<std::string> offered;
    for (const ProjectTemplateInfo& info : ReadTemplateInfos()) {
        if (info.fName == name.c_str())
            offered.push_back(info.fDescription.Std());
    }
    EXPECT_THAT(offered, testing::UnorderedElementsAre("Long", "Longer"));
}

TEST(ProjectTemplates, OnlyACompleteDescriptionOfFilesThatAreThereMakesATemplate) {
    const TempDir folder;
    folder.Write("Story.plix", "a document");
    folder.Write("Look.plix", "another");
    struct Case {
        const char* fMembers;
        const char* fName;  ///< Null when it is no template.
    };
    const Case cases[] = {
        {R"("TemplateFileName": "Story.plix", "Display_Name": "Mine", "Display_Description": "Says \"so\"")", "Mine"},
        {R"("TemplateFileName": "Story.plix", "Display_Name": "Mine")", nullptr},
        {R"("TemplateFileName": "Gone.plix", "Display_Name": "Mine", "Display_Description": "d")", nullptr},
        {R"("TemplateFileName": "Story.plix", "Display_Name": "Mine", "Display_Description": "d",
            "Display_File": "Look.plix")",
         "Mine"},
        {R"("TemplateFileName": "Story.plix", "Display_Name": "Mine", "Display_Description": "d",
            "Display_File": "Gone.plix")",
         nullptr},
        {R"("TemplateFileName": "Story.plix", "Display_Name": "/ProjectTemplates/Untranslated=Own Words",
            "Display_Description": "d")",
         "Own Words"},
    };
    for (const Case& c : cases) {
        folder.Write("template.json", std::string("{") + c.fMembers + "}");
        const std::optional<ProjectTemplateInfo> info = ReadTemplateInfo(folder.Path());
        ASSERT_EQ(info.has_value(), c.fName != nullptr) << c.fMembers;
        if (info) {
            EXPECT_EQ(info->fName, c.fName) << c.fMembers;
        }
    }
    folder.Write("template.json", "");
    EXPECT_FALSE(ReadTemplateInfo(folder.Path()));
}

TEST(ProjectDetails, RatesShowAsFewDecimalsAsTheyNeed) {
    EXPECT_EQ(ProjectDetailsBox::RealText(30), "30");
    EXPECT_EQ(ProjectDetailsBox::RealText(29.97f), "29.97");
    EXPECT_EQ(ProjectDetailsBox::RealText(23.976f), "23.9760");
}

// Saved through a link into another folder, the story names its pictures so that the file the link leads to finds
// them: it named them from the link's folder, and opened where it lies it had none.
TEST_F(ProjectFiles, AStorySavedThroughALinkFindsItsPicturesWhereTheLinkLeads) {
    std::filesystem::create_directories(fHome.Path("elsewhere"));
    SaveAsOntoALink("desk/art/face.png", "../elsewhere/story.plix", "desk/story.plix");
    for (const char* where : {"elsewhere/story.plix", "desk/story.plix"}) {
        SCOPED_TRACE(where);
        const std::unique_ptr<VexoDoc> doc = OpenDocument(fHome.Path(where).c_str());
        ASSERT_TRUE(doc);
        EXPECT_EQ(CountMediaOnDisk(*doc), 1);
    }
}

// Saved through a link such as "../project/story.plix" beside its pictures, the story named them by whole paths, as
// the link's folder and its parent were not taken away: a project moved as a whole found none of them.
TEST_F(ProjectFiles, AStorySavedThroughARelativeLinkBesideItsPicturesNamesThemFromItsFolder) {
    SaveAsOntoALink("project/art/face.png", "../project/story.plix", "desk/story.plix");
    EXPECT_NE(ReadWholeFile(fHome.Path("project/story.plix")).find("\"art/face.png\""), std::string::npos);
}

}  // namespace

/// Every file and folder below a folder, by its path from it; with what each small file holds, and the size of others.
std::map<std::string, std::string> ItemsBelow(const std::string& folder) {
    std::map<std::string, std::string> items;
    if (!std::filesystem::exists(folder))
        return items;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = std::filesystem::relative(entry.path(), folder).string();
        const std::string text = entry.is_directory() ? "a folder" : ReadWholeFile(entry.path().string());
        items[path] = text.size() < 40 ? text : std::to_string(text.size()) + " bytes";
    }
    return items;
}

// An export that failed part way left what it had written by then: the player's files copied before the one that could
// not be, the style sheets, the script and the pictures, and folders for them. The folder is now as it was before,
// the user's files in it and the folder that the export could not write into included; one that the export made goes.
TEST_F(ProjectFiles, AnExportThatFailsPartWayLeavesTheFolderAsItWas) {
    Send(Msg::ImportImage, Picture("photo.png"));
    const QK_Path styles = BuiltInSupportFolder(kHTMLStylesFolder).Child("Panelvia");
    struct Case {
        const char* what;
        std::vector<std::string> usersFiles;
        std::vector<std::string> usersFolders;
        rlim_t diskBytes;
    };
    const Case cases[] = {
        {"a folder where the player's script goes", {"notes.txt", "pvplayer/mine.txt"}, {"pvplayer/panelvia.js"}, 0},
        {"a file where the pictures' folder goes", {"notes.txt", "images"}, {}, 0},
        {"a full disk, into a new folder", {}, {}, 2000},
    };
    for (const Case& test : cases) {
        const std::string site = fHome.Path(std::string("site of ") + test.what);
        for (const std::string& file : test.usersFiles)
            fHome.Write(std::string("site of ") + test.what + "/" + file, "the user's");
        for (const std::string& folder : test.usersFolders)
            std::filesystem::create_directories(site + "/" + folder);
        const std::map<std::string, std::string> before = ItemsBelow(site);
        std::unique_ptr<QK_Error> error;
        {
            std::optional<FileSizeLimit> fullDisk;
            if (test.diskBytes > 0)
                fullDisk.emplace(test.diskBytes);
            error = ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = styles, .fExportFolder = site}, false);
        }
        ASSERT_NE(error, nullptr) << test.what;
        EXPECT_THAT(error->fReason.Std(), testing::StartsWith("Error exporting HTML5: ")) << test.what;
        EXPECT_EQ(ItemsBelow(site), before) << test.what;
        EXPECT_EQ(Exists(site), !before.empty() || !test.usersFolders.empty() || !test.usersFiles.empty()) << test.what;
        fAlerts->Take();
    }
}

// What the user or another program puts into the folder while the export runs is theirs: a failed export took away
// every file that had not been there before it started. It now takes away only what it wrote, and a folder of its own
// that now holds another's file stays with it. A layer script stands for the other program: it writes beside the page
// and into the style sheets' folder once the export has made that.
TEST_F(ProjectFiles, AnExportThatFailsKeepsWhatOthersWroteIntoItsFolderMeanwhile) {
    Send(Msg::ImportImage, Picture("photo.png"));
    const QK_Path styles = BuiltInSupportFolder(kHTMLStylesFolder).Child("Panelvia");
    const std::string site = fHome.Path("site");
    fHome.Write("site/notes.txt", "the user's");
    std::filesystem::create_directories(site + "/pvplayer/panelvia.js");
    const std::string script = fHome.Write("other program.lua", R"(
        function LayerScript(context)
            local theirs = io.open([[)" + site + R"(/css/theirs.txt]], "w")
            if theirs then
                theirs:write("theirs")
                theirs:close()
                theirs = io.open([[)" + site + R"(/theirs.txt]], "w")
                theirs:write("theirs")
                theirs:close()
            end
        end)");
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    NewLayer(*Doc(), LT_VECTOR, "Other program", panel)->SetLayerScript(script.c_str());
    std::map<std::string, std::string> expected = ItemsBelow(site);
    ASSERT_FALSE(expected.contains("theirs.txt"));

    std::unique_ptr<QK_Error> error =
        ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = styles, .fExportFolder = site}, false);
    ASSERT_NE(error, nullptr);
    expected["css"] = "a folder";
    expected["css/theirs.txt"] = "theirs";
    expected["theirs.txt"] = "theirs";
    EXPECT_EQ(ItemsBelow(site), expected);
    fAlerts->Take();
}

// The folder chosen may be a link to the user's folder elsewhere: a failed export takes away only what it added there,
// not the files the user had just written, nor those that the export replaced.
TEST_F(ProjectFiles, AnExportThatFailsThroughALinkedFolderLeavesTheFolderAsItWas) {
    Send(Msg::ImportImage, Picture("photo.png"));
    const QK_Path styles = BuiltInSupportFolder(kHTMLStylesFolder).Child("Panelvia");
    fHome.Write("real site/notes.txt", "the user's");
    fHome.Write("real site/pvplayer/mine.txt", "the user's");
    const std::string real = fHome.Path("real site");
    std::filesystem::create_directories(real + "/pvplayer/panelvia.js");
    const std::string site = fHome.Path("site");
    std::filesystem::create_directory_symlink(real, site);
    const std::map<std::string, std::string> before = ItemsBelow(real);

    std::unique_ptr<QK_Error> error =
        ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = styles, .fExportFolder = site}, false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(ItemsBelow(real), before);
    EXPECT_TRUE(std::filesystem::is_symlink(site));
    fAlerts->Take();
}
