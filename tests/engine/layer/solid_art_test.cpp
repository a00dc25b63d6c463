#include <gtest/gtest.h>

#include <array>
#include <map>

#include "engine/draw/x_graphics.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "gfx/gl/tessellator.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr rgb_color kRed = {255, 0, 0, 255};
constexpr rgb_color kBlue = {0, 0, 255, 255};

/// Edges of only one face.
int CountOpenEdges(M_Mesh3D& model) {
    int count = 0;
    for (int index = 0; index < model.CountEdges(); ++index)
        count += model.Edge(index)->face2 < 0;
    return count;
}

/// Edges used more often one way than the other by the faces' windings, each way counted: where a face of a closed
/// solid faces the wrong way, its edges run as its neighbours' do.
int CountUnpairedEdges(const M_Mesh3D& model) {
    std::map<std::pair<int, int>, int> uses;
    for (int index = 0; index < model.CountFaces(); ++index) {
        const M_Face3D& face = *model.Face(index);
        for (int corner = 0; corner < face.numP; ++corner)
            ++uses[{face.Vertex(corner), face.Vertex((corner + 1) % face.numP)}];
    }
    int unpaired = 0;
    for (const auto& [edge, count] : uses) {
        const auto back = uses.find({edge.second, edge.first});
        unpaired += back == uses.end() || back->second != count;
    }
    return unpaired;
}

class SolidArt : public testing::Test {
protected:
    M_Mesh3D& Build(int mode, bool render) { return Build(fLayer, mode, render); }

    M_Mesh3D& Build(MeshLayer& layer, int mode, bool render) {
        fScene.fDoc.Refresh();
        layer.f3DMode = mode;
        layer.Purge3DLayer();
        layer.Update3D(render, nullptr);
        return *static_cast<Mesh3DLayer*>(layer.Get3DLayer())->Mesh();
    }

    /// The model of an outline through `points` with sharp corners, on a layer of its own, at render quality.
    M_Mesh3D& BuildOutline(const std::vector<QK_Vector2>& points) {
        MeshLayer& layer = fScene.AddLayer();
        M_Curve& curve = AddCurveThrough(layer.fMesh, points, true);
        for (int position = 0; position < curve.GetNumPoints(); ++position)
            curve.SetCurvature(position, PEAKED, 0);
        AddShapeOver(layer.fMesh, curve).f3DThickness.SetValue(0, 0.01f);
        return Build(layer, VECTOR3D_EXTRUDE, true);
    }

    VectorScene fScene;
    MeshLayer& fLayer = fScene.AddLayer();
};

}  // namespace

TEST_F(SolidArt, ASquareBecomesABoxWhoseCapsShareTheWallsVertices) {
    AddBox(fLayer, {0, 0}, 0.5f, kRed).f3DThickness.SetValue(0, 0.1f);
    M_Mesh3D& model = Build(VECTOR3D_EXTRUDE, false);
    EXPECT_EQ(model.CountPoints(), 8);
    EXPECT_EQ(model.CountFaces(), 8);
    EXPECT_EQ(model.CountNormals(), 6);
    EXPECT_FLOAT_EQ(model.Point(1).z, -0.1f);
}

TEST_F(SolidArt, TheCapsOfAShapeOfManyPointsShareTheWallsVerticesAndCloseThem) {
    std::vector<QK_Vector2> points;
    for (QK_Vector2 ray(0.5f, 0); points.size() < 3000; ray.Rotate(kTwoPiF / 3000))
        points.push_back(ray);
    AddShapeOver(fLayer.fMesh, AddCurveThrough(fLayer.fMesh, points, true));
    for (const bool render : {false, true}) {
        M_Mesh3D& model = Build(VECTOR3D_EXTRUDE, render);
        int walls = 0;
        for (int index = 0; index < model.CountFaces(); ++index)
            walls += model.Face(index)->groupTag == kExtrudedSideGroup;
        EXPECT_GE(walls, 3000);
        EXPECT_EQ(model.CountPoints(), 2 * walls) << "render " << render;
        EXPECT_EQ(CountOpenEdges(model), 0) << "render " << render;
    }
}

// A smooth outline through points at two radii by turns overshoots them, and crosses itself all along. Its
// caps are cut in cells, as one piece cost the cutter 19 seconds for a shape of 10,000 points: they cover what the
// outline of its walls does, cut whole.
TEST_F(SolidArt, TheCapsOfAShapeThatCrossesItselfOftenAreCutInCellsOverTheSameArea) {
    std::vector<QK_Vector2> points;
    for (QK_Vector2 ray(0.5f, 0); points.size() < 3000; ray.Rotate(kTwoPiF / 3000))
        points.push_back(ray * (points.size() % 2 ? 0.8f : 1));
    AddShapeOver(fLayer.fMesh, AddCurveThrough(fLayer.fMesh, points, true)).f3DThickness.SetValue(0, 0.1f);
    M_Mesh3D& model = Build(VECTOR3D_EXTRUDE, true);

    // The front ends of the walls in the order of the outline: each wall's front corner that the next does not share.
    std::vector<std::array<int, 2>> fronts;
    for (int index = 0; index < model.CountFaces(); ++index) {
        const M_Face3D& face = *model.Face(index);
        if (face.groupTag == kExtrudedSideGroup)
            fronts.push_back({face.Vertex(0), face.Vertex(3)});
    }
    ASSERT_GE(fronts.size(), 4 * points.size());
    OutlineContours::Contour outline;
    for (size_t k = 0; k < fronts.size(); ++k) {
        const std::array<int, 2>& next = fronts[(k + 1) % fronts.size()];
        const bool shared = fronts[k][0] == next[0] || fronts[k][0] == next[1];
        outline.push_back(model.Point(fronts[k][shared ? 1 : 0]).XY());
    }
    const auto area = [](QK_Vector2 a, QK_Vector2 b, QK_Vector2 c) {
        return std::abs(double((b - a).Cross(c - a))) / 2;
    };
    double whole = 0;
    for (const auto& [a, b, c] : Tessellator().Triangulate({outline}))
        whole += area(a, b, c);
    double front = 0;
    float widest = 0;
    for (int index = 0; index < model.CountFaces(); ++index) {
        const M_Face3D& face = *model.Face(index);
        if (face.groupTag == kExtrudedSideGroup || model.Point(face.Vertex(0)).z < 0)
            continue;
        const QK_Vector2 a = model.Point(face.Vertex(0)).XY();
        const QK_Vector2 b = model.Point(face.Vertex(1)).XY();
        const QK_Vector2 c = model.Point(face.Vertex(2)).XY();
        front += area(a, b, c);
        for (const QK_Vector2 side : {b - a, c - b, a - c})
            widest = std::max({widest, std::abs(side.x), std::abs(side.y)});
    }
    EXPECT_NEAR(front, whole, whole * 1e-6);
    EXPECT_LT(widest, 0.3f) << "the caps are cut in cells of a quarter of the shape a side";
}

