/*
 * Builds the matrix that places one layer at one document frame. Channel values are copied into
 * the object's own fields; paths, curves, physics and the camera then change those fields, and
 * each matrix step uses what they hold at that moment, so the order of calls matters. A pivot is
 * written as a move to the point, the operation, and a move back. Asking for a transform can have
 * side effects: channel caches may be refreshed at frame 0, and simulated layers get new keys.
 */
#include "engine/layer/base/layer_placement.h"

#include <algorithm>
#include <optional>

#include "base/math/qk_axis.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/face_camera.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/physics/physics_body.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/layer_start_frame.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

void Translate(QK_Matrix& matrix, QK_Vector3 by) {
    matrix.Translate(by.x, by.y, by.z);
}

/// The turn about z that points a layer's y axis along `direction`.
float Heading(QK_Vector2 direction) {
    // Measured from the y axis: (0, 1) gives 0, (-1, 0) gives +pi/2 and (1, 0) gives -pi/2. Two
    // equal positions, subtracted, give 0, so a layer that stands still is not turned.
    return std::atan2(-direction.x, direction.y);
}

/// A turn about x or y as a flat document shows it: the layer stays in its plane, in perspective.
void AddFlatTurn(QK_Matrix& matrix, QK_axis axis, float angle) {
    if (std::abs(angle) <= 0.001f)
        return;
    // The cap keeps the near plane above 0: at 89.9 degrees distance is about 1.0017, while at 90
    // degrees tan(45 degrees) is 1 and distance - 1 would be 0.
    const float fieldOfView = std::min(std::abs(angle), 1.5690511f);  // 89.9 degrees
    const float quarter = std::copysign(kPiF / 2, angle);
    const float distance = 1 / std::tan(fieldOfView / 2);

    QK_Matrix turn;
    turn.Scale(2, 2, 1);
    turn.Rotate(axis, -quarter);
    turn.Perspective(fieldOfView, distance - 1, distance + 1, 1);
    turn.Translate(0, 0, -distance);
    turn.Rotate(axis, quarter);
    turn.Scale(0.5f, 0.5f, 1);

    // Perspective may shift the origin, so the shift is taken out again in x and y.
    QK_Vector3 origin;
    turn.TransformHomo(origin);
    matrix.Translate(-origin.x, -origin.y, 0);
    matrix.Multiply(turn);
}

/// Takes a channel (may be null) to another frame for a scope, then puts its frame and cached value back.
template <class Channel>
class Excursion {
public:
    Excursion(Channel* channel, int frame) : fChannel(channel) {
        if (!channel)
            return;
        fFrame = channel->CurFrame();
        fValue = channel->value;
        channel->SetCurFrame(frame);
    }
    Excursion(const Excursion&) = delete;
    Excursion& operator=(const Excursion&) = delete;
    ~Excursion() {
        if (!fChannel)
            return;
        // The frame goes first, because moving a channel refreshes its cached value; the saved
        // value, which may hold a smart bone's change, must be written last.
        fChannel->SetCurFrame(fFrame);
        fChannel->value = fValue;
    }

private:
    Channel* fChannel;
    int fFrame = 0;
    decltype(Channel::value) fValue{};
};

template <class Action, class... Channels>
void AtFrame(int frame, Action action, Channels*... channels) {
    // The temporaries live until the call ends, so the action runs with all the channels moved. It
    // must copy out what it reads, since their destructors then put everything back.
    [&](const Excursion<Channels>&...) { action(); }(Excursion<Channels>(channels, frame)...);
}

}  // namespace

LayerPlacement::LayerPlacement(VexoLayer& layer, int docFrame, VexoDoc* doc)
    : fLayer(layer),
      fDoc(doc),
      fDocFrame(docFrame),
      fLayerFrame(layer.DocToLayerFrame(docFrame)),
      fCameraFrame(doc && *doc->CurrentDocPose() ? 0 : docFrame),
      fAllow3D(!doc || doc->Allow3D()) {}

bool LayerPlacement::IsPanelInPanelView(const VexoLayer& layer, const VexoDoc* doc) {
    return ViewModeOf(doc) == PLIX_VIEW_PANEL && PlixUtils::IsPanel(&layer);
}

