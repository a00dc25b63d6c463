/*
 * Loads meshes from text and saves them again, for the current format, an old one, appended copies
 * and damaged input. Nearly all cases start from one sample text, change a piece of it and load
 * the result through a helper that returns the error message. The sample must come back byte for
 * byte, and a load that fails must leave the mesh as it was.
 */
#include "tests/engine/mesh/mesh_matchers.h"
#include "tests/engine/support/damage.h"
#include "tests/support/found.h"

using testing::ElementsAre;
using testing::StartsWith;

namespace {

/// Writes out each "<value>" as the block of a channel with that one key, at the depth of its line.
std::string WithChannels(std::string text) {
    for (size_t open = text.find('<'); open != text.npos; open = text.find('<')) {
        // On the first line rfind finds nothing, and npos + 1 wraps to 0, the start of the text.
        // What stands between there and the bracket is used as the indent, so only tabs may come
        // before a "<".
        const size_t lineStart = text.rfind('\n', open) + 1;
        const std::string indent = text.substr(lineStart, open - lineStart);
        const size_t close = text.find('>', open);
        const std::string value = text.substr(open + 1, close - open - 1);
        // For a "<1>" two tabs deep this gives "[", "keys 1" at three tabs, the key line ending in
        // 1 at four, and "]" at two. The new text has no "<", so the loop moves on to the next one
        // and ends.
        text.replace(open, close - open + 1,
                     "[\n" + indent + "\tkeys 1\n" + indent + "\t\t0 1 0.1 0.5 1 0 0 0 " + value + "\n" + indent + "]");
    }
    return text;
}

const std::string kLine = WithChannels(
    "[\n\tcurve_interpretation 1\n\tpoints 2\n"
    "\t\t<0.5 -1>\n\t\t<1>\n\t\t-2\n\t\tfalse\n\t\t1\n\t\t\t0 0 \n"
    "\t\t<2 3>\n\t\t<1.5>\n\t\t4\n\t\ttrue\n\t\t1\n\t\t\t0 1 \n"
    "\tcurves 1\n\t\t2 false\n\t\t-1 0 12\n"
    "\t\t\t0 true\n\t\t\t<0.3>\n\t\t\t1 false\n\t\t\t<0.001>\n\t\t\t<-0.1>\n\t\t\t<0.75>\n"
    "\tshapes 1\n\t\t\"Line\" false false true true \n\t\t<1>\n\t\t<0>\n\t\t<0 0>\n\t\t<0.125>\n"
    "\t\t\t1\n\t\t\t\t0 0 1\n"
    "\t\t\t\"\"\n\t\t\t\tfalse\n\t\t\t\t<1 0 0 1>\n\t\t\t\tfalse 0.25\n\t\t\t\tfalse\n\t\t\t\t<0 0 0 1>\n"
    "\t\t\t\t1\n\t\t\t\t\"\"\n\t\t\t\tfalse\n\t\t\t\t6.283185\n\t\t\t\t0.25\n\t\t\t\ttrue\n\t\t\t\ttrue\n"
    "\t\t\t\t-1\n\t\t\t\t-1\n\t\t\t\t-1\n"
    "\t\t\t\"Ink\"\n\t\t\t\"\"\n\n"
    "\tgroups 1\n\t\t\"Tip\" 1\n\t\t\t1 \n]\n");

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Changes the first match alone. If there is none, replace throws, so a pattern that no longer
    // fits the sample fails the test and does not quietly load the unchanged text.
    return text.replace(text.find(from), from.size(), to);
}

/// The error; empty for success.
std::string Load(M_Mesh& mesh, const std::string& text, Medium medium = Medium::Disk, int version = gProjFileVersion) {
    TextStream stream(text, medium, version);
    const bool loaded = mesh.Load(&stream, false, nullptr);
    // The return value and the stream's error flag must agree, whatever the text was.
    EXPECT_NE(loaded, stream.HasError());
    return stream.ErrorMessage();
}

TEST(MeshText, IsRewrittenByteForByte) {
    M_Mesh mesh;
    ASSERT_EQ(Load(mesh, kLine), "");
    EXPECT_EQ(MeshText(mesh), kLine);
    EXPECT_THAT(mesh.GetPoint(1)->fPos, IsAt(2, 3));
    EXPECT_EQ(mesh.GetCurve(0)->GetCurvature(1)->value, PEAKED);
}

TEST(MeshText, HiddenFlagsStayInMemoryAndColoursNeedANewerVersion) {
    M_Mesh mesh;
    Load(mesh, kLine);
    mesh.GetPoint(0)->fHidden = mesh.GetShape(0)->fHidden = mesh.GetPoint(0)->fColored = true;
    // Hidden flags are written for memory and not for disk; point colours are written from a
    // version above 46. Saving the copy the same way must give the same text.
    for (const auto& [medium, version] : {std::pair{Medium::Disk, 46}, {Medium::Memory, 46}, {Medium::Disk, 48}}) {
        const std::string text = MeshText(mesh, medium, version);
        M_Mesh copy;
        ASSERT_EQ(Load(copy, text, medium, version), "");
        EXPECT_EQ(copy.GetPoint(0)->fHidden, medium == Medium::Memory);
        EXPECT_EQ(copy.GetShape(0)->fHidden, medium == Medium::Memory);
        EXPECT_EQ(copy.GetPoint(0)->fColored, version > 46);
        EXPECT_EQ(MeshText(copy, medium, version), text);
    }
}