namespace {

/// Two zigzags round a centre, of radius 0.4 and 0.5 by turns and the one against the other, in one outline: a bow tie
/// between each two corners, and `pointsASide` points on each side. With an odd count too the second zigzag starts
/// out of step with the first.
std::vector<QK_Vector2> RingOfTies(int pointsASide, int ties, QK_Vector2 centre) {
    std::vector<QK_Vector2> corners, points;
    for (int k = 0; k < 2 * ties; ++k) {
        const float turn = kTwoPiF * float(k % ties) / float(ties);
        const float radius = (k % ties + (k >= ties)) % 2 ? 0.5f : 0.4f;
        corners.push_back(centre + QK_Vector2(radius * std::cos(turn), radius * std::sin(turn)));
    }
    for (size_t k = 0; k < corners.size(); ++k) {
        const QK_Vector2 from = corners[k], to = corners[(k + 1) % corners.size()];
        for (int step = 0; step < pointsASide; ++step)
            points.push_back(from + (to - from) * (float(step) / float(pointsASide)));
    }
    return points;
}

}  // namespace

// Outlines of bow ties, their caps cut whole up to 1,000 points and in cells beyond. Where a cell's border crossed a
// side, the caps had a vertex that the walls lacked, and the wall's edge there was left open: drawn as an outline, it
// showed as dark notches along the rim at the cells' spacing. Where the outline crossed itself, the caps had a corner
// there and the walls did not, and each tie left 12 edges open. The walls are now split at both.
TEST_F(SolidArt, CellsOfTheCapsLeaveNoEdgeOpenThatTheWholeCutDoesNot) {
    const auto openEdges = [this](const std::vector<QK_Vector2>& points) {
        return CountOpenEdges(BuildOutline(points));
    };

    // A ladder of ties with a little wobble, each side a single step.
    const auto ladder = [](int ties, float left = 0) {
        std::vector<QK_Vector2> points;
        for (int i = 0; i <= ties; ++i)
            points.emplace_back(left + float(i) / 2000, 0.02f * float(i % 2) + 0.004f * std::sin(0.37f * float(i)));
        for (int i = ties; i >= 0; --i)
            points.emplace_back(left + float(i) / 2000, 0.02f * float(1 - i % 2) + 0.004f * std::cos(0.23f * float(i)));
        return points;
    };
    EXPECT_EQ(openEdges(ladder(100)), 0);
    EXPECT_EQ(openEdges(ladder(2000)), 0);
    // Far from the origin a float step is wide, and the steep sides of a tip just past a border cross it within one:
    // the cells reckoned the place of each from the part of it left by the borders before, a last bit off the wall's
    // own, and the wall missed the caps' vertex. Where a tip crossed two borders so, its sides shared only the first.
    // The cutter reckons the crossings there too from the parts of the sides in a cell, some float steps from the
    // walls' own.
    EXPECT_EQ(openEdges(ladder(2000, 250)), 0);
    EXPECT_EQ(openEdges(ladder(3000, 64)), 0);

    // A ring of 60 bow ties whose straight sides hold many points in line, as a finely sampled straight stretch does.
    // The cells' cutter gives such a run triangles of no area, and without them the rim there had edges of the walls
    // that no triangle of the caps shared. The same ring with no points between the corners is cut whole.
    EXPECT_EQ(openEdges(RingOfTies(20, 60, {0, 0})), 0);
    EXPECT_EQ(openEdges(RingOfTies(1, 60, {0, 0})), 0);

    // At (4000, 4000) the sides of 600 ties, sampled finer than a float step there, run back along themselves and
    // along other passes by a step or two, and the cutter takes points of one pass as corners on another's side,
    // which the walls went past: 22 open edges. The walls are split at those; 4 are left where two passes cross at a
    // narrow angle a step from a point of the cutter's.
    EXPECT_LE(openEdges(RingOfTies(20, 600, {4000, 4000})), 4);
}

// Where two sides of a ring of ties far from the origin cross a float step from another corner of the cutter, four
// walls share the crossing's vertex and the caps' corner there, and the cutter's triangle between the two corners has
// two at that vertex: it covers nothing and runs both ways along its side, and a wall that the cap ran along one way
// was turned round by it, facing into the solid (35 edges of a ring of 600 at (1000, -700) ran as their neighbours',
// 28 of 1,600 ties of 7 points a side). A wall is turned only where the cap runs along it more often its own way.
TEST_F(SolidArt, WallsWhereFourMeetFaceAwayFromTheCaps) {
    for (const auto& [pointsASide, ties] : {std::pair(20, 600), std::pair(7, 1600)}) {
        SCOPED_TRACE(testing::Message() << ties << " ties");
        M_Mesh3D& model = BuildOutline(RingOfTies(pointsASide, ties, {1000, -700}));
        EXPECT_EQ(CountOpenEdges(model), 0);
        EXPECT_EQ(CountUnpairedEdges(model), 0);
    }
}

