/*
 * Builds glyph outlines from text in an empty mesh and checks the resulting curves, shapes and
 * point positions. The tests set fields of the shared parameters, then call Set, which rebuilds
 * the mesh and checks that it is well formed. Parameters persist between Set calls within a test,
 * so later calls build on earlier settings.
 */
#include <set>

#include "base/math/qk_bbox.h"
#include "engine/insert_text_params.h"
#include "engine/outline/text_obj.h"
#include "tests/engine/mesh/mesh_matchers.h"

namespace {

class TextObject : public testing::Test {
protected:
    TextObject() { fParams.fFontName = "DejaVu Sans Bold"; }

    /// In font units.
    void Set(const char* text, int startLine = 0) {
        // Emptying first makes curve and shape IDs start at 0 again, which the tests rely on when
        // they index glyphs.
        fMesh.Empty();
        fParams.fText = text;
        TextObj(&fMesh, 0, 1).CreateTextObject(fParams, 480, startLine, [&](bool done, float) { fDone = done; });
        EXPECT_TRUE(fDone);
        EXPECT_EQ(BrokenInvariant(fMesh), "");
    }

    // Bounds the curve's points at time 0, which is exact for a straight-sided glyph such as "I".
    QK_BBox BoxOfCurve(int curveID) const {
        QK_BBox box;
        for (int position = 0; position < fMesh.GetCurve(curveID)->GetNumPoints(); ++position)
            box.AccumulatePoint(fMesh.GetCurve(curveID)->GetPoint(position)->fAnimPos.GetValue(0));
        return box;
    }

    M_Mesh fMesh;
    InsertTextParams fParams;
    bool fDone = false;
};

TEST_F(TextObject, GlyphsKeepTheirHolesAndCorners) {
    fParams.fFillCol = {1, 2, 3, 255};
    Set("O I");
    ASSERT_EQ(fMesh.GetNumCurves(), 3);
    ASSERT_EQ(fMesh.GetNumShapes(), 1);
    // On a closed curve each point starts one segment, so a shape that uses every segment has as
    // many edges as the mesh has points.
    EXPECT_EQ(fMesh.GetShape(0)->GetNumEdges(), fMesh.GetNumPoints());
    EXPECT_EQ(fMesh.GetShape(0)->fMyStyle.fFillCol.value, fParams.fFillCol);
    EXPECT_FALSE(fMesh.GetShape(0)->fHasOutline);
    for (int curveID = 0; curveID < 3; ++curveID) {
        const M_Curve& curve = *fMesh.GetCurve(curveID);
        EXPECT_TRUE(curve.fClosed);
        // Curves 0 and 1 are the two rings of the "O", all smooth; curve 2 is the "I", all
        // corners.
        for (int position = 0; position < curve.GetNumPoints(); ++position)
            EXPECT_EQ(curve.GetCurvature(position, 0) == PEAKED, curveID == 2);
    }

    fParams.fOneShape = false;
    Set("O I");
    ASSERT_EQ(fMesh.GetNumShapes(), 2);
    // The space makes no shape, so shape 1 is the "I": the four segments of curve 2.
    EXPECT_EQ(EdgeList(*fMesh.GetShape(1)), "2.0 2.1 2.2 2.3");
}

TEST_F(TextObject, LinesAreSpacedAndJustified) {
    Set("I", 1);
    const float lineHeight = -BoxOfCurve(0).fMin.y;
    EXPECT_GT(lineHeight, 2000);
    // "\r\n" counts as one break, "\r\r" as two.
    for (const auto& [text, lines] : {std::pair{"I\nI", 1}, {"I\r\nI", 1}, {"I\r\rI", 2}}) {
        Set(text);
        EXPECT_EQ(BoxOfCurve(1).fMin.y, -lines * lineHeight);
    }

    Set("II\nI");
    // Measuring between the same edge of two identical glyphs cancels their side bearings.
    const float advance = BoxOfCurve(1).fMin.x - BoxOfCurve(0).fMin.x;
    EXPECT_EQ(BoxOfCurve(2).Center().x, 0);
    fParams.fLeading = fParams.fKerning = 100;
    fParams.fJustification = InsertTextParams::kRight;
    Set("II\nI");
    EXPECT_EQ(BoxOfCurve(1).fMin.x - BoxOfCurve(0).fMin.x, advance + 1024);
    EXPECT_EQ(BoxOfCurve(2).fMin.y, -2 * lineHeight);
    EXPECT_EQ(BoxOfCurve(2).fMax.x, BoxOfCurve(1).fMax.x);
    // The lines share a right edge, yet the block as a whole stays centred on x = 0.
    EXPECT_EQ(BoxOfCurve(2).fMax.x, -BoxOfCurve(0).fMin.x);
}

TEST_F(TextObject, NothingComesOfNoTextBadTextOrNoFont) {
    // One bad byte discards the whole text, including the valid "A" before it.
    for (const char* text : {"", " \n", "A\xff"}) {
        Set(text);
        EXPECT_EQ(fMesh.GetNumPoints(), 0);
    }
    fParams.fFontName = "No Such Face";
    Set("A");
    EXPECT_EQ(fMesh.GetNumPoints(), 0);
}

// A long text as a shape for each glyph: each shape holds the outlines of its glyph and no other's. (Made glyph by
// glyph over the whole mesh, as it once was, 4000 characters took 13 to 23 seconds.)
TEST_F(TextObject, ALongTextIsAShapeForEachGlyphOverItsOwnOutlines) {
    fParams.fOneShape = false;
    std::string text;
    // Each sentence has 41 characters, so 147 copies give 6027, of which 33 * 147 = 4851 are
    // visible glyphs.
    while (text.size() < 6000)
        text += "Pack my box with five dozen liquor jugs.\n";
    Set(text.c_str());

    ASSERT_EQ(fMesh.GetNumShapes(), std::ranges::count_if(text, [](char c) { return c != ' ' && c != '\n'; }));
    int nextCurve = 0;
    for (const auto& shape : fMesh.Shapes()) {
        // Its curves follow those of the glyph before, and every segment of them is an edge.
        std::set<int> curves;
        for (const ShapeEdge& edge : shape->Edges())
            curves.insert(edge.curveID);
        // The set is sorted and unique, so matching both ends proves the IDs are consecutive: from
        // 5, two outlines must be {5, 6}.
        ASSERT_EQ(*curves.begin(), nextCurve);
        ASSERT_EQ(*curves.rbegin(), nextCurve + int(curves.size()) - 1);
        int segments = 0;
        for (const int curveID : curves)
            segments += fMesh.GetCurve(curveID)->GetNumSegments();
        ASSERT_EQ(shape->GetNumEdges(), segments);
        nextCurve += int(curves.size());
    }
    // No curve is left over without a shape.
    EXPECT_EQ(nextCurve, fMesh.GetNumCurves());
}

}  // namespace