QK_Matrix LayerPlacement::Transform() {
    fLayer.ValidatePhysics(fDocFrame);
    ReadChannels();
    FollowPath();

    QK_Matrix view;
    const bool alone = IsPanelInPanelView(fLayer, fDoc);
    if (fDoc && !fLayer.fImmuneToCamera && (alone || !fLayer.fParent)) {
        if (alone)  // The panel is placed after the camera, so that perspective does not skew it.
            Translate(view, std::exchange(fTranslation, {}));
        view.Multiply(CameraTransform(*fDoc, fCameraFrame, ViewModeOf(fDoc), fTranslation.z));
    }
    // The camera has used the depth by now; in a flat document the layer's own matrix must not
    // move in z.
    if (!fAllow3D)
        fTranslation.z = 0;

    // AddPhysics may replace the translation and the z turn, so it comes before Translate.
    // FaceCamera needs the placement so far and changes the rotation that AddOwnShape applies.
    // RecordPhysics gets the matrix without the view, which keeps the camera out of the keys.
    QK_Matrix matrix;
    LayOnGround(matrix);
    AddBones(matrix);
    AddPhysics(matrix);
    Translate(matrix, fTranslation);
    FaceCamera(matrix);
    AddOwnShape(matrix);
    RecordPhysics(matrix);
    return view *= matrix;
}

std::pair<QK_Vector3, float> LayerPlacement::PlaceOnPath() {
    ReadChannels();
    FollowPath();
    return {fTranslation, fRotation.z};
}

void LayerPlacement::FollowPath() {
    if (VexoGlobals::FBXPreviewMode)
        return;
    // Compares the keyed position one frame ahead with the plain channel value, so it must run
    // before FollowCurve moves fTranslation. A step of (2, 0) adds -pi/2. The 64-bit sum keeps the
    // largest frame number from overflowing.
    if (fLayer.fRotateToFollow)
        fRotation.z +=
            Heading((fLayer.fTranslation.GetValue(SaturateToInt(fLayerFrame + int64_t{1})) - fTranslation).XY());
    FollowCurve();
}

void LayerPlacement::ReadChannels() {
    if (fLayerFrame != fLayer.fCurFrame)
        return ReadAtOtherFrame();
    if (fDoc && fDocFrame == 0)
        RestAtFrameZero();
    TakeCachedValues();
}

void LayerPlacement::TakeCachedValues() {
    fTranslation = fLayer.fTranslation.value;
    fScale = fLayer.fScale.value;
    fRotation = {fLayer.fRotationX.value, fLayer.fRotationY.value, fLayer.fRotationZ.value};
    fShear = fLayer.fShear.value;
    fFlipH = fLayer.fFlipH.value;
    fFlipV = fLayer.fFlipV.value;
    fFollowing = fLayer.fFollowing.value;
}

/// Smart bones work on cached values, so every channel that they can change makes the trip.
void LayerPlacement::ReadAtOtherFrame() {
    VexoLayer& l = fLayer;
    AnimString* ordering = l.IsGroupType() ? &static_cast<GroupLayer&>(l).fLayerOrdering : nullptr;
    AnimString* switchValues = l.LayerType() == LT_SWITCH ? static_cast<SwitchLayer&>(l).SwitchValues() : nullptr;
    const auto read = [this] {
        fLayer.BlendSmartBoneActions(fDocFrame, kSmartBonesOnLayer);
        TakeCachedValues();
    };
    AtFrame(fLayerFrame, read, &l.fTranslation, &l.fScale, &l.fRotationX, &l.fRotationY, &l.fRotationZ, &l.fShear,
            &l.fFlipH, &l.fFlipV, &l.fFollowing, &l.fAlpha, &l.fBlur, &l.fVisibility, ordering, switchValues);
}

/// Frame 0 is where a rig is built, so smart bones act there only while the user tries them out.
void LayerPlacement::RestAtFrameZero() {
    VexoLayer& l = fLayer;
    // Keyed values overwrite what smart bones left in the caches and, unlike after an Excursion,
    // they stay there.
    const auto reread = [this](auto&... channels) { ((channels.value = channels.GetValue(fLayerFrame)), ...); };
    reread(l.fTranslation, l.fScale, l.fRotationX, l.fRotationY, l.fRotationZ, l.fFlipH, l.fFlipV, l.fShear, l.fAlpha,
           l.fBlur);
    if (fDoc->IsBoneToolActive() && (l.IsBoneType() || l.ControllingBoneLayer()))
        l.BlendSmartBonesOnLayer(0);
}