namespace {

/// A filled shape of the closed contours, in that order, with a line too thin to show but where edges of its model
/// are drawn.
M_Shape& AddContours(MeshLayer& layer, float curvature, const std::vector<std::vector<QK_Vector2>>& contours) {
    auto shape = std::make_unique<M_Shape>(0);
    shape->fHasFill = true;
    for (const std::vector<QK_Vector2>& points : contours) {
        M_Curve& curve = AddCurveThrough(layer.fMesh, points, true);
        for (int position = 0; position < curve.GetNumPoints(); ++position)
            curve.SetCurvature(position, curvature, 0);
        for (int segment = 0; segment < curve.GetNumSegments(); ++segment)
            shape->AddEdge(layer.fMesh.GetCurveID(&curve), segment);
    }
    shape->fMyStyle.fFillCol.SetValue(0, kRed);
    shape->fMyStyle.fLineCol.SetValue(0, rgb_color{0, 0, 0, 255});
    shape->fMyStyle.fLineWidth = 0.0001f;
    M_Shape& added = *layer.fMesh.AddShape(std::move(shape));
    added.f3DThickness.SetValue(0, 0.05f);
    return added;
}

/// A contour of `points` for each radius, about one centre, anticlockwise, or clockwise for a negative radius.
M_Shape& AddCircles(MeshLayer& layer, int points, float curvature, const std::vector<float>& radii) {
    std::vector<std::vector<QK_Vector2>> contours;
    for (const float radius : radii) {
        std::vector<QK_Vector2>& ring = contours.emplace_back();
        for (int k = 0; k < points; ++k) {
            const float turn = kTwoPiF * float(k) / float(points);
            ring.emplace_back(-0.37f + radius * std::cos(turn), 0.33f + std::abs(radius) * std::sin(turn));
        }
    }
    return AddContours(layer, curvature, contours);
}

/// A ring as a letter O, its rim anticlockwise. The hole runs the other way, or with `holeAsRim` the same way.
M_Shape& AddRing(MeshLayer& layer, int points, float curvature, bool holeAsRim = false) {
    return AddCircles(layer, points, curvature, {0.6f, holeAsRim ? 0.37f : -0.37f});
}

}  // namespace

// The ring's points lie nearer one another than the ends of two edges need to meet, and the hole's contour was
// chained from each edge to the one beyond its neighbour, back and forth: the caps lost a quarter of their triangles,
// and the model was open wherever they were missing.
TEST_F(SolidArt, TheCapsOfARingOfFinelySpacedPointsCloseItsWalls) {
    for (const int points : {64, 3000}) {
        for (const float curvature : {PEAKED, SMOOTH}) {
            SCOPED_TRACE(testing::Message() << points << " points a contour, curvature " << curvature);
            MeshLayer& layer = fScene.AddLayer();
            AddRing(layer, points, curvature);
            M_Mesh3D& model = Build(layer, VECTOR3D_EXTRUDE, true);
            int walls = 0;
            for (int index = 0; index < model.CountFaces(); ++index)
                walls += model.Face(index)->groupTag == kExtrudedSideGroup;
            EXPECT_EQ(model.CountPoints(), 2 * walls);
            EXPECT_EQ(model.CountFaces(), 3 * walls) << "a ring's caps have a triangle for each point, front and back";
            EXPECT_EQ(CountOpenEdges(model), 0);
        }
    }
}

// The cutter joins the hole to the rim with slivers between points almost in line. Turned towards the camera, a
// sliver seemed on the screen to face away, and its long sides drew as a dark line from the rim to the hole. The caps
// show no line but near their borders.
TEST_F(SolidArt, TheCapsOfATurnedRingShowNoLineAcrossThem) {
    VectorScene scene(1280, 720);
    scene.fDoc.fCameraTrack.SetValue(0, QK_Vector3(-0.35f, 0.43f, VexoDoc::kDefaultCameraZ));
    scene.fDoc.fCameraZoom.SetValue(0, 3.425197f);
    MeshLayer& layer = scene.AddLayer();
    AddRing(layer, 3000, SMOOTH);
    layer.f3DMode = VECTOR3D_EXTRUDE;
    layer.fRotationX.SetValue(0, 0.5f);
    const auto dark = [](Pixel32 pixel) { return pixel.r < 96 && pixel.g < 96 && pixel.b < 96; };
    const auto cap = [](Pixel32 pixel) { return pixel.r > 150 && pixel.g < 96 && pixel.b < 96; };
    layer.f3DOptions.fSilhouetteEdges = layer.f3DOptions.fCreaseEdges = false;
    scene.Render();
    // The walls apart in blue: where the light falls on them as on the front, they show in its shade.
    M_Mesh3D& model = *static_cast<Mesh3DLayer*>(layer.Get3DLayer())->Mesh();
    model.CreateNewMaterial()->color = kBlue;
    for (int index = 0; index < model.CountFaces(); ++index) {
        if (model.Face(index)->groupTag == kExtrudedSideGroup)
            model.Face(index)->matID = model.CountMaterials() - 1;
    }
    const QK_BaseImage& bare = scene.Render();
    std::vector<bool> covered;  // By the caps, row by row.
    for (int y = 0; y < bare.Height(); ++y) {
        for (int x = 0; x < bare.Width(); ++x)
            covered.push_back(cap(bare.Row32(y)[x]));
    }
    layer.f3DOptions.fSilhouetteEdges = layer.f3DOptions.fCreaseEdges = true;
    layer.Purge3DLayer();
    const QK_BaseImage& shown = scene.Render();
    // The caps' pixels farther than a few from any other, by a square's width, first along rows and then columns.
    constexpr int kReach = 6;
    const int width = shown.Width(), height = shown.Height();
    const auto erode = [&](const std::vector<bool>& from, int step, int count) {
        std::vector<bool> kept(from.size(), false);
        for (int at = 0; at < int(from.size()); ++at) {
            const int along = step == 1 ? at % width : at / width;
            bool all = along >= kReach && along + kReach < count;
            for (int k = -kReach; all && k <= kReach; ++k)
                all = from[size_t(at + k * step)];
            kept[size_t(at)] = all;
        }
        return kept;
    };
    const std::vector<bool> inside = erode(erode(covered, 1, width), width, height);
    int across = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            across += inside[size_t(y * width + x)] && dark(shown.Row32(y)[x]);
    }
    EXPECT_GT(scene.CountInked(), 100000);
    EXPECT_EQ(across, 0);
}

