// Every road out of the program draws what Render Frame draws: the render window's single frame, a job on one
// worker and on four, the movies and picture sequences decoded by FFmpeg, and a document saved and opened again.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "base/io/qk_mem_stream.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/html/html_export.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/switch/transition.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/playback_timing.h"
#include "engine/story/plix_utils.h"
#include "engine/style/brush_list.h"
#include "engine/style/effects/ss_crayon.h"
#include "engine/style/m_brush.h"
#include "media/image/qk_image_io.h"
#include "tests/base/support/no_new_threads.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/long_text.h"
#include "tests/engine/support/media_scene.h"
#include "tests/engine/support/rigged_arm.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/support/decoded_frame.h"
#include "tests/support/counted_allocations.h"
#include "tests/support/pipe_reader.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::unique_ptr<VexoDoc> RiggedArm(QK_Vector2 offset) {
    std::unique_ptr<VexoDoc> doc = NewStory();
    doc->SetShape(kWidth, kHeight);
    AddRiggedArm(*doc, offset);
    return doc;
}

QK_BaseImage Load(const std::string& path) {
    QK_BaseImage image;
    EXPECT_EQ(QK_ImageIo::LoadImage(path.c_str(), &image), 0) << path;
    return image;
}

class ExportRoads : public testing::Test {
protected:
    ExportRoads() { QK_ImageIo::InitImageLoader(); }

    /// Runs the command-line renderer; its frames count on the story's timeline.
    void RenderDocument(const std::string& document, const std::string& output, std::vector<std::string> options) {
        std::vector<std::string> arguments = {BuildPath("tools/render_document"), document, output};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ASSERT_EQ(RunProgram(arguments).status, 0) << output;
    }

    /// Exports the saved story into the folder `site` as the export command does; gives the story's length in seconds.
    double ExportSite(const std::string& document, const std::string& site) {
        const std::unique_ptr<VexoDoc> exported = OpenDocument(document.c_str());
        if (!exported) {
            ADD_FAILURE() << document;
            return 0;
        }
        QK_Message options;
        options.Set("htmlFolderPath", fFolder.Path(site).c_str());
        std::filesystem::create_directories(fFolder.Path(site));
        QK_MemStream page;
        page.OpenWrite();
        const PlaybackTiming timing(*exported);  // As the export command lays the pages out.
        EXPECT_TRUE(HTMLExport(&page, exported.get(), &options).ExportHTML()) << site;
        return (exported->EndFrame() - exported->StartFrame() + 1) / double(exported->Fps());
    }

    /// Frame `index`, from 0, of a movie.
    QK_BaseImage MovieFrame(const std::string& movie, int index) const {
        return DecodedFrame(movie, index, fFolder.Path("decoded.png"));
    }

    MediaFiles fFiles;
    TempDir fFolder;
};

TEST_F(ExportRoads, AnOffsetBoneMovesTheArmInMoviesAsInRenderFrame) {
    const std::string shifted = fFolder.Write("shifted.plix", DocumentText(*RiggedArm({0, 0.4f})));
    const std::string rest = fFolder.Write("rest.plix", DocumentText(*RiggedArm({0, 0})));
    RenderDocument(shifted, fFolder.Path("frame.bmp"), {"--frames", "21", "21"});
    RenderDocument(rest, fFolder.Path("rest.bmp"), {"--frames", "21", "21"});
    const QK_BaseImage frame = Load(fFolder.Path("frame.bmp"));
    ASSERT_LT(Psnr(frame, Load(fFolder.Path("rest.bmp"))), 30) << "the offset moves the arm";

    for (const char* threads : {"1", "4"}) {
        const std::string movie = fFolder.Path(std::string("arm") + threads + ".mp4");
        RenderDocument(shifted, movie, {"--frames", "0", "21", "--threads", threads});
        EXPECT_GE(Psnr(MovieFrame(movie, 21), frame), 35) << threads;
    }
}

// A story sorted by depth whose layers never meet, but for two that never move, goes straight to a frame, which
// stepping through every frame before it, two thousand million of them, would never reach.
TEST_F(ExportRoads, AFarFrameOfAStorySortedByDepthIsDrawnAtOnce) {
    VexoDoc doc;
    doc.SetShape(kWidth, kHeight);
    NewBoxLayer(doc, "Back", 1.2f, 1.2f);
    // Level with the box behind it at every frame, and so kept above it.
    NewBoxLayer(doc, "Still", 0.4f, 1.6f)
        ->VectorMesh()
        ->GetShape(0)
        ->fMyStyle.fFillCol.SetValue(0, rgb_color{0, 255, 0, 255});
    VexoLayer* front = NewBoxLayer(doc, "Front", 0.8f, 0.8f);
    front->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, rgb_color{255, 0, 0, 255});
    front->fTranslation.SetValue(0, {0, 0, -1});
    front->fTranslation.SetValue(15, {0, 0, 0.5f});
    doc.SetDepthSorted(true);
    const std::string sorted = fFolder.Write("sorted.plix", DocumentText(doc));
    RenderDocument(sorted, fFolder.Path("near.png"), {"--frames", "20", "20"});
    RenderDocument(sorted, fFolder.Path("far.png"), {"--frames", "2147483647", "2147483647"});
    EXPECT_TRUE(ReadWholeFile(fFolder.Path("near.png")) == ReadWholeFile(fFolder.Path("far.png")));
    RenderDocument(sorted, fFolder.Path("first.png"), {"--frames", "0", "0"});
    EXPECT_LT(Psnr(Load(fFolder.Path("first.png")), Load(fFolder.Path("far.png"))), 30) << "the red box comes in front";

    // Boxes that end level keep the order they were left in, so the frames before are gone through, and the user is
    // told why that takes long.
    front->fTranslation.SetValue(15, {0, 0, 0});
    const std::string level = fFolder.Write("level.plix", DocumentText(doc));
    const auto told = [&](const std::string& document, const char* frame) {
        const ProgramResult result =
            RunProgram({"sh", "-c", "\"$0\" \"$1\" \"$2\" --frames \"$3\" \"$3\" 2>&1",
                        BuildPath("tools/render_document"), document, fFolder.Path("told.png"), frame});
        return WithoutLeakCheckerReport(result.output);
    };
    EXPECT_EQ(told(level, "99999"), "");
    EXPECT_THAT(told(level, "100000"), testing::HasSubstr("so the 100000 frames up to it are gone through first"));
    EXPECT_EQ(told(sorted, "100000"), "");
}

