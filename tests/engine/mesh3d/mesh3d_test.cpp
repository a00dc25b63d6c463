/*
 * Runs a 3D mesh through OBJ and OFF import, its own text block, removal of parts and texture
 * loading, then checks the counts, corner indices and colours that come out. Most tests write a
 * small file into the fixture's temporary folder, load it into the fixture's mesh and read the
 * result back by index. Several load again into the same mesh, so their counts also show that a
 * load replaces what was there. The damage rounds draw from a generator with a fixed seed, so a
 * failure comes back on the next run.
 */
#include <gmock/gmock.h>

#include "engine/mesh3d/m_mesh3d.h"
#include "engine/vexo_globals.h"
#include "tests/engine/support/damage.h"
#include "tests/engine/support/file_fixtures.h"
#include "tests/engine/support/text_stream.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;

namespace {

// Compared byte for byte with what Save() writes, so the tabs, the six-digit normal and the blank
// after the last empty string all matter. The face has three corners, and the unused fourth place
// of each group of indices holds -1.
constexpr const char* kBlock =
    "[\n\tdefault_color 1 2 3 255\n\tedge_color 0 0 0 255\n\tedge_width 0.5\n\tclockwise true\n"
    "\tpoints 3\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1.5 0\n\tnormals 1\n\t\t0.267261 0.534522 0.801784\n"
    "\ttexture_points 1\n\t\t0.25 1\n"
    "\tmaterials 1\n\t\t\"Skin\" false 1 2 3 255 true 0 0 0 255 0.5 \"\" \"\" \"\" \"\" \n"
    "\tfaces 1\n\t\t3 0 1 2 -1 0 0 0 -1 0 -1 -1 -1 0\n]\n";

// Reads one kind of index through a table of member pointers, one for each corner. A -1 in the
// result means that the corner has no such item. The loop trusts numP, so the face must not claim
// more corners than the table has entries.
std::vector<int> Corners(const M_Face3D& face, const M_Face3D::Indices& kind = M_Face3D::kVertices) {
    std::vector<int> indices;
    for (int corner = 0; corner < face.numP; ++corner)
        indices.push_back(face.*kind[corner]);
    return indices;
}

// Each test gets a new fixture, and so a mesh in its default state. The folder is declared before
// the mesh and therefore outlives it.
class Mesh3D : public testing::Test {
protected:
    std::string Text() {
        TextStream stream;
        fMesh.Save(&stream, true, nullptr);
        return stream.Contents();
    }

