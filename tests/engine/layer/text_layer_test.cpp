/*
 * Sets texts on a layer and checks the outlines, the drawn pixels and the saved form that come of
 * them. The fixture is itself a scene with one text layer, and points the user's folder at a
 * temporary one, where tests write their own balloon documents. A test changes fParams, then calls
 * Set, which hands them to the layer and rebuilds its mesh. Drawing goes through the software
 * picture or, where a context is made first, through OpenGL and a cached picture.
 */
#include "engine/layer/text/text_layer.h"

#include <gtest/gtest.h>

#include "base/util/scope_guard.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/text/qk_word_balloon.h"
#include "engine/story/plix_utils.h"
#include "gfx/image/qk_color_ops.h"
#include "tests/engine/support/long_text.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/temp_dir.h"

namespace {

QK_BBox BoxOfShape(const M_Mesh& mesh, int shapeID) {
    QK_BBox box;
    const M_Shape& shape = *mesh.GetShape(shapeID);
    for (int index = 0; index < shape.GetNumPoints(); ++index)
        box.AccumulatePoint(mesh.GetPoint(shape.GetPoint(index))->fPos);
    return box;
}

class Text : public testing::Test, public VectorScene {
protected:
    // Runs after the members are set up, so the folder is made below the temporary one that
    // fUserFolder points to.
    Text() : VectorScene(400, 200) { QK_WordBalloon::BalloonsDir(false).CreateDirs(); }

    // Passes fParams as they stand, so the other fields must be set first. The returned mesh is
    // the layer's own and is filled anew by the next call.
    M_Mesh& Set(const char* text) {
        fParams.fText = text;
        fLayer.SetTextParams(&fParams);
        fLayer.UpdateMesh();
        return *fLayer.Mesh();
    }

    /// A disc of radius 1 with a tail at the lower left, which the action "Long" pulls down by 1.
    void WriteBalloon(const char* style, const std::vector<QK_Vector2>& region, bool holdsItself = false) {
        VectorScene balloon;
        MeshLayer& layer = balloon.AddLayer();
        AddDisc(layer, {}, 1, QK_ColorOps::Red);
        M_Point& tail = *layer.fMesh.GetPoint(5);
        tail.SetPos({-1, -1}, 0);
        tail.SetCurvature(PEAKED, 0);
        layer.ActivatePose("Long", true);
        tail.SetPos({-1, -2}, 1);
        layer.ActivatePose(nullptr, false);
        // The group is made of the selected points, so nothing but the curve through region may be
        // selected.
        layer.fMesh.SelectNone();
        AddCurveThrough(layer.fMesh, region).SelectCurvePoints();
        layer.fMesh.AddGroup("Text Region");

        fParams.fBalloonStyle = style;
        // The copy is taken after the style is set, so the balloon's text asks for the very
        // balloon that holds it.
        if (holdsItself) {
            InsertTextParams inner = fParams;
            inner.fFontName = "No Such Face";  // So that no art is saved.
            balloon.AddLayer<TextLayer>().SetTextParams(&inner);
        }
        balloon.fDoc.SetPath(QK_WordBalloon::BalloonsDir(false).Child(QK_String(style) + ".zphr"));
        ASSERT_EQ(balloon.fDoc.Save(""), kResultOk);
    }

