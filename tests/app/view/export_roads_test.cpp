// Every road out of the program draws what the render window draws, for the stories that come with the program, for
// one with a little of everything, for one of particles and for one of layers that each set a flag: the render
// window's own rendering, the command-line renderer on one worker and on four, its PNG pictures, its MP4 and AVI movies
// as FFmpeg decodes them, the HTML5 export in headless Chromium, and the document saved and opened again. Frames are
// compared by their PSNR.

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "app/shell/web_export.h"
#include "app/view/background_render.h"
#include "base/io/file_replacement.h"
#include "base/util/sanitizers.h"
#include "engine/document/document_stream.h"
#include "engine/insert_text_params.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/m_shape.h"
#include "engine/mesh/shape_builder.h"
#include "engine/render/render_to_image.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/playback_timing.h"
#include "engine/story/plix_utils.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/rigged_arm.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/support/decoded_frame.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kLongestSide = 640;
// Frames of a page, where frame N is the page's frame N - 1 and, on the story's first page, the story's frame N.
#if PANELVIA_ADDRESS_SANITIZER || PANELVIA_THREAD_SANITIZER
// Every road is several times slower under the sanitizers, so they look at fewer frames, and of fewer stories.
constexpr int kFrames[] = {2, 18};
#else
constexpr int kFrames[] = {2, 12, 18, 24};
#endif
constexpr int kLastFrame = std::end(kFrames)[-1];

// The least PSNR, in dB, of a road against the render window.
constexpr double kPixelRoads = 45;
constexpr double kMovies = 35;
// The player shows vector art as pictures, which it scales, so their edges are softer than the engine's.
constexpr double kWebPlayer = 25;

/// A story of the frames' size, on pages of 30 frames.
std::unique_ptr<VexoDoc> StoryOfOnePage(int pages = 1) {
    std::unique_ptr<VexoDoc> doc = NewStory(pages);
    doc->SetShape(kWidth, kHeight);
    for (int page = 0; page < pages; ++page)
        PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), page), 30);
    PlixUtils::UpdateDocumentDuration(doc.get());
    return doc;
}

/// Saves the story in `folder` under the name, and gives its path.
std::string SavedIn(const TempDir& folder, VexoDoc& doc, const char* name) {
    const std::string path = folder.Path(std::string(name) + ".plix");
    doc.SetPath(path.c_str());
    EXPECT_EQ(doc.Save(name), kResultOk);
    return path;
}

/// A story with a little of everything, on a page of 30 frames, saved in `folder`.
std::string DrawnCharacter(const TempDir& folder) {
    std::unique_ptr<VexoDoc> doc = StoryOfOnePage();
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(doc.get()), 0);

    // A picture of the frame's own size, under the rest.
    QK_BaseImage lined = SolidImage(kWidth, kHeight, {235, 235, 220, 255});
    QK_ImageOps::FillRect(lined, {100, 0, 100, kHeight - 1}, {20, 20, 20, 255});
    const std::string picture = folder.Path("lined.png");
    QK_ImageIo::SaveImage(picture.c_str(), &lined, QK_ImageIo::Format_PNG, 100);
    auto* photo = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Photo", panel));
    photo->SetSourceImage(picture.c_str());

    // A box whose corner is keyed, the rigged arm with its upper bone offset, and a ball drawn at frame 17.
    M_Point& corner = *NewBoxLayer(*doc, "Waving", 0.3f, 0.3f, panel)->VectorMesh()->GetPoint(0);
    corner.SetPos(corner.fPos + QK_Vector2(0.2f, 0.1f), 20);
    AddRiggedArm(*doc, {0, 0.2f});
    auto* ball = static_cast<MeshLayer*>(NewLayer(*doc, LT_VECTOR, "Ball", panel));
    ball->fMesh.AddLonePoint({0.4f, -0.5f}, 17);
    for (const QK_Vector2 at : {QK_Vector2(0.6f, -0.5f), {0.6f, -0.3f}, {0.4f, -0.3f}, {0.4f, -0.5f}})
        ball->fMesh.AppendPoint(at, 17);
    ball->fMesh.WeldPoints(ball->fMesh.GetNumPoints() - 1, 0, 17);
    ball->fMesh.SelectAll();
    ShapeRequest request;
    request.frame = 17;
    ball->CreateShape(request);

    // The figure that comes with the program, and words.
    auto* robot = static_cast<Mesh3DLayer*>(NewLayer(*doc, LT_3D, "Robot", panel));
    robot->SetSourceMesh(SourcePath("resources/Support/Figures/Robot.zl3").c_str(), false);
    robot->fScale.SetValue(0, {0.6f, 0.6f, 0.6f});
    robot->fTranslation.SetValue(0, {-0.8f, -0.3f, 0});
    auto* words = static_cast<TextLayer*>(NewLayer(*doc, LT_TEXT, "Words", panel));
    InsertTextParams params = words->TextParams();
    params.fText = "Hello";
    params.fFontName = "DejaVu Sans Bold";
    words->SetTextParams(&params);
    words->fTranslation.SetValue(0, {0.5f, 0.5f, 0});

    return SavedIn(folder, *doc, "character");
}