namespace {

/// Pixels that both pictures show in a shade of red, lit far apart. The lines of the two may differ by a pixel.
int CountRedsApart(const QK_BaseImage& one, const QK_BaseImage& other) {
    const auto red = [](Pixel32 pixel) { return pixel.r > 64 && pixel.g < 32 && pixel.b < 32; };
    int count = 0;
    for (int y = 0; y < one.Height(); ++y) {
        for (int x = 0; x < one.Width(); ++x) {
            const Pixel32 a = one.Row32(y)[x], b = other.Row32(y)[x];
            count += red(a) && red(b) && std::abs(a.r - b.r) > 32;
        }
    }
    return count;
}

/// The scene's first frame as the tool draws it from the saved story, 320 by 180.
void DrawWithTheTool(VectorScene& scene, const TempDir& folder, QK_BaseImage& frame) {
    const std::string story = folder.Write("story.plix", DocumentText(scene.fDoc));
    const std::string picture = folder.Path("frame.png");
    ASSERT_EQ(
        RunProgram({BuildPath("tools/render_document"), story, picture, "--size", "320x180", "--frames", "1", "1"})
            .status,
        0);
    ASSERT_EQ(QK_ImageIo::LoadImage(picture.c_str(), &frame), 0);
}

}  // namespace

// A hole that runs round as its rim does has the solid on its other side. Its wall faced into the solid, and where
// the light fell on it, it showed unlit, and lit where it should be in shade: a bright band on part of the hole's wall.
TEST_F(SolidArt, AHoleLightsTheSameWhicheverWayItRuns) {
    for (const int points : {64, 3000}) {
        SCOPED_TRACE(testing::Message() << points << " points a contour");
        QK_BaseImage otherWay;
        for (const bool holeAsRim : {false, true}) {
            VectorScene scene(640, 360);
            scene.fDoc.fCameraTrack.SetValue(0, QK_Vector3(-0.35f, 0.43f, VexoDoc::kDefaultCameraZ));
            scene.fDoc.fCameraZoom.SetValue(0, 3.425197f);
            MeshLayer& layer = scene.AddLayer();
            AddRing(layer, points, SMOOTH, holeAsRim);
            layer.f3DMode = VECTOR3D_EXTRUDE;
            layer.fRotationX.SetValue(0, 0.5f);
            const QK_BaseImage& shown = scene.Render();
            ASSERT_GT(scene.CountInked(), 50000);
            if (!holeAsRim)
                ASSERT_EQ(otherWay.CopyFrom(shown), kResultOk);
            else
                EXPECT_EQ(CountRedsApart(otherWay, shown), 0) << "the hole's wall is lit as when it runs the other way";
        }
    }
}

// A wall's normals point to the left of its contour's way, where a clockwise outline has the outside; an outline
// drawn anticlockwise had every wall facing into the solid, and the walls were lit where they should be in shade and
// the other way about (the top of a disc's rim red 127, where the clockwise one's is 255). Drawn by the tool from the
// saved story, against the same shape drawn clockwise.
TEST(SolidArtStory, AShapeLightsTheSameWhicheverWayItsOutlineRuns) {
    const TempDir folder;
    const struct {
        const char* name;
        std::vector<float> clockwise, anticlockwise;  ///< Radii of the contours, as AddCircles takes them.
    } kShapes[] = {
        {"disc", {-0.6f}, {0.6f}},
        {"O", {-0.6f, 0.37f}, {0.6f, -0.37f}},
        {"O with its hole wound as its rim", {-0.6f, -0.37f}, {0.6f, 0.37f}},
    };
    for (const auto& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        QK_BaseImage frames[2];
        for (const int way : {0, 1}) {
            VectorScene scene(320, 180);
            scene.fDoc.fCameraTrack.SetValue(0, QK_Vector3(-0.35f, 0.43f, VexoDoc::kDefaultCameraZ));
            scene.fDoc.fCameraZoom.SetValue(0, 3.425197f);
            MeshLayer& layer = scene.AddLayer();
            AddCircles(layer, 64, SMOOTH, way == 0 ? shape.clockwise : shape.anticlockwise);
            layer.f3DMode = VECTOR3D_EXTRUDE;
            // The edges drawn over the faces may fall a pixel apart.
            layer.f3DOptions.fSilhouetteEdges = layer.f3DOptions.fCreaseEdges = layer.f3DOptions.fMaterialEdges = false;
            layer.fRotationX.SetValue(0, 0.5f);
            ASSERT_NO_FATAL_FAILURE(DrawWithTheTool(scene, folder, frames[way]));
        }
        int red = 0;
        ForEachPixel(frames[0], [&red](Pixel32 pixel) { red += pixel.r > 64 && pixel.g < 32 && pixel.b < 32; });
        ASSERT_GT(red, 10000);
        // A band of light may end a pixel apart, as the samples' places differ in their last bits.
        EXPECT_LT(CountRedsApart(frames[0], frames[1]), red / 500)
            << "the walls are lit as if from behind, of " << red << " red pixels";
    }
}