    TempDir fFolder;
    const ScopedValue<QK_Path> fUserFolder{VexoGlobals::EditableFilesDir, QK_Path(fFolder.Path())};
    TextLayer& fLayer = AddLayer<TextLayer>();
    InsertTextParams fParams = fLayer.TextParams();
};

TEST_F(Text, IsCenteredOnItsLayerAndAnOKeepsItsHole) {
    fParams.fTextSize = 300;
    fParams.fFillCol = QK_ColorOps::Blue;
    // The points are in the layer's own units, so moving the layer afterwards leaves the box
    // valid. Spots mirrored around x = 1 are both blue only if the letter is centred.
    const QK_BBox box = BoxOfShape(Set("O"), 0);
    fLayer.fTranslation.SetValue(0, {1, 0, 0});
    for (const bool rendered : {false, true}) {
        rendered ? Render() : Draw(fLayer, kDrawShapesOnly);
        EXPECT_EQ(At(1, 0), QK_ColorOps::White);
        EXPECT_EQ(At(1 + box.fMax.x - 0.08f, 0), QK_ColorOps::Blue);
        EXPECT_EQ(At(1 - box.fMax.x + 0.08f, 0), QK_ColorOps::Blue);
    }
}

// Faces have no glyph for a tab: it showed as a box in the view and in exports, while the saved text has a space.
TEST_F(Text, SetsATabAsTheSpaceThatItIsSavedAs) {
    const auto positions = [this](const char* text) {
        std::vector<QK_Vector2> points;
        for (const auto& point : Set(text).Points())
            points.push_back(point->fPos);
        return points;
    };
    fParams.fTextSize = 200;
    const std::vector<QK_Vector2> spaced = positions("A B");
    Render();
    const int inked = CountInked();
    // Keeps the comparison below from passing on two blank pictures.
    EXPECT_GT(inked, 0);
    EXPECT_TRUE(positions("A\tB") == spaced);
    Render();
    EXPECT_EQ(CountInked(), inked);
}

TEST_F(Text, OpenGLShowsAPictureOfIt) {
    const GLContext context(400, 200);
    ASSERT_TRUE(context.IsValid());
    fParams.fTextSize = 300;
    const QK_BBox box = BoxOfShape(Set("O"), 0);
    fDoc.SetClean();
    VexoGlobals::OpenGLDrawingFailed = false;
    XGraphics g;
    g.SetOpenGLMode(true);
    Draw(g, fLayer, kDrawShapesOnly);
    context.ReadPixels(fPicture);
    EXPECT_EQ(At(0, 0), QK_ColorOps::White);
    EXPECT_EQ(At(box.fMax.x - 0.08f, 0), QK_ColorOps::Black);
    EXPECT_FALSE(fDoc.IsDirty());
    EXPECT_FALSE(VexoGlobals::OpenGLDrawingFailed);

    // Both a new text and its undo must drop the cached picture. The drawing in between makes one,
    // so that the undo has something to drop.
    fDoc.PrepUndo(&fLayer);
    Set("other");
    EXPECT_FALSE(fLayer.fCachedImage.IsValid());
    Draw(g, fLayer, kDrawShapesOnly);
    fDoc.Undo();
    EXPECT_FALSE(fLayer.fCachedImage.IsValid());
}

// The picture was as large as the text in its own units: scaled up by a corner handle, the text showed in the edit
// view as large pixels, blurred, where the export drew it sharp.
TEST_F(Text, ScaledUpIsShownFromAPictureAsManyTimesLarger) {
    const GLContext context(400, 200);
    ASSERT_TRUE(context.IsValid());
    Set("Wide");
    fDoc.SetClean();
    XGraphics g;
    g.SetOpenGLMode(true);
    // The layer keeps its picture from one call to the next, so the order of the scales counts:
    // 1.1 is tried against the picture made for 1.
    const auto pictureWidthAt = [&](float scale) {
        fLayer.fScale.SetValue(0, QK_Vector3(scale, scale, 1));
        Draw(g, fLayer, kDrawShapesOnly);
        return fLayer.fCachedImage.Width();
    };
    const int unscaled = pictureWidthAt(1);
    EXPECT_EQ(pictureWidthAt(1.1f), unscaled) << "a little larger keeps the picture";
    EXPECT_GT(pictureWidthAt(8), 2.5 * unscaled);
    EXPECT_LE(pictureWidthAt(100), 1024) << "the largest a picture may be";
    EXPECT_FALSE(fDoc.IsDirty());
}

TEST_F(Text, ReadsBackWhatItWrites) {
    fParams.fBalloonSize = 120;
    fParams.fInheritedStyleName2 = "Ink";
    // The tab comes back as a space, while the quotes and the line break survive the file. In the
    // layer's name the quotes are dropped and the break becomes a space.
    Set("A\t\"B\"\nC");
    const std::string text = SavedText(fLayer);
    EXPECT_STREQ(fLayer.Name(), "A B C");

    TextLayer copy;
    TextStream stream(text);
    ASSERT_TRUE(copy.Load(&stream)) << stream.ErrorMessage();
    EXPECT_EQ(copy.TextParams().fText, "A \"B\"\nC");
    EXPECT_EQ(copy.TextParams().fBalloonSize, 120);
    EXPECT_EQ(SavedText(copy), text);

    EXPECT_EQ(Set("").GetNumPoints(), 0);
    EXPECT_STREQ(fLayer.Name(), "(Text Layer)");
}

// A pasted page of words became outlines at some 13 KB a character, so that a long one ended the program.
TEST_F(Text, ATextTooLongToSetShowsALineThatSaysSoAndIsKeptWhole) {
    const std::string pasted = PastedWords(16 * 1024);
    fParams.fText = pasted;
    const TextOutlineCount count = TextObj::CountOutlines(fParams);
    ASSERT_FALSE(count.Fits());
    EXPECT_EQ(count.characters, int64_t(pasted.size()));
    EXPECT_LT(count.MostCharacters(), count.characters);

    // The notice's own outlines, not the text's: a few hundred points.
    const M_Mesh& mesh = Set(pasted.c_str());
    EXPECT_TRUE(fLayer.IsTooLong());
    EXPECT_GT(mesh.GetNumShapes(), 0);
    EXPECT_LT(mesh.GetNumPoints(), 2000);
    EXPECT_EQ(fLayer.TextParams().fText, pasted);
    Render();
    EXPECT_GT(CountInked(), 0);
    const std::vector<TooLongText> told = FindTooLongTexts(fDoc.Layers());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].notice, TextLayer::TooLongNotice(count));
    EXPECT_EQ(told[0].counts, TextLayer::TooLongCounts(count));

    // The file keeps the text and not the line, so that it is found too long again when read.
    const std::string saved = SavedText(fLayer);
    EXPECT_EQ(saved.find("mesh_layer"), std::string::npos);
    TextLayer copy;
    TextStream stream(saved);
    ASSERT_TRUE(copy.Load(&stream)) << stream.ErrorMessage();
    EXPECT_EQ(copy.TextParams().fText, pasted);

    // A script's text goes into a mesh that holds the user's art, which stays as it was.
    M_Mesh art;
    QK_Vector2 at(1, 2);
    art.AddPoint(at, -1, 0);
    art.GetPoint(0)->fSelected = true;
    const int points = art.GetNumPoints();
    // A refused text must leave both the points and their selection untouched, so both are
    // checked.
    EXPECT_FALSE(TextObj(&art, 0, 0).CreateTextObject(fParams, fDoc.Height(), 0).Fits());
    EXPECT_EQ(art.GetNumPoints(), points);
    EXPECT_TRUE(art.GetPoint(0)->fSelected);

    // A shorter text is set again, once it is given.
    EXPECT_GT(Set("Hi").GetNumPoints(), 0);
    EXPECT_FALSE(fLayer.IsTooLong());
}