// A switch's transition was composed over the story's background, or over nothing for a PNG, and put in the place of
// all that lay beneath the switch: for its length, the panel's fill and the art under the switch were gone from the
// movie and the pictures, and the two disagreed about what showed instead. They both show that art now, also where a
// document sorted by depth draws its first layer, the switch, above the others.
TEST_F(ExportRoads, ASwitchChangingChildrenLeavesTheArtBeneathItInEveryExport) {
    const std::pair<const char*, std::unique_ptr<VexoDoc> (*)(int)> stories[] = {
        {"in the panel", [](int transition) { return SwitchOverArt(true, transition); }},
        {"on the page", [](int transition) { return SwitchOverArt(false, transition); }},
        {"first in a document sorted by depth", SwitchOverArtSortedByDepth},
    };
    for (const auto& [place, makeStory] : stories) {
        for (const int transition : {kTransitionCrossfade, kTransitionHorizontalWipe}) {
            SCOPED_TRACE(testing::Message() << place << ", " << transition);
            const std::unique_ptr<VexoDoc> doc = makeStory(transition);
            const std::string story = fFolder.Write("switch.plix", DocumentText(*doc));
            RenderDocument(story, fFolder.Path("frame.png"), {"--frames", "19", "19"});
            RenderDocument(story, fFolder.Path("frame.mp4"), {"--frames", "19", "19"});
            const QK_BaseImage picture = Load(fFolder.Path("frame.png"));
            const QK_BaseImage movie = MovieFrame(fFolder.Path("frame.mp4"), 0);
            // Half-way, beside the boxes of the switch, and in the middle, where they change: each a few pixels
            // clear of an edge, where the movie's colours ring.
            EXPECT_THAT(ShownOver(ColorAt(picture, 60, 120), doc->BackCol()), IsNearColor(kArtUnderSwitch, 2));
            EXPECT_THAT(ColorAt(movie, 60, 120), IsNearColor(kArtUnderSwitch, 6));
            for (const int x : {116, 150, 170}) {
                EXPECT_THAT(ShownOver(ColorAt(picture, x, 120), doc->BackCol()), IsNearColor(ColorAt(movie, x, 120), 6))
                    << x;
            }
        }
    }
}

// A switch's children that blend otherwise than normally were laid normally for the length of a transition: a box
// that multiplied the art beneath it covered that art for 12 frames, and multiplied it again after the key.
TEST_F(ExportRoads, ASwitchsChildrenKeepTheirBlendModeThroughItsTransitions) {
    struct Story {
        const char* place;
        std::unique_ptr<VexoDoc> (*make)(int transition);
        float progressAt19;  ///< of the transition at the frame rendered
    };
    const Story stories[] = {
        {"on the page", [](int transition) { return SwitchOverArt(false, transition); }, 0.5f},
        {"first in a document sorted by depth", SwitchOverArtSortedByDepth, 7 / 12.0f},
        {"beneath all else", SwitchBeneathAll, 7 / 12.0f},
    };
    const auto mix = [](rgb_color from, rgb_color to, float progress) {
        const auto channel = [&](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * progress)); };
        return rgb_color{channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), 255};
    };
    for (const auto& [place, makeStory, progress] : stories) {
        for (const int transition : {kTransitionCrossfade, kTransitionHorizontalWipe}) {
            SCOPED_TRACE(testing::Message() << place << ", " << transition);
            const std::unique_ptr<VexoDoc> doc = makeStory(transition);
            for (const char* child : {"Red", "Orange"})
                LayerNamed(*doc, child)->SetBlendingMode(BM_MULTIPLY);
            const std::string story = fFolder.Write("switch.plix", DocumentText(*doc));
            const TempDir pictures;
            RenderDocument(story, pictures.Path("f.png"), {"--frames", "8", "30"});
            RenderDocument(story, fFolder.Path("frame.mp4"), {"--frames", "19", "19"});
            const auto shown = [&](int frame, int x) {
                char name[16];
                std::snprintf(name, sizeof name, "f_%05d.png", frame);
                return ShownOver(ColorAt(Load(pictures.Path(name)), x, 120), doc->BackCol());
            };
            const QK_BaseImage movie = MovieFrame(fFolder.Path("frame.mp4"), 0);
            // Where both boxes lie, and where only the orange one does.
            for (const int x : {160, 180}) {
                const rgb_color expected =
                    transition == kTransitionCrossfade ? mix(shown(8, x), shown(30, x), progress) : shown(30, x);
                EXPECT_THAT(shown(19, x), IsNearColor(expected, 2)) << x;
                EXPECT_THAT(ColorAt(movie, x, 120), IsNearColor(expected, 6)) << x;
            }
        }
    }
}

TEST_F(ExportRoads, AFigureDrawsTheSameWhenItsDocumentIsOpenedAgain) {
    // The figure is read into a document of another size, which the frame then takes, as a user may resize it.
    const std::string figure = SourcePath("resources/Support/Figures/Robot.zl3");
    const std::string document = fFolder.Path("robot.plix");
    RenderDocument(figure, document, {"--size", "320x240"});
    RenderDocument(figure, fFolder.Path("imported.png"), {"--size", "320x240", "--frames", "1", "1"});
    RenderDocument(document, fFolder.Path("reopened.png"), {"--frames", "1", "1"});
    EXPECT_TRUE(ReadWholeFile(fFolder.Path("imported.png")) == ReadWholeFile(fFolder.Path("reopened.png")));
    EXPECT_EQ(Psnr(Load(fFolder.Path("imported.png")), Load(fFolder.Path("reopened.png"))), 99);
}

TEST_F(ExportRoads, BrushStrokesRenderAsTheProgramDrawsThemOnAnyNumberOfWorkers) {
    // The program's own brushes, found where the program finds them.
    const ScopeGuard forget([] { VexoGlobals::BrushList.clear(); });
    AddBrushesFrom({BuildPath("resources/Support/brushes")});
    ASSERT_NE(M_Brush::FindBrush("Spatter.png"), nullptr);
    VectorScene scene(kWidth, kHeight);
    M_Shape& line = AddLine(scene.AddLayer(), {{-1, -0.5f}, {0, 0.6f}, {1, -0.5f}}, 0.08f);
    line.fMyStyle.fBrushName = "Spatter.png";
    QK_BaseImage drawn;
    drawn.CopyFrom(scene.Render().Image());
    const std::string steady = fFolder.Write("steady.plix", DocumentText(scene.fDoc));
    line.fMyStyle.fBrushName = "";
    ASSERT_LT(Psnr(drawn.Image(), scene.Render().Image()), 25) << "the brush shows";

    RenderDocument(steady, fFolder.Path("steady.bmp"), {"--frames", "0", "0"});
    EXPECT_GE(Psnr(Load(fFolder.Path("steady.bmp")).Image(), drawn.Image()), 40);
    RenderDocument(steady, fFolder.Path("steady.mp4"), {"--frames", "0", "1"});
    EXPECT_GE(Psnr(MovieFrame(fFolder.Path("steady.mp4"), 0), drawn), 30) << "the movie";

    // Randomness that changes from frame to frame is the same on one worker as on four, every time.
    line.fMyStyle.fBrushName = "Spatter.png";
    line.fMyStyle.fBrushRandomize = true;
    const std::string changing = fFolder.Write("changing.plix", DocumentText(scene.fDoc));
    const std::vector<std::string> names = {"f_00000.bmp", "f_00001.bmp"};
    const TempDir first;
    RenderDocument(changing, first.Path("f.bmp"), {"--frames", "0", "1", "--threads", "1"});
    EXPECT_LT(Psnr(Load(first.Path(names[0])).Image(), Load(first.Path(names[1])).Image()), 30)
        << "the next frame differs";
    for (const char* threads : {"4", "1"}) {
        const TempDir again;
        RenderDocument(changing, again.Path("f.bmp"), {"--frames", "0", "1", "--threads", threads});
        for (const std::string& name : names)
            EXPECT_TRUE(ReadWholeFile(again.Path(name)) == ReadWholeFile(first.Path(name))) << threads << " " << name;
    }
}