// Colours of the layer flags' story that nothing else in it has.
constexpr rgb_color kHiddenRed = {200, 0, 0, 255};
constexpr rgb_color kRenderedGreen = {70, 150, 70, 255};
constexpr rgb_color kAidPurple = {180, 80, 180, 255};
constexpr rgb_color kBlinkingTeal = {50, 120, 120, 255};

/// A box of one colour, placed at (x, y) in the panel.
VexoLayer* NewColouredBox(VexoDoc& doc, const char* name, QK_Vector2 at, rgb_color colour, VexoLayer* parent) {
    VexoLayer* box = NewBoxLayer(doc, name, 0.3f, 0.3f, parent);
    box->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, colour);
    box->fTranslation.SetValue(0, {at.x, at.y, 0});
    return box;
}

/// Layers that each set one of a layer's flags or settings over a striped picture, on a page of 30 frames, saved in
/// `folder`: hidden ones, one shown only in renders and one only while editing, a switch that changes at frame 12, a
/// fading one, one that blinks, one that multiplies, one that starts 10 frames late, and a locked one.
std::string LayerFlags(const TempDir& folder) {
    std::unique_ptr<VexoDoc> doc = StoryOfOnePage();
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(doc.get()), 0);

    QK_BaseImage striped = SolidImage(kWidth, kHeight, {235, 235, 220, 255});
    QK_ImageOps::FillRect(striped, {0, 100, kWidth - 1, 140}, {40, 90, 200, 255});
    const std::string stripes = folder.Path("striped.png");
    QK_ImageIo::SaveImage(stripes.c_str(), &striped, QK_ImageIo::Format_PNG, 100);
    static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Stripes", panel))->SetSourceImage(stripes.c_str());
    const std::string red = folder.Path("red.png");
    QK_BaseImage redPicture = SolidImage(kWidth, kHeight, kHiddenRed);
    QK_ImageIo::SaveImage(red.c_str(), &redPicture, QK_ImageIo::Format_PNG, 100);
    auto* hiddenPicture = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Hidden picture", panel));
    hiddenPicture->SetSourceImage(red.c_str());
    hiddenPicture->fScale.SetValue(0, {0.5f, 0.5f, 1});
    hiddenPicture->SetVisible(false);

    auto* folded = NewLayer<GroupLayer>(*doc, "Folded", panel);
    NewColouredBox(*doc, "In the folded group", {-0.6f, 0.4f}, kHiddenRed, folded);
    folded->SetVisible(false);
    NewColouredBox(*doc, "Rendered", {-0.6f, 0}, kRenderedGreen, panel)->SetRenderOnly(true);
    NewColouredBox(*doc, "Aid", {-0.6f, -0.4f}, kAidPurple, panel)->SetEditOnly(true);

    auto* mouth = NewLayer<SwitchLayer>(*doc, "Mouth", panel);
    NewColouredBox(*doc, "Open", {0, 0.4f}, {230, 160, 70, 255}, mouth);
    NewColouredBox(*doc, "Shut", {0, 0.4f}, {90, 40, 0, 255}, mouth);
    mouth->SwitchValues()->SetValue(0, "Open");
    mouth->SwitchValues()->SetValue(11, "Shut");

    VexoLayer* fading = NewColouredBox(*doc, "Fading", {0, 0}, {0, 0, 0, 255}, panel);
    fading->fAlpha.SetValue(0, 1);
    fading->fAlpha.SetValue(23, 0.2f);
    VexoLayer* blinking = NewColouredBox(*doc, "Blinking", {0, -0.4f}, kBlinkingTeal, panel);
    blinking->fVisibility.SetValue(9, false);
    blinking->fVisibility.SetValue(20, true);

    NewColouredBox(*doc, "Multiplied", {0.6f, 0.2f}, {230, 200, 110, 255}, panel)->SetBlendingMode(BM_MULTIPLY);
    VexoLayer* late = NewColouredBox(*doc, "Late", {0.6f, -0.3f}, {120, 60, 150, 255}, panel);
    late->fTranslation.SetValue(10, {0.6f, -0.3f, 0});
    late->fTranslation.SetValue(30, {0.6f, 0.5f, 0});
    late->SetTimingOffset(10);
    NewColouredBox(*doc, "Locked", {-0.2f, -0.6f}, {60, 60, 60, 255}, panel)->SetLocked(true);

    // A picture and a figure at half opacity, and a figure that is hidden.
    auto* faded = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Faded picture", panel));
    faded->SetSourceImage(stripes.c_str());
    faded->fScale.SetValue(0, {0.3f, 0.3f, 1});
    faded->fTranslation.SetValue(0, {-0.6f, 0.4f, 0});
    faded->fAlpha.SetValue(0, 0.5f);
    for (const char* name : {"Faded figure", "Hidden figure"}) {
        auto* robot = static_cast<Mesh3DLayer*>(NewLayer(*doc, LT_3D, name, panel));
        robot->SetSourceMesh(SourcePath("resources/Support/Figures/Robot.zl3").c_str(), false);
        robot->fScale.SetValue(0, {0.4f, 0.4f, 0.4f});
        robot->fTranslation.SetValue(0, {0.75f, -0.5f, 0});
        robot->fAlpha.SetValue(0, 0.5f);
    }
    LayerNamed(*doc, "Hidden figure")->SetVisible(false);

    return SavedIn(folder, *doc, "flags");
}

