#include "engine/layer/mesh3d/mesh3d_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/draw/x_graphics.h"
#include "engine/layer/mesh3d/gl_model_canvas.h"
#include "gfx/raster/qk_poly.h"
#include "gfx/raster/qk_raster3d.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/support/temp_dir.h"

TEST(Mesh3DLayer, ACopyKeepsTheModelWhenItsFileIsGone) {
    Mesh3DLayer layer;
    layer.SetSourceMesh("/nowhere/model.obj", false);
    for (const QK_Vector3& corner : {QK_Vector3(0, 0, 0), QK_Vector3(1, 0, 0), QK_Vector3(0, 2, 3)})
        layer.Mesh()->AddPoint(corner);
    layer.Mesh()->AddFace(0, 1, 2);
    layer.SetEdgeOffset(0.25f);
    layer.f3DOptions.fShadingMode = SHADING_HATCHED;

    const std::unique_ptr<VexoLayer> duplicate = layer.DuplicateLayer();
    auto* copy = dynamic_cast<Mesh3DLayer*>(duplicate.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->SourceMesh(), "/nowhere/model.obj");
    EXPECT_EQ(copy->Mesh()->Point(2).z, 3);
    EXPECT_NE(copy->PickedFaceByID(0), nullptr);
    EXPECT_EQ(copy->PickedFaceByID(1), nullptr);
    EXPECT_EQ(copy->EdgeOffset(), 0.25f);
    EXPECT_EQ(copy->f3DOptions.fShadingMode, SHADING_HATCHED);
}

TEST(Mesh3DLayer, TheNearerFaceHidesTheFartherInEitherOrder) {
    for (const float redDepth : {0.05f, -0.05f}) {
        VectorScene scene;
        M_Mesh3D& mesh = *scene.AddLayer<Mesh3DLayer>().Mesh();
        for (const bool red : {true, false}) {
            mesh.CreateNewMaterial()->color = red ? rgb_color{255, 0, 0, 255} : rgb_color{0, 0, 255, 255};
            const float z = red ? redDepth : 0;
            const int first = mesh.AddPoint(QK_Vector3(-0.5f, -0.5f, z));
            mesh.AddPoint(QK_Vector3(0.5f, -0.5f, z));
            mesh.AddPoint(QK_Vector3(0, 0.5f, z));
            mesh.AddFace(first, first + 1, first + 2);
        }
        scene.Render();
        EXPECT_EQ(scene.At(0, 0).r, redDepth > 0 ? 255 : 0);
        EXPECT_EQ(scene.At(0, 0).b, redDepth > 0 ? 0 : 255);
    }
}

TEST(Mesh3DLayer, AFaceThatReachesFarBeyondTheViewStillCoversIt) {
    for (const float reach : {10.0f, 1e7f, 3e7f, 1e9f, 1e12f}) {
        SCOPED_TRACE(reach);
        VectorScene scene;
        M_Mesh3D& mesh = *scene.AddLayer<Mesh3DLayer>().Mesh();
        mesh.CreateNewMaterial()->color = {255, 0, 0, 255};
        mesh.AddPoint(QK_Vector3(-reach, -reach, 0));
        mesh.AddPoint(QK_Vector3(reach, -reach, 0));
        mesh.AddPoint(QK_Vector3(0, reach, 0));
        mesh.AddFace(0, 1, 2);
        scene.Render();
        EXPECT_EQ(scene.CountInked(), scene.fPicture.Width() * scene.fPicture.Height());
        EXPECT_EQ(scene.At(0.9f, 0.9f).g, 0);
    }
}