void LayerPlacement::FollowCurve() {
    M_Curve* curve = fLayer.GetFollowingCurve();
    VexoLayer* followed = fLayer.fFollowLayer;
    // The asking flag ends the recursion when layers follow one another in a ring: a second
    // request for the same layer returns here. A child cannot be followed, as its place depends on
    // this layer's.
    if (!curve || !followed || fLayer.fFollowBending || fLayer.fAskingFollowedLayer || !fLayer.fDoc ||
        fLayer.fDoc->IsUndoingOrRedoing() || fLayer.IsMyChild(followed))
        return;

    QK_Matrix toParent;
    {
        const ScopedValue asking(fLayer.fAskingFollowedLayer, true);
        if (fLayer.fParent && fLayer.fParent == followed->fParent)
            followed->GetLayerTransform(fDocFrame, &toParent, nullptr);
        else
            followed->GetFullTransformUpToCommonParent(fDocFrame, &toParent, nullptr, &fLayer);
    }

    float along = fFollowing;
    // A closed curve wraps round: 2.3 becomes 0.3 and -0.25 becomes 0.75, while exactly 1 is kept.
    // An open curve gets the value as it is.
    if (curve->fClosed && (along < 0 || along > 1))
        along -= std::trunc(along) - (along < 0 ? 1 : 0);
    const QK_Vector2 onCurve = curve->GetPercentLocation(along, false);
    const QK_Vector3 place = toParent.Transformed(QK_Vector3(onCurve));
    // Taking the origin off puts the origin itself on the curve: with origin (1, 0) and a curve
    // point at (3, 2), (2, 2) is added. The keyed translation remains as an offset from the curve.
    fTranslation += place - fLayer.fOrigin;
    if (fLayer.fRotateToFollow)
        fRotation.z += Heading(toParent.Transformed(onCurve + curve->GetPercentTangent(along, false)) - place.XY());
}

void LayerPlacement::FaceCamera(const QK_Matrix& placement) {
    if (!fLayer.fFaceCamera || !fDoc)
        return;
    const FacedCamera camera{fDoc->fCameraTrack.GetValue(fCameraFrame), fDoc->fCameraPanTilt.GetValue(fCameraFrame)};
    if (!fLayer.fParent) {
        fRotation += TurnToFace(camera, fLayer.FaceCameraMode(), fTranslation + fLayer.fOrigin);
        return;
    }
    QK_Matrix frame;
    fLayer.fParent->GetFullTransform(fDocFrame, &frame, nullptr);
    frame.Multiply(placement);
    frame.Multiply(fLayer.fParticleTransform);
    fRotation += TurnToFace(camera, fLayer.FaceCameraMode(), frame);
}

void LayerPlacement::LayOnGround(QK_Matrix& matrix) const {
    if (!fLayer.fRenderingPerspectiveShadow)
        return;
    const QK_Vector3 foot(fLayer.fOrigin + fLayer.fTranslation.GetValue(0).XY(), fTranslation.z);
    Translate(matrix, foot);
    matrix.Rotate(X_AXIS, -kPiF / 2);
    matrix.Shear(Y_AXIS, fLayer.fPerspectiveShear.GetValue(fLayerFrame), 0);
    // Applies before the shear and the turn above: depth is squashed to 0, then the flat shape is
    // sheared and tipped a quarter turn about x.
    matrix.Scale(1, fLayer.fPerspectiveScale.GetValue(fLayerFrame), 0);
    Translate(matrix, -foot);
}

bool LayerPlacement::BonesAct(int docFrame, const VexoDoc* doc) {
    return docFrame > 0 || (doc && doc->IsBoneToolActive());
}

QK_Matrix LayerPlacement::BoneMatrix(VexoLayer& layer, QK_Vector2 position) {
    M_Skeleton* skeleton = layer.ControllingSkeleton();
    const int bone = layer.LayerParentBone();
    if (skeleton && skeleton->GetBone(bone))
        return skeleton->GetBone(bone)->fPtMatrix;
    if (!skeleton || bone != kFlexiBoundLayer)
        return {};
    layer.EnableFlexiBoneSubset();
    QK_Matrix matrix;
    skeleton->FlexiMatrix(position, &matrix);
    layer.DisableFlexiBoneSubset();
    return matrix;
}