/// Sparks thrown up by an emitter that crosses the panel, over a fountain that is hidden, in the story's current page.
void AddSparks(VexoDoc& doc) {
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(&doc), 0);

    auto* hidden = NewLayer<ParticleLayer>(doc, "Fountain", panel);
    NewBoxLayer(doc, "Drop", 0.1f, 0.1f, hidden);
    hidden->SetVisible(false);
    auto* sparks = NewLayer<ParticleLayer>(doc, "Sparks", panel);
    NewBoxLayer(doc, "Spark", 0.04f, 0.04f, sparks);
    sparks->fTranslation.SetValue(0, {-0.6f, -0.4f, 0});
    sparks->fTranslation.SetValue(30, {0.6f, -0.4f, 0});
    for (ParticleLayer* layer : {hidden, sparks})
        layer->SetRandomSeed(1234);
}

/// The sparks on a page of 30 frames, saved in `folder`.
std::string Sparks(const TempDir& folder) {
    std::unique_ptr<VexoDoc> doc = StoryOfOnePage();
    AddSparks(*doc);
    return SavedIn(folder, *doc, "sparks");
}

/// What runs from a page's first frame on, on the second of two pages of 30 frames, saved in `folder`: the sparks,
/// crates that fall onto a floor and are thrown in again every 10 frames, and the rigged arm raised quickly, its lower
/// bone swinging behind.
std::string SecondPage(const TempDir& folder) {
    std::unique_ptr<VexoDoc> doc = StoryOfOnePage(2);
    NewBoxLayer(*doc, "Cover", 0.5f, 0.5f, PlixUtils::GetPanel(PlixUtils::GetPage(doc.get(), 0), 0));
    PlixUtils::SetCurrentPage(doc.get(), 1);
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(doc.get()), 0);
    AddSparks(*doc);

    auto* world = NewLayer<GroupLayer>(*doc, "World", panel);
    world->EnablePhysics(0, true);
    VexoLayer* floor = NewBoxLayer(*doc, "Floor", 1.6f, 0.1f, world);
    floor->fTranslation.SetValue(0, {0, -0.6f, 0});
    floor->fPhysicsOptions.fStaticBody = true;
    for (const float x : {0.3f, 0.6f}) {
        // Each of its own name, as the web player's check hides the layers that the export names.
        VexoLayer* crate = NewBoxLayer(*doc, x < 0.5f ? "Crate" : "Chest", 0.15f, 0.15f, world);
        crate->fTranslation.SetValue(0, {x, 0.5f, 0});
        crate->fRotationZ.SetValue(0, x);
        crate->fPhysicsOptions.fRespawnInterval = 10;
    }

    VexoLayer* rig = AddRiggedArm(*doc);
    rig->fTranslation.SetValue(0, {0, -0.3f, 0});
    rig->fTranslation.SetValue(6, {0, 0.2f, 0});
    rig->Skeleton()->GetBone(1)->fBoneDynamics.SetValue(0, true);

    PlixUtils::SetCurrentPage(doc.get(), 0);
    return SavedIn(folder, *doc, "second");
}