namespace {

std::vector<QK_Vector2> Circle(int points, float radius, QK_Vector2 centre = {0, 0}) {
    std::vector<QK_Vector2> ring;
    for (int k = 0; k < points; ++k) {
        const float turn = kTwoPiF * float(k) / float(points);
        ring.push_back(centre + QK_Vector2(radius * std::cos(turn), std::abs(radius) * std::sin(turn)));
    }
    return ring;
}

const std::vector<QK_Vector2> kBowTie = {{-0.6f, -0.4f}, {0.6f, 0.4f}, {0.6f, -0.4f}, {-0.6f, 0.4f}};
/// The same, with a point where its sides cross, on both of them.
const std::vector<QK_Vector2> kBowTieThroughItsMiddle = {{-0.6f, -0.4f}, {0, 0}, {0.6f, 0.4f},
                                                         {0.6f, -0.4f},  {0, 0}, {-0.6f, 0.4f}};

/// Four petals, the outline coming back through their middle four times.
const std::vector<QK_Vector2> kPetalsThroughTheirMiddle = [] {
    std::vector<QK_Vector2> points;
    for (int k = 0; k < 4; ++k) {
        const float turn = kTwoPiF * float(k) / 4;
        points.emplace_back(0, 0);
        points.emplace_back(0.6f * std::cos(turn - 0.3f), 0.6f * std::sin(turn - 0.3f));
        points.emplace_back(0.6f * std::cos(turn + 0.3f), 0.6f * std::sin(turn + 0.3f));
    }
    return points;
}();

/// Of red pixels on each side of the middle of the picture, few in shade.
void ExpectLobesLitAlike(const QK_BaseImage& frame) {
    // Red pixels, and those in shade, on each side of the crossing, which is at the middle of the picture.
    int red[2] = {0, 0}, shaded[2] = {0, 0};
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            const Pixel32 pixel = frame.Row32(y)[x];
            const int side = 2 * x >= frame.Width();
            red[side] += pixel.r > 64 && pixel.g < 32 && pixel.b < 32;
            shaded[side] += pixel.r > 64 && pixel.r < 150 && pixel.g < 32 && pixel.b < 32;
        }
    }
    for (const int side : {0, 1}) {
        ASSERT_GT(red[side], 2000) << "side " << side;
        EXPECT_LT(shaded[side], red[side] / 20) << "side " << side << ", of " << red[side] << " red pixels";
    }
}

}  // namespace

// The back cap was wound as the front, so each edge of its rim ran the same way in the back cap and in its wall, and
// the cap faced inwards by its winding: with back faces removed, a shape seen from the front lost its front cap and its
// near walls, and showed only the far walls from inside. A wall took its side from its whole contour, so where an
// outline crosses itself or another, the walls of one lobe faced into the solid, lit from behind; nor were they split
// where the sides cross, and the caps' corner there left edges open. Every face now runs anticlockwise seen from
// outside, each edge as often each way, with the wall's normals on the outer side; the volume by those windings is
// the solid's own.
TEST_F(SolidArt, AClosedSolidUsesEachEdgeAsOftenEachWayAndFacesOutwards) {
    std::vector<QK_Vector2> eight, eightThroughAPoint;
    for (int k = 0; k < 64; ++k) {
        const float turn = kTwoPiF * (float(k) + 0.3f) / 64;
        eight.emplace_back(0.7f * std::sin(turn), 0.4f * std::sin(turn) * std::cos(turn));
        const float atPoints = kTwoPiF * float(k) / 64;
        eightThroughAPoint.emplace_back(0.7f * std::sin(atPoints), 0.4f * std::sin(atPoints) * std::cos(atPoints));
    }
    const double polygon = 32 * std::sin(kTwoPiF / 64);  // The area of 64 corners on a circle of radius 1.
    const struct {
        const char* name;
        float curvature;
        std::vector<std::vector<QK_Vector2>> contours;
        double area;  ///< 0 where the front cap's is taken.
        bool render = true;
    } kShapes[] = {
        {"disc anticlockwise", PEAKED, {Circle(64, 0.6f)}, polygon * 0.36},
        {"disc clockwise", PEAKED, {Circle(64, -0.6f)}, polygon * 0.36},
        {"O", PEAKED, {Circle(64, 0.6f), Circle(64, -0.37f)}, polygon * (0.36 - 0.37 * 0.37)},
        {"O with its hole wound as its rim",
         PEAKED,
         {Circle(64, -0.6f), Circle(64, -0.37f)},
         polygon * (0.36 - 0.37 * 0.37)},
        {"bow tie", PEAKED, {kBowTie}, 0.6 * 0.4 * 2},
        {"figure eight", SMOOTH, {eight}, 0},
        // Where an outline crosses itself at one of its points, or a hair from it, the walls have a vertex at each
        // and the caps' corner there took the last of them: 14 edges were left open.
        {"figure eight that crosses itself at one of its points", SMOOTH, {eightThroughAPoint}, 0},
        {"smooth bow tie as the edit view samples it, both sides through its middle", SMOOTH, {kBowTie}, 0, false},
        {"bow tie through one point twice", PEAKED, {kBowTieThroughItsMiddle}, 0.6 * 0.4 * 2},
        // Each pair of the passes through the middle meets there, and a pass took another pair's vertex than the
        // passes before it: 16 edges were left open.
        {"smooth petals through their middle four times", SMOOTH, {kPetalsThroughTheirMiddle}, 0},
        {"two discs that overlap", SMOOTH, {Circle(64, -0.4f, {-0.2f, 0}), Circle(64, -0.4f, {0.2f, 0})}, 0},
    };
    for (const auto& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        MeshLayer& layer = fScene.AddLayer();
        AddContours(layer, shape.curvature, shape.contours);
        M_Mesh3D& model = Build(layer, VECTOR3D_EXTRUDE, shape.render);
        EXPECT_EQ(CountOpenEdges(model), 0);
        EXPECT_EQ(CountUnpairedEdges(model), 0);
        double volume = 0, front = 0;
        int inwards = 0;
        for (int index = 0; index < model.CountFaces(); ++index) {
            const M_Face3D& face = *model.Face(index);
            const QK_Vector3 a = model.Point(face.Vertex(0));
            for (int corner = 1; corner + 1 < face.numP; ++corner) {
                const QK_Vector3 b = model.Point(face.Vertex(corner)), c = model.Point(face.Vertex(corner + 1));
                volume += double(a.Dot(b.Cross(c))) / 6;
                if (face.groupTag != kExtrudedSideGroup && a.z > 0)
                    front += double((b - a).Cross(c - a).z) / 2;
            }
            if (face.groupTag == kExtrudedSideGroup) {
                // At a sharp corner one of a wall's normals is the next side's.
                const QK_Vector3 winding = (model.Point(face.Vertex(1)) - a).Cross(model.Point(face.Vertex(2)) - a);
                float most = -1;
                for (int corner = 0; corner < face.numP; ++corner)
                    most = std::max(most, winding.Dot(model.Normal(face.Normal(corner))));
                inwards += most <= 0;
            }
        }
        EXPECT_EQ(inwards, 0) << "walls whose normals face into the solid";
        const double expected = (shape.area > 0 ? shape.area : front) * 0.1;
        EXPECT_NEAR(front, expected / 0.1, expected * 1e-3);
        EXPECT_NEAR(volume, expected, expected * 1e-3);
    }
}

