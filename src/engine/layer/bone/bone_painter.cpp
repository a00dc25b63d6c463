/*
 * Draws the bones of one layer: as diamonds with their extras, or as translucent capsules for
 * their influence or their physics bodies. The constructor settles once what depends on the
 * document, such as the pose to show and the layer whose binding is displayed. For each diamond,
 * OwnLook() picks colour and pen from the bone's state and ShowBinding() adapts them to the bound
 * layer. Diamonds, limits, elbows and capsules are laid out in the bone's space and mapped through
 * MatrixOf().
 */
#include "engine/layer/bone/bone_painter.h"

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/action_blend.h"
#include "engine/layer/bone/bone_bodies.h"
#include "engine/layer/bone/bone_label.h"
#include "engine/layer/bone/bone_tags.h"
#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/bone_tag_color.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

namespace {

constexpr rgb_color kParentColor = {102, 152, 203, 255};
constexpr uint8_t kTagAlpha = 128;

rgb_color WithAlpha(rgb_color color, uint8_t alpha) {
    color.a = alpha;
    return color;
}

// With no selected bone, or with several, the answer is kNone. Hidden bones do not count.
int ParentOfOnlySelected(const M_Skeleton& skeleton) {
    int parent = M_Bone::kNone;
    int selected = 0;
    for (const auto& [id, bone] : skeleton.Bones()) {
        if (bone.fSelected && !bone.fHidden) {
            parent = skeleton.ParentOf(id);
            ++selected;
        }
    }
    return selected == 1 ? parent : M_Bone::kNone;
}

void DrawLine(XGraphics& g, QK_Vector2 from, QK_Vector2 to) {
    g.DrawLine(from.x, from.y, to.x, to.y);
}

}  // namespace

// The selection and the tool are read here once, so a painter is good for one drawing. At frame 0
// it shows the rest pose unless a bone tool is active. fSkeleton has to be declared before
// fParentOfSelected, whose initialiser reads it.
BonePainter::BonePainter(BoneLayer& layer, VexoDoc& doc, XGraphics& g, bool active)
    : fLayer(layer),
      fSkeleton(*layer.Skeleton()),
      fGraphics(g),
      fActive(active),
      fPosed(doc.CurFrame() > 0 || doc.IsBoneToolActive()),
      fBoundLayer(doc.SelLayer() == &layer ? nullptr : doc.SelLayer()),
      fEditingSmartBone(layer.IsEditingPose() && layer.IsSmartBonePose(layer.CurrentPose())),
      fParentOfSelected(ParentOfOnlySelected(fSkeleton)) {}

const QK_Matrix& BonePainter::MatrixOf(const M_Bone& bone) const {
    return fPosed ? bone.fMovedMatrix : bone.fRestMatrix;
}

// At the layer's frame 0 just the hidden bones are left out. From frame 1 on, the setting also
// removes those that have an angle or position control parent or dynamics.
bool BonePainter::IsLeftOut(const M_Bone& bone) const {
    const bool controlled = bone.fAngleControlParent >= 0 || bone.fPosControlParent >= 0 || bone.fBoneDynamics.value;
    return bone.fHidden || (controlled && VexoGlobals::HideControlledBones && fLayer.CurFrame() >= 1);
}

bool BonePainter::IsEditedSmartBone(const M_Bone& bone) const {
    const char* action = fLayer.CurrentPose();
    return fEditingSmartBone && (bone.fName == action || SecondActionName(bone.Name()) == action);
}