/// A box that a Bezier key throws up, that then hops as an action inserted as a reference makes it, and that moves on
/// in steps of four frames, on a page of 30 frames, saved in `folder`.
std::string Acted(const TempDir& folder) {
    std::unique_ptr<VexoDoc> doc = StoryOfOnePage();
    VexoLayer* box = NewBoxLayer(*doc, "Actor", 0.3f, 0.3f, PlixUtils::GetPanel(PlixUtils::CurrentPage(doc.get()), 0));
    AnimVec3& place = box->fTranslation;
    box->ActivatePose("Hop", true);
    place.SetValue(4, {0, 0.5f, 0});
    place.SetValue(8, {0, -0.3f, 0});
    box->ActivatePose(nullptr, false);
    place.SetValue(0, {-0.6f, -0.3f, 0});
    place.SetValue(10, {0, -0.3f, 0});
    place.SetValue(20, {0.3f, 0, 0});
    place.SetValue(30, {0.6f, -0.3f, 0});
    place.SetKeyInterp(0, INTERP_BEZIER, 0, 0);
    InterpSetting interp;
    place.GetKeyInterp(0, interp);
    interp.SetBezierOutAngle(1, 1.4f);
    place.SetKeyInterp(0, interp);
    interp.Reset();
    place.GetKeyInterp(20, interp);
    interp.interval = 4;
    place.SetKeyInterp(20, interp);
    box->InsertPose("Hop", 14, true);
    return SavedIn(folder, *doc, "acted");
}

/// A copy of the picture on the colour, as the render window saves and shows it.
QK_BaseImage Flattened(const QK_BaseImage& picture, rgb_color background) {
    QK_BaseImage flat = SolidImage(picture.Width(), picture.Height(), background);
    QK_ImageOps::BlitAlpha(picture, flat, 0, 0);
    return flat;
}

QK_BaseImage Load(const std::string& path) {
    QK_BaseImage image;
    EXPECT_EQ(QK_ImageIo::LoadImage(path.c_str(), &image), 0) << path;
    return image;
}

struct Case {
    const char* fName;
    std::string (*fDocument)(const TempDir& folder);
    /// The page whose frames are compared.
    int fPage = 0;
};

std::string Template(const char* name) {
    return BuildPath(std::string("resources/Support/Templates/") + name + "/" + name + ".plix");
}

const Case kCases[] = {
    {"SampleStory", [](const TempDir&) { return BuildPath("resources/Support/Templates/Startup/StartupFile.plix"); }},
    {"FullFrame", [](const TempDir&) { return Template("Full Frame"); }},
    {"DrawnCharacter", DrawnCharacter},
    {"Sparks", Sparks},
    {"SecondPage", SecondPage, 1},
    {"Acted", Acted},
    {"LayerFlags", LayerFlags},
#if !PANELVIA_ADDRESS_SANITIZER && !PANELVIA_THREAD_SANITIZER
    // The other layouts are made as the first one is; under the sanitizers it stands for them.
    {"FourSquare", [](const TempDir&) { return Template("Four Square"); }},
    {"StripOfThree", [](const TempDir&) { return Template("Strip of Three"); }},
    {"WideOpening", [](const TempDir&) { return Template("Wide Opening"); }},
#endif
};