TEST_F(Text, ReadsTheUnescapedTextOfOldDocuments) {
    // The quotes around hi belong to the text; the one before the line break ends it. Reading 5
    // for the leading shows that the reader went on from the right place.
    TextStream stream("{\n\ttext \"say \"hi\"\tto\r\n\\\"me\"\r\n\tleading 5\n}");
    stream.SetUseEscapeChars(false);
    ASSERT_TRUE(fLayer.Load(&stream)) << stream.ErrorMessage();
    EXPECT_EQ(fLayer.TextParams().fText, "say \"hi\"\tto\n\"me");
    EXPECT_EQ(fLayer.TextParams().fLeading, 5);

    TextStream cut("{\n\ttext \"" + std::string(100000, 'x'));
    cut.SetUseEscapeChars(false);
    EXPECT_FALSE(fLayer.Load(&cut));
}

TEST_F(Text, ABalloonIsFittedPosedAndFlipped) {
    WriteBalloon("Round", {{-0.5f, -0.5f}, {0.5f, 0.5f}});
    fParams.fBalloonSizeProportional = false;
    fParams.fBalloonSize = 100;
    M_Mesh& mesh = Set("Hello,\nworld!");
    ASSERT_EQ(mesh.GetNumShapes(), 2);
    EXPECT_EQ(mesh.GetNumGroups(), 0);
    EXPECT_EQ(BrokenInvariant(mesh), "");
    // The region is 1 wide in a balloon 2 wide, so fitting the region to the text makes the
    // balloon twice the text's size. Shape 0 is the balloon, shape 1 the text.
    const QK_Vector3 text = BoxOfShape(mesh, 1).Extent();
    EXPECT_NEAR(BoxOfShape(mesh, 0).Extent().x, 2 * text.x, 1e-4f);
    EXPECT_NEAR(BoxOfShape(mesh, 0).Extent().y, 2 * text.y, 1e-4f);

    fParams.fBalloonPoses = "Other\t80\tLong\t50\t";
    fParams.fBalloonFlipH = true;
    fParams.fBalloonFillCol = {255, 240, 150, 255};
    Set("Hello,\nworld!");
    // One balloon unit is the text's width across and its height upwards. Long at 50 puts the tail
    // halfway from y -1 to -2, at -1.5, and the flip turns x -1 into 1. The balloon has no action
    // called Other, so that entry changes nothing.
    const QK_Vector2 tail = mesh.GetPoint(5)->fPos - BoxOfShape(mesh, 1).Center2D();
    EXPECT_NEAR(tail.x, text.x, 1e-4f);
    EXPECT_NEAR(tail.y, -1.5f * text.y, 1e-4f);
    DumpImage(Render(), "balloon");
    // Left of the text, which ends at -0.5 of its width, but still within the disc.
    EXPECT_EQ(At(-0.8f * text.x, 0.25f * text.y), fParams.fBalloonFillCol);
}