// A named pipe is written as it is, never replaced by a file: an export or a saved document that went into one
// nobody read waited for a reader for ever. With nobody reading, the export fails at once and says so; with a reader,
// the reader gets the whole file, as ImageMagick reads it.
TEST_F(ExportRoads, AnExportIntoANamedPipeWaitsForNoReader) {
    std::unique_ptr<VexoDoc> story = NewStory();
    story->SetShape(kWidth, kHeight);
    const std::string document = fFolder.Write("story.plix", DocumentText(*story));
    for (const char* name : {"frame.png", "frame.jpg", "frame.psd", "again.plix"}) {
        for (const bool read : {false, true}) {
            const std::string pipe = fFolder.Path(name);
            ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << name;
            std::optional<PipeReader> reader;
            if (read) {
                reader.emplace(pipe);
                ASSERT_TRUE(reader->IsOpen()) << name;
            }
            // A run that waits is ended, and tells so by its status.
            constexpr int kTimedOut = 124;
            const int status =
                RunProgram({"timeout", "20", BuildPath("tools/render_document"), document, pipe, "--frames", "1", "1"})
                    .status;
            // A reader still waiting for a writer is let go.
            if (const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                close(writer);
            const std::string received = reader ? reader->Received() : std::string();
            reader.reset();
            EXPECT_NE(status, kTimedOut) << name << " " << read << ": it waits for a reader";
            EXPECT_EQ(status == 0, read) << name << " " << read;
            EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << name << " " << read;
            if (read && std::string_view(name).ends_with(".plix")) {
                EXPECT_TRUE(received.starts_with("application/x-vnd.qk_vexodoc")) << received.substr(0, 200);
            } else if (read) {
                const std::string copy = fFolder.Write(
                    std::string("received.") + std::filesystem::path(name).extension().string().substr(1), received);
                // The first picture of a layered file is the whole.
                EXPECT_EQ(RunProgram({"identify", "-format", "%w %h", copy + "[0]"}).output,
                          std::to_string(kWidth) + " " + std::to_string(kHeight))
                    << name;
                std::filesystem::remove(copy);
            }
            std::filesystem::remove(pipe);
        }
    }
}

// A crayon fill that is not kept steady draws new strokes in every frame, which came from where its worker's strokes
// had got to: a frame depended on which worker drew it, and on the frames that worker had drawn before.
TEST_F(ExportRoads, CrayonStrokesThatChangeFromFrameToFrameAreTheSameWhicheverWorkerDrawsTheFrame) {
    VectorScene scene(kWidth, kHeight);
    M_Shape& box = AddBox(scene.AddLayer(), {-0.9f, -0.7f}, 1.3f, {90, 60, 10, 255});
    box.fMyStyle.AddFillEffect(std::make_unique<SS_Crayon>());
    const std::string document = fFolder.Write("crayon.plix", DocumentText(scene.fDoc));
    const auto frames = [&](const TempDir& folder, const char* first, const char* threads) {
        RenderDocument(document, folder.Path("f.bmp"), {"--frames", first, "5", "--threads", threads});
    };
    const auto name = [](int frame) { return "f_0000" + std::to_string(frame) + ".bmp"; };
    const TempDir one;
    frames(one, "0", "1");
    EXPECT_LT(Psnr(Load(one.Path(name(0))), Load(one.Path(name(1)))), 40) << "new strokes";

    const TempDir later;
    frames(later, "3", "1");
    for (int frame = 3; frame <= 5; ++frame)
        EXPECT_TRUE(ReadWholeFile(later.Path(name(frame))) == ReadWholeFile(one.Path(name(frame)))) << frame;
    for (int run = 0; run < 2; ++run) {
        const TempDir four;
        frames(four, "0", "4");
        for (int frame = 0; frame <= 5; ++frame)
            EXPECT_TRUE(ReadWholeFile(four.Path(name(frame))) == ReadWholeFile(one.Path(name(frame)))) << frame;
    }
}

// A worker that is not lent the document draws a copy of it, read from its text. Art that reading the story makes,
// as for a text that the file holds no outlines of, kept more decimals than the text gave such a copy, so that the
// edges that each copy drew depended on which worker drew the frame.
TEST_F(ExportRoads, TextWhoseArtIsMadeAsTheStoryIsReadDrawsAlikeOnFourWorkersAsOnOne) {
    struct Text {
        const char* text;
        int justification, leading, kerning, size;
        bool fill, stroke;
        QK_Vector3 at;
    };
    constexpr Text kTexts[] = {
        {"Three lines here\nsecond, longer\nthird", InsertTextParams::kLeft, 0, 0, 60, true, false, {-0.6f, 0.5f, 0}},
        {"Centred words\nwith leading", InsertTextParams::kCenter, 150, 0, 60, true, true, {0.6f, 0.5f, 0}},
        {"AVAWAY kerned\nto the right", InsertTextParams::kRight, 0, 40, 60, true, false, {-0.6f, -0.3f, 0}},
        {"Stroke only", InsertTextParams::kCenter, 0, 0, 60, false, true, {0.6f, -0.3f, 0}},
        {"Gr\u00fc\u00dfe \u00c6r\u00f8 \u0395\u03bb\u03bb\u03ac\u03b4\u03b1",
         InsertTextParams::kCenter,
         0,
         0,
         120,
         true,
         true,
         {0, 0, 0}},
    };
    std::unique_ptr<VexoDoc> story = NewStory();
    story->SetShape(kWidth, kHeight);
    for (const Text& each : kTexts) {
        InsertTextParams params = VexoGlobals::InsertText;
        params.fFontName = "No Such Face";  // So that the file holds no art, and reading it makes the art.
        params.fText = each.text;
        params.fJustification = each.justification;
        params.fLeading = each.leading;
        params.fKerning = each.kerning;
        params.fTextSize = each.size;
        params.fFill = each.fill;
        params.fStroke = each.stroke;
        params.fLineWidth = 0.01f;
        TextLayer* text = PlixUtils::AddTextLayer(story.get(), &params, false);
        ASSERT_NE(text, nullptr);
        text->fTranslation.SetValue(0, each.at);
        text->fScale.SetValue(0, {0.4f, 0.4f, 1});
    }
    std::string saved = DocumentText(*story);
    const std::string face = "font \"No Such Face\"";
    for (size_t at = saved.find(face); at != std::string::npos; at = saved.find(face, at))
        saved.replace(at, face.size(), "font \"DejaVu Sans Bold\"");
    const std::string document = fFolder.Write("texts.plix", saved);

    const std::vector<std::string> range = {"--frames", "1", "12"};
    const TempDir one;
    std::vector<std::string> options = range;
    options.insert(options.end(), {"--threads", "1"});
    RenderDocument(document, one.Path("f.png"), options);
    options.back() = "4";
    // A worker draws a frame or two before it reads its copy, so each run gives the copies many frames.
    for (int run = 0; run < 3; ++run) {
        const TempDir four;
        RenderDocument(document, four.Path("f.png"), options);
        for (int frame = 1; frame <= 12; ++frame) {
            const std::string name = "f_" + std::string(frame < 10 ? "0000" : "000") + std::to_string(frame) + ".png";
            EXPECT_TRUE(ReadWholeFile(four.Path(name)) == ReadWholeFile(one.Path(name))) << run << " " << name;
        }
    }
}

// Whatever length of text a document holds, it opens again: a text, a layer's name and a value of its metadata of
// more than 4 MiB each, with quotes and backslashes in them, which the file escapes.
TEST_F(ExportRoads, ADocumentOfLongTextsOpensAgain) {
    std::string longText;
    while (longText.size() <= 5u << 20)
        longText += "A \"quote\" and a \\ in a line\n";
    std::unique_ptr<VexoDoc> story = NewStory();
    VexoLayer* page = PlixUtils::CurrentPage(story.get());
    auto* text = static_cast<TextLayer*>(NewLayer(*story, LT_TEXT, "Text", page));
    InsertTextParams params = text->TextParams();
    params.fFontName = "No Such Face";  // So that the file holds no art for it.
    params.fText = longText;
    text->SetTextParams(&params);
    VexoLayer* named = NewLayer(*story, LT_GROUP, "Named", page);
    named->SetName(longText.c_str());
    named->Metadata()->Set("note", longText.c_str());
    const std::string document = fFolder.Write("long.plix", DocumentText(*story));

    RenderDocument(document, fFolder.Path("again.plix"), {});
    const std::unique_ptr<VexoDoc> again = OpenDocument(fFolder.Path("again.plix").c_str());
    ASSERT_NE(again, nullptr);
    const auto* reread = dynamic_cast<const TextLayer*>(LayerNamed(*again, text->Name()));
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(reread->TextParams().fText.Std() == longText);
    const VexoLayer* renamed = LayerNamed(*again, named->Name());
    ASSERT_NE(renamed, nullptr);
    EXPECT_TRUE(renamed->Metadata()->GetOr<QK_String>("note", "").Std() == longText);
}

// Reading a text layer makes its name from its text, yet the file kept the text as the name too: a story that held a
// mebibyte of text grew by another when it was saved. A long text's name is stored as its opening, and a story saved
// with the whole text as the name opens as before.
TEST_F(ExportRoads, AStoryKeepsALongTextOnceAndOpensOneThatKeptItTwice) {
    const std::string words = PastedWords(1 << 20);
    std::unique_ptr<VexoDoc> story = NewStory();
    InsertTextParams params = VexoGlobals::InsertText;
    params.fFontName = "No Such Face";  // Reading the file finds no font, and makes no outlines.
    params.fText = words;
    ASSERT_NE(PlixUtils::AddTextLayer(story.get(), &params, false), nullptr);
    std::string saved = DocumentText(*story);
    const std::string opening = "name \"" + TextLayer::Opening(words, 256).Std() + "\"";
    const size_t name = saved.find(opening);
    ASSERT_NE(name, std::string::npos);
    EXPECT_EQ(saved.find(words), saved.rfind(words)) << "the text once";
    const std::string once = fFolder.Write("once.plix", saved);
    const std::string twice =
        fFolder.Write("twice.plix", saved.replace(name, opening.size(), "name \"" + words + "\""));

    for (const std::string& document : {once, twice}) {
        const std::unique_ptr<VexoDoc> opened = OpenDocument(document.c_str());
        ASSERT_NE(opened, nullptr) << document;
        const auto* text = dynamic_cast<const TextLayer*>(LayerNamed(*opened, words.c_str()));
        ASSERT_NE(text, nullptr) << document;
        EXPECT_TRUE(text->TextParams().fText.Std() == words);

        RenderDocument(document, fFolder.Path("again.plix"), {});
        EXPECT_LT(std::filesystem::file_size(fFolder.Path("again.plix")), words.size() + (256u << 10)) << document;
        const std::unique_ptr<VexoDoc> again = OpenDocument(fFolder.Path("again.plix").c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_NE(LayerNamed(*again, words.c_str()), nullptr) << document;
    }
}

// The web export shows a text layer as a picture of its art. A story that holds a long pasted text became some
// 13 KB of outlines a character on its way there; the picture is now of the line that stands in for such a text.
TEST_F(ExportRoads, TheWebPictureOfATextTooLongToSetIsOfTheLineThatSaysSo) {
    std::unique_ptr<VexoDoc> story = NewStory();
    story->SetShape(kWidth, kHeight);
    auto* text = static_cast<TextLayer*>(NewLayer(*story, LT_TEXT, "Text", PlixUtils::CurrentPage(story.get())));
    InsertTextParams params = text->TextParams();
    params.fFontName = "No Such Face";  // So that the file holds no art, and reading it sets the text.
    params.fText = PastedWords(16 * 1024);
    text->SetTextParams(&params);
    std::string saved = DocumentText(*story);
    const std::string face = "font \"No Such Face\"";
    saved.replace(saved.find(face), face.size(), "font \"DejaVu Sans Bold\"");
    const std::string document = fFolder.Write("long.plix", saved);
    const std::string site = fFolder.Path("site");
    std::filesystem::create_directories(site);

    const AllocationCount exported = CountAllocations([&] {
        const std::unique_ptr<VexoDoc> opened = OpenDocument(document.c_str());
        ASSERT_NE(opened, nullptr);
        QK_Message options;
        options.Set("htmlFolderPath", site.c_str());
        QK_MemStream page;
        page.OpenWrite();
        const PlaybackTiming timing(*opened);
        EXPECT_TRUE(HTMLExport(&page, opened.get(), &options).ExportHTML());
    });
    // The story, its pictures and the text's copies take a few megabytes; the text's outlines took hundreds.
    EXPECT_LT(exported.bytes, int64_t{64} << 20);
    const std::string picture = site + "/images/text1.png";
    const std::string size = RunProgram({"identify", "-format", "%w %h", picture}).output;
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &width, &height), 2) << size;
    EXPECT_GT(width, height) << "a line or two of words";
}