class EveryRoad : public AppTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
        fDocument = GetParam().fDocument(fFolder);
        fDoc = OpenDocument(fDocument.c_str());
        ASSERT_NE(fDoc, nullptr) << fDocument;
        // A large story is looked at smaller, as the roads cost as many pixels as they show.
        const float scale = std::min(1.0f, float(kLongestSide) / float(std::max(fDoc->Width(), fDoc->Height())));
        fDoc->SetShape(RoundToInt(float(fDoc->Width()) * scale), RoundToInt(float(fDoc->Height()) * scale));
        PlixUtils::SetCurrentPage(fDoc.get(), GetParam().fPage);
        {
            const PlaybackTiming timing(*fDoc);
            fPageStart = -PlixUtils::CurrentPage(fDoc.get())->TimingOffset();
        }
        // The other roads read the document at this size too.
        fDocument = fFolder.Path("story.plix");
        fDoc->SetPath(fDocument.c_str());
        ASSERT_EQ(fDoc->Save("story"), kResultOk);
    }

    /// The story's frame that shows frame N of the page.
    int InStory(int frame) const { return fPageStart + frame - 1; }

    /// What the render window renders of a frame of the page, at full quality, on the colour of the document.
    QK_BaseImage RenderWindow(int frame) const {
        fDoc->SetCurFrame(frame - 1);
        VexoRenderOptions options;
        options.fStartFrame = options.fEndFrame = fDoc->CurFrame();
        options.fTransparentBackground = true;
        options.fMultithreaded = false;
        QK_BaseImage picture;
        {
            BackgroundRender render(CopyDocument(*fDoc), options, true);
            while (!render.Poll(picture).fDone)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            render.Poll(picture);
        }
        return Flattened(picture, fDoc->BackCol());
    }

    void RenderDocument(const std::string& output, std::vector<std::string> options) const {
        std::vector<std::string> arguments = {BuildPath("tools/render_document"), fDocument, output};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ASSERT_EQ(RunProgram(arguments).status, 0) << output;
    }

    /// The files of the command-line renderer, which gives each picture its frame's number.
    std::string Numbered(const char* base, int frame, const char* extension) const {
        return fFolder.Path(base + QK_String::StringWithFormat("_%05d.", frame).Std() + extension);
    }

    QK_BaseImage MovieFrame(const std::string& movie, int index) const {
        return DecodedFrame(movie, index, fFolder.Path("decoded.png"));
    }

    /// The layers that the export said the web player holds still, as the user read them.
    std::vector<std::string> ExportSite(VexoDoc& doc, const std::string& folder) {
        ExportHTMLOptions options;
        options.fExportFolder = folder.c_str();
        EXPECT_EQ(ExportDocumentToHTML(doc, options, false), nullptr);
        std::vector<std::string> named;
        if (fAlerts->Take().empty())
            return named;
        // Each line of text after the headline ends in a list of names.
        for (size_t line = 1; line < fAlerts->LastLines().size(); ++line) {
            std::istringstream text(fAlerts->LastLines()[line]);
            for (std::string names; std::getline(text, names);) {
                if (names.find(": ") == names.npos)
                    continue;
                names.erase(0, names.find(": ") + 2);
                for (size_t end; (end = names.find(", ")) != names.npos; names.erase(0, end + 2))
                    named.push_back(names.substr(0, end));
                named.push_back(names);
            }
        }
        return named;
    }

    /// The player's canvas at each of the frames, in headless Chromium.
    std::vector<QK_BaseImage> Played(const std::string& folder) const {
        std::vector<std::string> steps = {"python3", SourcePath("tests/engine/support/play_page.py")};
        for (const int frame : kFrames) {
            steps.push_back("open:file://" + folder + "/index.html?frame=" + std::to_string(InStory(frame)));
            steps.push_back("canvas:" + folder + "/played_" + std::to_string(frame) + ".png");
        }
        EXPECT_EQ(RunProgram(steps).status, 0);
        std::vector<QK_BaseImage> canvases;
        for (const int frame : kFrames)
            canvases.push_back(Load(folder + "/played_" + std::to_string(frame) + ".png"));
        return canvases;
    }

    TempDir fFolder;
    std::string fDocument;
    std::unique_ptr<VexoDoc> fDoc;
    /// The story's frame at which the page starts.
    int fPageStart = 1;
};

