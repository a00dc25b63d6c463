/*
 * Checks the shape effects in two ways: directly on a small image through Preview, and on a box in
 * a document through Use, Render and At. Make builds an effect from its number and gives it the
 * texture or sizes it needs, so loops can run over the kinds without knowing them. BlockOf and
 * Read turn an effect into text and back for a chosen file version. Expected pixels are mostly
 * worked out from the geometry, while other tests compare two pictures or only require that
 * damaged input is survived. The crayon needs a brush in the global list, which the fixture puts
 * there and removes again.
 */
#include "engine/draw/x_graphics.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/skeleton/skeleton.h"
#include "engine/style/effects/ss_crayon.h"
#include "engine/style/effects/ss_gradient.h"
#include "engine/style/effects/ss_gradient2.h"
#include "engine/style/effects/ss_halo.h"
#include "engine/style/effects/ss_shaded.h"
#include "engine/style/effects/ss_shadow.h"
#include "engine/style/effects/ss_sketchy.h"
#include "engine/style/effects/ss_soft.h"
#include "engine/style/effects/ss_splotchy.h"
#include "engine/style/effects/ss_texture.h"
#include "engine/style/effects/ss_texture2.h"
#include "engine/style/m_brush.h"
#include "engine/style/shape_style_factory.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"
#include "tests/engine/support/damage.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"

namespace {

using testing::ElementsAre;

constexpr rgb_color kFill = {200, 120, 40, 255};

std::string BlockOf(M_ShapeStyle& effect, int version = gProjFileVersion) {
    TextStream stream(Medium::Disk, version);
    effect.Save(&stream, nullptr);
    return stream.Contents();
}

// The version must be the one the block was saved for, because it decides which fields are
// expected. False means that Load refused the block.
bool Read(M_ShapeStyle& effect, const std::string& block, int version = gProjFileVersion) {
    TextStream stream(block, Medium::Disk, version);
    return effect.Load(&stream, nullptr, nullptr);
}

class Effects : public MediaScene {
protected:
    Effects() {
        // A grainy disc, dark where it paints.
        const QK_BaseImage stamp = RandomImage(32, 32);
        // The middle of 32 pixels is 15.5, so the disc of radius 15 stays just inside the picture.
        // White outside it leaves no ink, since a brush takes its ink from darkness.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint8_t level = std::hypot(x - 15.5, y - 15.5) < 15 ? stamp.Row32(y)[x].r : 255;
                // Pixels in a row hold alpha first, unlike rgb_color, which holds it last.
                stamp.Row32(y)[x] = {255, level, level, level};
            }
        }
        // Saved under the name the crayon looks for, so that it finds this brush in the global
        // list.
        VexoGlobals::BrushList.emplace_back(std::make_unique<M_Brush>())
            ->Load(fFiles.Picture(SS_Crayon::kBrushName, stamp).c_str());
    }
    ~Effects() override { VexoGlobals::BrushList.clear(); }

    /// A new effect that has what it needs to draw.
    std::unique_ptr<M_ShapeStyle> Make(int styleID) {
        auto effect = CreateShapeStyle(styleID);
        // A null from the factory passes through all three casts unharmed, as dynamic_cast of null
        // gives null.
        if (auto* texture = dynamic_cast<TextureEffect*>(effect.get()))
            texture->fPath = fTexture;
        // These two are sized for a larger frame.
        if (auto* sketchy = dynamic_cast<SS_Sketchy*>(effect.get()))
            sketchy->fRadius = 0.015f;
        if (auto* shadow = dynamic_cast<SS_Shadow*>(effect.get()))
            shadow->fOffset.SetValue(0, 0.04f);
        return effect;
    }

    template <class Effect>
    Effect& Use() {
        // The temporary is made only to ask for its number. The cast below relies on the factory
        // returning that same class. A second call replaces the effect, so a reference from an
        // earlier call must not be used afterwards.
        fBox.fMyStyle.fFillEffect = Make(Effect().StyleID());
        return static_cast<Effect&>(*fBox.fMyStyle.fFillEffect);
    }

    /// Runs the effect as an editor's preview does, on a square from 30 to 69 in a window from 20 to 79.
    QK_BaseImage Preview(M_ShapeStyle& effect, const QK_BaseImage& scratch = QK_BaseImage(100, 100)) {
        const QK_Rect window(20, 20, 79, 79);
        QK_BaseImage image(100, 100);
        // The surroundings get the fill's colour at alpha 0, so a pixel there has to be judged by
        // its alpha and not by its colour.
        QK_ImageOps::FillRect(image, window, {kFill.r, kFill.g, kFill.b, 0});
        QK_ImageOps::FillRect(image, {30, 30, 69, 69}, kFill);
        XGraphics g;
        g.AttachToImage(image);
        g.SetViewMode(VIEW_MODE_VECTOR);
        g.BeginDraw();
        g.SetColor(kWhite);
        QK_BBox box;
        box.AccumulatePoint(QK_Vector3(-0.4f, -0.4f, 0));
        box.AccumulatePoint(QK_Vector3(0.4f, 0.4f, 0));
        // The view shares the image's pixels, so what the effect writes through it is in the image
        // that is returned.
        const QK_image view = image.View(window);
        effect.Process2(&g, &view, window, box, scratch, &fDoc, nullptr, 1, nullptr, true);
        return image;
    }

    const std::string fTexture = fFiles.Quadrants("texture.png", 32, 32);
    MeshLayer& fLayer = AddLayer();
    M_Shape& fBox = AddBox(fLayer, {-0.5f, -0.5f}, 1, kFill);
};