/// The first and the last sample, of the file's sound decoded at 44.1 kHz, that are louder than a tenth of full
/// scale; -1 when none is.
std::pair<int, int> LoudSpan(const std::string& path) {
    const std::string bytes =
        RunProgram({"ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-ar", "44100", "-f", "s16le", "-"}).output;
    std::pair<int, int> span = {-1, -1};
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const int16_t sample = int16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
        if (std::abs(sample) > 3277)
            span = {span.first < 0 ? int(at / 2) : span.first, int(at / 2)};
    }
    return span;
}

int FirstLoudSample(const std::string& path) {
    return LoudSpan(path).first;
}

/// The first loud sample of a movie's sound as a player that keeps to the file's times places it, counted from the
/// movie's first picture: at 44100 Hz.
int FirstLoudSampleAfterTheFirstPicture(const std::string& path) {
    const ProgramResult picture = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-read_intervals",
                                              "%+#1", "-show_entries", "frame=pts_time", "-of", "csv=p=0", path});
    const std::string bytes = RunProgram({"ffmpeg", "-v", "error", "-i", path, "-af", "aresample=async=1:first_pts=0",
                                          "-ac", "1", "-ar", "44100", "-f", "s16le", "-"})
                                  .output;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        if (std::abs(int16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8)) > 3277)
            return int(at / 2) - int(std::lround(std::stod(picture.output) * 44100));
    }
    return -1;
}