    TempDir fFolder;
    M_Mesh3D fMesh;
};

TEST_F(Mesh3D, ACubeHasEightPointsSixFacesAndTwelveEdges) {
    ASSERT_TRUE(fMesh.ImportOBJ(fFolder.Write("cube.obj", kCube).c_str()));
    ASSERT_TRUE(fMesh.ExportOBJ(fFolder.Path("again.obj").c_str()));
    ASSERT_TRUE(fMesh.ImportOBJ(fFolder.Path("again.obj").c_str()));
    // A failed import must leave the mesh as it was: the counts below are still those of the file
    // exported and read back.
    EXPECT_FALSE(fMesh.ImportOBJ(fFolder.Path("missing.obj").c_str()));
    EXPECT_EQ(fMesh.CountPoints(), 8);
    EXPECT_EQ(fMesh.CountFaces(), 6);
    ASSERT_EQ(fMesh.CountEdges(), 12);
    // Puts the two points and two faces of an edge in one list, so that a single matcher checks
    // them and their order. The pointer is not checked here, hence the ASSERT on the count before
    // it is used.
    const auto edge = [&](int i) {
        const M_Edge3D& found = *fMesh.Edge(i);
        return std::vector{found.vertex1, found.vertex2, found.face1, found.face2};
    };
    EXPECT_THAT(edge(0), ElementsAre(0, 4, 2, 5));
    EXPECT_THAT(edge(2), ElementsAre(0, 3, 0, 5));
    EXPECT_EQ(fMesh.Face(1)->normal, QK_Vector3(0, 0, 1));
    EXPECT_NEAR(fMesh.Normal(6).Dot(QK_Vector3(1, 1, 1).Norm()), 1, 1e-6);

    fMesh.SetPoint(6, {7, 1, 1});
    // The box is centred and its longest half side becomes the radius. With the cube's other side
    // at -1, x runs from -1 to 7: centre 3, half side 4, scale 2 / 4. The point (7, 1, 1) then
    // lands on ((7 - 3) * 0.5, 0.5, 0.5).
    fMesh.ScaleToRadius(2);
    EXPECT_EQ(fMesh.Point(6), QK_Vector3(2, 0.5f, 0.5f));
}

TEST_F(Mesh3D, ObjPolygonsBecomeFansWithTheirMaterials) {
    // The first Kd comes before any newmtl and must colour nothing. The file's name and the
    // material's name both hold a space, so each has to be read to the end of its line.
    fFolder.Write("my paint.mtl", "Kd 0 0 0\nnewmtl Orange peel\n  Kd 1 0.5 0\nmap_Kd peel.png\n");
    const std::string path = fFolder.Write(
        "fan.obj",
        std::string(400, '#') +
            "\nmtllib my paint.mtl\nv 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nvt 0.25 0.25\nvn 0 0 5\n"
            "usemtl Orange peel\nf 1/1/1 2//1 3/1 4/9/9 5\nf 1 2\nf 1 2 99\nf -1/-1/-1 -2 -3\nf -1 -2 -6\nusemtl no\n"
            "f 1 2 3 x 4");
    fMesh.ImportOBJ(path.c_str());
    // Seven "f" lines leave four faces. The one of five corners gives a quad and a triangle; those
    // with two corners, with vertex 99 and with -6 among five vertices give none; and the last
    // stops at "x", which leaves a triangle.
    ASSERT_EQ(fMesh.CountFaces(), 4);
    EXPECT_THAT(Corners(*fMesh.Face(0)), ElementsAre(0, 1, 2, 3));
    // Corner "4/9/9" names a texture point and a normal that do not exist. It keeps its vertex and
    // gets -1 for both.
    EXPECT_THAT(Corners(*fMesh.Face(0), M_Face3D::kTexturePoints), ElementsAre(0, -1, 0, -1));
    EXPECT_THAT(Corners(*fMesh.Face(0), M_Face3D::kNormals), ElementsAre(0, 0, -1, -1));
    EXPECT_THAT(Corners(*fMesh.Face(1)), ElementsAre(0, 3, 4));
    // Counted back from the last vertex, texture point and normal read so far.
    EXPECT_THAT(Corners(*fMesh.Face(2)), ElementsAre(4, 3, 2));
    EXPECT_THAT(Corners(*fMesh.Face(2), M_Face3D::kTexturePoints), ElementsAre(0, -1, -1));
    EXPECT_THAT(Corners(*fMesh.Face(2), M_Face3D::kNormals), ElementsAre(0, -1, -1));
    EXPECT_THAT(Corners(*fMesh.Face(3)), ElementsAre(0, 1, 2));
    EXPECT_EQ(fMesh.Face(1)->matID, 1);
    EXPECT_EQ(fMesh.Face(2)->matID, 1);
    // "usemtl no" names an unknown material, which ends the use of the one before it.
    EXPECT_EQ(fMesh.Face(3)->matID, -1);
    // The vertical texture coordinate is turned over on import: 1 - 0.25 is 0.75.
    EXPECT_EQ(fMesh.TexturePoint(0), QK_Vector2(0.25f, 0.75f));
    // Kd runs from 0 to 1 and is rounded, not cut: 0.5 * 255 = 127.5 becomes 128.
    EXPECT_EQ(fMesh.Material(1)->color, (rgb_color{255, 128, 0, 255}));
    EXPECT_EQ(fMesh.Material(1)->GetTexturePath().Std(), fFolder.Path("peel.png"));
}

// The counts after a byte order mark too, which some editors and scripts write first. A face of five corners is a
// quad and a triangle, as in OBJ files; it lost its fifth corner.
TEST_F(Mesh3D, OffCountsMayStandOnTheFirstLine) {
    // The last head has no "OFF" at all. Its literal is split because a hexadecimal escape takes
    // in every hexadecimal digit that follows, so the "5" would become part of the escape.
    for (const std::string head : {"OFF\n# counts\n5 3 0\n", "OFF 5 3 0\n", "OFF5 3 0\n", "\xEF\xBB\xBFOFF 5 3 0\n",
                                   "\xEF\xBB\xBF"
                                   "5 3 0\n"}) {
        // Among the faces, "0" has no corners and "3 0 1 7" names a vertex beyond the five, so
        // neither adds a face. The 255 after "3 0 1 2" is no corner. The final line would be a
        // good face, but the head announces three and the mesh already has them.
        const std::string body = "1 2 3\n-1 0 0\n.5 0 1\n0 1 0\n0 0 1\n5 0 1 2 3 4\n0\n3 0 1 7\n3 0 1 2 255\n3 1 2 3\n";
        fMesh.ImportOFF(fFolder.Write("model.off", head + body).c_str());
        // The axes are turned on import, (x, y, z) becoming (x, z, -y), so (1, 2, 3) is read as
        // (1, 3, -2).
        EXPECT_EQ(fMesh.Point(0), QK_Vector3(1, 3, -2)) << head;
        ASSERT_EQ(fMesh.CountFaces(), 3) << head;
        EXPECT_THAT(Corners(*fMesh.Face(0)), ElementsAre(0, 1, 2, 3));
        EXPECT_THAT(Corners(*fMesh.Face(1)), ElementsAre(0, 3, 4));
        EXPECT_THAT(Corners(*fMesh.Face(2)), ElementsAre(0, 1, 2));
    }
    // Six corners are two quads; a count beyond the numbers that follow it adds no face.
    fMesh.ImportOFF(fFolder
                        .Write("model.off",
                               "OFF\n6 2 0\n0 0 0\n1 0 0\n2 1 0\n1 2 0\n0 1 0\n-1 0 0\n"
                               "6 0 1 2 3 4 5 1 0 0\n2000000000 0 1 2\n")
                        .c_str());
    ASSERT_EQ(fMesh.CountFaces(), 2);
    EXPECT_THAT(Corners(*fMesh.Face(0)), ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(Corners(*fMesh.Face(1)), ElementsAre(0, 3, 4, 5));
}

TEST_F(Mesh3D, FacesAndEdgesThatLoseTheirPartsAreSkipped) {
    fMesh.ImportOBJ(fFolder.Write("cube.obj", kCube).c_str());
    fMesh.RemoveFace(5);
    // The edge list is not rebuilt by the removal. Edge 0 lay between faces 2 and 5, so it stays
    // in the list but no longer counts as valid.
    EXPECT_FALSE(fMesh.IsEdgeValid(*fMesh.Edge(0)));
    fMesh.RemovePoint(0);
    // Indices of the removed point become -1 and those above it move down by one: 0 3 2 1 turns
    // into -1 2 1 0.
    EXPECT_THAT(Corners(*fMesh.Face(0)), ElementsAre(-1, 2, 1, 0));
    fMesh.Face(1)->numP = 9;
    fMesh.RebuildEdgeList();
    fMesh.RebuildNormals(true);
    // Point 0 was a corner of faces 0, 2 and 5, and face 1 now claims nine corners. Only faces 3
    // and 4 still count: two quads that share an edge, 4 + 4 - 1 = 7.
    EXPECT_EQ(fMesh.CountEdges(), 7);
    EXPECT_TRUE(fMesh.IsFaceValid(*fMesh.Face(3)));
    fMesh.Face(3)->t2 = 0;
    EXPECT_FALSE(fMesh.IsFaceValid(*fMesh.Face(3)));
}

TEST_F(Mesh3D, WorksWithoutAnyMaterial) {
    // An index out of range must still give a material that can be read.
    EXPECT_FALSE(fMesh.Material(-3)->drawEdges);
    fMesh.RemoveMaterial(0);
    fMesh.SetDefaultEdgeWidth(9);
    // With no material left to hold it, the width of 9 is dropped and the global one is reported.
    EXPECT_EQ(fMesh.DefaultEdgeWidth(), VexoGlobals::LineWidth);
    EXPECT_THAT(Text(), testing::HasSubstr("default_color 255 255 255 255"));
    EXPECT_EQ(fMesh.CreateNewMaterial()->name, "0");

    fMesh.CreateNewMaterial("Second");
    // Removes the material named "0", so "Second" moves down to index 0, which the new face is
    // expected to use.
    fMesh.RemoveMaterial(0);
    fMesh.AddPoint({});
    // The mesh has one point, so -4 and 9 lie outside its range on either side. A face is made all
    // the same.
    const M_Face3D& face = *fMesh.Face(fMesh.AddFaceWithTexture(-4, 0, 9));
    EXPECT_EQ(face.matID, 0);
    EXPECT_THAT(Corners(face, M_Face3D::kTexturePoints), ElementsAre(0, 0, 0));
}

TEST_F(Mesh3D, BlocksAreRewrittenByteForByteAndOldOnesUpdated) {
    // The braces are needed: with parentheses this line would declare a function that takes a
    // string called kBlock.
    TextStream current{std::string(kBlock)};
    ASSERT_TRUE(fMesh.Load(&current, nullptr)) << current.ErrorMessage();
    EXPECT_EQ(Text(), kBlock);
    // The block lists no edges, so Load() has to work them out from the faces.
    EXPECT_EQ(fMesh.CountEdges(), 3);

    TextStream old("[ points 3 0 0 0 1 0 0 0 1 0 materials 1 \"\" 9 9 9 255 \"\" faces 1 3 0 1 2 -1 -1 -1 -1 -1 -1 ]",
                   Medium::Disk, 18);
    ASSERT_TRUE(fMesh.Load(&old, nullptr)) << old.ErrorMessage();
    EXPECT_EQ(fMesh.Face(0)->matID, 0);
    // This block has no normals, so they are computed: the sides (1, 0, 0) and (0, 1, 0) have the
    // cross product (0, 0, 1).
    EXPECT_EQ(fMesh.Normal(2), QK_Vector3(0, 0, 1));
    // The block loaded before set this colour to 1 2 3, so loading must also reset what a block
    // leaves out.
    EXPECT_EQ(fMesh.DefaultColor(), M_Material3D::kDefaultColor);
}

/// A vertex, normal or texture point whose numbers cannot be read, as an exporter's "nan", or one beyond the range of a
/// float, keeps its number, so that the faces after it name what they mean; a face on such a vertex is dropped, and
/// such a normal or texture point counts as none.
TEST_F(Mesh3D, AnUnreadableItemKeepsItsNumber) {
    fMesh.ImportOBJ(fFolder
                        .Write("model.obj",
                               "v 0 0 0\nv nan 0 0\nv 1 0 0\nv 1 1 0\nv 0 1e99 0\nvt 0 0\nvt x y\nvt 1 1\n"
                               "vn 0 0 1\nvn 0 0 inf\nvn 0 1 0\n"
                               "f 1/1/1 3/3/3 4/3/3\nf 1 2 3\nf 1/2/2 3/1/1 4\nf 3 4 5\n")
                        .c_str());
    EXPECT_EQ(fMesh.CountPoints(), 3);
    EXPECT_EQ(fMesh.CountNormals(), 2);
    EXPECT_EQ(fMesh.CountTexturePoints(), 2);
    ASSERT_EQ(fMesh.CountFaces(), 2);
    EXPECT_EQ(fMesh.Point(2), QK_Vector3(1, 1, 0));
    EXPECT_EQ(fMesh.Normal(1), QK_Vector3(0, 1, 0));
    // The file's vertices 1, 3 and 4 become points 0, 1 and 2, since the second takes a number in
    // the file but no place in the mesh.
    EXPECT_THAT(Corners(*fMesh.Face(0)), ElementsAre(0, 1, 2));
    EXPECT_THAT(Corners(*fMesh.Face(0), M_Face3D::kTexturePoints), ElementsAre(0, 1, 1));
    EXPECT_THAT(Corners(*fMesh.Face(0), M_Face3D::kNormals), ElementsAre(0, 1, 1));
    EXPECT_THAT(Corners(*fMesh.Face(1)), ElementsAre(0, 1, 2));
    EXPECT_THAT(Corners(*fMesh.Face(1), M_Face3D::kTexturePoints), ElementsAre(-1, 0, -1));
    EXPECT_THAT(Corners(*fMesh.Face(1), M_Face3D::kNormals), ElementsAre(-1, 0, -1));

    fMesh.ImportOFF(
        fFolder.Write("model.off", "OFF\n5 2 0\n0 0 0\n-nan 0 0\n1 0 0\n# a comment\n1 1 0\n0 1 0\n3 0 2 3\n3 0 1 2\n")
            .c_str());
    EXPECT_EQ(fMesh.CountPoints(), 4);
    // OFF counts from zero, so "3 0 1 2" stands on the "-nan" vertex and is dropped, while "3 0 2
    // 3" becomes 0 1 2.
    ASSERT_EQ(fMesh.CountFaces(), 1);
    EXPECT_THAT(Corners(*fMesh.Face(0)), ElementsAre(0, 1, 2));
    EXPECT_EQ(fMesh.Point(2), QK_Vector3(1, 0, -1));
}

TEST_F(Mesh3D, DamagedTextsFailCleanly) {
    std::mt19937 random(2);
    for (int round = 0; round < 1000; ++round) {
        TextStream stream(Damaged(kBlock, random));
        if (!fMesh.Load(&stream, nullptr)) {
            ASSERT_THAT(stream.ErrorMessage(), testing::HasSubstr(" at line "));
        }
        // Runs after a failed load too, because the mesh left behind must still bear being walked
        // through.
        fMesh.RebuildNormals(true);
    }
    for (int round = 0; round < 200; ++round) {
        fMesh.ImportOBJ(fFolder.Write("damaged.obj", Damaged(kCube, random)).c_str());
        for (int face = 0; face < fMesh.CountFaces(); ++face)
            ASSERT_TRUE(fMesh.IsFaceValid(*fMesh.Face(face)));
    }
}

TEST_F(Mesh3D, MaterialsLoadStillsAndMovies) {
    // The width is a char because it stands in the braces as one byte, where an int variable would
    // be a narrowing error. The braces also keep the zero bytes, at the first of which a plain C
    // string would end.
    const auto writeTarga = [&](const char* name, char width) {
        const std::string header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, width, 0, 1, 0, 24, 0};
        return fFolder.Write(name, header + std::string(3 * width, '\x80'));
    };
    M_Material3D material;
    material.color = {10, 20, 30, 255};
    material.SetOpacityPath(writeTarga("holes.tga", 3).c_str());
    material.UpdateTextures(0, 32);
    ASSERT_EQ(material.textureImage.Width(), 3);
    // Only an opacity picture is set, so the size comes from it and the red from the material's
    // own colour.
    EXPECT_EQ(material.textureImage.PixelPtr(2, 0)[1], 10);

    material.SetTexturePath(writeTarga("skin.tga", 5).c_str());
    material.UpdateTextures(0, 16);
    EXPECT_EQ(material.textureImage.Width(), 5);
    EXPECT_EQ(material.textureImage.PixelBits(), 16);
    EXPECT_FALSE(material.ReferencesMediaOutsideDir(fFolder.Path().c_str()));
    // The same two files count as outside once the directory asked about is a subfolder of theirs.
    EXPECT_TRUE(material.ReferencesMediaOutsideDir(fFolder.Path("sub").c_str()));

    // Ten frames, each 20 redder than the one before.
    const std::string clip = fFolder.Path("clip.mov");
    // PNG frames lose nothing, so the reds can be compared by number: frame 4 is 80 and the last,
    // frame 9, is 180.
    RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=s=16x8:r=10:d=1,format=rgb24,geq=r=20*N:g=0:b=0",
                "-c:v", "png", clip});
    material.SetTexturePath(clip.c_str());
    // Each pair is the frame asked for and the frame shown: a time past the end holds the last
    // frame, one before the start the first.
    for (const auto& [frame, shown] : {std::pair{4, 4}, {50, 9}, {-3, 0}}) {
        material.UpdateTextures(frame, 16);
        ASSERT_TRUE(material.textureIsMovie);
        EXPECT_NEAR(material.textureImage.PixelPtr(0, 0)[1], 20 * shown, 3);
    }
}

// A texture that does not read would be decoded again at every drawing, however large its file, and the window would
// lag at each frame. It is tried again when its file is said to have changed.
TEST_F(Mesh3D, AStillThatDoesNotReadIsTriedAgainOnlyWhenItsFileChanges) {
    for (const int bits : {32, 16}) {
        const std::string path = fFolder.Write("skin.tga", "not a picture");
        // The material remembers the failed attempt, so each depth needs a new one.
        M_Material3D material;
        material.SetTexturePath(path.c_str());
        material.UpdateTextures(0, bits);
        ASSERT_FALSE(material.textureImage.IsValid()) << bits;
        const std::string header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 0, 24, 0};
        fFolder.Write("skin.tga", header + std::string(12, '\x80'));
        // The file is good by now, but nobody has told the material, so the picture must stay
        // invalid.
        material.UpdateTextures(1, bits);
        EXPECT_FALSE(material.textureImage.IsValid()) << bits;
        material.MediaModifiedAtPath(QK_Path(path.c_str()));
        material.UpdateTextures(2, bits);
        EXPECT_EQ(material.textureImage.Width(), 4) << bits;
    }
}

}  // namespace