// Saved with back faces removed and drawn by the tool, a shape turned to show its front or its back looks as it does
// with them all drawn. The front cap and the near walls were left out, as they faced inwards by their winding.
TEST(SolidArtStory, AShapeWithBackFacesRemovedShowsAsWithThemDrawn) {
    const TempDir folder;
    const struct {
        const char* name;
        std::vector<float> radii;
        float turnY;
    } kViews[] = {
        {"disc from the front", {0.6f}, 0},
        {"O from the front", {-0.6f, 0.37f}, 0},
        {"disc from the back", {0.6f}, kPiF},
        {"O from the back", {-0.6f, 0.37f}, kPiF},
    };
    for (const auto& view : kViews) {
        SCOPED_TRACE(view.name);
        QK_BaseImage frames[2];
        for (const bool removed : {false, true}) {
            VectorScene scene(320, 180);
            scene.fDoc.fCameraTrack.SetValue(0, QK_Vector3(-0.35f, 0.43f, VexoDoc::kDefaultCameraZ));
            scene.fDoc.fCameraZoom.SetValue(0, 3.425197f);
            MeshLayer& layer = scene.AddLayer();
            AddCircles(layer, 64, SMOOTH, view.radii);
            layer.f3DMode = VECTOR3D_EXTRUDE;
            layer.f3DOptions.fSilhouetteEdges = layer.f3DOptions.fCreaseEdges = layer.f3DOptions.fMaterialEdges = false;
            layer.f3DOptions.fBackfaceRemoval = removed;
            layer.fRotationX.SetValue(0, 0.5f);
            layer.fRotationY.SetValue(0, view.turnY);
            ASSERT_NO_FATAL_FAILURE(DrawWithTheTool(scene, folder, frames[removed]));
        }
        int red[2] = {0, 0};
        for (const int removed : {0, 1})
            ForEachPixel(frames[removed], [&](Pixel32 pixel) { red[removed] += pixel.r > 64 && pixel.g < 32; });
        ASSERT_GT(red[0], 10000);
        EXPECT_NEAR(red[1], red[0], red[0] / 100) << "red pixels with back faces removed, against all drawn";
        // Where faces meet at the rim, the nearer of two at one depth may differ.
        EXPECT_LT(CountRedsApart(frames[0], frames[1]), red[0] / 50);
    }
}

// The lobes of a figure eight run round opposite ways, and the walls of the one that ran against the whole took the
// other's side: seen from above, the top wall of one lobe was in shade (red 127), where the other's is lit. Drawn by
// the tool from the saved story.
TEST(SolidArtStory, BothLobesOfAFigureEightAreLitAlike) {
    const TempDir folder;
    std::vector<QK_Vector2> eight, tie;
    for (int k = 0; k < 64; ++k) {
        const float turn = kTwoPiF * (float(k) + 0.3f) / 64;
        eight.emplace_back(-0.37f + 0.9f * std::sin(turn), 0.33f + 0.5f * std::sin(turn) * std::cos(turn));
    }
    for (const QK_Vector2 point : kBowTieThroughItsMiddle)
        tie.push_back(QK_Vector2(-0.37f, 0.33f) + point);
    // The tie comes back through the point where its sides cross. The walls each had a vertex there, and the caps'
    // corner took one: the top wall of its right lobe was in shade, with open edges drawn as dark lines.
    for (const auto& [name, curvature, outline] :
         {std::tuple("figure eight", SMOOTH, eight), std::tuple("bow tie through one point twice", PEAKED, tie)}) {
        SCOPED_TRACE(name);
        VectorScene scene(320, 180);
        scene.fDoc.fCameraTrack.SetValue(0, QK_Vector3(-0.35f, 0.43f, VexoDoc::kDefaultCameraZ));
        scene.fDoc.fCameraZoom.SetValue(0, 2.5f);
        MeshLayer& layer = scene.AddLayer();
        AddContours(layer, curvature, {outline});
        layer.f3DMode = VECTOR3D_EXTRUDE;
        layer.f3DOptions.fSilhouetteEdges = layer.f3DOptions.fCreaseEdges = layer.f3DOptions.fMaterialEdges = false;
        layer.fRotationX.SetValue(0, 0.6f);
        QK_BaseImage frame;
        ASSERT_NO_FATAL_FAILURE(DrawWithTheTool(scene, folder, frame));
        ExpectLobesLitAlike(frame);
    }
}