/// The loudest sample of each side, as a share of full scale, of a file's sound decoded as stereo.
std::pair<double, double> PeaksOfSides(const std::string& path) {
    const std::string bytes = RunProgram({"ffmpeg", "-v", "error", "-i", path, "-ac", "2", "-f", "s16le", "-"}).output;
    std::pair<int, int> peaks;
    for (size_t at = 0; at + 3 < bytes.size(); at += 4) {
        const auto sample = [&](size_t byte) {
            return std::abs(int16_t(uint8_t(bytes[byte]) | uint8_t(bytes[byte + 1]) << 8));
        };
        peaks = {std::max(peaks.first, sample(at)), std::max(peaks.second, sample(at + 2))};
    }
    return {peaks.first / 32768.0, peaks.second / 32768.0};
}

TEST_F(ExportRoads, EveryChannelOfASoundOfManyIsHeardOnItsSideOfTheMovie) {
    // One second of a tone at half of full scale in one channel, the others silent. Without a channel mask, as
    // Python's wave writes it, which leaves the channels to their usual order; with one, in a header of the extended
    // kind, which names them.
    constexpr const char* kManyChannels = R"(import math, struct, sys, wave
channels, tone, mask = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
samples = b"".join(struct.pack("<%dh" % channels,
                               *[int(16384 * math.sin(i / 7)) if c == tone else 0 for c in range(channels)])
                   for i in range(44100))
if mask:
    pcm = bytes.fromhex("0100000000001000800000aa00389b71")
    form = struct.pack("<HHIIHHHHI", 0xFFFE, channels, 44100, 88200 * channels, 2 * channels, 16, 22, 16, mask) + pcm
    body = b"WAVEfmt " + struct.pack("<I", len(form)) + form + b"data" + struct.pack("<I", len(samples)) + samples
    open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
else:
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(channels); out.setsampwidth(2); out.setframerate(44100); out.writeframes(samples))";
    struct Row {
        int channels, channel;
        bool left, right;
        int mask = 0;
    };
    // Front left and right, centre, bass, back left and right, sides, and four above: how a 7.1.4 file names them.
    constexpr int kSevenOneFour = 0x3f | 0x600 | 0x1000 | 0x4000 | 0x8000 | 0x20000;
    constexpr int kSevenOneAndTop = 0x3f | 0x600 | 0x800;
    // In the order of a film's sound: front left, front right, centre, bass. Three channels are left, right and centre,
    // not two and a bass. More channels than a film's sound has are pairs of left and right, also where FFmpeg has an
    // order for them, whose channels above and beside it would leave out. Channels that a file names above the
    // listener are heard as well; the bass is left out, as the usual mix to stereo leaves it.
    for (const Row row :
         {Row{6, 0, true, false}, Row{6, 1, false, true}, Row{6, 2, true, true}, Row{6, 3, false, false},
          Row{3, 0, true, false}, Row{3, 2, true, true}, Row{32, 0, true, false}, Row{32, 17, false, true},
          Row{32, 30, true, false}, Row{16, 12, true, false}, Row{16, 15, false, true}, Row{24, 20, true, false},
          Row{10, 9, false, true}, Row{12, 3, false, false, kSevenOneFour}, Row{12, 8, true, false, kSevenOneFour},
          Row{12, 11, false, true, kSevenOneFour}, Row{12, 6, true, false, kSevenOneFour},
          Row{9, 8, true, true, kSevenOneAndTop}}) {
        SCOPED_TRACE(testing::Message() << row.channel << " of " << row.channels << ", mask " << row.mask);
        const std::string sound = fFolder.Path("many.wav");
        ASSERT_EQ(RunProgram({"python3", "-c", kManyChannels, sound, std::to_string(row.channels),
                              std::to_string(row.channel), std::to_string(row.mask)})
                      .status,
                  0);
        const std::string movie = fFolder.Path("many.mp4");
        RenderDocument(sound, movie, {});
        const auto [left, right] = PeaksOfSides(movie);
        // A channel heard on one side is at half of full scale there, the centre at 0.7 of that on both.
        const auto heard = [](bool is) { return is ? testing::Matcher<double>(testing::Gt(0.25)) : testing::Lt(0.02); };
        EXPECT_THAT(left, heard(row.left));
        EXPECT_THAT(right, heard(row.right));
    }
}