TEST_F(Effects, EveryKindComesBackFromItsBlockAndSurvivesDamage) {
    std::mt19937 random(3);
    for (int id = 0; id < kShapeStyleCount; ++id) {
        SCOPED_TRACE(id);
        const auto effect = Make(id);
        ASSERT_EQ(effect->StyleID(), id);
        // Keys go to frames 3, 4, 5 and so on, a different one for each channel, so channels
        // swapped on saving or loading would change the text.
        for (int channel = 0; channel < effect->CountChannels(); ++channel)
            effect->GetChannel(channel)->AddKey(3 + channel);

        // The older block only has to load. It need not give the same text again, because the
        // older format holds fewer fields for some kinds.
        for (const int version : {37, gProjFileVersion}) {
            const auto copy = CreateShapeStyle(id);
            ASSERT_TRUE(Read(*copy, BlockOf(*effect, version), version));
            if (version == gProjFileVersion) {
                EXPECT_EQ(BlockOf(*copy), BlockOf(*effect));
            }
        }
        for (int i = 0; i < 12 && id != kStyleCrayon; ++i) {
            const auto damaged = CreateShapeStyle(id);
            // A damaged block may be refused or accepted. An accepted one must also be drawable at
            // a frame that has keys, whatever values it now holds.
            if (Read(*damaged, Damaged(BlockOf(*effect), random))) {
                damaged->SetCurFrame(3);
                Preview(*damaged);
            }
        }
    }
    EXPECT_EQ(CreateShapeStyle(kShapeStyleCount), nullptr);
}