void LayerPlacement::AddBones(QK_Matrix& matrix) const {
    const int bone = fLayer.fParentBone;
    // A physics body takes the place of a single parent bone, but not of flexible binding. The
    // bone tool is looked up in the layer's own document, so a placement made without a camera
    // still gets its bones.
    const bool bound = bone == kFlexiBoundLayer ? !VexoGlobals::FBXPreviewMode : bone >= 0 && !fLayer.fPhysicsBody;
    const VexoLayer* boneLayer = bound && BonesAct(fDocFrame, fLayer.fDoc) ? fLayer.ControllingBoneLayer() : nullptr;
    if (!boneLayer)
        return;

    QK_Matrix toSkeleton;
    if (fLayer.fParent != boneLayer)
        fLayer.fParent->GetControllingBoneAncestorTransform(fDocFrame, &toSkeleton, fDoc);
    // Read from the last call back: into the skeleton's space, moved by the bone, and out again.
    matrix.Multiply(toSkeleton.Inverse());
    matrix.Multiply(BoneMatrix(fLayer, toSkeleton.Transformed(fLayer.fOrigin + fTranslation.XY())));
    matrix.Multiply(toSkeleton);
}

/// A body moves the layer on from where its keys had it when the simulation began.
void LayerPlacement::AddPhysics(QK_Matrix& matrix) {
    const PhysicsBody* body = fLayer.fPhysicsBody;
    if (!body || fDocFrame <= PageStartFrame(fLayer))
        return;
    if (!body->IsStatic()) {
        const QK_Matrix fromWorld = fLayer.fPhysicsLayerMatrix.Inverse();
        const auto inParent = [&](QK_Vector2 p) {
            return fromWorld.Transformed(QK_Vector3(p / kPhysicsUnitsPerLayerUnit));
        };
        // While the body is unmoved, its position and the spawn point cancel out; what remains is
        // the motion since the spawn, turned about the spawn point.
        Translate(matrix, inParent(body->Position()));
        matrix.Rotate(Z_AXIS, body->Angle());
        Translate(matrix, -inParent(fLayer.fPhysicsSpawnPos));
    }
    auto* group = static_cast<GroupLayer*>(fLayer.PhysicsParent(fDocFrame));
    // RecordPhysics writes keys as the simulation runs, and reading those would count the motion
    // twice. So the frame just before is used: 9 for a physics keyframe at 10. Static bodies are
    // held at these values too.
    const int before = fLayer.DocToLayerFrame(group->MostRecentPhysicsKeyframe(fDocFrame) - 1);
    fTranslation = fLayer.fTranslation.GetValue(before);
    fRotation.z = fLayer.fRotationZ.GetValue(before);
}

void LayerPlacement::AddOwnShape(QK_Matrix& matrix) const {
    // In order of effect: flip, flat turns, shear, scale, then the turns about z, x and y, all
    // about the origin.
    const QK_Vector3 origin(fLayer.fOrigin);
    Translate(matrix, origin);
    if (fAllow3D) {
        matrix.Rotate(Y_AXIS, fRotation.y);
        matrix.Rotate(X_AXIS, fRotation.x);
    }
    matrix.Rotate(Z_AXIS, fRotation.z);
    matrix.Scale(fScale.x, fScale.y, fAllow3D ? fScale.z : 1);
    if (!VexoGlobals::FBXPreviewMode && fShear != QK_Vector3()) {
        matrix.Shear(Y_AXIS, fShear.x, fShear.z);
        matrix.Shear(X_AXIS, fShear.y, 0);
    }
    if (!fAllow3D) {
        AddFlatTurn(matrix, Y_AXIS, fRotation.y);
        AddFlatTurn(matrix, X_AXIS, fRotation.x);
    }
    matrix.Scale(fFlipH ? -1 : 1, fFlipV ? -1 : 1, 1);
    Translate(matrix, -origin);
}

/// Keys where the simulation has put the layer, which is all that baked playback needs.
void LayerPlacement::RecordPhysics(const QK_Matrix& matrix) const {
    const PhysicsBody* body = fLayer.fPhysicsBody;
    // A query about a frame other than the layer's current one must not write keys, and a shadow's
    // tipped matrix is not the layer's place.
    if (!body || body->IsStatic() || fDocFrame <= 0 || fLayerFrame != fLayer.fCurFrame ||
        fLayer.fRenderingPerspectiveShadow)
        return;
    const QK_Vector2 origin = matrix.Transformed(fLayer.fOrigin);
    // A point 0.1 up the y axis shows the turn: after a quarter turn it lies at (-0.1, 0) from the
    // origin, and Heading gives pi/2.
    const QK_Vector2 above = matrix.Transformed(fLayer.fOrigin + QK_Vector2(0, 0.1f));
    fLayer.fTranslation.SetValue(fLayerFrame, QK_Vector3(origin - fLayer.fOrigin, fTranslation.z));
    fLayer.fRotationZ.SetValue(fLayerFrame, Heading(above - origin));
}