BonePainter::Look BonePainter::OwnLook(int id, const M_Bone& bone) const {
    const int penWidth = IsEditedSmartBone(bone) ? 4 : 1;
    if (!fActive)
        return {VexoGlobals::InacCol, penWidth};
    if (bone.fSelected)
        return {VexoGlobals::SelCol, penWidth};
    if (fEditingSmartBone) {
        // A bone with at most one key in each of these channels has no motion to show. The test
        // comes first, so it also dims the edited smart bone, though its pen stays 4 wide.
        if (bone.fAnimAngle.CountKeys() <= 1 && bone.fAnimScale.CountKeys() <= 1 && bone.fAnimPos.CountKeys() <= 1)
            return {VexoGlobals::InacCol, penWidth};
        return IsEditedSmartBone(bone) ? Look{VexoGlobals::SelCol, penWidth} : Look{VexoGlobals::ElemCol, 2};
    }
    if (id == fParentOfSelected)
        return {kParentColor};
    const bool driven = bone.fIKLock.value || bone.fBoneDynamics.value || bone.fAngleControlParent >= 0 ||
                        bone.fPosControlParent >= 0 || bone.fScaleControlParent >= 0;
    return {driven ? VexoGlobals::InacCol : VexoGlobals::ElemCol};
}

/// The bones that move the selected layer are drawn heavier, and the rest fade.
void BonePainter::ShowBinding(int id, const M_Bone& bone, Look& look) const {
    // fBoundLayer must not be null, which DrawBones() checks. A single parent bone outranks a
    // subset: with parent bone 3, bone 3 gets the heavy pen and the others fade unless selected.
    // Without one, the bones of the subset get width 2, and in an elbow those whose parent is in
    // the subset too are marked.
    const int parentBone = fBoundLayer->LayerParentBone();
    if (parentBone < 0 && !fBoundLayer->IsFlexiBoneSubsetInEffect())
        return;
    if (id == parentBone) {
        look.fPenWidth = 6;
    } else if (parentBone < 0 && fBoundLayer->IsBoneInFlexiBoneSubset(id)) {
        look.fPenWidth = 2;
        look.fElbow =
            fBoundLayer->IsFlexiBoneSubsetAnElbow() && fBoundLayer->IsBoneInFlexiBoneSubset(fSkeleton.ParentOf(id));
    } else if (!bone.fSelected) {
        look.fColor = VexoGlobals::InacCol;
    }
}

void BonePainter::DrawBones(bool withLabels) {
    const bool smoothing = fGraphics.Smoothing();
    fGraphics.SetSmoothing(true);
    for (const auto& [id, bone] : fSkeleton.Bones()) {
        if (IsLeftOut(bone))
            continue;
        Look look = OwnLook(id, bone);
        if (fBoundLayer && !fEditingSmartBone)
            ShowBinding(id, bone, look);
        DrawDiamond(bone, look);
        if (look.fElbow)
            DrawElbow(bone, look.fColor);

        // The diamond and the elbow leave their own colour and pen behind, so both are set again
        // for the thin lines.
        fGraphics.SetColor(look.fColor);
        fGraphics.SetPenWidth(1);
        if (fActive && bone.fSelected && bone.fConstraints)
            DrawConstraints(bone);
        DrawTargetRings(id, bone);
        if (withLabels && !bone.fName.IsEmpty() && bone.IsLabelShowing())
            DrawBoneLabel(fLayer, id, MatrixOf(bone), fGraphics);
    }
    fGraphics.SetSmoothing(smoothing);
}

void BonePainter::DrawDiamond(const M_Bone& bone, const Look& look) {
    const float side = kBoneHalfWidth * bone.fLength;
    // The fifth corner repeats the first, so the loops over neighbouring pairs close the outline.
    std::array<QK_Vector2, 5> corners = {{{0, 0}, {side, side}, {bone.fLength, 0}, {side, -side}, {0, 0}}};
    for (QK_Vector2& corner : corners)
        MatrixOf(bone).Transform(corner);
    const auto frame = [&](rgb_color color, int penWidth) {
        fGraphics.SetColor(color);
        fGraphics.SetPenWidth(penWidth);
        for (size_t i = 1; i < corners.size(); ++i)
            DrawLine(fGraphics, corners[i - 1], corners[i]);
    };

    if (const int tag = ColorTagOf(bone); tag != kNoColorTag) {
        fGraphics.SetColor(WithAlpha(*BoneTagColor(tag), kTagAlpha));
        fGraphics.BeginShape();
        for (size_t i = 1; i < corners.size(); ++i)
            fGraphics.AddLine(corners[i - 1], corners[i]);
        fGraphics.EndShape();
    }
    frame(look.fColor, look.fPenWidth);
    // Drawn 3 wide over the outline of 4, this leaves a rim in the look's colour.
    if (IsEditedSmartBone(bone) && !bone.fSelected)
        frame(VexoGlobals::ElemCol, 3);
}

