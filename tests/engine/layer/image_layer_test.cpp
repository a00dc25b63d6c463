/*
 * Checks picture and movie layers chiefly through the pixels that they produce. The tests write
 * pictures with known colors and movies whose frames can be told apart, add them to the fixture's
 * document and compare what comes out. Render goes through the renderer and Draw through the
 * canvas, and At and CountInked then read the picture that was made last. The frame must be set on
 * the document before rendering, and a test that reads Image directly calls LoadMedia first when a
 * setting has changed. Layers added one after another lie in the same place, so loops hide or
 * remove theirs before the next turn.
 */
#include <utime.h>

#include "engine/document/document_stream.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/image/tracking_point.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/skeleton/skeleton.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"
#include "media/movie/movie_formats.h"
#include "tests/engine/support/damage.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/support/run_program.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The Quadrants pictures are red and green above, blue and black below. Four samples in reading
// order therefore show a shift, a turn or a mirroring at once.
class PictureLayer : public MediaScene {
protected:
    /// In reading order, about a place.
    std::vector<rgb_color> Around(float x, float y, float reach = 0.2f) const {
        // Y points up in the document, so the upper row is at y + reach.
        return {At(x - reach, y + reach), At(x + reach, y + reach), At(x - reach, y - reach), At(x + reach, y - reach)};
    }

    // The corners go in just as given, without sorting them, so that a test can also pass them the
    // wrong way round.
    static void Crop(ImageLayer& layer, QK_Vector3 from, QK_Vector3 to) {
        QK_BBox box;
        box.fMin = from;
        box.fMax = to;
        layer.SetCroppingBounds(&box);
    }
};

TEST_F(PictureLayer, RendersAtItsOwnSizeAtEveryQuality) {
    ImageLayer& layer = AddImage(fFiles.Quadrants("a.png", 120, 100));
    // A pixel is 0.01 units, so 120 by 100 pixels make 1.2 by 1.
    EXPECT_FLOAT_EQ(layer.Width(), 1.2f);
    EXPECT_FLOAT_EQ(layer.Height(), 1);
    layer.SetQualityLevel(2);
    layer.fTranslation.SetValue(0, QK_Vector3(0.3f, -0.2f, 0));

    // 0 is without antialiasing, 1 with it, 2 adds the extra smoothing, and 3 is antialiased but
    // takes the nearest pixel. None may move the picture or change its size.
    for (const int quality : {0, 1, 2, 3}) {
        SCOPED_TRACE(quality);
        fOptions.fAntialias = quality > 0;
        fOptions.fExtraSmooth = quality == 2;
        layer.SetSamplingMode(quality == 3 ? SM_NEAREST : SM_BILINEAR);
        Render();
        EXPECT_THAT(Around(0.3f, -0.2f), ElementsAre(kRed, kGreen, kBlue, kBlack));
        // The picture covers 12000 pixels of the frame, and the margin allows for about one edge's
        // worth of them.
        EXPECT_NEAR(CountInked(), 120 * 100, 100);
    }

    // With an effect the layer goes through an image of its own, which is larger than the frame.
    layer.fAlpha.SetValue(0, 0.5f);
    Render();
    // The point lies in the black quarter. Black at half strength over the white ground gives 128.
    EXPECT_THAT(At(0.5f, -0.4f), IsNearColor(rgb_color{128, 128, 128}, 1));
    EXPECT_NEAR(CountInked(), 120 * 100, 100);
}

TEST_F(PictureLayer, APictureTheSizeOfTheFrameCoversEveryEdgeAlike) {
    AddImage(fFiles.Quadrants("a.png", 200, 200));
    const QK_BaseImage& frame = Render();
    ASSERT_EQ(frame.Width(), 200);
    // Rows and columns 0 and 199 are the outermost ones. A picture placed a fraction of a pixel
    // off would let the white ground shine through on one side and not on the other, which the
    // tight margin of 2 would catch.
    for (const int y : {0, 50, 150, 199}) {
        const rgb_color left = frame.Row32(y)[0].Color();
        const rgb_color right = frame.Row32(y)[199].Color();
        EXPECT_THAT(left, IsNearColor(y < 100 ? kRed : kBlue, 2)) << y;
        EXPECT_THAT(right, IsNearColor(y < 100 ? kGreen : kBlack, 2)) << y;
    }
    for (const int x : {0, 50, 150, 199}) {
        EXPECT_THAT(frame.Row32(0)[x].Color(), IsNearColor(x < 100 ? kRed : kGreen, 2)) << x;
        EXPECT_THAT(frame.Row32(199)[x].Color(), IsNearColor(x < 100 ? kBlue : kBlack, 2)) << x;
    }
}

