/*
 * Turns a layer's filled shapes into a body for the physics simulation, and draws the triangles
 * that it is made of. Outlines are sampled into polygons, cut into triangles and rid of slivers;
 * BuildPhysicsBodies then hangs the triangles on a body at the centre of the layer's points. It
 * also stores fPhysicsBodyMatrix, which DrawPhysics needs to get back to the layer's space.
 * Lengths are multiplied by kPhysicsUnitsPerLayerUnit on the way into the simulation and divided
 * by it on the way out.
 */
#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/shape_contours.h"
#include "engine/physics/physics_world.h"
#include "engine/story/layer_start_frame.h"
#include "gfx/gl/tessellator.h"

namespace {

constexpr float kLengthPerSample = 0.05f;
constexpr int kFewestSamplesOfCurve = 2;
constexpr int kMostSamplesOfCurve = 10;

using Contours = std::vector<OutlineContours::Contour>;

/// The outline as polygons, in physics units.
Contours SampleOutline(const M_Shape& shape, const QK_Matrix& toWorld) {
    Contours contours;
    for (const ShapeEdgeRecord& edge : CreateShapeEdgeList(shape, {.fSkipDeadEnds = true})) {
        // The list's first edge has to start a contour, since the points below go to
        // contours.back().
        if (edge.startsContour)
            contours.emplace_back();
        const int wanted = TruncateToInt(edge.curve->SegmentLength(edge.segment) / kLengthPerSample);
        // A curve of length 0.27 gives 5 samples; one of 0.03 gives 0, raised to 2; one of 2 gives
        // 40, cut to 10. A straight edge needs only its starting point.
        const int samples = edge.IsStraight() ? 1 : std::clamp(wanted, kFewestSamplesOfCurve, kMostSamplesOfCurve);
        float from = 0;
        float to = 0;
        edge.curve->GetSegmentRange(edge.segment, &from, &to);
        if (edge.reversed)
            std::swap(from, to);
        for (int sample = 0; sample < samples; ++sample) {
            // The fraction stops short of 1, so the edge's end is left to the next edge, which
            // starts there. Two samples lie at 0 and at one half. Including the end would put each
            // corner in twice.
            const QK_Vector2 point =
                edge.curve->GetPercentLocation(from + (to - from) * float(sample) / float(samples), true);
            contours.back().push_back(toWorld.Transformed(point) * kPhysicsUnitsPerLayerUnit);
        }
    }
    return contours;
}

/// The solver does badly with slivers.
bool IsSolid(const Tessellator::Triangle& triangle) {
    constexpr float kLeastSquaredSide = 0.001f;
    constexpr float kMostCosine = 0.99999f;
    const auto [a, b, c] = triangle;
    // The sides are tested first, so that Norm is not asked to scale a side of no length. The
    // cosine then rejects corners within about a quarter of a degree of flat; its absolute value
    // covers angles near 0 and near 180 degrees alike.
    return std::min({(b - a).SquaredMag(), (c - b).SquaredMag(), (a - c).SquaredMag()}) > kLeastSquaredSide &&
           std::abs((b - a).Norm().Dot((c - b).Norm())) < kMostCosine;
}

/// Of the filled shapes, in physics units.
std::vector<Tessellator::Triangle> SolidTriangles(const M_Mesh& mesh, const QK_Matrix& toWorld) {
    Tessellator tessellator;
    std::vector<Tessellator::Triangle> triangles;
    for (int id = mesh.GetNumShapes() - 1; id >= 0; --id) {
        if (const M_Shape& shape = *mesh.GetShape(id); shape.fHasFill)
            std::ranges::copy_if(tessellator.Triangulate(SampleOutline(shape, toWorld)), std::back_inserter(triangles),
                                 IsSolid);
    }
    return triangles;
}

/// In physics units.
QK_Vector2 CenterOf(const M_Mesh& mesh, const QK_Matrix& toWorld) {
    QK_BBox box;
    for (const auto& point : mesh.Points())
        box.AccumulatePoint(toWorld.Transformed(point->fPos));
    // The middle of the box around the points, not a centre of mass. Points that are on no filled
    // shape count too.
    return box.Center2D() * kPhysicsUnitsPerLayerUnit;
}

/// From the layer's parent's space to that of the group which simulates from `startFrame` on.
QK_Matrix ParentToWorld(const VexoLayer& layer, int frame, int startFrame) {
    QK_Matrix toWorld;
    for (VexoLayer* outer = layer.Parent(); outer && !static_cast<GroupLayer*>(outer)->IsPhysicsEnabled(startFrame);
         outer = outer->Parent()) {
        QK_Matrix own;
        outer->GetLayerTransform(frame, &own, nullptr);
        // Outer transforms go on the left, as they are applied later. The walk ends before the
        // simulating group, whose own transform is thus left out; if no group simulates, it goes
        // on to the outermost one.
        toWorld = own *= toWorld;
    }
    return toWorld;
}

QK_Matrix LayerToWorld(VexoLayer& layer, int frame, int startFrame) {
    QK_Matrix own;
    layer.GetLayerTransform(frame, &own, nullptr);
    QK_Matrix toWorld = ParentToWorld(layer, frame, startFrame);
    return toWorld *= own;
}

}  // namespace