namespace {

std::vector<QK_Vector2> DiscEndingAtItsStart() {
    std::vector<QK_Vector2> points = Circle(16, 0.6f);
    points.push_back(points.front());
    return points;
}

}  // namespace

// Saved, drawn by the tool and read again, outlines that come back through one of their points, or cross themselves
// there or a float step from it, and a ring of ties far from the origin, whose sides pass through a corner of the
// cells that its caps are cut in or cross a hair beside a border, give closed solids. The walls each had their own
// vertex where the caps have one, or a corner that the caps lack: 8 open edges for the eight and for the tie, 138 for
// the ring, 48 for a ring of 1,000. Farther out, where the ties' sides cross at one of their points in floats, or
// within a float step of it, or the outline passes through a point on another side, the walls had a vertex of their
// own beside the caps' corner, or went past it: 84 open edges for a ring of 600 at (1000, -700), 14 for a ring of
// 1,600 at (-333, 77). An outline whose last point lies on its first gave a wall of no width, and the caps took the
// one vertex of the two there: 6 for a disc so drawn and for a ring of 1,600 at the origin.
TEST(SolidArtStory, SavedOutlinesThatMeetThemselvesGiveClosedSolids) {
    const TempDir folder;
    std::vector<QK_Vector2> eight;
    for (int k = 0; k < 64; ++k) {
        const float turn = kTwoPiF * float(k) / 64;
        eight.emplace_back(-0.37f + 0.9f * std::sin(turn), 0.33f + 0.5f * std::sin(turn) * std::cos(turn));
    }
    const struct {
        const char* name;
        float curvature;
        std::vector<QK_Vector2> outline;
        QK_Vector2 middle;
    } kShapes[] = {
        {"figure eight through one of its points", SMOOTH, eight, {-0.37f, 0.33f}},
        {"bow tie through one point twice", PEAKED, kBowTieThroughItsMiddle, {0, 0}},
        {"ring of 600 ties far from the origin", PEAKED, RingOfTies(20, 600, {250, 250}), {250, 250}},
        // Sides that cross at a narrow angle: the cells find the crossing from parts of them that end on a border, a
        // float step off, and it moved so much farther along them that the caps' corner missed the walls' vertex.
        {"ring of 1,000 ties far from the origin", PEAKED, RingOfTies(7, 1000, {250, 250}), {250, 250}},
        {"smooth petals through their middle four times", SMOOTH, kPetalsThroughTheirMiddle, {0, 0}},
        {"ring of 600 ties farther out", PEAKED, RingOfTies(20, 600, {1000, -700}), {1000, -700}},
        {"ring of 1,600 ties, 7 points a side", PEAKED, RingOfTies(7, 1600, {-333, 77}), {-333, 77}},
        {"ring of 1,600 ties at the origin", PEAKED, RingOfTies(7, 1600, {0, 0}), {0, 0}},
        {"disc whose last point lies on its first", PEAKED, DiscEndingAtItsStart(), {0, 0}},
        // The notch's tip touches the bottom side without crossing it, and the caps' rim has a corner there.
        {"square notched down to its bottom side",
         PEAKED,
         {{0, 0}, {1, 0}, {1, 1}, {0.625f, 1}, {0.5f, 0}, {0.375f, 1}, {0, 1}},
         {0.5f, 0.5f}},
        // A spike out and back whose tip rests on a side: the cutter takes no corner there.
        {"spike whose tip rests on a side",
         PEAKED,
         {{1, 0.875f},
          {0, 0.625f},
          {0.75f, 1},
          {0.875f, 0.125f},
          {1, 0.25f},
          {0.625f, 0.75f},
          {1, 0},
          {0.25f, 0},
          {0.5f, 0.75f},
          {0.25f, 0},
          {0, 0.875f}},
         {0.5f, 0.5f}},
        // Away from the origin the cutter takes a point of the outline that lies on a side, or a float step from it,
        // as a corner of that side, where the walls went past it: a triangle whose top side is drawn out and back past
        // its first point left 6 open edges, points on sides beside a run along another 10.
        {"triangle whose top side runs out and back past its first point",
         PEAKED,
         {{250.125f, 250.5f}, {250.375f, 250.5f}, {250, 250.5f}, {250.25f, 250.125f}},
         {250.2f, 250.3f}},
        {"points on sides beside a run along another",
         PEAKED,
         {{250, 250.375f}, {250.25f, 250.5f}, {250.25f, 250}, {250.125f, 250.375f}, {250.25f, 250.375f}},
         {250.15f, 250.25f}},
    };
    for (const auto& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        VectorScene scene(320, 180);
        MeshLayer& layer = scene.AddLayer();
        AddContours(layer, shape.curvature, {shape.outline});
        layer.f3DMode = VECTOR3D_EXTRUDE;
        // Seen in the middle, turned about its own middle.
        layer.SetOrigin(shape.middle);
        layer.fTranslation.SetValue(0, QK_Vector3(-shape.middle, 0));
        layer.fRotationX.SetValue(0, 0.6f);
        QK_BaseImage frame;
        ASSERT_NO_FATAL_FAILURE(DrawWithTheTool(scene, folder, frame));
        int inked = 0;
        ForEachPixel(frame, [&inked](Pixel32 pixel) { inked += pixel.g < 128; });
        EXPECT_GT(inked, 1000);

        const std::unique_ptr<VexoDoc> saved = ReadDocument(ReadWholeFile(folder.Path("story.plix")));
        ASSERT_TRUE(saved);
        auto& read = dynamic_cast<MeshLayer&>(*saved->Layer(0));
        read.Update3D(true, nullptr);
        EXPECT_EQ(CountOpenEdges(*static_cast<Mesh3DLayer*>(read.Get3DLayer())->Mesh()), 0);
    }
}