TEST_P(EveryRoad, EveryRoadDrawsWhatTheRenderWindowDraws) {
    const std::string range[] = {"--frames", std::to_string(InStory(1)), std::to_string(InStory(kLastFrame))};
    RenderDocument(fFolder.Path("one.png"), {range[0], range[1], range[2], "--threads", "1"});
    RenderDocument(fFolder.Path("four.bmp"), {range[0], range[1], range[2], "--threads", "4"});
    RenderDocument(fFolder.Path("story.mp4"), {range[0], range[1], range[2], "--threads", "4"});
    RenderDocument(fFolder.Path("story.avi"), {range[0], range[1], range[2]});

    for (const int frame : kFrames) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const QK_BaseImage window = RenderWindow(frame);
        const std::string dumped = std::string(GetParam().fName) + "_" + std::to_string(frame) + "_";
        DumpImage(window, dumped + "window");
        DumpImage(Load(Numbered("four", InStory(frame), "bmp")), dumped + "four");
        // Pictures of the PNG sequence have no background, which the render window's saved picture has.
        EXPECT_GE(Psnr(Flattened(Load(Numbered("one", InStory(frame), "png")), fDoc->BackCol()), window), kPixelRoads)
            << "one worker";
        EXPECT_GE(Psnr(Load(Numbered("four", InStory(frame), "bmp")), window), kPixelRoads) << "four workers";
        // The movies begin at the page's frame 0.
        EXPECT_GE(Psnr(MovieFrame(fFolder.Path("story.avi"), frame - 1), window), kPixelRoads) << "AVI";
        EXPECT_GE(Psnr(MovieFrame(fFolder.Path("story.mp4"), frame - 1), window), kMovies) << "MP4";
    }
}

/// The regular files below the folder, and the folders that hold them.
std::pair<int, int> FilesAndTheirFolders(const std::string& folder) {
    std::set<std::filesystem::path> folders;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            ++files;
            folders.insert(entry.path().parent_path());
        }
    }
    return {files, int(folders.size())};
}

TEST_P(EveryRoad, TheWebPlayerShowsAllButWhatTheExportSaysItHoldsStill) {
    const int64_t flushes = FileReplacement::DiskFlushes();
    const std::vector<std::string> still = ExportSite(*fDoc, fFolder.Path("site"));
    // Every file is whole on the disk before it takes its name; each folder is flushed once, at the end.
    const auto [files, folders] = FilesAndTheirFolders(fFolder.Path("site"));
    EXPECT_EQ(FileReplacement::DiskFlushes() - flushes, files + folders) << files << " files in " << folders;
    // Those are left out of the comparison: hidden in the engine's frames and in a second export.
    for (const std::string& name : still)
        LayerNamed(*fDoc, name.c_str())->SetVisible(false);
    const std::string folder = fFolder.Path(still.empty() ? "site" : "without");
    if (!still.empty())
        ExportSite(*fDoc, folder);
    std::vector<QK_BaseImage> engine;
    {
        const PlaybackTiming timing(*fDoc);
        for (const int frame : kFrames) {
            engine.emplace_back();
            EXPECT_EQ(RenderSingleFrameToImage(fDoc.get(), InStory(frame), &engine.back(),
                                               std::max(fDoc->Width(), fDoc->Height()), false),
                      0);
        }
    }
    const std::vector<QK_BaseImage> played = Played(folder);
    for (size_t i = 0; i < std::size(kFrames); ++i) {
        const std::string dumped = std::string(GetParam().fName) + "_" + std::to_string(kFrames[i]) + "_";
        DumpImage(engine[i], dumped + "engine");
        DumpImage(played[i], dumped + "played");
        EXPECT_GE(Psnr(played[i], engine[i]), kWebPlayer) << "frame " << kFrames[i];
    }
}