TEST_F(Effects, OlderFilesHoldPlainValuesAndAnotherBlur) {
    SS_Shaded shaded;
    shaded.fThreshold = true;
    // The fields are angle, offset, blur, colour and the shadow-only flag. The block has no
    // threshold, so the value set before loading stays.
    ASSERT_TRUE(Read(shaded, "1.5 0.25 0.125 10 20 30 40 true", 15));
    shaded.SetCurFrame(0);
    EXPECT_EQ(shaded.Padding(), 0.25f);
    EXPECT_FLOAT_EQ(shaded.fBlur.value, VexoGlobals::ConvertOldBlurToNew(0.125f));
    EXPECT_EQ(shaded.fColor.value, (rgb_color{10, 20, 30, 40}));
    EXPECT_TRUE(shaded.fShadowOnly && shaded.fThreshold);

    // Saving for version 37 converts values for the older format. The repeated save shows that the
    // effect itself is left as it was.
    const std::string before = BlockOf(shaded);
    EXPECT_NE(BlockOf(shaded, 37), before);
    EXPECT_EQ(BlockOf(shaded), before);

    SS_Texture2 texture;
    texture.fThroughAlpha = true;
    EXPECT_EQ(BlockOf(texture), "\"\" 0 true \"\" ");
    // Version 37 ends after the second field, and the missing flag is reset to false. The same
    // short text is refused when read as the current version.
    ASSERT_TRUE(Read(texture, "\"\" 1", 37));
    EXPECT_FALSE(texture.fThroughAlpha);
    EXPECT_FALSE(Read(texture, "\"\" 1"));
}

TEST_F(Effects, AllWorkInsideTheirWindowWhateverTheScratchHeld) {
    for (int id = 0; id < kStyleVertexGradient; ++id) {
        SCOPED_TRACE(id);
        const auto effect = Make(id);
        // Otherwise two runs of the crayon would differ and the comparison below would fail.
        if (id == kStyleCrayon)
            static_cast<SS_Crayon&>(*effect).fReduceRandomness = true;
        // RandomImage gives the same picture on each call, so this one is an untouched copy of the
        // scratch image to compare with after the run.
        const QK_BaseImage noise = RandomImage(100, 100);
        const QK_BaseImage scratch = RandomImage(100, 100);
        const QK_BaseImage image = Preview(*effect, scratch);
        // The second run gets an empty scratch image. A difference would mean that the effect
        // reads scratch pixels before writing them.
        EXPECT_EQ(MaxDifference(image, Preview(*effect)), 0);
        M_ShapeStyle none;
        EXPECT_GT(MaxDifference(image, Preview(none)), 0);

        // The window ends at 79, so these are the columns to its right and the rows below it.
        for (const QK_Rect outside : {QK_Rect(80, 0, 99, 99), QK_Rect(0, 80, 99, 99)}) {
            const QK_image views[] = {scratch.View(outside), noise.View(outside), image.View(outside)};
            EXPECT_EQ(MaxDifference(&views[0], &views[1]), 0);
            EXPECT_FALSE(QK_ImageOps::HasNonZeroAlpha(&views[2]));
        }
    }
}

TEST_F(Effects, LightAndEdgesFallWhereTheyShould) {
    constexpr float kTenPixels = 0.05f;
    const auto across = [&](M_ShapeStyle&& effect) {
        const QK_BaseImage image = Preview(effect);
        std::vector<rgb_color> colors;
        // Columns on both sides of each edge: the square covers 30 to 69, and a band of ten pixels
        // ends between 39 and 40 or between 79 and 80. Transparent pixels are taken as white
        // because they may keep a leftover colour.
        for (const int x : {29, 30, 39, 40, 69, 70, 79})
            colors.push_back(ColorAt(image, x, 50).a == 0 ? kWhite : ColorAt(image, x, 50));
        return colors;
    };
    // At angle 0 the shade covers the left ten columns, 30 to 39, and stays inside the square.
    EXPECT_THAT(across(SS_Shaded(0, kTenPixels, 0, kBlue)),
                ElementsAre(kWhite, kBlue, kBlue, kFill, kFill, kWhite, kWhite));
    // At half a turn the shadow falls ten pixels to the right, so it shows at 70 to 79, while the
    // fill hides the rest.
    EXPECT_THAT(across(SS_Shadow(kPiF, kTenPixels, 0, kBlue)),
                ElementsAre(kWhite, kFill, kFill, kFill, kFill, kBlue, kBlue));
    EXPECT_THAT(across(SS_Halo(kTenPixels, 0, kBlue, false)),
                ElementsAre(kWhite, kBlue, kBlue, kFill, kBlue, kWhite, kWhite));
    // With the flag set the middle becomes transparent and only the rim is left.
    EXPECT_THAT(across(SS_Halo(kTenPixels, 0, kBlue, true)),
                ElementsAre(kWhite, kBlue, kBlue, kWhite, kBlue, kWhite, kWhite));

    SS_Soft soft(0.015f);
    const QK_BaseImage feathered = Preview(soft);
    // Columns 29 and 30 lie equally far from the edge on either side, so a symmetrical feather
    // gives alphas that add up to full.
    EXPECT_NEAR(ColorAt(feathered, 29, 50).a + ColorAt(feathered, 30, 50).a, 255, 6);
    EXPECT_GT(ColorAt(feathered, 29, 50).a, 64);
}