TEST_F(SolidArt, AnOpenLineBecomesAWallToItsEnd) {
    AddLine(fLayer, {{0, 0}, {0.5f, 0}}, 0.01f);
    M_Mesh3D& model = Build(VECTOR3D_EXTRUDE, false);
    EXPECT_EQ(model.CountFaces(), model.CountPoints() / 2 - 1);
    EXPECT_FLOAT_EQ(model.Point(model.CountPoints() - 1).x, 0.5f);
    EXPECT_EQ(Build(VECTOR3D_INFLATE, false).CountFaces(), 0);
}

TEST_F(SolidArt, ClosedShapesGiveClosedSurfacesInTheirOwnColours) {
    AddDisc(fLayer, {0.5f, 0.4f}, 0.1f, kRed);
    AddBox(fLayer, {0.2f, -0.5f}, 0.3f, kBlue);
    AddBox(fLayer, {0, 0}, 0, kRed);
    for (const int mode : {VECTOR3D_EXTRUDE, VECTOR3D_LATHE, VECTOR3D_INFLATE}) {
        for (const bool render : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", render " << render);
            M_Mesh3D& model = Build(mode, render);
            ASSERT_GT(model.CountFaces(), 0);
            EXPECT_EQ(CountOpenEdges(model), 0);
            for (int index = 0; index < model.CountFaces(); ++index) {
                const M_Face3D& face = *model.Face(index);
                ASSERT_TRUE(model.IsFaceValid(face));
                ASSERT_EQ(model.Material(face.matID)->color.r, model.Point(face.p1).y > 0 ? 255 : 0);
            }
        }
    }
}

TEST_F(SolidArt, TheFirstRenderAndTheViewsShowTheModelWhereTheLayerIs) {
    AddBox(fLayer, {0.2f, -0.2f}, 0.3f, kRed);
    fLayer.f3DMode = VECTOR3D_LATHE;
    fLayer.f3DOptions.fShadingMode = SHADING_NONE;
    fLayer.fTranslation.SetValue(0, QK_Vector3(0, 0.3f, 0));
    const auto expectRing = [this] {
        EXPECT_EQ(fScene.At(-0.35f, 0.25f).r, 255);
        EXPECT_EQ(fScene.At(-0.35f, 0.25f).g, 0);
        EXPECT_EQ(fScene.At(0.35f, -0.1f).g, 255);
    };
    fScene.Render();
    expectRing();
    for (const int mode : {kDrawCurrent, kDrawShapesOnly}) {
        fScene.Draw(fLayer, mode);
        expectRing();
    }
}

TEST_F(SolidArt, TheModelFollowsAnimatedThickness) {
    AddBox(fLayer, {0, 0}, 0.5f, kRed).f3DThickness.SetValue(10, 0.4f);
    M_Mesh3D& model = Build(VECTOR3D_EXTRUDE, true);
    fScene.fDoc.SetCurFrame(10);
    fScene.Render();
    EXPECT_FLOAT_EQ(model.Point(0).z, 0.4f);
}

TEST_F(SolidArt, ANegativeThicknessGivesTheSolidOfThePositiveOne) {
    // Taken as it was, it turned the faces inwards, and the side towards the eye showed unlit.
    for (const int mode : {VECTOR3D_EXTRUDE, VECTOR3D_INFLATE}) {
        QK_BaseImage positive;
        for (const float thickness : {0.2f, -0.2f}) {
            VectorScene scene;
            MeshLayer& layer = scene.AddLayer();
            AddBox(layer, {-0.3f, -0.3f}, 0.6f, kRed).f3DThickness.SetValue(0, thickness);
            layer.f3DMode = mode;
            if (thickness > 0)
                ASSERT_EQ(positive.CopyFrom(scene.Render()), kResultOk);
            else
                EXPECT_EQ(MaxDifference(positive, scene.Render()), 0) << "mode " << mode;
        }
    }
}

TEST_F(SolidArt, ContactSheet) {
    const QK_BaseImage sheet(200 * 3, 200);
    const int modes[] = {VECTOR3D_EXTRUDE, VECTOR3D_LATHE, VECTOR3D_INFLATE};
    for (int column = 0; column < 3; ++column) {
        VectorScene scene;
        MeshLayer& layer = scene.AddLayer();
        AddDisc(layer, {0.35f, 0}, 0.3f, kRed);
        AddBox(layer, {-0.6f, -0.2f}, 0.4f, kBlue);
        layer.f3DMode = modes[column];
        layer.fRotationX.SetValue(0, 0.5f);
        layer.fRotationY.SetValue(0, 0.6f);
        QK_ImageOps::Blit(scene.Render(), sheet, 200 * column, 0);
        EXPECT_GT(scene.CountInked(), 3000) << modes[column];
    }
    DumpImage(sheet, "solid_art");
}