void MeshLayer::BuildPhysicsBodies(int frame, PhysicsWorld* world, int& category, int& group) {
    const VexoPhysicsOptions& options = fPhysicsOptions;
    // These values are set and the old bodies cleared before the test below, so this also holds
    // for a layer that gets no body.
    fPhysicsCollisionIndex = category;
    const int first = PageStartFrame(*this);
    fLastRespawnFrame = first;
    ClearPhysicsBodies();
    if (!IsFullyVisible() || !options.fPhysicsEnabled)
        return;

    // The body takes over from where the keys have the layer one frame earlier, or at the page's first frame.
    const int lastKeyed = std::max(frame - 1, first);
    fTranslation.AddKey(DocToLayerFrame(lastKeyed));
    fRotationZ.AddKey(DocToLayerFrame(lastKeyed));
    fPhysicsLayerMatrix = ParentToWorld(*this, lastKeyed, frame);
    fPhysicsBodyMatrix = LayerToWorld(*this, lastKeyed, frame);
    fPhysicsSpawnPos = CenterOf(fMesh, fPhysicsBodyMatrix);
    QK_Vector2 velocity = options.fInitialVelocity * kPhysicsUnitsPerLayerUnit;
    if (options.fInitialVelocity.Mag() <= kEpsilon && lastKeyed > first && fDoc)
        velocity = (fPhysicsSpawnPos - CenterOf(fMesh, LayerToWorld(*this, lastKeyed - 1, frame))) * fDoc->Fps();

    const VexoLayer* boneLayer = ControllingBoneLayer();
    fPhysicsBody = world->CreateBody(fPhysicsSpawnPos, (boneLayer ? boneLayer->fPhysicsOptions : options).fSleeping);
    if (options.fPivotOnOrigin) {
        const QK_Vector2 anchor = fPhysicsBodyMatrix.Transformed(fOrigin) * kPhysicsUnitsPerLayerUnit;
        fPhysicsJoint = world->CreatePin(nullptr, fPhysicsBody, anchor, PhysicsPin::For(options));
    }

    // The caller's group is passed on only for a layer that hangs on a bone; others get 0.
    const PhysicsMaterial material = PhysicsMaterial::For(options, category, boneLayer && fParentBone >= 0 ? group : 0);
    for (const auto& [a, b, c] : SolidTriangles(fMesh, fPhysicsBodyMatrix))
        fPhysicsBody->AddTriangle(a - fPhysicsSpawnPos, b - fPhysicsSpawnPos, c - fPhysicsSpawnPos, material);
    if (!options.fStaticBody)
        fPhysicsBody->SetMassFromShapes();
    fPhysicsBody->SetVelocity(velocity);
}

void MeshLayer::DrawPhysics(VexoDoc* doc, XGraphics* g) {
    // May change the body, so fPhysicsBody is looked at only afterwards.
    ValidatePhysics(doc->CurFrame());
    if (!fPhysicsBody)
        return;
    const QK_Matrix toLayer = fPhysicsBodyMatrix.Inverse();
    // The triangles are made in physics units and brought back, rather than made in the layer's
    // space, so that IsSolid drops slivers by the same measure as it does for the body.
    for (Tessellator::Triangle corners : SolidTriangles(fMesh, fPhysicsBodyMatrix)) {
        for (QK_Vector2& corner : corners)
            corner = toLayer.Transformed(corner / kPhysicsUnitsPerLayerUnit);
        g->SetColor(255, 0, 0);
        for (int side = 0; side < 3; ++side)
            g->DrawLine(corners[side].x, corners[side].y, corners[(side + 1) % 3].x, corners[(side + 1) % 3].y);
        g->SetColor(255, 0, 0, 64);
        g->BeginShape();
        for (int side = 0; side < 3; ++side)
            g->AddLine(corners[side], corners[(side + 1) % 3]);
        g->EndShape();
    }
}