TEST_F(PictureLayer, APictureAtItsOwnSizeOnThePixelGridIsCopiedPixelForPixel) {
    // White, with a black line one pixel wide down column 100.
    QK_BaseImage lined = SolidImage(200, 200, kWhite);
    // The rectangle includes its last column and row, so from 100 to 100 is one column.
    QK_ImageOps::FillRect(lined, {100, 0, 100, 199}, kBlack);
    ImageLayer& layer = AddImage(fFiles.Picture("lined.png", lined));
    const struct {
        const char* what;
        QK_Vector3 move;  // In pixels.
        float scale;
        bool exact;
    } cases[] = {
        {"in place", {0, 0, 0}, 1, true},
        {"moved by whole pixels", {-30, 12, 0}, 1, true},
        {"moved by half a pixel", {0.5f, 0, 0}, 1, false},
        {"scaled", {0, 0, 0}, 1.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr float kUnitsPerPixel = 0.01f;
        // The cases count in pixels, and 0.01 units make one pixel of the frame.
        layer.fTranslation.SetValue(0, c.move * kUnitsPerPixel);
        layer.fScale.SetValue(0, {c.scale, c.scale, 1});
        for (const bool antialias : {true, false}) {
            fOptions.fAntialias = antialias;
            const QK_BaseImage& frame = Render();
            // Moved by -30 pixels, the line is expected in column 70. The vertical move does not
            // matter for an upright line, and row 50 stays inside the picture.
            const int line = 100 + RoundToInt(c.move.x);
            int grey = 0;  // Filtering leaves pixels about the line neither black nor white.
            for (int x = line - 3; x <= line + 3; ++x)
                grey += ColorAt(frame, x, 50).r != 0 && ColorAt(frame, x, 50).r != 255;
            // At whole pixels no filtering may take place at all, so the line and its neighbours
            // must have their exact colors, with antialiasing and without.
            if (c.exact) {
                EXPECT_EQ(ColorAt(frame, line - 1, 50), kWhite) << antialias;
                EXPECT_EQ(ColorAt(frame, line, 50), kBlack) << antialias;
                EXPECT_EQ(ColorAt(frame, line + 1, 50), kWhite) << antialias;
            } else if (antialias) {
                // The counter-check: off the grid the line must be blended, or the exact cases
                // would prove nothing about when copying is chosen. It is asked for only with
                // antialiasing.
                EXPECT_GT(grey, 0);
            }
        }
    }
    // The last case left the picture scaled and without antialiasing, so both are set back before
    // the whole frame is compared.
    fOptions.fAntialias = true;
    layer.fTranslation.SetValue(0, {});
    layer.fScale.SetValue(0, {1, 1, 1});
    EXPECT_LE(MaxDifference(Render().Image(), lined.Image()), 1);
}

TEST_F(PictureLayer, CropsAndMirrorsAlikeInRendersAndOnTheCanvas) {
    ImageLayer& layer = AddImage(fFiles.Quadrants("a.png"));
    // The crop is measured from the picture's left and top, and its corners come in the wrong
    // order on purpose. Across, 0.25 to 1 becomes -0.25 to 0.5 about the middle; down, 0 to 0.75
    // becomes 0.5 to -0.25.
    Crop(layer, {1, 0.75f, 0}, {0.25f, 0, 0});
    EXPECT_EQ(layer.Bounds(0).fMin, QK_Vector3(-0.25f, -0.25f, 0));
    EXPECT_EQ(layer.Bounds(0).fMax, QK_Vector3(0.5f, 0.5f, 0));

    for (const bool unwrapped : {false, true}) {
        layer.SetUnwrap(unwrapped);
        for (const bool render : {false, true}) {
            SCOPED_TRACE(testing::Message() << unwrapped << render);
            render ? Render() : Draw(layer, kDrawCurrent);
            EXPECT_THAT(Around(0, 0), ElementsAre(kRed, kGreen, kBlue, kBlack));
            // Unwrapped, the picture repeats mirrored at the edges of the crop and not of the
            // whole picture. Across the edge at -0.25 the point (-0.7, -0.3) reflects (0.2, -0.2),
            // which is black. Otherwise the crop covers 75 by 75 pixels, with room for one more
            // row and column: 76 * 76 - 75 * 75 = 151 = 2 * 75 + 1.
            if (unwrapped)
                EXPECT_THAT(Around(-0.5f, -0.5f), ElementsAre(kBlack, kBlue, kGreen, kRed));
            else
                EXPECT_NEAR(CountInked(), 75 * 75, 2 * 75 + 1);
        }
    }
}

TEST_F(PictureLayer, OpenGLShowsPicturesFadedAndMoviesMoving) {
    const GLContext context(200, 200);
    ASSERT_TRUE(context.IsValid());
    XGraphics g;
    g.SetOpenGLMode(true);
    // Reads the OpenGL pixels back into fPicture, so that At and Around work on them as on the
    // other pictures.
    const auto draw = [&](ImageLayer& layer) {
        Draw(g, layer, kDrawCurrent);
        context.ReadPixels(fPicture);
    };

    ImageLayer& picture = AddImage(fFiles.Quadrants("a.png"));
    draw(picture);
    // The picture ends 0.5 from its middle, so a reach of 0.49 samples its very corners.
    EXPECT_THAT(Around(0, 0, 0.49f), ElementsAre(kRed, kGreen, kBlue, kBlack));
    picture.fAlpha.SetValue(0, 0.5f);
    draw(picture);
    EXPECT_THAT(At(0.2f, -0.2f), IsNearColor(rgb_color{128, 128, 128}, 1));

    ImageLayer& movie = AddImage(fFiles.NumberedMovie("a.mov", 5, 30));
    for (const int frame : {2, 4}) {
        fDoc.SetCurFrame(frame);
        draw(movie);
        // Document frame 1 shows the movie's first frame, so frame 2 shows the second, whose red
        // is 20, and frame 4 the fourth with 60.
        EXPECT_EQ(At(0, 0).r, 20 * (frame - 1));
    }
}

TEST_F(PictureLayer, BendsWithBonesButForAtRest) {
    auto& rig = AddLayer<BoneLayer>();
    M_Bone* bone = rig.Skeleton()->AddBone(0);
    bone->fAnimAngle.SetValue(0, 0);
    // A quarter turn between frames 0 and 5.
    bone->fAnimAngle.SetValue(5, kPiF / 2);
    auto* layer = NewLayer<ImageLayer>(fDoc, "Picture", &rig);
    layer->SetSourceImage(fFiles.Quadrants("a.png").c_str());

    Render();
    EXPECT_THAT(Around(0, 0), ElementsAre(kRed, kGreen, kBlue, kBlack));
    fDoc.SetCurFrame(5);
    for (const bool render : {false, true}) {
        render ? Render() : Draw(*layer, kDrawCurrent);
        // Turned left by a quarter, the upper left corner shows what was at the upper right:
        // green, then black, red and blue in reading order.
        EXPECT_THAT(Around(0, 0), ElementsAre(kGreen, kBlack, kRed, kBlue));
    }
    // Without a parent bone the picture stands upright again, although the bone is still turned at
    // this frame.
    layer->SetLayerParentBone(kNoParentBone);
    Render();
    EXPECT_THAT(Around(0, 0), ElementsAre(kRed, kGreen, kBlue, kBlack));
}

TEST_F(PictureLayer, ChangedPixelsAreNeverThoseOfAnotherLayer) {
    const std::string path = fFiles.Quadrants("a.png", 100, 60);
    ImageLayer& plain = AddImage(path);
    // Two layers with the same file share one set of pixels in memory. Because of that, an effect
    // has to work on a copy.
    EXPECT_EQ(AddImage(path).Image()->Bits(), plain.Image()->Bits());

    // Loads the picture afresh with one setting changed and returns its pixel near the upper left.
    // On the way it checks that the first layer, which shares the file, is still red there.
    const auto topLeftAfter = [&](const std::function<void(ImageLayer&)>& change) {
        ImageLayer& layer = AddImage(path);
        layer.UnloadImage();
        change(layer);
        layer.LoadMedia(&fDoc);
        EXPECT_EQ(ColorAt(*plain.Image(), 5, 5), kRed);
        return ColorAt(*layer.Image(), 5, 5);
    };
    EXPECT_EQ(topLeftAfter([](ImageLayer& layer) { layer.SetFadedMode(true); }).a, 128);
    // The point lies in the red quarter, and so does the pixel at (5, 5), which therefore becomes
    // transparent with it.
    EXPECT_EQ(topLeftAfter([](ImageLayer& layer) { layer.AddMaskingPoint({-0.2f, 0.2f}, 10, false); }).a, 0);
    EXPECT_EQ(topLeftAfter([](ImageLayer& layer) { layer.SetToonEffect(true, 0, 0, 0, 256, 0, 0, 0); }), kBlack);
    EXPECT_EQ(topLeftAfter([](ImageLayer& layer) { layer.Metadata()->Set("ssImageOrientation", 5); }), kBlue);
    const rgb_color gray = topLeftAfter([](ImageLayer& layer) { layer.Metadata()->Set("ImgEffect_BW", true); });
    EXPECT_EQ(gray.r, gray.g);
}

TEST_F(PictureLayer, AMasksToleranceCanBeTakenBack) {
    const QK_BaseImage pixels = SolidImage(100, 100, {100, 100, 100, 255});
    // The halves differ by 20 levels: a tolerance of 200 reaches from the left into the right
    // half, one of 5 does not.
    QK_ImageOps::FillRect(pixels, {50, 0, 99, 99}, {120, 120, 120, 255});
    ImageLayer& layer = AddImage(fFiles.Picture("a.png", pixels));
    layer.AddMaskingPoint({-0.25f, 0}, 5, false);
    layer.LoadMedia(&fDoc);
    // The wide tolerance comes first. Going back to 5 must make the right half opaque again, so
    // the mask has to be worked out from the untouched pixels and not from those already masked.
    for (const int tolerance : {200, 5}) {
        layer.AdjustMaskingPointTolerance(tolerance);
        EXPECT_EQ(ColorAt(*layer.Image(), 20, 50).a, 0);
        EXPECT_EQ(ColorAt(*layer.Image(), 80, 50).a, tolerance == 5 ? 255 : 0);
    }
    layer.FinalizeMaskingPoint();
    layer.ClearMaskingPoints();
    layer.LoadMedia(&fDoc);
    // With its points cleared the picture is the file's again, to the last bit.
    EXPECT_EQ(MaxDifference(*layer.Image(), pixels), 0);
}

TEST_F(PictureLayer, ToonPreviewsMatchTheFinalPicture) {
    ImageLayer& layer = AddImage(fFiles.Quadrants("a.png"));
    layer.BeginToonPreview();
    layer.SetToonEffect(true, 0, 0, 0, 256, 0, 0, 1);
    layer.LoadMedia(&fDoc);
    // Changed while the preview is on, and the image is read right after it with no LoadMedia in
    // between. The earlier settings are unlike these, so an image that was not brought up to date
    // would fail below.
    layer.SetToonEffect(true, 216, 220, 0, 0, 0, 0, 0);
    QK_BaseImage preview;
    ASSERT_EQ(preview.CopyFrom(*layer.Image()), kResultOk);
    EXPECT_EQ(ColorAt(preview, 50, 20), kBlack) << "the edge between red and green is inked";
    EXPECT_THAT(ColorAt(preview, 20, 20), IsNearColor(kRed, 2));

    layer.EndToonPreview();
    layer.LoadMedia(&fDoc);
    // The quick way and the full way must agree exactly, or the picture would change when the user
    // lets go of the control.
    EXPECT_EQ(MaxDifference(*layer.Image(), preview), 0);
}

TEST_F(PictureLayer, APictureThatDoesNotLoadShowsAPlaceholderAndKeepsItsPath) {
    std::vector<rgb_color> centers;
    // One file does not exist, the other exists but holds no picture.
    for (const std::string& path : {fFiles.Path("gone.png"), fFiles.Write("junk.png", "not a picture")}) {
        ImageLayer& layer = AddImage(path);
        Render();
        centers.push_back(At(0, 0));
        // Only the first is missing media. The junk file is there, so looking for it elsewhere
        // would not help.
        EXPECT_EQ(layer.IsMissingMedia(), centers.size() == 1);
        // The path must survive saving and reading, or a picture that is away for a while would be
        // lost to the document.
        EXPECT_THAT(DocumentText(*Reloaded(fDoc)), HasSubstr("image \"" + path + "\""));
    }
    EXPECT_NE(centers[0], kWhite);
    EXPECT_NE(centers[0], centers[1]);
}

TEST_F(PictureLayer, AFittedPictureIsDrawnAlikeBeforeSavingAndAfterOpening) {
    // Stripes one pixel wide, where a shape a float step off moves the sampling onto other pixels, at their own size
    // in a story 1080 high.
    fDoc.SetShape(1440, 1080);
    // The frame's picture has to grow with the document, so that one pixel of the stripes is one
    // pixel of the frame.
    ASSERT_EQ(fPicture.Initialize(1440, 1080, 32), kResultOk);
    for (const auto& [width, height] : {std::pair{1000, 700}, {333, 999}, {1280, 719}, {701, 300}}) {
        SCOPED_TRACE(testing::Message() << width << " by " << height);
        QK_BaseImage stripes = SolidImage(width, height, kWhite);
        // Black on the even columns and white on the odd ones: sampling that slips by a pixel
        // turns one into the other.
        for (int x = 0; x < width; x += 2)
            QK_ImageOps::FillRect(stripes, {x, 0, x, height - 1}, kBlack);
        ImageLayer& layer = AddImage(fFiles.Picture("stripes.png", stripes));
        QK_BaseImage before;
        ASSERT_EQ(before.CopyFrom(Render()), kResultOk);
        float shape[2];
        layer.GetShape(&shape[0], &shape[1]);

        const std::unique_ptr<VexoDoc> reopened = Reloaded(fDoc);
        float readShape[2];
        static_cast<ImageLayer*>(reopened->Layer(0))->GetShape(&readShape[0], &readShape[1]);
        // Compared exactly and not nearly: the shape must come back from the text as the very same
        // floats.
        EXPECT_EQ(shape[0], readShape[0]);
        EXPECT_EQ(shape[1], readShape[1]);
        fOptions.fDoc = reopened.get();
        QK_BaseImage after(1440, 1080);
        fOptions.fImage = &after;
        VexoRenderMgr manager;
        manager.SetOptions(&fOptions);
        // A tick does part of the work and returns false once the picture is finished.
        while (manager.Tick()) {
        }
        EXPECT_EQ(MaxDifference(before.Image(), after.Image()), 0);
        // Taken away so that the next size is drawn and saved alone, and is again layer 0.
        fDoc.RemoveLayer(&layer);
    }
}

TEST_F(PictureLayer, UndoAndChangesOnDiskBringTheRightPixels) {
    const std::string path = fFiles.Picture("a.png", SolidImage(50, 50, kRed));
    ImageLayer& layer = AddImage(path);
    const auto shown = [&] {
        Render();
        return At(0, 0);
    };
    // Three edits that each lead to other pixels: another file, an effect, and a mask that removes
    // the red.
    const std::function<void()> edits[] = {
        [&] { layer.SetSourceImage(fFiles.NumberedMovie("a.mov", 3, 30).c_str()); },
        [&] { layer.SetToonEffect(true, 0, 0, 0, 256, 0, 0, 0); },
        [&] {
            layer.AddMaskingPoint({0, 0}, 10, false);
        },
    };
    for (const auto& edit : edits) {
        // Recorded before the edit, as that is the state Undo returns to.
        fDoc.PrepUndo(&layer);
        edit();
        EXPECT_NE(shown(), kRed);
        fDoc.Undo();
        EXPECT_EQ(shown(), kRed);
    }

    fFiles.Picture("a.png", SolidImage(50, 50, kBlue));
    // File times may be no finer than a second, and the test rewrites the file faster than that. A
    // time set 10 seconds ahead makes the change visible for certain.
    const utimbuf later = {time(nullptr) + 10, time(nullptr) + 10};
    utime(path.c_str(), &later);
    // Rendering alone does not look at the disk; the new pixels come once the external files are
    // checked.
    EXPECT_EQ(shown(), kRed);
    fDoc.UpdateExternalDependencies(false);
    EXPECT_EQ(shown(), kBlue);

    // Nor does something else that still shows the old pixels, as a texture or a layer of another document may, keep
    // them for this layer.
    ImageLayer elsewhere;
    ASSERT_EQ(elsewhere.ReplaceSourceImage(path.c_str()), kResultOk);
    fFiles.Picture("a.png", SolidImage(50, 50, kGreen));
    // Ahead of the time given to the blue picture, so that this counts as one more change.
    const utimbuf latest = {time(nullptr) + 20, time(nullptr) + 20};
    utime(path.c_str(), &latest);
    fDoc.UpdateExternalDependencies(false);
    EXPECT_EQ(shown(), kGreen);

    // The old pixels that the other still shows have no file any more: a layer that names no picture gets its
    // placeholder, not them.
    layer.SetVisible(false);
    // The first layer is hidden, so what shows is the one without a path. Blue would mean that its
    // empty path had matched pixels whose file has since changed.
    AddImage("");
    EXPECT_NE(shown(), kBlue);
}

TEST_F(PictureLayer, ItsBlockSurvivesSavingAndDamage) {
    ImageLayer& layer = AddImage(fFiles.Quadrants("a.png"));
    layer.SetUnwrap(true);
    // Different numbers throughout, so that two values swapped in writing or reading would show.
    layer.SetToonEffect(true, 1, 2, 3, 4, 5, 6, 7);
    layer.AddMaskingPoint({0.25f, 0.5f}, 12, true);
    Crop(layer, {0.25f, 0, 0}, {1, 0.5f, 0});
    layer.LoadMedia(&fDoc);
    layer.AddTrackingPoint({10, 20}, 3)->fCompareRadius = 5;

    const std::string text = SavedText(layer);
    EXPECT_THAT(text, HasSubstr("num_masking_points 1\n\t\t0.25 0.5 12 true\n\tnum_tracking_points 1\n"
                                "\t\"TrackPoint 1\" 5 16 1000003 false 5 true 3 3 3 10 20 10 20 10 20\n"));
    EXPECT_THAT(SavedText(layer, Medium::Disk, 37), Not(HasSubstr("quality_level")));

    // Reads a block into a new layer and gives null if the layer refuses it. The document is set
    // beforehand, as it is for a layer that is read as part of one.
    const auto read = [&](const std::string& block) {
        auto copy = std::make_unique<ImageLayer>();
        copy->SetDoc(&fDoc);
        TextStream stream(block);
        return copy->Load(&stream) ? std::move(copy) : nullptr;
    };
    const auto copy = read(text);
    ASSERT_TRUE(copy);
    // Equal text after a round trip covers each setting that the block holds, without listing
    // them.
    EXPECT_EQ(SavedText(*copy), text);
    EXPECT_EQ(copy->Bounds(0).fMin, layer.Bounds(0).fMin);
    // A negative count reads as no points, but an absurdly large one must be refused instead of
    // being tried.
    EXPECT_THAT(SavedText(*read("{ num_tracking_points -5 }")), HasSubstr("toon_quantize 0"));
    EXPECT_FALSE(read("{ num_tracking_points 2000000000 }"));

    // The fixed seed makes the same damage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Only the picture's own part, from this word on, is damaged. What stands before it is kept
    // whole, so that reading gets as far as the part under test.
    const size_t own = text.find("\tunwrapped");
    for (int i = 0; i < 40; ++i) {
        // A damaged block may be refused. One that is accepted must leave a layer that can be
        // drawn, in both ways by turns.
        if (const auto damaged = read(text.substr(0, own) + Damaged(text.substr(own), random)))
            Draw(*damaged, i % 2 ? kDrawCurrent : kDrawOverlay);
    }
}

TEST_F(PictureLayer, GatheringCopiesEachFileOnceAndKeepsPhotoshopLayers) {
    const std::string flat = fFiles.Quadrants("a.png");
    ASSERT_EQ(
        RunProgram({"convert", flat, flat, "-depth", "8", "-type", "TrueColorAlpha", fFiles.Path("a.psd")}).status, 0);
    // The ending between the asterisks picks a layer within the Photoshop file and is not part of
    // the file's name.
    ImageLayer& layered = AddImage(fFiles.Path("a.psd*0*"));
    ImageLayer& movie = AddImage(fFiles.NumberedMovie("a.mov", 3, 30, "sine=d=0.1"));
    ImageLayer& empty = AddLayer<ImageLayer>();
    // The Photoshop file and the movie. The movie's sound is in the same file and does not count
    // again, and the empty layer adds nothing.
    EXPECT_EQ(fDoc.GetAllMediaUsed().Count(), 2);
    EXPECT_FALSE(layered.IsMissingMedia());

    const TempDir project;
    ASSERT_TRUE(fDoc.GatherMediaFiles(project.Path().c_str(), nullptr));
    // Paths become relative to the project, and the ending that picks the layer is carried over.
    EXPECT_STREQ(layered.SourceImage(), "Images/a.psd*0*");
    EXPECT_STREQ(movie.SourceImage(), "Movies/a.mov");
    EXPECT_STREQ(movie.AudioFile(), "Movies/a.mov");
    EXPECT_STREQ(empty.SourceImage(), "");
    EXPECT_EQ(ReadWholeFile(project.Path("Images/a.psd")), ReadWholeFile(fFiles.Path("a.psd")));
    // The sound went along with the movie, so no folder is made for it.
    EXPECT_FALSE(QK_Path(project.Path("Audio")).DirExists());
}

TEST_F(PictureLayer, ContactSheet) {
    const std::string photo = fFiles.Path("photo.png");
    ASSERT_EQ(RunProgram({"convert", "-seed", "3", "-size", "140x92", "plasma:", "-depth", "8", photo}).status, 0);
    auto& rig = AddLayer<BoneLayer>();
    // Two bones of length 0.7 end to end: the first starts at -0.7 and stays straight, the second
    // starts at 0 and is bent by 0.8 at frame 1.
    for (const float x : {-0.7f, 0.0f}) {
        M_Bone* bone = rig.Skeleton()->AddBone(0);
        bone->fLength = 0.7f;
        bone->fAnimPos.SetValue(0, {x, 0});
        bone->fAnimAngle.SetValue(0, 0);
        bone->fAnimAngle.SetValue(1, x < 0 ? 0 : 0.8f);
    }
    fDoc.SetCurFrame(1);

    // One column of the sheet for each look. A look is applied last, so it may replace the source
    // or the parent bone that the loop has just set.
    const std::function<void(ImageLayer&)> looks[] = {
        [](ImageLayer&) {},
        [](ImageLayer& layer) {
            Crop(layer, {0.25f, 0, 0}, {0.8f, 0.7f, 0});
        },
        [](ImageLayer& layer) { layer.SetToonEffect(true, 150, 160, 96, 32, 60, 0, 6); },
        [](ImageLayer& layer) { layer.SetLayerParentBone(kBoneWarpedImage); },
        [](ImageLayer& layer) { layer.SetUnwrap(true); },
        [](ImageLayer& layer) {
            layer.AddMaskingPoint({0.1f, 0.1f}, 25, false);
        },
        [](ImageLayer& layer) { layer.fRotationY.SetValue(0, 1); },
        [](ImageLayer& layer) { layer.SetSourceImage("/no/such/picture.png"); },
    };
    // The renders go in the upper row and the canvas drawings of the same looks below them.
    const QK_BaseImage sheet(200 * std::size(looks), 2 * 200);
    int x = 0;
    for (const auto& look : looks) {
        auto* layer = NewLayer<ImageLayer>(fDoc, "Photo", &rig);
        layer->SetSourceImage(photo.c_str());
        layer->SetLayerParentBone(kNoParentBone);
        look(*layer);
        QK_ImageOps::Blit(Render(), sheet, x, 0);
        const int rendered = CountInked();
        QK_ImageOps::Blit(Draw(*layer, kDrawCurrent), sheet, x, 200);
        // A quarter of the inked pixels may differ, which lets edges vary but not a look that one
        // of the two leaves out.
        EXPECT_NEAR(CountInked(), rendered, rendered / 4) << "the canvas and the render agree, at " << x;
        layer->SetVisible(false);
        x += 200;
    }
    DumpImage(sheet, "pictures");
}

using MovieLayer = MediaScene;

TEST_F(MovieLayer, ShowsTheRightFrameAtEachDocumentFrame) {
    constexpr int kNone = -1;
    const struct {
        const char* name;
        std::function<void(ImageLayer&)> setUp;
        // Document frame 1 shows the movie's first frame, and frame 0 in the plain case shows it
        // as well, hence the doubled 0.
        std::vector<int> shown;  // From document frame 0 on.
    } cases[] = {
        {"plain", [](ImageLayer&) {}, {0, 0, 1, 2, 3, kNone}},
        {"half speed", [](ImageLayer& layer) { layer.SetMovieFps(5); }, {0, 0, 1, 1, 2, 2, 3, 3, kNone}},
        {"looped", [](ImageLayer& layer) { layer.SetMovieLooping(true); }, {0, 0, 1, 2, 3, 0, 1}},
        {"reversed", [](ImageLayer& layer) { layer.SetReverseMovie(true); }, {3, 3, 2, 1, 0, kNone}},
        {"reversed and looped",
         [](ImageLayer& layer) {
             layer.SetReverseMovie(true);
             layer.SetMovieLooping(true);
         },
         {3, 3, 2, 1, 0, 3, 2, 1, 0, 3}},
        {"late", [](ImageLayer& layer) { layer.SetTimingOffset(-2); }, {kNone, kNone, kNone, 0, 1, 2, 3, kNone}},
        {"late and persistent",
         [](ImageLayer& layer) {
             layer.SetTimingOffset(-2);
             layer.SetPersistentMovieFrames(true, true);
         },
         {0, 0, 0, 0, 1, 2, 3, 3, 3}},
        {"restarted", [](ImageLayer& layer) { layer.fJumpToFrame.SetValue(4, 0); }, {0, 0, 1, 2, 0, 1}},
    };
    const std::string path = fFiles.NumberedMovie("a.mov", 4, 10);
    // At the movie's own rate one document frame is one movie frame. At half speed, frame 4 is 3 *
    // 5 / 10 = 1.5 frames into the movie, which rounds up to 2.
    fDoc.SetFps(10);
    for (const auto& [name, setUp, expected] : cases) {
        ImageLayer& layer = AddImage(path);
        EXPECT_EQ(layer.LayerDuration(), 4);
        setUp(layer);
        std::vector<int> shown;
        while (shown.size() < expected.size()) {
            fDoc.SetCurFrame(int(shown.size()));
            Render();
            // Frame n has a green of 20 * n, and adding 10 before the division rounds to the
            // nearest: 38 gives 48 / 20 = 2. White is the bare ground, where the movie shows
            // nothing.
            shown.push_back(At(0, 0) == kWhite ? kNone : (At(0, 0).g + 10) / 20);
        }
        EXPECT_EQ(shown, expected) << name;
        layer.SetVisible(false);
    }
}

TEST_F(MovieLayer, AMovieAt29Point97KeepsToItsSoundForTenMinutes) {
    // Frames stamped at 30000/1001 a second. The frame that a document frame asks for does not depend on how many
    // the file has, so a short one stands for ten minutes.
    constexpr double kStampedRate = 30000.0 / 1001;
    QK_InitMediaPlugins();  // As the program reads movies, which rounds their rate.
    ImageLayer& layer = AddImage(fFiles.Movie("ntsc.mov", "color=s=16x16:r=30000/1001,trim=end_frame=30"));
    layer.LoadImage(32, &fDoc);
    EXPECT_FLOAT_EQ(layer.MovieFps(), 30) << "read at the rounded rate";
    for (const float fps : {30.0f, 24.0f, float(kStampedRate)}) {
        fDoc.SetFps(fps);
        // At 30 frames a second this is frame 18001. Ten minutes hold 600 * 29.97 = 17982 stamped
        // frames, so a movie stepped at the rounded rate of 30 would be 18 frames ahead by then.
        const int tenMinutes = RoundToInt(600 * fps) + 1;  // Frame 1 shows the movie's first frame.
        for (const int frame : {2, tenMinutes}) {
            SCOPED_TRACE(testing::Message() << fps << " fps, frame " << frame);
            fDoc.SetCurFrame(frame);
            const double seconds = (frame - 1) / double(fps);
            EXPECT_NEAR(layer.CurMovieFrame(), RoundToInt(seconds * kStampedRate), 1) << "the clock";
            // The same document frame turned into a time in the sound. Picture and sound may each
            // be off by one frame at most, and so cannot drift apart.
            const double heard = layer.FrameToAudioTime(frame, 1 / fps);
            EXPECT_NEAR(layer.CurMovieFrame(), RoundToInt(heard * kStampedRate), 1) << "its sound";
        }
    }
}

TEST_F(MovieLayer, ItsSoundGoesWithTheMovieAndIsSharedWithCopies) {
    ImageLayer& layer = AddImage(fFiles.NumberedMovie("a.mov", 3, 30, "sine=d=1"));
    ASSERT_TRUE(layer.IsAudioType());
    // One second of sound outlasts the three frames of picture: 30 frames and one more, as the
    // movie starts at frame 1.
    EXPECT_EQ(layer.LayerDuration(), 31);

    const auto copy = CopyDocument(fDoc);
    copy->LoadMedia();
    // The same object and not equal data: a copied document does not hold the sound a second time.
    EXPECT_EQ(static_cast<ImageLayer*>(copy->Layer(0))->AudioData(), layer.AudioData());

    layer.SetSourceImage(fFiles.Quadrants("a.png").c_str());
    EXPECT_FALSE(layer.IsAudioType());
}

TEST_F(MovieLayer, TracksAPatchThatMovesThreePixelsAFrame) {
    const std::string path = fFiles.Movie("a.mov",
                                          "color=s=96x48:r=10,trim=end_frame=9,format=gbrp,geq=g=0:b=0:r='"
                                          "255*lt(abs(X-20-3*N),5)*lt(abs(Y-24),5)'");
    // At twice the movie's rate, every other step finds the patch where it was.
    for (const int stepsPerFrame : {1, 2}) {
        // At two steps for each movie frame the document asks for the same picture twice, and the
        // track must then stay put.
        fDoc.SetFps(10.0f * stepsPerFrame);
        fDoc.SetCurFrame(1);
        ImageLayer& layer = AddImage(path);
        // Placed on the middle of the patch in the movie's first frame. The patch is 9 pixels
        // wide, and its middle moves to 20 + 3 * N.
        TrackingPoint& point = *layer.AddTrackingPoint({20, 24}, 1);
        for (int frame = 2; frame <= 7; ++frame) {
            fDoc.SetCurFrame(frame);
            EXPECT_EQ(point.fAnimPos.value, QK_Vector2(20 + 3 * layer.CurMovieFrame(), 24)) << frame;
        }
        // Frame 8 is skipped, so the last key stays at 7.
        fDoc.SetCurFrame(9);
        EXPECT_EQ(point.fAnimPos.Duration(), 7) << "a jump is not tracked";

        // Returning to an earlier frame keeps the later keys; StartTracking is what drops those
        // after frame 3.
        fDoc.SetCurFrame(3);
        layer.StartTracking(&point);
        EXPECT_EQ(point.fAnimPos.Duration(), 3) << "starting again clears the track ahead";
        // One row for the single point, and null past it.
        EXPECT_EQ(layer.Channel(2, 0, &fDoc), &point.fAnimPos);
        EXPECT_EQ(layer.Channel(3, 0, &fDoc), nullptr);
        point.fSelected = true;
        layer.DeleteSelectedTrackingPoints();
        EXPECT_EQ(layer.CountTrackingPoints(), 0);
    }
}

TEST(Tracking, APointIsLostWhenItLeapsAndDriftsOnWhenItLeaves) {
    const QK_BaseImage scenery = RandomImage(200, 80);
    // The patch is the part of the scenery around column 100. Blitted at x - 100, that column
    // lands on x in a frame only 64 pixels wide.
    const auto frameWithPatchAt = [&](int x) {
        QK_BaseImage image(64, 80);
        QK_ImageOps::Blit(scenery, image, x - 100, 0);
        return image;
    };
    // The path holds the patch's x from frame 1 on, so entry i belongs to frame i + 1. TrackPoint
    // gets the new frame first and then the one before it.
    const auto follow = [&](std::vector<int> path) {
        auto point = std::make_unique<TrackingPoint>(1);
        point->fAnimPos.SetValue(1, QK_Vector2(path[0], 40));
        point->BeginTracking(1, nullptr);
        for (size_t i = 1; i < path.size(); ++i)
            point->TrackPoint(i + 1, frameWithPatchAt(path[i]), frameWithPatchAt(path[i - 1]));
        return point;
    };

    // A step of 1 pixel and then one of 12, which is too far to be found. No key is written for
    // the frame in which the point is lost.
    const auto leapt = follow({20, 21, 33});
    EXPECT_TRUE(leapt->IsLost());
    EXPECT_FALSE(leapt->fAnimPos.HasKey(3));

    // A steady 3 pixels a frame until the patch's middle is at 65, outside the frame.
    const auto left = follow({53, 56, 59, 62, 65});
    EXPECT_TRUE(left->IsLost());
    // The point keeps its last speed: 1000 frames after frame 5 it is 1000 * 3 pixels further on.
    EXPECT_EQ(left->fAnimPos.GetValue(1005), QK_Vector2(65 + 3000, 40));
}

TEST_F(PictureLayer, AScaledPictureLiesWhereItsPixelsAre) {
    // A white column and a white row, one pixel wide, across black: their middles must fall where they lie in the
    // scaled picture, whatever the sampling and the smoothing: to a quarter of a pixel, as the nearest sample of a
    // line 7.5 pixels wide can only be, where half a pixel of the picture is one pixel of the frame or more.
    QK_BaseImage lined = SolidImage(8, 8, kBlack);
    // Column 3 has its middle at 3.5 and the picture its own at 4, so the line lies 0.5 picture
    // pixels left of the centre. Row 5 has its middle at 5.5, which is 1.5 below it. At a scale of
    // 3 these are 98.5 and 104.5 in the frame.
    QK_ImageOps::FillRect(lined, {3, 0, 3, 7}, kWhite);
    QK_ImageOps::FillRect(lined, {0, 5, 7, 5}, kWhite);
    ImageLayer& layer = AddImage(fFiles.Picture("lined.png", lined));
    // Where a line's light is, in frame pixels, along the given row or column of the picture's inside.
    const auto middle = [](const QK_BaseImage& frame, int from, int to, auto light) {
        // The average of the positions weighted by their light. A pixel counts at its middle,
        // hence the 0.5; without it each result would be half a pixel too low.
        double sum = 0, weighted = 0;
        for (int at = from; at < to; ++at) {
            sum += light(frame, at);
            weighted += light(frame, at) * (at + 0.5);
        }
        return weighted / sum;
    };
    const GLContext context(200, 200);
    ASSERT_TRUE(context.IsValid());
    XGraphics openGL;
    openGL.SetOpenGLMode(true);
    for (const int mode : {SM_BILINEAR, SM_NEAREST}) {
        for (const float scale : {2.0f, 3.0f, 7.5f}) {
            layer.SetSamplingMode(mode);
            layer.fScale.SetValue(0, {scale, scale, 1});
            // The picture is centred on pixel corner (100, 100); a row away from the crossing line.
            const int from = int(std::ceil(100 - 4 * scale)), to = int(100 + 4 * scale);
            // The row crosses the picture at its second pixel row and the column near its right
            // edge, where the other white line does not add light of its own.
            const int acrossColumn = int(100 - 3 * scale), acrossRow = int(100 + 3 * scale);
            for (const bool antialias : {false, true}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " scale " << scale << " antialias " << antialias);
                fOptions.fAntialias = antialias;
                const QK_BaseImage& frame = Render();
                EXPECT_NEAR(middle(frame, from, to,
                                   [&](const QK_BaseImage& f, int x) { return ColorAt(f, x, acrossColumn).r; }),
                            100 - 0.5 * scale, 0.26);
                EXPECT_NEAR(
                    middle(frame, from, to, [&](const QK_BaseImage& f, int y) { return ColorAt(f, acrossRow, y).r; }),
                    100 + 1.5 * scale, 0.26);
            }
            // The OpenGL edit view, which filters about the middles of the pixels, shows it in the same place.
            Draw(openGL, layer, kDrawCurrent);
            context.ReadPixels(fPicture);
            EXPECT_NEAR(
                middle(fPicture, from, to, [&](const QK_BaseImage& f, int x) { return ColorAt(f, x, acrossColumn).r; }),
                100 - 0.5 * scale, 0.26)
                << "edit view, mode " << mode << " scale " << scale;
        }
    }

    // Filtered without smoothing, each pixel is the blend of the picture's pixels whose middles lie about its own.
    // The corners of the cells the picture is cut into lie on whole pixels, which bends the blend by a few levels.
    const uint8_t greys[] = {0, 90, 160, 255};
    // Four grey columns with uneven steps, so that a blend with the wrong neighbour gives a wrong
    // level.
    QK_BaseImage ramp = SolidImage(4, 2, kBlack);
    for (int x = 0; x < 4; ++x)
        QK_ImageOps::FillRect(ramp, {x, 0, x, 1}, rgb_color{greys[x], greys[x], greys[x], 255});
    ImageLayer& steps = AddImage(fFiles.Picture("ramp.png", ramp));
    layer.SetVisible(false);
    // Enlarged three times, the ramp fills columns 94 to 105 and rows 97 to 102 of the frame,
    // which is where the samples below are taken.
    steps.fScale.SetValue(0, {3, 3, 1});
    fOptions.fAntialias = false;
    const QK_BaseImage& frame = Render();
    for (int p = 0; p < 12; ++p) {
        // Turns a frame pixel into a place among the middles of the picture's pixels. For p = 5
        // that is 5.5 / 3 - 0.5 = 1.33, so the level is 90 + 70 * 0.33, about 113. The clamp keeps
        // the outermost pixels at the end levels.
        const double u = std::clamp((p + 0.5) / 3 - 0.5, 0.0, 3.0);
        // At most 2, so that k + 1 stays inside the four levels when u reaches 3.
        const int k = std::min(int(u), 2);
        const double expected = greys[k] + (greys[k + 1] - greys[k]) * (u - k);
        EXPECT_NEAR(ColorAt(frame, 94 + p, 98).r, expected, 6) << p;
    }
}

}  // namespace