TEST(Mesh3DLayer, AFaceTurnedAwayIsNeitherDrawnNorPicked) {
    VectorScene scene;
    Mesh3DLayer& layer = scene.AddLayer<Mesh3DLayer>();
    M_Mesh3D& mesh = *layer.Mesh();
    for (const QK_Vector2 corner : {QK_Vector2(-0.5f, -0.5f), {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
        mesh.AddPoint(QK_Vector3(corner));
    mesh.CreateNewMaterial()->color = {255, 0, 0, 255};
    mesh.AddFace(0, 3, 2);
    mesh.AddFace(0, 1, 2);
    const auto expectLowerRightHalf = [&scene] {
        EXPECT_EQ(scene.At(0.3f, -0.3f).r, 255);
        EXPECT_EQ(scene.At(0.3f, -0.3f).g, 0);
        EXPECT_EQ(scene.At(-0.3f, 0.3f).g, 255);
    };

    XGraphics g;
    scene.Draw(g, layer, kDrawCurrent);
    expectLowerRightHalf();
    for (const auto& [pixel, face] : {std::pair(QK_Point(130, 130), 1), {QK_Point(70, 70), -1}}) {
        g.Raster3D()->ClearZ();
        g.BeginZPicking(pixel, 2);
        scene.Draw(g, layer, kDrawForPicking);
        EXPECT_EQ(layer.PickedFace(), face);
    }

    const GLContext context(200, 200);
    XGraphics gl;
    gl.SetOpenGLMode(true);
    scene.Draw(gl, layer, kDrawCurrent);
    context.ReadPixels(scene.fPicture);
    expectLowerRightHalf();
}

TEST(Mesh3DLayer, TheEditViewShowsARoundModelInTheThreeTonesThatTheExportHas) {
    // A dome, lit more at its top than at its rim; OpenGL blended the tones of a face's corners across it.
    VectorScene scene;
    Mesh3DLayer& layer = scene.AddLayer<Mesh3DLayer>();
    layer.f3DOptions.fSilhouetteEdges = layer.f3DOptions.fMaterialEdges = layer.f3DOptions.fCreaseEdges = false;
    M_Mesh3D& mesh = *layer.Mesh();
    mesh.CreateNewMaterial()->color = {255, 0, 0, 255};
    constexpr int kSide = 12;
    for (int row = 0; row <= kSide; ++row) {
        for (int column = 0; column <= kSide; ++column) {
            const float x = 1.6f * float(column) / kSide - 0.8f;
            const float y = 1.6f * float(row) / kSide - 0.8f;
            mesh.AddPoint(QK_Vector3(x, y, 0.6f * std::sqrt(std::max(0.0f, 1.3f - x * x - y * y))));
        }
    }
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const int corner = row * (kSide + 1) + column;
            mesh.AddFace(corner, corner + 1, corner + kSide + 2, corner + kSide + 1);
        }
    }
    mesh.RebuildNormals(true);

    QK_BaseImage exported;
    ASSERT_EQ(exported.CopyFrom(scene.Render()), kResultOk);
    const GLContext context(200, 200);
    XGraphics gl;
    gl.SetOpenGLMode(true);
    scene.Draw(gl, layer, kDrawCurrent);
    context.ReadPixels(scene.fPicture);

    std::set<int> tones;
    int differing = 0;
    for (int y = 0; y < exported.Height(); ++y) {
        for (int x = 0; x < exported.Width(); ++x) {
            const rgb_color shown = scene.fPicture.Row32(y)[x].Color();
            tones.insert(shown.r);
            differing += std::abs(shown.r - exported.Row32(y)[x].Color().r) > 16;
        }
    }
    EXPECT_GE(tones.size(), 3u) << "the dome shows each tone";
    // Only where the tones meet may the two fall on either side.
    EXPECT_LT(differing, exported.Width() * exported.Height() / 50) << differing << " pixels differ";
}

// The corners of a face of four need not be lit evenly: here the light goes up and down around it twice, and with the
// face cut at the top and bottom of the view its lit part came in pieces of ten corners, more than a polygon holds,
// which were written past its end. A face left with seven or eight corners by the view had no room for the cuts at
// all, and blended its tones.
TEST(Mesh3DLayer, AFaceLitUnevenlyAndCutByTheViewShowsItsThreeTones) {
    struct Corner {
        float x, y, intensity;
    };
    // Faces in clip space, with corners beyond the top and bottom of the view, which cuts the diamond to six corners
    // and the hexagons to seven and eight: the hexagon's top is beyond the view, its bottom within it or beyond it.
    const auto hexagon = [](float bottom) {
        return std::vector<Corner>{{-0.5f, 0.3f, 0.4f}, {-0.5f, -0.3f, 0.3f}, {0, bottom, 0.9f},
                                   {0.5f, -0.3f, 0},    {0.5f, 0.3f, 0.6f},   {0, 1.1f, 0.9f}};
    };
    const std::vector<std::vector<Corner>> faces = {
        {{-0.5f, 0, 0.4f}, {0, 1.1f, 0.8f}, {0.5f, 0, 0}, {0, -1.1f, 0.8f}},
        hexagon(-0.9f),
        hexagon(-1.1f),
    };
    for (const std::vector<Corner>& corners : faces) {
        SCOPED_TRACE(corners.size() == 4 ? "diamond" : corners[2].y < -1 ? "hexagon cut twice" : "hexagon cut once");
        const GLContext context(200, 200);
        QK_Raster3D raster;
        {
            GLModelCanvas canvas(raster, 200, 200);
            canvas.ClearDepths();
            canvas.SetColor({200, 0, 0, 255});
            QK_poly face;
            face.type = kPolyFlatThreeTone;
            face.count = int(corners.size());
            for (int corner = 0; corner < face.count; ++corner) {
                QK_polyVertex& vertex = face.vertices[corner];
                vertex.x = corners[corner].x;
                vertex.y = corners[corner].y;
                vertex.intensity = corners[corner].intensity;
                vertex.z = 0;
                vertex.w = 1;
            }
            canvas.Draw(face);
        }
        QK_BaseImage picture;
        context.ReadPixels(picture);
        // Twice the face's area, whose sign tells on which side of each edge its inside lies.
        float area = 0;
        for (size_t corner = 0; corner < corners.size(); ++corner) {
            const Corner& from = corners[corner];
            const Corner& to = corners[(corner + 1) % corners.size()];
            area += from.x * to.y - to.x * from.y;
        }
        std::set<int> tones;
        int outside = 0;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                const int red = picture.Row32(y)[x].Color().r;
                tones.insert(red);
                // The face lies within its sides, a pixel's width aside, with x and y in clip space.
                const float px = (float(x) + 0.5f - 100) / 100;
                const float py = (100 - float(y) - 0.5f) / 100;
                bool beyond = false;
                for (size_t corner = 0; corner < corners.size(); ++corner) {
                    const Corner& from = corners[corner];
                    const Corner& to = corners[(corner + 1) % corners.size()];
                    const float length = std::hypot(to.x - from.x, to.y - from.y);
                    const float side = (to.x - from.x) * (py - from.y) - (to.y - from.y) * (px - from.x);
                    beyond |= (area > 0 ? side : -side) / length < -0.015f;
                }
                outside += red != 0 && beyond;
            }
        }
        EXPECT_EQ(tones, (std::set<int>{0, 100, 150, 200})) << "the three tones of red and the background";
        EXPECT_EQ(outside, 0);
    }
}