// A file that carries its own mix to stereo beside its other channels, as FFmpeg names them, is heard once in the
// story's stereo: the channels hold what the mix holds. It was heard twice as loud on its side.
TEST_F(ExportRoads, AFilesOwnStereoMixBesideItsChannelsIsNotHeardTwice) {
    const std::string movie = fFolder.Path("own mix.mov");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=blue:s=64x48:d=1", "-f", "lavfi", "-i",
                          "aevalsrc=0.25*sin(2*PI*440*t)|0|0.25*sin(2*PI*440*t)|0:c=FL+FR+DL+DR:d=1", "-c:v", "mjpeg",
                          "-c:a", "pcm_s16le", "-shortest", movie})
                  .status,
              0);
    const std::string exported = fFolder.Path("exported.mov");
    RenderDocument(movie, exported, {});
    const auto [left, right] = PeaksOfSides(exported);
    EXPECT_NEAR(left, 0.25, 0.01);
    EXPECT_LT(right, 0.01);
}

// A restart at the end of a sound that lasts a whole number of frames begins it again on the first sample of that
// frame: the movie holds the sound twice, sample for sample, with nothing between the rounds.
TEST_F(ExportRoads, ASoundRestartedAtItsEndPlaysOnWithoutAGap) {
    // Ten frames at 30 a second, each sample of them told apart from its neighbours.
    constexpr int kSamples = 14700;
    constexpr const char* kRamp = R"(import struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1); out.setsampwidth(2); out.setframerate(44100)
    out.writeframes(b"".join(struct.pack("<h", 1000 + i % 1000) for i in range(int(sys.argv[2])))))";
    const std::string sound = fFolder.Path("ramp.wav");
    ASSERT_EQ(RunProgram({"python3", "-c", kRamp, sound, std::to_string(kSamples)}).status, 0);
    const std::string story = fFolder.Path("ramp.plix");
    RenderDocument(sound, story, {});
    std::unique_ptr<VexoDoc> doc = ReadDocument(ReadWholeFile(story));
    ASSERT_TRUE(doc);
    auto* layer = dynamic_cast<AudioLayer*>(doc->Layer(0));
    ASSERT_NE(layer, nullptr);
    // The sound begins a frame into the movie, and ends as frame 12 begins, which is the layer's frame 11.
    layer->fJumpToFrame.SetValue(11, 0);
    doc->SetEndFrame(30);
    const std::string movie = fFolder.Path("ramp.avi");
    RenderDocument(fFolder.Write("restarted.plix", DocumentText(*doc)), movie, {"--size", "16x16"});

    const std::string bytes = RunProgram({"ffmpeg", "-v", "error", "-i", movie, "-ac", "1", "-f", "s16le", "-"}).output;
    constexpr int kFrameSamples = 1470;
    ASSERT_GE(bytes.size(), size_t{2} * (kFrameSamples + 2 * kSamples));
    int wrong = 0;
    for (int at = 0; at < 2 * kSamples; ++at) {
        const size_t byte = size_t{2} * (kFrameSamples + at);
        const int16_t sample = int16_t(uint8_t(bytes[byte]) | uint8_t(bytes[byte + 1]) << 8);
        wrong += sample != 1000 + at % kSamples % 1000;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ExportRoads, AMovieOfASoundHoldsTheWholeSound) {
    // The sound starts a frame into the movie, as the window places it; its last part, shorter than a frame, is
    // still heard, and so is a sound shorter than a frame.
    for (const float seconds : {0.02f, 1.02f}) {
        SCOPED_TRACE(seconds);
        const std::string sound = fFiles.Sound("tone.wav", "0.5*sin(6283*t)", seconds);
        const std::string movie = fFolder.Path("tone.mp4");
        RenderDocument(sound, movie, {});
        const auto [first, last] = LoudSpan(movie);
        // A frame at 30 frames a second lasts 1470 samples; a round of the tone, 44.
        EXPECT_THAT(first, testing::AllOf(testing::Ge(1470), testing::Le(1470 + 64)));
        EXPECT_GE(last - first, int(seconds * 44100) - 2 * 44);
    }
}

/// A file's sound as mono floats at 44.1 kHz, by ffmpeg's own resampling; of a stereo file, its left side.
std::vector<float> LeftSideAt44100(const std::string& path) {
    const std::string bytes =
        RunProgram({"ffmpeg", "-v", "error", "-i", path, "-af", "pan=mono|c0=c0", "-ar", "44100", "-f", "f32le", "-"})
            .output;
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

TEST_F(ExportRoads, ASoundOfAnotherRateIsHeardWithoutTheNoiseOfItsSteps) {
    // A tone at half of full scale, of the rates of telephones, old recordings and video, against ffmpeg's own
    // resampling of it. Each sample was held until the next, which buzzed and lagged: the difference came to -7 dB
    // of the tone at 8000 Hz, -20 dB at 22050 Hz and -22 dB at 48000 Hz, where it is now -25, -43 and -56 dB.
    // Uncompressed movies, so that no encoder adds noise of its own.
    const struct {
        int rate;
        double mostNoise;  // In dB of the tone.
    } kRates[] = {{8000, -20}, {22050, -35}, {48000, -50}};
    for (const auto& [rate, mostNoise] : kRates) {
        SCOPED_TRACE(rate);
        const std::string sound = fFolder.Path("tone.wav");
        ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "aevalsrc=0.5*sin(2*PI*1000*t):s=" + std::to_string(rate) + ":d=1", sound})
                      .status,
                  0);
        const std::string movie = fFolder.Path("tone.avi");
        RenderDocument(sound, movie, {});
        const std::vector<float> heard = LeftSideAt44100(movie);
        const std::vector<float> source = LeftSideAt44100(sound);
        // The sound starts a frame into the movie, 1470 samples at 30 frames a second. Its first and last tenth are
        // left out, where resamplers start and stop.
        constexpr size_t kFrameSamples = 1470;
        ASSERT_GE(heard.size(), kFrameSamples + 44100);
        ASSERT_GE(source.size(), size_t{44100});
        double noise = 0, tone = 0;
        for (size_t at = 4410; at < 44100 - 4410; ++at) {
            noise += std::pow(heard[kFrameSamples + at] - source[at], 2);
            tone += std::pow(source[at], 2);
        }
        EXPECT_LT(10 * std::log10(noise / tone), mostNoise);
    }
}