TEST_F(Text, OddBalloonsDoNoHarm) {
    // The region has no height, so a plain scaling to the text would divide by zero.
    WriteBalloon("Flat", {{-0.5f, 0}, {0.5f, 0}});
    EXPECT_TRUE(Set("Hi").GetPoint(2)->fPos.IsFinite());
    WriteBalloon("Loop", {{-0.5f, -0.5f}, {0.5f, 0.5f}}, true);
    EXPECT_EQ(Set("Hi").GetNumShapes(), 2);

    fFolder.Write("Word Balloons/Broken.zphr", "not a document");
    // The first style is a path to a balloon that exists, and is refused all the same. In each
    // case the text is the only shape.
    for (const char* style : {"../Word Balloons/Flat", "Broken", "Missing"}) {
        fParams.fBalloonStyle = style;
        EXPECT_EQ(Set("Hi").GetNumShapes(), 1) << style;
    }
    // The string is read in pairs of name and value, so the first b is the value of a and not a
    // name. A last value without its closing tab gives 0.
    EXPECT_EQ(QK_WordBalloon::ValueFromBalloonPoseString("b", "a\tb\tb\t7\t"), 7);
    EXPECT_EQ(QK_WordBalloon::ValueFromBalloonPoseString("b", "a\t1\tb\t7"), 0);
}

TEST_F(Text, IsAddedToTheMiddleOfTheCurrentPanel) {
    EXPECT_EQ(PlixUtils::AddTextLayer(&fDoc, &fParams), nullptr);

    VexoDoc story;
    story.AddLayer(VexoLayer::CreateLayer(LT_SWITCH));
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::AddPage(&story), 0);
    ASSERT_TRUE(panel);
    // Shifts the panel's outline and not its layer, so the middle has to come from the points.
    for (const auto& point : PlixUtils::PanelMesh(panel)->Points())
        point->SetPos(point->fPos + QK_Vector2(2, 0), 0);
    story.SetSelLayer(panel);
    story.SetCurFrame(30);
    TextLayer* layer = PlixUtils::AddTextLayer(&story, &fParams);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Parent(), panel);
    EXPECT_EQ(story.SelLayer(), layer);
    // At document frame 30 the new layer is thus at its own frame 0.
    EXPECT_EQ(layer->TimingOffset(), -30);
    EXPECT_NEAR(layer->fTranslation.value.x, 2, 1e-4f);
    story.Undo();
    EXPECT_EQ(panel->Children().size(), 1u);
}

}  // namespace