TEST_F(Effects, KeyedSettingsFollowTheLayersFrameAndComeBackWithTheDocument) {
    fBox.fMyStyle.SetShadow(kPiF, 0, 0, kBlue);
    // The layer is shifted by 5, so document frame 5 is its frame 10, where this key stands. An
    // offset of 0.1 moves the shadow by 0.2 in layer units, which puts the right edge at 0.5 + 0.2
    // = 0.7, between the two points read below.
    static_cast<SS_Shadow&>(*fBox.fMyStyle.fFillEffect).fOffset.SetValue(10, 0.1f);
    fLayer.SetTimingOffset(5);
    fDoc.SetCurFrame(5);
    Render();
    EXPECT_EQ(At(0.69f, 0), kBlue);
    EXPECT_EQ(At(0.71f, 0), kWhite);
    EXPECT_EQ(DocumentText(*Reloaded(fDoc)), DocumentText(fDoc));
}

TEST_F(Effects, GradientsRunBetweenTheHandles) {
    auto& gradient = Use<SS_Gradient2>();
    const QK_Vector2 start = fBox.EffectHandle1();
    const QK_Vector2 along = fBox.EffectHandle2() - start;
    const QK_Vector2 aside = along.GetOrthogonal();
    const struct {
        SS_Gradient2::Type type;
        QK_Vector2 offset;
        int level;
    } cases[] = {
        {SS_Gradient2::kLinear, along * 0.5f + aside * 0.3f, 128},
        {SS_Gradient2::kLinear, along * -0.5f, 255},
        {SS_Gradient2::kReflected, along * -0.25f, 191},
        {SS_Gradient2::kRadial, aside * 0.75f, 64},
        {SS_Gradient2::kAngle, aside * 0.5f, 191},
        {SS_Gradient2::kAngle, along * 0.7f + aside * 0.04f, 253},
        {SS_Gradient2::kAngle, along * 0.7f - aside * 0.04f, 2},
    };
    // Red falls from 255 at the first handle to 0 at the second. Linear ignores the sideways part
    // and clamps behind the start; reflected gives 255 * 0.75 = 191 there. The angle type loses a
    // quarter in a quarter turn, also 191, and has its seam along the handles: 253 on one side, 2
    // on the other.
    for (const auto& [type, offset, level] : cases) {
        gradient.fGradientType = type;
        Render();
        EXPECT_NEAR(At(start.x + offset.x, start.y + offset.y).r, level, 8) << type;
    }

    gradient.PurgeEntries();
    // A single fully transparent entry: blended over the fill it changes nothing, but with
    // fThroughAlpha its alpha cuts the shape away and the white background shows.
    gradient.AddEntry(0, {0, 0, 255, 0});
    Render();
    EXPECT_EQ(At(0, 0), kFill);
    gradient.fThroughAlpha = true;
    Render();
    EXPECT_EQ(At(0, 0), kWhite);

    Use<SS_Gradient>();
    Render();
    EXPECT_GT(At(0, 0.45f).r, 220);
    EXPECT_LT(At(0, -0.45f).r, 35);
}