TEST(MeshText, IsAppendedWithItsOwnIDs) {
    M_Mesh mesh;
    // Loading adds to what is there. The third copy's points start at 4, its curve is 2, and its
    // references move by the same amounts. Its name "A" is taken, and so is "A 2", so it becomes
    // "A 3".
    for (const char* name : {"\"A\"", "\"A 2\"", "\"A\""})
        ASSERT_EQ(Load(mesh, Replaced(kLine, "\"Line\"", name)), "");
    EXPECT_EQ(BrokenInvariant(mesh), "");
    EXPECT_EQ(mesh.GetCurve(2)->GetPointID(0), 4);
    EXPECT_EQ(mesh.GetCurve(2)->fProfileCurveID, 2);
    EXPECT_EQ(EdgeList(*mesh.GetShape(2)), "2.0");
    EXPECT_THAT(mesh.GetGroup(2)->PointIDs(), ElementsAre(5));
    EXPECT_STREQ(mesh.GetShape(2)->Name(), "A 3");

    // Names are compared only with those further back.
    mesh.GetShape(1)->SetName("A");
    mesh.GetShape(2)->SetName("A 2");
    mesh.IncrementShapeNames();
    EXPECT_STREQ(mesh.GetShape(1)->Name(), "A 2");
    EXPECT_STREQ(mesh.GetShape(2)->Name(), "A 2");
}

TEST(MeshText, OldFilesHaveFewerFields) {
    const std::string key = " [ keys 1 0 1 0.1 0.5 ";
    // Has no curve_interpretation, so the legacy one applies, and a plain 3 where newer files have
    // a channel for the width. Line breaks and indents do not matter to the reader.
    const std::string text = "[ # old\npoints 2" + key + "1 2 ] 3 -1 false 1 0 0" + key + "4 5 ] 1 -1 false 1 0 1" +
                             " curves 1 2 false 0 true" + key + "0.3 ] 1 true" + key + "0.3 ]" +
                             " shapes 1 \"\" false false true false 1 0 0 \"\" true" + key + "0 0 0 1 ] true 0.1 true" +
                             key + "0 0 0 1 ] \"\" false 0 0.25 true -1 -1 -1 \"\" \"\" ]";
    M_Mesh mesh;
    ASSERT_EQ(Load(mesh, text, Medium::Disk, 12), "");
    EXPECT_EQ(mesh.CurveInterpretation(), CURVE_INTERP_LEGACY);
    EXPECT_EQ(mesh.GetPoint(0)->fWidth.value, 3);
    EXPECT_EQ(mesh.GetCurve(0)->fProfileRepeat, 16);
    EXPECT_FALSE(mesh.GetShape(0)->fFillAllowed);
    // The old edge gives a curve and a segment but not the third number seen in the newer text,
    // and is still a dead end once loaded.
    EXPECT_TRUE(First(mesh.GetShape(0)->Edges()).IsDeadEnd());
}

TEST(MeshText, DamageIsAnErrorWithItsLineAndLeavesTheMeshAlone) {
    const struct {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"points 2", "dots 2", "Unknown keyword: dots at line 3"},
        {"points 2", "points -2", "Read error at line 3."},
        {"points 2", "points 2000000000", "Read error at line 3."},
        {"2 false\n", "2000000000 false\n", "Read error at line 29."},
        {"\t1 false\n", "\t2 false\n", "Read error at line 4"},
        {"\t1 false\n", "\t-1 false\n", "Read error at line 4"},
        {"\"Tip\" 1", "\"Tip\" 99999999", "Read error at line "},
        {"1 \n]\n", "1", "Read error at line "},
    };
    M_Mesh mesh;
    Load(mesh, kLine);
    // Huge counts must be refused as read errors. Loading would append, so a half-read mesh left
    // behind would show in the text compared here. Some messages are cut short, which leaves the
    // rest of the line number open.
    for (const auto& [from, to, error] : cases) {
        EXPECT_THAT(Load(mesh, Replaced(kLine, from, to)), StartsWith(error)) << to;
        EXPECT_EQ(MeshText(mesh), kLine);
    }
}

TEST(MeshText, BadReferencesAreDropped) {
    M_Mesh mesh;
    Load(mesh, kLine);
    // Spoils a reference of the first point, the shape's one edge and the group's one point. The
    // load succeeds: the two points are added to the two present, but the shape and the group,
    // left with nothing, are not.
    std::string text = Replaced(kLine, "\t0 0 \n", "\t-7 99 \n");
    text = Replaced(text, "\t0 0 1\n", "\t-1 0 1\n");
    ASSERT_EQ(Load(mesh, Replaced(text, "\t1 \n]", "\t-1 \n]")), "");
    EXPECT_EQ(mesh.GetNumPoints(), 4);
    EXPECT_EQ(mesh.GetNumShapes(), 1);
    EXPECT_EQ(mesh.GetNumGroups(), 1);

    std::mt19937 random(1);
    for (int round = 0; round < 1500; ++round) {
        mesh.Empty();
        text = Damaged(kLine, random);
        // Whether the load succeeds is left open; either way the mesh must keep its invariants.
        // The seed is fixed, and a failure prints the text that caused it.
        Load(mesh, text);
        ASSERT_EQ(BrokenInvariant(mesh), "") << text;
    }
}

}  // namespace