namespace {

/// An uncompressed 24-bit Targa stored from its top row, of texels given row by row from the top.
std::string Targa(int width, int height, const std::vector<rgb_color>& texels) {
    std::string file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(width), 0, char(height), 0, 24, 0x20};
    for (const rgb_color& texel : texels)
        file += {char(texel.b), char(texel.g), char(texel.r)};
    return file;
}

/// A square model facing the view, textured by its material's pictures from edge to edge, without shading or
/// edges, exported and drawn in the OpenGL edit view; places on it are given as fractions of its side.
class TexturedSquare {
public:
    static constexpr float kHalfSide = 0.6f;

    /// `pictures` holds the names and contents of the files that the material's lines name.
    TexturedSquare(const std::string& materialLines, const std::vector<std::pair<std::string, std::string>>& pictures) {
        for (const auto& [name, contents] : pictures)
            fFolder.Write(name, contents);
        fFolder.Write("square.mtl", "newmtl square\nKd 1 1 1\n" + materialLines);
        const std::string model =
            fFolder.Write("square.obj",
                          "mtllib square.mtl\nv -0.6 -0.6 0\nv 0.6 -0.6 0\nv 0.6 0.6 0\nv -0.6 0.6 0\n"
                          "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl square\nf 1/1 2/2 3/3 4/4\n");
        fLayer.f3DOptions.fShadingMode = SHADING_NONE;
        fLayer.f3DOptions.fSilhouetteEdges = fLayer.f3DOptions.fMaterialEdges = false;
        fLayer.f3DOptions.fCreaseEdges = false;
        fImported = fLayer.Mesh()->ImportOBJ(model.c_str());
    }