TEST_F(Effects, TexturesMoveWithTheLayerAndBendWithItsBones) {
    // Reads the four quarters in the order top left, top right, bottom left, bottom right, which
    // is the texture's red, green, blue, black.
    const auto corners = [&](float x) {
        Render();
        return std::vector{At(x - 0.2f, 0.2f), At(x + 0.2f, 0.2f), At(x - 0.2f, -0.2f), At(x + 0.2f, -0.2f)};
    };
    fLayer.fTranslation.SetValue(0, QK_Vector3(0.4f, 0, 0));
    Use<SS_Texture>().fFillMode = 1;
    EXPECT_THAT(corners(0.4f), ElementsAre(kRed, kGreen, kBlue, kBlack));
    Use<SS_Texture2>();
    EXPECT_THAT(corners(0.4f), ElementsAre(kRed, kGreen, kBlue, kBlack));

    auto& rig = AddLayer<BoneLayer>();
    M_Bone* bone = rig.Skeleton()->AddBone(0);
    bone->fAnimAngle.SetValue(0, 0);
    bone->fAnimAngle.SetValue(5, kPiF / 2);
    fLayer.fTranslation.SetValue(0, QK_Vector3());
    rig.AddLayer(fDoc.RemoveLayer(&fLayer), true);
    // Binds each point to the bones, so that the layer bends with the rig.
    for (const auto& point : fLayer.VectorMesh()->Points())
        point->fParent = kFlexiBoundLayer;
    fDoc.SetCurFrame(5);
    // The bone has made a quarter turn anticlockwise by frame 5, so the top right green is now at
    // the top left.
    EXPECT_THAT(corners(0), ElementsAre(kGreen, kBlack, kRed, kBlue));
}

/// A texture lies with its texels' middles where their places are: the middle of a repeating texture of a red texel
/// beside a green one, at the effect's centre, blends the two half and half in the export, where it showed the green
/// texel's middle, half a texel off. The view shows a texel under half alpha faintly over the fill, as the export
/// does, where it left it out.
TEST_F(Effects, ATextureLiesOnItsTexelsMiddlesAndTheViewShowsItsFaintTexels) {
    QK_BaseImage pair(2, 1);
    pair.Row32(0)[0] = {255, 255, 0, 0};
    pair.Row32(0)[1] = {255, 0, 255, 0};
    for (const bool legacy : {false, true}) {
        TextureEffect& texture = legacy ? static_cast<TextureEffect&>(Use<SS_Texture>()) : Use<SS_Texture2>();
        texture.fPath = fFiles.Picture("pair.png", pair);
        Render();
        const rgb_color middle = At(0, 0);
        EXPECT_NEAR(middle.r, 128, 24) << legacy;
        EXPECT_NEAR(middle.g, 128, 24) << legacy;
    }

    const rgb_color faint = {0, 0, 255, 96};
    Use<SS_Texture2>().fPath = fFiles.Picture("faint.png", SolidImage(8, 8, faint));
    Render();
    const rgb_color exported = At(0, 0);
    // Alpha 96 leaves 1 - 96 / 255 = 0.62 of the fill's red: 200 * 0.62 is about 125.
    EXPECT_NEAR(exported.r, 125, 4);
    Draw(fLayer, kDrawCurrent);
    const rgb_color seen = At(0, 0);
    EXPECT_NEAR(seen.r, exported.r, 4);
    EXPECT_NEAR(seen.b, exported.b, 4);
}

TEST_F(Effects, AMovieTextureFollowsTheDocumentsTime) {
    Use<SS_Texture2>().fPath = fFiles.NumberedMovie("a.mov", 10, 30);
    fDoc.SetFps(24);
    // The movie runs at 30 frames a second and the document at 24. Frame 2 is movie frame 2.5,
    // shown as 3; frame 5 is 6.25, shown as 6; frame 50 lies past the end and holds the last
    // picture, 9. Green is 20 times the picture's number.
    for (const auto& [frame, shown] : {std::pair(2, 3), {5, 6}, {7, 9}, {50, 9}}) {
        fDoc.SetCurFrame(frame);
        Render();
        EXPECT_NEAR(At(0, 0).g, 20 * shown, 1);
    }
}