void BonePainter::DrawConstraints(const M_Bone& bone) {
    const QK_Matrix& matrix = MatrixOf(bone);
    for (const float limit : {bone.fMinConstraint, bone.fMaxConstraint}) {
        // The limits count from the rest angle, while the matrix already holds the bone's present
        // turn. With that turn taken out, the lines stay put as the bone moves: angle 0.5, rest
        // angle 0.2 and limit 0.8 give 0.8 - 0.3 = 0.5 from the bone.
        const QK_Vector2 end = Rotated({bone.fLength / 2, 0}, limit - (bone.fAngle - bone.RestAngle()));
        DrawLine(fGraphics, matrix.Transformed(QK_Vector2()), matrix.Transformed(end));
    }
}

void BonePainter::DrawElbow(const M_Bone& bone, rgb_color color) {
    const QK_Vector2 base = MatrixOf(bone).Transformed(QK_Vector2());
    const float radius = 0.3f * bone.fLength;
    fGraphics.SetColor(WithAlpha(color, 64));
    fGraphics.SetPenWidth(4);
    fGraphics.FillCircle(base, radius);
    fGraphics.FrameCircle(base, radius);
}

void BonePainter::DrawTargetRings(int id, const M_Bone& bone) {
    if (!bone.fIKLock.value && !fSkeleton.IsBoneATarget(id, fLayer.CurFrame()))
        return;
    // A locked bone has its rings at the point it is held to, even if it is a target as well.
    // Otherwise they mark the target bone's base.
    for (const int radius : {2, 4, 6})
        fGraphics.FrameCirclePixelRadius(bone.fIKLock.value ? bone.fIKParentTarget.value : bone.MovedBase(), radius);
}

void BonePainter::DrawRegions(bool bodies) {
    const bool smoothing = fGraphics.Smoothing();
    fGraphics.SetSmoothing(false);
    fGraphics.SetPenWidth(1);
    if (fGraphics.OpenGLMode())
        fGraphics.EnableEdgeGathering(true);

    for (const auto& [id, bone] : fSkeleton.Bones()) {
        if (bodies ? bone.fHidden : IsLeftOut(bone))
            continue;
        rgb_color color = fActive && !bone.fIKLock.value ? VexoGlobals::ElemCol : VexoGlobals::InacCol;
        if (fActive && bone.fSelected)
            color = VexoGlobals::SelCol;
        fGraphics.SetColor(WithAlpha(color, 32));
        const int binding = fSkeleton.fBindingMode;
        FillCapsule(bone, bodies ? BodyRadius(bone, binding) : CapsuleRadius(bone, bone.fStrength, binding));
    }

    if (fGraphics.OpenGLMode())
        fGraphics.EnableEdgeGathering(false);
    fGraphics.SetSmoothing(smoothing);
}

void BonePainter::FillCapsule(const M_Bone& bone, float radius) {
    const float length = bone.fLength;
    // Close to the handle length at which a cubic curve passes for a quarter circle: radius 8
    // gives 4.5.
    const float handle = 0.5625f * radius;
    const BezierCurve upperHalf[] = {
        {{{-radius, 0}, {-radius, handle}, {-handle, radius}, {0, radius}}},
        {{{0, radius}, {0.25f * length, radius}, {0.75f * length, radius}, {length, radius}}},
        {{{length, radius}, {length + handle, radius}, {length + radius, handle}, {length + radius, 0}}}};

    fGraphics.BeginShape();
    for (const float side : {1.0f, -1.0f}) {
        // Copied, because the points are transformed in place and the second pass needs the
        // originals to mirror them into the lower half.
        for (BezierCurve curve : upperHalf) {
            for (QK_Vector2& point : curve)
                point = MatrixOf(bone).Transformed(QK_Vector2(point.x, side * point.y));
            fGraphics.AddBezier(curve.data());
        }
    }
    fGraphics.EndShape();
}