    /// Exports the frame, and draws it in the edit view.
    void Show() {
        ASSERT_TRUE(fImported);
        ASSERT_EQ(fExported.CopyFrom(fScene.Render()), kResultOk);
        const GLContext context(200, 200);
        XGraphics gl;
        gl.SetOpenGLMode(true);
        fScene.Draw(gl, fLayer, kDrawCurrent);
        context.ReadPixels(fShown);
    }

    /// The colour at a place of the square, 0 to 1 across and down from its top left.
    rgb_color Exported(float across, float down) const { return At(fExported, across, down); }
    rgb_color Shown(float across, float down) const { return At(fShown, across, down); }

private:
    /// The square lies at depth 0, where the view shows y from -1 to 1.
    rgb_color At(const QK_BaseImage& picture, float across, float down) const {
        const float x = kHalfSide * (2 * across - 1), y = kHalfSide * (1 - 2 * down);
        return picture.Row32(int((1 - y) * float(picture.Height()) / 2))[int((1 + x) * float(picture.Height()) / 2)]
            .Color();
    }

    TempDir fFolder;
    VectorScene fScene;
    Mesh3DLayer& fLayer = fScene.AddLayer<Mesh3DLayer>();
    bool fImported = false;
    QK_BaseImage fExported, fShown;
};

void ExpectNear(rgb_color got, rgb_color wanted) {
    EXPECT_NEAR(got.r, wanted.r, 40);
    EXPECT_NEAR(got.g, wanted.g, 40);
    EXPECT_NEAR(got.b, wanted.b, 40);
}

}  // namespace

// A filtered texel's middle lay half a texel off the middle of its part of the face: on a face of four texels the
// export blended each with its neighbours, and its lower rim showed the texture's top row, where the edit view showed
// each texel whole in its own quarter.
TEST(Mesh3DLayer, AnExportedTextureShowsEachTexelWhereTheEditViewDoes) {
    constexpr rgb_color kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255};
    constexpr rgb_color kBlack = {0, 0, 0, 255};
    TexturedSquare square("map_Kd quarters.tga\n", {{"quarters.tga", Targa(2, 2, {kRed, kGreen, kBlue, kBlack})}});
    ASSERT_NO_FATAL_FAILURE(square.Show());
    // Each texel whole in the middle of its quarter; over the face, the blends that the edit view shows.
    for (const auto& [across, down, texel] :
         {std::tuple(0.25f, 0.25f, kRed), {0.75f, 0.25f, kGreen}, {0.25f, 0.75f, kBlue}, {0.75f, 0.75f, kBlack}}) {
        SCOPED_TRACE(testing::Message() << "texel at " << across << ", " << down);
        ExpectNear(square.Exported(across, down), texel);
    }
    for (float down = 0.1f; down < 0.95f; down += 0.2f) {
        for (float across = 0.1f; across < 0.95f; across += 0.2f) {
            SCOPED_TRACE(testing::Message() << "blend at " << across << ", " << down);
            ExpectNear(square.Exported(across, down), square.Shown(across, down));
        }
    }
}

// An opacity map of another size than its texture was laid over it half a map texel off and wrapped around: a map of
// two by two over a texture of four by four let through the texture's corners and middle instead of its upper left and
// lower right quarters, in the export and in the edit view alike.
TEST(Mesh3DLayer, AnOpacityMapOfAnotherSizeCutsTheTextureWhereItLies) {
    constexpr rgb_color kRed = {255, 0, 0, 255}, kWhite = {255, 255, 255, 255}, kBlack = {0, 0, 0, 255};
    TexturedSquare square(
        "map_Kd skin.tga\nmap_d cut.tga\n",
        {{"skin.tga", Targa(4, 4, std::vector(16, kRed))}, {"cut.tga", Targa(2, 2, {kWhite, kBlack, kBlack, kWhite})}});
    ASSERT_NO_FATAL_FAILURE(square.Show());
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const float across = (float(column) + 0.5f) / 4, down = (float(row) + 0.5f) / 4;
            SCOPED_TRACE(testing::Message() << "texel " << column << ", " << row);
            const rgb_color wanted = (column < 2) == (row < 2) ? kRed : kWhite;  // the scene's paper shows through
            ExpectNear(square.Exported(across, down), wanted);
            ExpectNear(square.Shown(across, down), wanted);
        }
    }
}