// A movie's sound lasts as long as its frames, to the sample, in the containers whose encoders lead in with samples
// that the movie skips: up to a millisecond of the end was taken off with the lead-in, 15 to 29 samples of a movie at
// 24 or 30 frames a second.
TEST_F(ExportRoads, AMoviesSoundLastsAsLongAsItsFrames) {
    const std::string sound = fFiles.Sound("tone.wav", "0.5*sin(6283*t)", 3);
    const struct {
        const char* fps;
        int frames;
    } kRates[] = {{"24", 49}, {"30", 43}, {"29.97", 37}};
    for (const auto& [fps, frames] : kRates) {
        std::unique_ptr<VexoDoc> story = NewStory();
        story->SetShape(64, 48);
        story->SetFps(std::stof(fps));
        auto* layer = static_cast<AudioLayer*>(NewLayer(*story, LT_AUDIO, "Tone", PlixUtils::CurrentPage(story.get())));
        ASSERT_EQ(layer->SetAudioFile(sound.c_str()), kResultOk);
        const std::string document = fFolder.Write("tone.plix", DocumentText(*story));
        for (const char* preset : {"MP4 (H.264-AAC)", "Apple M4V (H.264-AAC)", "QuickTime (JPEG-AAC)"}) {
            SCOPED_TRACE(std::string(fps) + " frames a second, " + preset);
            const std::string movie = fFolder.Path("tone.mov");
            RenderDocument(document, movie, {"--frames", "1", std::to_string(frames), "--preset", preset});
            const ProgramResult probed = RunProgram({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                                     "stream=duration_ts,time_base", "-of", "csv=p=0", movie});
            ASSERT_EQ(probed.status, 0);
            // The frames last this many samples, and half of one where they end between two.
            const double samples = frames * 44100 / std::stod(fps);
            EXPECT_EQ(probed.output, "1/44100," + std::to_string(int64_t(samples)) + "\n");
            std::filesystem::remove(movie);
        }
    }
}

/// How many frames FFmpeg, and so a browser, decodes of a sound file, at the file's own rate.
int64_t DecodedFrames(const std::string& path) {
    return int64_t(RunProgram({"ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-f", "s16le", "-"}).output.size() / 2);
}

TEST_F(ExportRoads, EachExportOfAStoryWritesTheSameSoundFilesEachOfTheSoundtracksLength) {
    // A short tone on a page of two seconds: the soundtrack is mostly silence, which the Ogg encoder had put on one
    // page with the rest, which FFmpeg and browsers decoded 128 samples short. Its stream was numbered at random.
    std::unique_ptr<VexoDoc> story = NewStory();
    story->SetShape(64, 48);
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(story.get()), 48);
    auto* sound = static_cast<AudioLayer*>(NewLayer(*story, LT_AUDIO, "Tone", PlixUtils::CurrentPage(story.get())));
    ASSERT_EQ(sound->SetAudioFile(fFiles.Sound("tone.wav", "0.5*sin(6283*t)", 0.25f).c_str()), kResultOk);
    const std::string document = fFolder.Write("tone.plix", DocumentText(*story));

    const double seconds = ExportSite(document, "first");
    EXPECT_EQ(ExportSite(document, "second"), seconds);
    ASSERT_GT(seconds, 1.5);
    for (const auto& [file, rate] : {std::pair("soundtrack_lo.wav", 11025),
                                     {"soundtrack_hi.wav", 44100},
                                     {"soundtrack.ogg", 44100},
                                     {"soundtrack.mp4", 44100}}) {
        const std::string first = fFolder.Path(std::string("first/audio/") + file);
        EXPECT_TRUE(ReadWholeFile(first) == ReadWholeFile(fFolder.Path(std::string("second/audio/") + file)))
            << file << " differs from one export to the next";
        const int64_t frames = std::llround(rate * seconds);
        const std::string length =
            RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=duration_ts", "-of", "csv=p=0", first})
                .output;
        EXPECT_EQ(std::atoll(length.c_str()), frames) << file;
        // FFmpeg leaves the padding of the last AAC block on the MP4's end, though the file gives its length.
        EXPECT_THAT(DecodedFrames(first), testing::AllOf(testing::Ge(frames), testing::Lt(frames + 1024))) << file;
        if (std::string_view(file) != "soundtrack.mp4") {
            EXPECT_EQ(DecodedFrames(first), frames) << file;
        }
    }
}

TEST_F(ExportRoads, TheSoundtrackStartsOnItsFrame) {
    // A tone in the story's first page. Its layer's frame 1, the page's second, plays the start of the sound; a
    // frame lasts 1837.5 samples.
    std::unique_ptr<VexoDoc> story = NewStory();
    story->SetShape(64, 48);
    auto* sound = static_cast<AudioLayer*>(NewLayer(*story, LT_AUDIO, "Tone", PlixUtils::CurrentPage(story.get())));
    ASSERT_EQ(sound->SetAudioFile(fFiles.Sound("tone.wav", "0.5*sin(6283*t)", 1).c_str()), kResultOk);
    const std::string document = fFolder.Write("tone.plix", DocumentText(*story));

    // The encoder's own delay is taken off when the movie is decoded, but its filter smears the start a little.
    constexpr int kSmear = 64;
    const auto onItsFrame = testing::AllOf(testing::Ge(1837), testing::Le(1838 + kSmear));
    // Windows Media sound is decoded without its first block, which its file does not tell of: the sound was heard a
    // block early, without its start. It ends where it ends in the MP4 movie, without a noise after it. A player that
    // keeps to the file's times hears it with its frame too, where it heard it a block late.
    std::vector<std::pair<int, int>> spans;
    for (const char* name : {"tone.mp4", "tone.wmv"}) {
        const std::string movie = fFolder.Path(name);
        RenderDocument(document, movie, {});
        spans.push_back(LoudSpan(movie));
        EXPECT_THAT(spans.back().first, onItsFrame) << name;
        EXPECT_THAT(FirstLoudSampleAfterTheFirstPicture(movie), onItsFrame) << name;
    }
    EXPECT_NEAR(spans.back().second, spans.front().second, kSmear);

    ExportSite(document, "site");
    {
        // The soundtrack's encoders run side by side; where no thread can be had, one after the other.
        const NoNewThreads noThreads;
        ExportSite(document, "site without threads");
    }
    for (const std::string site : {"site", "site without threads"}) {
        for (const char* file : {"soundtrack_hi.wav", "soundtrack_lo.wav", "soundtrack.ogg", "soundtrack.mp4"}) {
            const std::string path = fFolder.Path(site + "/audio/" + file);
            ASSERT_TRUE(std::filesystem::exists(path)) << site << ": " << file;
            EXPECT_THAT(FirstLoudSample(path), onItsFrame) << site << ": " << file;
        }
    }
}

}  // namespace

