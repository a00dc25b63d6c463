// Draws the word balloons that the program ships: speech, thought, shout and caption, one document each.
//
//     make_word_balloons FOLDER
//
// A balloon is the first layer of its document. Its point group "Text Region" spans the box that the text fills, and
// each of its actions is a pose of the tail, keyed one frame into the action.

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "base/io/qk_path.h"
#include "base/math/qk_math.h"
#include "base/result_codes.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/m_shape.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kPoseFrame = 1;  ///< A pose lasts one frame.
constexpr rgb_color kPaper = {255, 255, 255, 255};
constexpr rgb_color kInk = {0, 0, 0, 255};

using Outline = std::vector<QK_Vector2>;

/// Where some points of the balloon go in one pose, by their index in the mesh.
using Pose = std::map<int, QK_Vector2>;

struct Balloon {
    MeshLayer* layer;
    M_Mesh& Mesh() const { return layer->fMesh; }
};

M_Curve& AddCurve(M_Mesh& mesh, const Outline& points, bool closed) {
    mesh.AddLonePoint(points.front(), 0);
    for (size_t index = 1; index < points.size(); ++index)
        mesh.AppendPoint(points[index], 0);
    M_Curve& curve = *mesh.Curves().back();
    curve.fClosed = closed;
    return curve;
}

/// A closed curve with a filled and outlined shape over it. `peaked` lists the points that are corners.
int AddFilledOutline(M_Mesh& mesh, const Outline& points, const std::function<bool(int)>& peaked) {
    const int first = mesh.GetNumPoints();
    M_Curve& curve = AddCurve(mesh, points, true);
    for (int position = 0; position < curve.GetNumPoints(); ++position)
        if (peaked(position))
            curve.SetCurvature(position, PEAKED, 0);
    auto shape = std::make_unique<M_Shape>(0);
    shape->fHasFill = true;
    shape->fHasOutline = true;
    for (int segment = 0; segment < curve.GetNumSegments(); ++segment)
        shape->AddEdge(mesh.GetCurveID(&curve), segment);
    shape->fMyStyle.fFillCol.SetValue(0, kPaper);
    shape->fMyStyle.fLineCol.SetValue(0, kInk);
    shape->fMyStyle.fLineWidth = 1.0f / 243;
    mesh.AddShape(std::move(shape));
    return first;
}

/// Points around an ellipse, counter-clockwise from angle `from`, `count` of them over `sweep` radians.
Outline Arc(QK_Vector2 radii, float from, float sweep, int count, QK_Vector2 center = {}) {
    Outline points;
    for (int index = 0; index < count; ++index) {
        const float angle = from + sweep * float(index) / float(count - 1);
        points.emplace_back(center.x + radii.x * std::cos(angle), center.y + radii.y * std::sin(angle));
    }
    return points;
}

/// The box that the text fills, as two points of a curve of their own.
void AddTextRegion(M_Mesh& mesh, QK_Vector2 halfSize, QK_Vector2 center = {}) {
    mesh.SelectNone();
    M_Curve& region = AddCurve(mesh, {center - halfSize, center + halfSize}, false);
    region.SelectCurvePoints();
    mesh.AddGroup("Text Region");
    mesh.SelectNone();
}

void AddPose(Balloon& balloon, const char* name, const Pose& moves) {
    balloon.layer->ActivatePose(name, true);
    for (const auto& [index, position] : moves)
        balloon.Mesh().GetPoint(index)->SetPos(position, kPoseFrame);
    balloon.layer->ActivatePose(nullptr, false);
}

/// An oval with a pointed tail at the bottom, between two points of the oval. Returns the index of the tip.
int AddOvalWithTail(M_Mesh& mesh, QK_Vector2 radii, QK_Vector2 tip) {
    // From the right of the tail round the top to its left; the tail's two roots and tip close the curve.
    constexpr float kTailRight = -0.42f * kPi;
    constexpr float kTailWidth = 0.16f * kPi;
    Outline points = Arc(radii, kTailRight, 2 * kPi - kTailWidth, 15);
    points.push_back(tip);
    const int first = AddFilledOutline(
        mesh, points, [last = int(points.size()) - 1](int position) { return position == 0 || position >= last - 1; });
    return first + int(points.size()) - 1;
}

Balloon NewBalloon(VexoDoc& doc, const char* name) {
    auto layer = std::make_unique<MeshLayer>();
    layer->SetName(name);
    return {static_cast<MeshLayer*>(doc.AddLayer(std::move(layer)))};
}