TEST_F(Effects, ATextureIsRepointedOnlyWhenItsCopyExists) {
    auto& texture = Use<SS_Texture2>();
    // The copy cannot be made in a folder that does not exist, so the path has to stay on the
    // original.
    EXPECT_FALSE(texture.GatherMediaFiles(&fDoc, fFiles.Path("no/such/folder").c_str(), nullptr));
    EXPECT_EQ(texture.fPath.Std(), fTexture);
    const TempDir project;
    EXPECT_TRUE(fDoc.GatherMediaFiles(project.Path().c_str(), nullptr));
    EXPECT_EQ(ReadWholeFile(project.Path(texture.fPath.Std())), ReadWholeFile(fTexture));
}

TEST_F(Effects, CrayonStrokesVaryUnlessHeldAndSizesOfZeroDrawNothing) {
    SS_Crayon crayon;
    EXPECT_GT(MaxDifference(Preview(crayon), Preview(crayon)), 0);
    crayon.fLineWidth.SetValue(0, 0);
    // The crayon replaces the fill, so without strokes even the square is gone. The splotches
    // below work on the fill and leave it as it was.
    EXPECT_FALSE(QK_ImageOps::HasNonZeroAlpha(Preview(crayon)));

    SS_Splotchy splotchy;
    splotchy.fScale = 0;
    M_ShapeStyle none;
    EXPECT_EQ(MaxDifference(Preview(splotchy), Preview(none)), 0);
}

TEST_F(Effects, AGradientFillsAWindowOnePixelHigh) {
    for (const bool radial : {false, true}) {
        SS_Gradient gradient;
        gradient.fRadial = radial;
        // With both ends red, each valid position between them gives red, so the check depends
        // only on the single row being handled.
        gradient.fColor1.SetValue(0, kRed);
        gradient.fColor2.SetValue(0, kRed);
        const QK_BaseImage image = SolidImage(40, 1, kFill);
        const QK_BaseImage scratch(40, 1);
        gradient.Process(image, QK_Rect(0, 0, 39, 0), scratch, &fDoc, 1);
        EXPECT_EQ(ColorAt(image, 20, 0), kRed) << radial;
    }
}

TEST_F(Effects, ContactSheet) {
    constexpr int kColumns = 7;
    // Two rows of seven hold 14 kinds; more kinds need another row.
    const QK_BaseImage sheet(200 * kColumns, 200 * 2);
    for (int id = 0; id < kShapeStyleCount; ++id) {
        VectorScene scene;
        MeshLayer& layer = scene.AddLayer();
        const bool onLine = id == kStyleSketchy || id == kStyleAngledPen;
        M_Shape& disc = AddDisc(layer, {0, 0}, 0.8f, kFill, onLine ? 0.03f : 0.01f);
        // The vertex gradient takes its colours from the points, so instead of an effect the loop
        // below colours points 0, 3 and 6.
        if (id != kStyleVertexGradient)
            (onLine ? disc.fMyStyle.fLineEffect : disc.fMyStyle.fFillEffect) = Make(id);
        for (int i = 0; id == kStyleVertexGradient && i < 3; ++i) {
            M_Point& point = *layer.VectorMesh()->GetPoint(3 * i);
            point.fColored = true;
            point.fColor.SetValue(0, std::array{kRed, kGreen, kBlue}[i]);
        }
        QK_ImageOps::Blit(scene.Render(), sheet, 200 * (id % kColumns), 200 * (id / kColumns));
        EXPECT_GT(scene.CountInked(), 10000) << id;
    }
    DumpImage(sheet, "shape_effects");
}

}  // namespace