/// The pixels of that colour, give or take a little, from (left, top) to the picture's lower right (where the ball is,
/// from three fifths across and down).
int CountIn(const QK_BaseImage& image, rgb_color color, int left, int top) {
    int count = 0;
    for (int y = top; y < image.Height(); ++y) {
        for (int x = left; x < image.Width(); ++x) {
            const rgb_color pixel = ColorAt(image, x, y);
            count += std::abs(pixel.r - color.r) + std::abs(pixel.g - color.g) + std::abs(pixel.b - color.b) < 12;
        }
    }
    return count;
}

class DrawnCharacterInBrowser : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
    }
};

TEST_F(DrawnCharacterInBrowser, TheWebPlayerShowsTheBallDrawnAtFrame17) {
    // The ball and its outline are drawn in the engine's colours at frame 20; before 17 they are not there.
    const TempDir folder;
    const std::unique_ptr<VexoDoc> doc = OpenDocument(DrawnCharacter(folder).c_str());
    ASSERT_NE(doc, nullptr);
    const rgb_color fill = LayerNamed(*doc, "Ball")->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.GetValue(17);
    ExportHTMLOptions options;
    options.fExportFolder = folder.Path("site").c_str();
    ASSERT_EQ(ExportDocumentToHTML(*doc, options, false), nullptr);
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::HasSubstr("Ball"))) << "its colours are keyed";
    QK_BaseImage engine;
    {
        const PlaybackTiming timing(*doc);
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 21, &engine, kWidth, false), 0);
    }
    const std::string canvas = folder.Path("played.png");
    ASSERT_EQ(RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"),
                          "open:file://" + folder.Path("site") + "/index.html?frame=21", "canvas:" + canvas})
                  .status,
              0);
    const auto inLowerRight = [fill](const QK_BaseImage& image) {
        return CountIn(image, fill, image.Width() * 3 / 5, image.Height() * 3 / 5);
    };
    const int drawn = inLowerRight(engine);
    ASSERT_GT(drawn, 100);
    EXPECT_NEAR(inLowerRight(Load(canvas)), drawn, drawn / 5);
}

/// The pixels of that colour, give or take a little.
int CountOf(const QK_BaseImage& image, rgb_color color) {
    return CountIn(image, color, 0, 0);
}

using LayerFlagsInFrames = DrawnCharacterInBrowser;

TEST_F(LayerFlagsInFrames, TheFramesShowWhatTheLayersFlagsShow) {
    // What all the other roads are held to: hidden layers and groups, edit-only layers and a layer whose visibility is
    // keyed off are left out, a layer shown only in renders is there.
    const TempDir folder;
    const std::unique_ptr<VexoDoc> doc = OpenDocument(LayerFlags(folder).c_str());
    ASSERT_NE(doc, nullptr);
    QK_BaseImage early;
    QK_BaseImage blinked;
    {
        const PlaybackTiming timing(*doc);
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 2, &early, kWidth, false), 0);
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 12, &blinked, kWidth, false), 0);
    }
    EXPECT_EQ(CountOf(early, kHiddenRed), 0);
    EXPECT_EQ(CountOf(early, kAidPurple), 0);
    EXPECT_GT(CountOf(early, kRenderedGreen), 500);
    EXPECT_GT(CountOf(early, kBlinkingTeal), 500);
    EXPECT_EQ(CountOf(blinked, kBlinkingTeal), 0);
}

TEST_P(EveryRoad, ADocumentSavedAndOpenedAgainRendersAsBefore) {
    const std::unique_ptr<VexoDoc> reopened = OpenDocument(fDocument.c_str());
    ASSERT_NE(reopened, nullptr);
    const std::string again = fFolder.Path("again.plix");
    reopened->SetPath(again.c_str());
    ASSERT_EQ(reopened->Save("again"), kResultOk);
    const std::string frames = std::to_string(InStory(kLastFrame));
    RenderDocument(fFolder.Path("before.bmp"), {"--frames", frames, frames});
    fDocument = again;
    RenderDocument(fFolder.Path("after.bmp"), {"--frames", frames, frames});
    EXPECT_TRUE(ReadWholeFile(fFolder.Path("before.bmp")) == ReadWholeFile(fFolder.Path("after.bmp")));
}

INSTANTIATE_TEST_SUITE_P(Documents, EveryRoad, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.fName); });

}  // namespace