// A movie of pixels that are not square, as wide DV movies are, shows in the shape players give it, where it was shown
// as stored: squeezed to half its width, or stretched to twice it.
TEST_F(ExportRoads, AMovieOfPixelsThatAreNotSquareShowsInItsPlayersShape) {
    struct Case {
        const char* name;
        const char* stored;
        const char* shape;
        const char* codec;
        const char* shown;
        const char* tag = "";  ///< Written as the stream is copied: FFmpeg drops a turn given as it encodes.
    };
    // The one filmed sideways is widened as stored, then turned: players show it tall, 48x128.
    for (const Case& movie :
         {Case{"wide.mp4", "64x48", "2", "libx264 -pix_fmt yuv444p -qp 0", "128x48"},
          Case{"narrow.mov", "128x48", "1/2", "mjpeg -q:v 1", "64x48"},
          Case{"sideways.mov", "64x48", "2", "libx264 -pix_fmt yuv444p -qp 0", "48x128", "-metadata:s:v rotate=90"}}) {
        const std::string path = fFolder.Path(movie.name);
        ASSERT_EQ(RunProgram({"sh", "-c",
                              "ffmpeg -v error -f lavfi -i testsrc2=s=" + std::string(movie.stored) +
                                  ":d=0.2 -vf setsar=" + movie.shape + " -c:v " + movie.codec + " \"$0.mov\"" +
                                  " && ffmpeg -v error -i \"$0.mov\" -c copy " + movie.tag + " \"$0\"",
                              path})
                      .status,
                  0);
        // FFmpeg turns first, and sizes by the pixel shape after that; the size shown is the same shape either way.
        std::string size = movie.shown;
        std::replace(size.begin(), size.end(), 'x', ':');
        const std::string players = fFolder.Path("players.png");
        ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-i", path, "-vf", "scale=" + size + ",setsar=1",
                              "-frames:v", "1", "-pix_fmt", "rgb24", players})
                      .status,
                  0);
        const std::string shown = fFolder.Path("shown.png");
        RenderDocument(path, shown, {"--size", movie.shown, "--frames", "1", "1"});
        EXPECT_GE(Psnr(Load(shown).Image(), Load(players).Image()), 30) << movie.name;
    }
}

// A movie layer played backwards, rendered on four workers: each worker read the movie with a reader of its own, and
// kept its own run of pictures for reading backwards, so four workers held four times the memory of one. They share
// one decoder now: the pictures are those of one worker, and the run is held once.
TEST_F(ExportRoads, FourWorkersReadAReversedMovieOnceBetweenThem) {
    constexpr int kFrames = 150;  // Between two key frames, which a run keeps whole.
    const std::string movie = fFolder.Path("long.mp4");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-frames:v",
                          std::to_string(kFrames), "-c:v", "libx264", "-preset", "ultrafast", "-g", "300", "-pix_fmt",
                          "yuv420p", movie})
                  .status,
              0);
    const std::string forwards = fFolder.Path("forwards.plix");
    RenderDocument(movie, forwards, {});
    std::string text = ReadWholeFile(forwards);
    const std::string setting = "reverse_movie false";
    const size_t at = text.find(setting);
    ASSERT_NE(at, std::string::npos);
    const std::string reversed = fFolder.Write("reversed.plix", text.replace(at, setting.size(), "reverse_movie true"));

    // The frames of each run, and the most memory that it took, in kB.
    const auto render = [&](const std::string& document, const char* threads, std::vector<std::string>* frames) {
        const TempDir folder;
        const ProgramResult run = RunProgram({BuildPath("tools/render_document"), document, folder.Path("f.png"),
                                              "--size", "160x90", "--threads", threads});
        EXPECT_EQ(run.status, 0) << document << " " << threads;
        for (int frame = 1; frame <= kFrames; ++frame) {
            const std::string number = std::to_string(frame);
            frames->push_back(ReadWholeFile(folder.Path("f_" + std::string(5 - number.size(), '0') + number + ".png")));
        }
        return run.peakKilobytes;
    };
    std::vector<std::string> one, four, ahead;
    render(reversed, "1", &one);
    const long reversedPeak = render(reversed, "4", &four);
    const long forwardsPeak = render(forwards, "4", &ahead);
    EXPECT_NE(one.front(), one.back());
    for (size_t frame = 0; frame < one.size(); ++frame) {
        EXPECT_FALSE(one[frame].empty()) << frame;
        EXPECT_TRUE(four[frame] == one[frame]) << frame;
    }
    // One run of the movie's pictures is 150 of 640 x 360 at 12 bits a pixel, 52 MB; four were 207 MB.
    const long runKilobytes = kFrames * 640 * 360 * 3 / 2 / 1024;
    EXPECT_LT(reversedPeak - forwardsPeak, 2 * runKilobytes);
}

// A few bytes changed in a small movie's header can say that its pixels are eight times as wide as high. A frame of
// 4096 x 1200 stretched so would be 32768 pixels wide, 150 MiB for every picture of it: it shows as stored instead.
TEST_F(ExportRoads, AMovieWhosePixelShapeWouldMakeAHugeFrameShowsAsStored) {
    const std::string made = fFolder.Path("made.mov");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=4096x1200:d=0.1", "-vf", "setsar=2",
                          "-c:v", "mjpeg", "-q:v", "3", made})
                  .status,
              0);
    // The container's pixel shape, "pasp": its size, its name, then the width and the height of a pixel.
    std::string bytes = ReadWholeFile(made);
    const size_t shape = bytes.find("pasp");
    ASSERT_NE(shape, std::string::npos);
    ASSERT_EQ(bytes.substr(shape + 4, 8), std::string("\0\0\0\2\0\0\0\1", 8));
    bytes[shape + 7] = 8;
    const std::string damaged = fFolder.Write("damaged.mov", bytes);
    ASSERT_EQ(
        RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=sample_aspect_ratio", "-of", "csv=p=0", damaged})
            .output,
        "8:1\n");

    const std::string stored = fFolder.Path("stored.png");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-i", damaged, "-vf", "scale=1024:300,setsar=1", "-frames:v",
                          "1", "-pix_fmt", "rgb24", stored})
                  .status,
              0);
    const std::string shown = fFolder.Path("shown.png");
    RenderDocument(damaged, shown, {"--size", "1024x300", "--frames", "1", "1"});
    EXPECT_GE(Psnr(Load(shown).Image(), Load(stored).Image()), 30);
}

// A movie given alone plays at its own rate, as the window opens it: the document was made at 30 frames a second, so a
// movie of 24 gained a fifth more frames, each shown twice or once.
TEST_F(ExportRoads, AMovieGivenAloneKeepsItsFrameRate) {
    for (const char* rate : {"24", "25"}) {
        SCOPED_TRACE(rate);
        const std::string movie = fFolder.Path("movie.mp4");
        ASSERT_EQ(
            RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        std::string("testsrc2=s=64x48:d=2:r=") + rate, "-c:v", "libx264", "-pix_fmt", "yuv420p", movie})
                .status,
            0);
        const std::string exported = fFolder.Path("exported.mp4");
        RenderDocument(movie, exported, {});
        const ProgramResult probed =
            RunProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
                        "stream=r_frame_rate,nb_read_frames:format=duration", "-of", "csv=p=0", exported});
        EXPECT_EQ(probed.output, std::string(rate) + "/1," + std::to_string(2 * std::stoi(rate)) + "\n2.000000\n");
    }
}