void DrawSpeech(VexoDoc& doc) {
    Balloon balloon = NewBalloon(doc, "Speech");
    const QK_Vector2 radii(1.0f, 0.62f);
    const int tip = AddOvalWithTail(balloon.Mesh(), radii, {-0.55f, -1.05f});
    AddTextRegion(balloon.Mesh(), {0.7f, 0.42f});
    AddPose(balloon, "No Tail", {{tip, {-0.18f, -0.62f}}});
    AddPose(balloon, "Standard Out Medium", {{tip, {-1.05f, -1.2f}}});
    AddPose(balloon, "Standard Out Extra Long", {{tip, {-1.6f, -1.7f}}});
    AddPose(balloon, "Straight", {{tip, {-0.1f, -1.15f}}});
    AddPose(balloon, "Standard Side Medium", {{tip, {0.65f, -1.05f}}});
}

void DrawThought(VexoDoc& doc) {
    Balloon balloon = NewBalloon(doc, "Thought");
    M_Mesh& mesh = balloon.Mesh();
    // A cloud: round bumps that meet in corners.
    constexpr int kBumps = 11;
    Outline cloud;
    for (int index = 0; index < 2 * kBumps; ++index) {
        const float angle = 2 * kPi * float(index) / float(2 * kBumps);
        const float reach = index % 2 == 0 ? 0.86f : 1.0f;
        cloud.emplace_back(reach * std::cos(angle), 0.66f * reach * std::sin(angle));
    }
    AddFilledOutline(mesh, cloud, [](int position) { return position % 2 == 0; });
    const int firstPuff = mesh.GetNumPoints();
    AddFilledOutline(mesh, Arc({0.13f, 0.09f}, 0, 2 * kPi * 7 / 8, 8, {-0.55f, -0.82f}), [](int) { return false; });
    AddFilledOutline(mesh, Arc({0.07f, 0.05f}, 0, 2 * kPi * 7 / 8, 8, {-0.78f, -1.02f}), [](int) { return false; });
    AddTextRegion(mesh, {0.66f, 0.4f});

    // The puffs move as a whole.
    const auto movePuffs = [&](QK_Vector2 nearOffset, QK_Vector2 farOffset) {
        Pose pose;
        for (int index = 0; index < 16; ++index)
            pose[firstPuff + index] = mesh.GetPoint(firstPuff + index)->fPos + (index < 8 ? nearOffset : farOffset);
        return pose;
    };
    AddPose(balloon, "No Tail", movePuffs({0.2f, 0.3f}, {0.6f, 0.6f}));
    AddPose(balloon, "Standard Out Long", movePuffs({-0.2f, -0.15f}, {-0.45f, -0.4f}));
    AddPose(balloon, "Standard Side Medium", movePuffs({1.1f, 0}, {1.56f, 0}));
}

void DrawShout(VexoDoc& doc) {
    Balloon balloon = NewBalloon(doc, "Shout");
    constexpr int kSpikes = 14;
    Outline burst;
    for (int index = 0; index < 2 * kSpikes; ++index) {
        const float angle = 2 * kPi * (float(index) + 0.5f) / float(2 * kSpikes);
        const float reach = index % 2 == 0 ? 1.0f : 0.8f;
        burst.emplace_back(reach * std::cos(angle), 0.7f * reach * std::sin(angle));
    }
    // One spike at the lower left is the tail.
    constexpr int kTail = 2 * kSpikes * 5 / 8;
    burst[kTail] = {-0.7f, -1.0f};
    const int first = AddFilledOutline(balloon.Mesh(), burst, [](int) { return true; });
    AddTextRegion(balloon.Mesh(), {0.62f, 0.38f});
    AddPose(balloon, "No Tail", {{first + kTail, {-0.62f, -0.6f}}});
    AddPose(balloon, "Straight Out Long", {{first + kTail, {-1.1f, -1.5f}}});
}

void DrawCaption(VexoDoc& doc) {
    Balloon balloon = NewBalloon(doc, "Caption");
    AddFilledOutline(balloon.Mesh(), {{-1, -0.45f}, {1, -0.45f}, {1, 0.45f}, {-1, 0.45f}}, [](int) { return true; });
    AddTextRegion(balloon.Mesh(), {0.9f, 0.35f});
}

bool Write(const QK_Path& folder, const char* name, void (*draw)(VexoDoc&)) {
    VexoDoc doc;
    doc.SetShape(480, 360);
    draw(doc);
    doc.SetPath(folder.Child(QK_String(name) + ".zphr"));
    if (doc.Save("") == kResultOk)
        return true;
    std::cerr << "make_word_balloons: cannot write " << doc.Path() << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_word_balloons FOLDER\n";
        return 2;
    }
    const QK_Path folder = argv[1];
    if (!folder.CreateDirs())
        return 1;
    const bool written = Write(folder, "speech", DrawSpeech) && Write(folder, "thought", DrawThought) &&
                         Write(folder, "shout", DrawShout) && Write(folder, "caption", DrawCaption);
    return written ? 0 : 1;
}
