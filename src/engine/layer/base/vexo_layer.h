#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/io/qk_path.h"
#include "base/math/qk_bbox.h"
#include "base/math/qk_matrix.h"
#include "base/message/qk_message.h"
#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"
#include "engine/anim/anim_vec3.h"
#include "engine/layer/base/channel_group.h"
#include "engine/layer/base/draw_mode.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/base/media_reference.h"
#include "engine/layer/base/vexo_physics_options.h"
#include "gfx/gl/qk_texture_ref.h"
#include "media/image/qk_cached_image.h"

class GroupLayer;
class KeywordTable;
class LayerImage;
class M_Curve;
class M_Mesh;
class M_Skeleton;
class PhysicsBody;
class PhysicsJoint;
class PhysicsWorld;
class QK_Graphics;
class QK_SecureAccess;
class QK_StringList;
class VexoLayer;
class XGraphics;
struct RenderContext;
struct VexoRenderOptions;

using LayerSpan = std::span<const std::unique_ptr<VexoLayer>>;

/// What every kind of layer shares: identity, flags, a transform, effects, actions and a place in the tree.
///
/// A layer's channels are read at its layer frame, which is the document's frame plus its total timing offset.
/// Operations take document frames unless they say otherwise. One thread uses a layer at a time.
class VexoLayer {
public:
    VexoLayer();
    virtual ~VexoLayer();
    VexoLayer(const VexoLayer&) = delete;
    VexoLayer& operator=(const VexoLayer&) = delete;

    // Kinds

    /// An unknown code gives a vector layer.
    static std::unique_ptr<VexoLayer> CreateLayer(int type);
    virtual int LayerType() const { return LT_UNKNOWN; }
    bool IsGroupType() const { return LayerType() >= LT_GROUP && LayerType() <= LT_PARTICLE; }
    bool IsBoneType() const { return LayerType() == LT_BONE || LayerType() == LT_SWITCH; }
    virtual bool IsAudioType() const { return false; }
    virtual bool IsVideoType() const { return false; }
    virtual bool Is3DType() const { return false; }
    /// Whether it holds a scene of 3D figures.
    virtual bool IsZelkoLayer() const { return false; }

    /// In index order, bottom first. Empty for all but the group types.
    virtual LayerSpan Children() const { return {}; }
    /// Of a bone or switch layer, else null.
    virtual M_Skeleton* Skeleton() const { return nullptr; }
    /// Of a layer whose type is LT_VECTOR, else null.
    virtual M_Mesh* VectorMesh() const { return nullptr; }

    // Identity and flags (vexo_layer.cpp)

    virtual const char* Name() const { return fName; }
    /// Drops double quotes and all lines but the first. A parent switch goes on selecting the layer.
    void SetName(const char* text);
    /// As `SetName`, but a child of a switch gets a name that none of its siblings has: the switch's keys choose it by
    /// name and follow the rename, so a sibling's name would join their keys for good.
    void Rename(const char* text);
    void MakeNameUniqueInGroup();
    const char* UUID() const { return fUUID; }
    QK_String UUIDString() const { return fUUID; }
    void SetUUID(const char* uuid) { fUUID = uuid; }
    virtual QK_String Description() const;
    QK_Message* Metadata() { return &fMetadata; }
    const QK_Message* Metadata() const { return &fMetadata; }

    bool IsVisible() const { return fVisible; }
    void SetVisible(bool visible) { fVisible = visible; }
    bool IsRenderOnly() const { return fRenderOnly; }
    void SetRenderOnly(bool on) { fRenderOnly = on; }
    bool IsEditOnly() const { return fEditOnly; }
    void SetEditOnly(bool on) { fEditOnly = on; }
    bool IsLocked() const { return fLocked; }
    void SetLocked(bool locked);
    bool HasScaleCompensation() const { return fScaleCompensation; }
    void SetScaleCompensation(bool on) { fScaleCompensation = on; }
    bool DoesRotateToFollow() const { return fRotateToFollow; }
    void SetRotateToFollow(bool on) { fRotateToFollow = on; }
    int MaskingMode() const { return fMaskingMode; }
    void SetMaskingMode(int mode) { fMaskingMode = mode; }
    bool MaskExpansion() const { return fMaskExpansion; }
    void SetMaskExpansion(bool on) { fMaskExpansion = on; }
    int BlendingMode() const { return fBlendingMode; }
    void SetBlendingMode(int mode) { fBlendingMode = mode; }
    bool IsImmuneToCamera() const { return fImmuneToCamera; }
    void SetImmuneToCamera(bool on) { fImmuneToCamera = on; }
    bool IsImmuneToDof() const { return fImmuneToDof; }
    void SetImmuneToDof(bool on) { fImmuneToDof = on; }
    int QualityFlags() const { return fQualityFlags; }
    void SetQualityFlags(int flags) { fQualityFlags = flags; }
    /// The layer's LDQ_ bits that are also on in a fast render's options or, without those, in the global settings.
    int EffectiveQualityFlags(const VexoRenderOptions* options) const;
    bool SecondarySelection() const { return fSecondarySelection; }
    void SetSecondarySelection(bool selected) { fSecondarySelection = selected; }
    bool IsFromRemoteSource() const { return fFromRemoteSource; }
    void SetIsFromRemoteSource(bool remote) { fFromRemoteSource = remote; }
    bool DoesFaceCamera() const { return fFaceCamera; }
    int FaceCameraMode() const;
    void SetFaceCamera(bool on, int mode);
    /// Returns the new quality flags.
    int ShowConstructionCurves(bool show);
    bool ConstructionCurvesOn(const VexoLayer* current) const;
    bool HasAnimatedLayerEffects() const { return fAnimatedLayerEffects; }
    /// Turning them off leaves each effect with the value that it shows now.
    void SetAnimatedLayerEffects(bool on);

    // The tree (vexo_layer_tree.cpp)

    VexoDoc* Doc() const { return fDoc; }
    virtual void SetDoc(VexoDoc* doc) { fDoc = doc; }
    /// Null for a top-level layer.
    VexoLayer* Parent() const { return fParent; }
    void SetParent(VexoLayer* parent) { fParent = parent; }
    /// At any depth. `layer` is only compared, so it may be one that is gone.
    virtual bool IsMyChild(const VexoLayer* layer) const;
    VexoLayer* AncestorOfType(int type) const;
    VexoLayer* AncestorSwitchLayer() const { return AncestorOfType(LT_SWITCH); }
    VexoLayer* AncestorParticleLayer() const { return AncestorOfType(LT_PARTICLE); }
    /// This layer or the ancestor that lies directly in the nearest switch.
    VexoLayer* AncestorSwitchChild();
    VexoLayer* ControllingBoneLayer() const { return FindBoneLayer(false); }
    VexoLayer* ControllingSmartBoneLayer() const { return FindBoneLayer(true); }
    M_Skeleton* ControllingSkeleton() const;
    bool IsHierarchyImmuneToCamera() const;
    /// By the visible flags alone.
    bool IsFullyVisible() const;
    /// Also by opacity, animated visibility and switches. A negative frame is the current one. Unless `strictSwitch`,
    /// the selected layer counts as shown by its switch.
    bool IsFullyVisible(VexoDoc* doc, bool forRender, bool strictSwitch, int frame);

    // Time and physics (vexo_layer_time.cpp)

    /// A layer frame.
    int CurFrame() const { return fCurFrame; }
    /// The document frame that the layer shows.
    int CurDocFrame() const;
    virtual void SetCurFrame(int docFrame);
    /// Does nothing when the layer is there already.
    virtual void SetCurFrameFromDoc(VexoDoc* doc);
    void UpdateCurFrame(bool previousFirst);
    /// For a loop that sets the frame of `layers` one after the other: while layer `index` is set, asks the processor
    /// for what setting the next ones reads of them. A large document's layers do not fit its cache.
    static void PrefetchAhead(LayerSpan layers, size_t index);
    /// Asks the processor, without waiting, for what setting the frame reads outside the layer object itself, such as
    /// a vector layer's points, curves and shapes. PrefetchAhead calls it a layer ahead.
    virtual void PrefetchFrameData() const {}
    /// Both are 0 while an action is being edited.
    int TimingOffset() const { return IsEditingPose() ? 0 : fTimingOffset; }
    int TotalTimingOffset() const;
    void SetTimingOffset(int frames);
    int DocToLayerFrame(int docFrame) const;
    virtual int LayerDuration() { return -1; }

    VexoPhysicsOptions* PhysicsOptions() { return &fPhysicsOptions; }
    bool IsPhysicsInEffect(int frame);
    /// The group whose world simulates the layer.
    VexoLayer* PhysicsParent(int docFrame);
    void ValidatePhysics(int docFrame);
    /// Gives the body the impulse keyed at this frame. The world calls it once each time it steps to the frame.
    virtual void ApplyPhysicsNudge(int docFrame);
    virtual void BuildPhysicsBodies(int /*frame*/, PhysicsWorld* /*world*/, int& /*category*/, int& /*group*/) {}
    /// Forgets the body and the joint, which the world owns.
    virtual void ClearPhysicsBodies();

    // Transforms (vexo_layer_transform.cpp). With a document, those that reach the top include its camera.

    virtual QK_BBox Bounds(int frame);
    /// What the layer draws at `frame` covers, where that reaches beyond its bounds.
    virtual QK_BBox DrawnBounds(int frame) { return Bounds(frame); }
    /// From the layer's space to its parent's.
    void GetLayerTransform(int docFrame, QK_Matrix* out, VexoDoc* doc);
    void GetFullTransform(int docFrame, QK_Matrix* out, VexoDoc* doc);
    void GetFullTransformUpToCommonParent(int docFrame, QK_Matrix* out, VexoDoc* doc, VexoLayer* other);
    /// The layer transforms of all ancestors.
    void GetParentTransform(int docFrame, QK_Matrix* out, VexoDoc* doc);
    /// From the layer's space to that of its controlling bone layer.
    void GetControllingBoneAncestorTransform(int docFrame, QK_Matrix* out, VexoDoc* doc);
    void GetParentBoneTransform(int docFrame, QK_Matrix* out, VexoDoc* doc);
    /// For a layer that is immune to the camera, replaces the context's transform by one without it.
    void ApplyCameraImmuneParentTransform(int docFrame, QK_Graphics* g);
    /// Takes a context from the parent's space into the layer's, at its current frame. Returns the layer transform.
    QK_Matrix ApplyLayerTransform(VexoDoc* doc, QK_Graphics* g);

    // Attachments (vexo_layer_attachments.cpp, vexo_layer_alignment.cpp)

    /// Whether the layer may follow a curve of that one: not of itself, of a layer following it, nor of its child.
    bool CanFollow(VexoLayer* layer);
    /// A link that CanFollow refuses changes nothing.
    void SetFollowingCurve(VexoLayer* layer, M_Curve* curve, float position, bool bending);
    VexoLayer* GetFollowingLayer();
    M_Curve* GetFollowingCurve();
    /// Finds the followed layer and curve again, after either may have been deleted or reloaded.
    void UpdateFollowingCurve();

    int LayerParentBone() const { return fParentBone; }
    void SetLayerParentBone(int bone) { fParentBone = bone; }
    /// Renumbers the layer's bones, just before one is deleted from the controlling skeleton.
    virtual void DeleteParentBone(int deletedID);

    /// The subset limits smooth binding to some of the controlling skeleton's bones.
    bool IsFlexiBoneSubsetInEffect() const { return fFlexiBoneSubset.size() > 1; }
    bool IsBoneInFlexiBoneSubset(int id) const;
    bool IsFlexiBoneSubsetAnElbow() const { return fFlexiBoneSubsetElbow; }
    void AddToFlexiBoneSubset(int id);
    void RemoveFromFlexiBoneSubset(int id);
    void ClearFlexiBoneSubset();
    void MarkFlexiBoneSubsetAsElbow(bool elbow) { fFlexiBoneSubsetElbow = elbow; }
    void SaveFlexiBoneSubsetAsMetadata();
    void EnableFlexiBoneSubset();
    void DisableFlexiBoneSubset();
    bool IsElbowBindInEffect() const;

    QK_Vector2 Origin() const { return fOrigin; }
    void SetOrigin(QK_Vector2 origin) { fOrigin = origin; }
    /// Keys the translation so that the layer stays where it is.
    void SetOriginWithTransformCorrection(QK_Vector2 origin);
    /// Keys the layer square in front of the camera.
    void AlignWithCamera(int docFrame, VexoDoc* doc, bool center);

    // Channels and keys (vexo_layer_channels.cpp, vexo_layer_keys.cpp)

    /// A static table that ends with the all-channels entry. A subclass joins its own groups to its base's.
    virtual ChannelGroups Groups() const;
    /// The same rows, without the channels of hidden items.
    virtual ChannelGroups VisibleGroups() const { return Groups(); }
    /// The twelfth channel of the all-channels entry: the volume of a layer with sound.
    virtual AnimChannel* AudioLevelChannel() { return nullptr; }
    int NumChannels() const { return int(Groups().size()); }
    int ChannelAllID() const { return NumChannels() - 1; }
    static void InitChannelInfo(VexoLayerChannel* info);
    /// `visibleOnly` asks a kind that can hide points or bones to leave those out.
    virtual void GetChannelInfo(int index, VexoLayerChannel* info, bool visibleOnly = false);
    /// Null when out of range, and for the document's channels when `doc` is null.
    virtual AnimChannel* Channel(int index, int sub, VexoDoc* doc, bool visibleOnly = false);
    /// Visits the layer's own channels, leaving out the groups that only repeat others.
    using ChannelVisitor = std::function<void(AnimChannel& channel, int groupID, int sub)>;
    void ForEachChannel(const ChannelVisitor& visit);

    virtual int AnimDuration();
    /// Whether the layer stays flat, facing a camera that never turns.
    virtual bool OptimizedForSWF();
    void AddKey(int frame, bool recurse, bool onlyAnimated);
    void DeleteKeysAtFrame(bool recurse, int frame);
    void DeleteFrame(int frame, bool recurse);
    void CopyFrame(int from, int to, bool recurse);
    void CopyChannel(AnimChannel* channel, int from, int to);
    void ClearAnimation(bool recurse, int frame, bool before);
    void ResetAnimation(bool recurse, bool onlyAnimated);

    /// Layer keys sum up the all-channels entry, in layer frames. The summary is built by the first count after a
    /// clear.
    void ClearLayerKeyCount();
    int CountLayerKeys();
    bool HasLayerKey(int frame) const { return fLayerKeys.HasKey(frame); }
    int GetLayerKeyWhen(int n) const;
    int CountSelectedLayerKeys() const;
    void SelectLayerKey(int frame, bool select);
    bool IsLayerKeySelected(int frame) const;
    bool IsLayerKeySelectedByID(int n) const;
    void DeselectAllLayerKeys();
    void DeleteSelectedLayerKeys();

    // Actions, also called poses (vexo_layer_actions.cpp, vexo_layer_blending.cpp). Changes reach all descendants.

    int CountPoses() const { return int(fActions.size()); }
    /// Empty when out of range.
    const char* PoseName(int index) const;
    const char* CurrentPose() const { return fCurrentAction; }
    bool IsEditingPose() const { return !fCurrentAction.IsEmpty(); }
    bool HasPose(const char* name) const { return GetPoseID(name) >= 0; }
    int GetPoseID(const char* name) const;
    /// The upper-case character that inserts the action during a live performance; 0 for none.
    int PoseKey(int index) const;
    void SetPoseKey(int index, int key);
    bool IsSmartBonePose(const char* name) const;
    /// Null returns to the main timeline.
    void ActivatePose(const char* name, bool create);
    void InsertPose(const char* name, int frame, bool byReference);
    void RenamePose(const char* from, const char* to);
    void DeletePose(const char* name);
    /// An empty `after` moves the action to the top.
    void ReorderPose(const char* name, const char* after);
    int PoseDuration(const char* name);
    /// Forgets the names only.
    void ClearPoseList();
    void BlendPoses(int frame, bool relative, int count, const QK_String* names, const float* weights);
    /// `mode` is a PoseBlendMode. `frames` (may be null) gives the frame at which each action is read.
    void BlendPosesWithMode(int frame, int mode, int count, const QK_String* names, const float* weights,
                            const int* frames);
    /// Mixes in the actions that are named after bones, by the bones' angles. `kind` is one of the smart-bone blend
    /// modes. True when there were any.
    bool BlendSmartBoneActions(int frame, int kind);
    /// The same for kSmartBonesOnLayer, after which a group puts its children in order again.
    void BlendSmartBonesOnLayer(int frame);

    // Drawing and rendering (vexo_layer_render.cpp, vexo_layer_cache.cpp); see layer_rendering.h for the order.

    virtual void DrawMe(VexoDoc* /*doc*/, XGraphics* /*g*/, const QK_image* /*target*/, VexoLayerDrawMode* /*mode*/,
                        VexoLayer* /*current*/, VexoDrawStatus* /*status*/, VexoRenderOptions* /*options*/) {}
    virtual int CountRenderPasses() { return 0; }
    /// Renders any motion-blur trail into `target`. True when the layer needs `layerImage`, which is then transparent.
    virtual bool PreRender(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch,
                           LayerImage* layerImage, VexoRenderOptions* options);
    virtual void RenderMe(VexoDoc* /*doc*/, XGraphics* /*g*/, const QK_image* /*target*/, const QK_image* /*scratch*/,
                          int /*pass*/, VexoRenderOptions* /*options*/) {}
    /// True for a kind whose `RenderMe` tells `LayerImage::Touch` of every pixel that it writes. Of any other, the
    /// whole target is taken as touched, which is correct but slow.
    virtual bool ReportsTouchedPixels() const { return false; }
    /// Applies the effects to `layerImage`, whose colours are premultiplied before. Returns whether they still are;
    /// else they are straight.
    virtual bool PostRender(VexoDoc* doc, XGraphics* g, const QK_image* target, LayerImage* layerImage,
                            const QK_image* scratch, VexoRenderOptions* options);
    void PrepForBlending(const QK_image* /*layerImage*/, const QK_image* /*target*/, rgb_color /*background*/,
                         int /*margin*/) {}
    /// The blur that depth of field adds, in document heights.
    float DepthOfFieldBlur(VexoDoc* doc);
    /// Sets the context's draw mode for the layer's part in the edit view's mask, and returns that mode.
    unsigned SetMaskDrawMode(XGraphics* g, const VexoRenderOptions* options) const;
    /// The same for a given LayerMaskingMode.
    static unsigned SetDrawModeForMasking(XGraphics* g, int maskingMode);

    /// Renders the layer alone into `fCachedImage`. Returns 0, -2 for empty bounds, or the renderer's error.
    int CacheLayerImage(int frame, int minSize, int maxSize, bool releaseTexture);
    void FreeCachedImage();
    void DrawMeWithCachedImage(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode,
                               VexoLayer* current, VexoDrawStatus* status, VexoRenderOptions* options);
    /// The area that a picture of a layer with these bounds covers: a margin around them, wide enough for effects that
    /// reach `effectsReach` units beyond them. Bounds that were never set stay so.
    static QK_BBox WithPictureMargin(QK_BBox bounds, float effectsReach = 0);
    /// The area that a picture of the layer at `frame` covers, its effects' reach included.
    QK_BBox PictureBounds(int frame);
    /// How far the layer effects of this layer, and of the visible layers that it holds, carry its pixels beyond its
    /// shapes, in document heights at the plain camera. `scale` is how much larger than there the layer is drawn.
    double EffectsReach(double scale = 1) const;
    /// Pixels along the longer side of a picture of `bounds` at the document's own resolution.
    int PictureLongSide(const QK_BBox& bounds, int minSize, int maxSize) const;
    virtual void ReleaseGPUTextures();

    // Files (vexo_layer_io.cpp)

    /// Keywords that the block lacks leave their fields as they are. After a failure the layer is partly loaded.
    virtual bool Load(QK_IoStream* stream);
    virtual void Save(QK_IoStream* stream);
    virtual bool Load(VexoDocReader&) { return true; }
    virtual void Save(VexoDocWriter& writer);
    void PrepGenerics();
    bool LoadGeneric(QK_IoStream* stream, const QK_String& keyword);
    void SaveGenerics(QK_IoStream* stream);
    void SaveGenerics(VexoDocWriter& writer);
    void CopyGenerics(VexoLayer* source);
    /// A deep copy with new UUIDs, in the same document but in no group.
    virtual std::unique_ptr<VexoLayer> DuplicateLayer();
    /// Resolves links that were read as UUIDs, looking in `group` (may be null) first.
    virtual void RelinkLayerReferences(GroupLayer* group);
    /// Layers in `copy` that follow a curve inside `source` follow the copy of that curve instead.
    static void FollowWithinCopy(VexoLayer& source, VexoLayer& copy);
    void UpdateGroupLinks(VexoLayer* layer);
    virtual bool SupportsExportType(VexoExportType /*type*/) { return false; }
    virtual void Export(QK_IoStream* /*stream*/, VexoExportType /*type*/, QK_Message& /*options*/) {}

    // Outside files (vexo_layer_media.cpp). The operations below `VisitMedia` work from it, and reach all descendants.

    const char* HsvImage(QK_SecureAccess** access = nullptr) const;
    void SetHsvImage(const char* path);
    const char* LayerScript(QK_SecureAccess** access = nullptr) const;
    void SetLayerScript(const char* path, bool keepAccess = false);
    void RunLayerScript();

    /// The layer's own files. A subclass adds its own to its base's.
    virtual void VisitMedia(const MediaVisitor& visit);
    virtual void GetAllMediaUsed(QK_StringList* paths);
    /// False when a file could not be copied; it then keeps its path.
    virtual bool GatherMediaFiles(const char* folder, const char* skipFolder);
    virtual void GatherMediaFileDescriptors(std::vector<QK_Message>* descriptors);
    virtual bool IsMissingMedia();
    /// Adds file names, not paths.
    virtual void BuildMissingMediaList(QK_StringList* names);
    virtual bool HasUnsupportedMedia(const QK_StringList& extensions);
    /// Whether the layer uses the file.
    virtual bool MediaModifiedAtPath(const QK_Path& path);
    virtual bool ReferencesMediaOutsideDir(const char* folder);
    /// `IsMissingMedia`, remembered until the test is cleared.
    bool CheckForMissingMedia();
    void ClearMissingMediaTest() { fMissingMediaState = MediaState::Untested; }

    // These pass the call on to the children, and do nothing else.
    virtual void LoadMedia(VexoDoc* doc);
    virtual void UpdateExternalDependencies(bool force);
    virtual void GetFontsUsed(QK_StringList* names);
    virtual void GetBrushesUsed(QK_StringList* names);
    virtual void GetSwitchLayerDataFilesUsed(QK_StringList* paths);

    // Channels. Angles are radians, and the sizes of effects are in document heights.

    static constexpr float kDefaultLightAngle = 5.497787f;
    static constexpr rgb_color kDefaultShadowColor = {0, 0, 0, 128};
    /// Marker channels begin with an empty key here, so that frames before the first marker have no text.
    static constexpr int kMarkerBaseFrame = -1000000;

    AnimVec3 fTranslation;
    AnimVec3 fScale{QK_Vector3(1, 1, 1)};
    AnimVal fRotationX;
    AnimVal fRotationY;
    AnimVal fRotationZ;
    AnimBool fFlipH;
    AnimBool fFlipV;
    AnimVec3 fShear;
    AnimVal fFollowing;  ///< From 0 to 1 along the followed curve.
    AnimVec2 fPhysicsNudge;

    AnimBool fVisibility{true};
    AnimVal fBlur;
    AnimVal fAlpha{1};
    AnimVal fAmbientOcclusion;
    AnimVal fThreshold;

    AnimBool fLayerShadow;
    AnimVal fShadowAngle{kDefaultLightAngle};
    AnimVal fShadowOffset{1.0f / 30};
    AnimVal fShadowBlur{4.0f / 486};
    AnimVal fShadowExpansion;
    AnimColor fShadowColor{kDefaultShadowColor};
    AnimVal fShadowNoiseAmp;
    AnimVal fShadowNoiseScale{64};
    AnimBool fShadowThreshold;

    AnimBool fLayerShading;
    AnimVal fShadingAngle{kDefaultLightAngle};
    AnimVal fShadingOffset{1.0f / 30};
    AnimVal fShadingBlur{8.0f / 486};
    AnimVal fShadingContraction;
    AnimColor fShadingColor{kDefaultShadowColor};
    AnimVal fShadingNoiseAmp;
    AnimVal fShadingNoiseScale{64};
    AnimBool fShadingThreshold;

    AnimBool fPerspectiveShadow;
    AnimVal fPerspectiveBlur{6.0f / 486};
    AnimVal fPerspectiveScale{1};
    AnimVal fPerspectiveShear;
    AnimColor fPerspectiveColor{kDefaultShadowColor};
    AnimBool fPerspectiveThreshold;

    AnimBool fMotionBlur;
    AnimVal fMotionBlurFrames{2};
    AnimVal fMotionBlurSkip{1};
    AnimVal fMotionBlurAlphaStart{0.3f};
    AnimVal fMotionBlurAlphaEnd{0.1f};
    AnimVal fMotionBlurRadius{1.0f / 120};

    AnimBool fLayerOutline;
    AnimVal fOutlineWidth{2.0f / 486};
    AnimColor fOutlineColor{rgb_color{0, 0, 0, 255}};
    AnimBool fLayerColorOn;
    AnimColor fLayerColor{rgb_color{99, 181, 223, 128}};

    // Besides the channels, setting the frame reads the fields from here to fTimelineMarkers. They follow the channels
    // so that a group's fetch ahead brings them too, and so that they fill a few cache lines in place of one each;
    // the fields that it never reads come after.

protected:
    VexoDoc* fDoc = nullptr;
    VexoLayer* fParent = nullptr;
    int fCurFrame = 0;
    int fTimingOffset = 0;
    int fParentBone = kNoParentBone;
    bool fVisible = true;
    bool fRenderOnly = false;
    bool fEditOnly = false;
    bool fLocked = false;
    bool fSecondarySelection = false;
    bool fAnimatedLayerEffects = false;
    bool fScaleCompensation = true;
    bool fRotateToFollow = false;
    bool fFaceCamera = false;
    bool fMaskExpansion = false;
    bool fImmuneToCamera = false;
    bool fImmuneToDof = false;
    bool fFromRemoteSource = false;

public:
    bool fFollowBending = false;  ///< The layer's shapes bend along the followed curve, in place of moving on it.
    VexoPhysicsOptions fPhysicsOptions;
    // Set when the group's world builds its bodies.
    PhysicsBody* fPhysicsBody = nullptr;
    PhysicsJoint* fPhysicsJoint = nullptr;

protected:
    QK_String fCurrentAction;

private:
    VexoLayer* fFollowLayer = nullptr;
    M_Curve* fFollowCurve = nullptr;
    QK_Path fLayerScript;

public:
    AnimString fTimelineMarkers;

    // State that the engine's other classes share

    QK_Matrix fParticleTransform;  ///< A particle's place, between the layer's transform and its parent's.
    int fRandomNum;                ///< Seeds the layer's randomised looks.
    bool fInMotionBlur = false;
    bool fRenderingPerspectiveShadow = false;  ///< The layer transform then lays the layer on the ground.

    /// Kept for the host that runs scripts: whether the file has been run, and the global that holds its function.
    bool fLayerScriptLoaded = false;
    QK_String fLayerScriptFunction;

    QK_Vector2 fPhysicsSpawnPos;    ///< In physics units.
    QK_Matrix fPhysicsBodyMatrix;   ///< The layer transform at that time.
    QK_Matrix fPhysicsLayerMatrix;  ///< From the parent's space to the world's.
    int fPhysicsCollisionIndex = 0;
    int fLastRespawnFrame = 0;

    QK_BaseImage fCachedImage;
    float fCachedImageWidth = 0;  ///< With the height and the offset of its centre, in layer units.
    float fCachedImageHeight = 0;
    QK_Vector2 fCachedImageOffset;

protected:
    /// The followed layer while the link still leads to it, also while undo is replacing layers; null otherwise.
    VexoLayer* CheckedFollowLayer() const;
    /// The impulse keyed at this frame, in physics units.
    std::optional<QK_Vector2> NudgeAt(int docFrame) const;
    /// The keywords of the layer's block. A subclass adds a heading and its own after its base's.
    virtual void AddKeywords(KeywordTable& table);
    /// Writes those keywords as one JSON object.
    void SaveAsTypedObject(VexoDocWriter& writer, const char* type);
    /// Fills in all of `info` but its count.
    static void DescribeChannelGroup(const ChannelGroup& group, VexoLayerChannel* info);
    /// Looks for a file that a path just read does not lead to.
    void LocateMedia(QK_IoStream* stream, QK_Path& path) const;

    QK_String fName;
    QK_String fUUID;
    QK_Message fMetadata;
    QK_Vector2 fOrigin;  ///< The centre of rotation and scale.
    int fQualityFlags;
    int fMaskingMode = MM_MASKED;
    int fBlendingMode = BM_NORMAL;
    QK_TextureRef fCachedTexture;

private:
    friend class LayerEffects;
    friend class LayerPlacement;

    enum class MediaState { Untested, Complete, Missing };

    struct Action {
        static constexpr int kUnmeasured = -10000;

        QK_String fName;
        int fKey = 0;
        int fDuration = kUnmeasured;
    };

    /// Only so many actions can have a key.
    static constexpr int kMostActionKeys = 128;
    static constexpr int kEndOfBoneSubset = -1;

    VexoLayer* FindBoneLayer(bool throughBoundLayers) const;
    bool IsOpaqueAt(int docFrame);
    bool IsShownBySwitch(VexoDoc* doc, bool strict, int docFrame);
    void DrivePhysicsBody(int docFrame);
    void DropFollowLink();
    void LoadFlexiBoneSubsetFromMetadata();
    void RestoreMarkerBase();
    void ForgetPoseDurations();
    void Reevaluate();
    void ForEachSummedChannel(const std::function<void(AnimChannel&)>& visit);
    VexoLayer* SmartBoneSource(int kind);
    void RenderMotionTrail(const RenderContext& context);
    bool NeedsOwnImage(VexoDoc* doc, const VexoRenderOptions& options);
    KeywordTable GenericKeywords();
    void AddSettingKeywords(KeywordTable& table);
    void AddLinkKeywords(KeywordTable& table);
    void AddActionKeywords(KeywordTable& table);
    void PrepareToSave(int version);
    void ApplyOldDefaults(QK_IoStream* stream);

    std::vector<Action> fActions;
    AnimVal fLayerKeys;  ///< Only its frames and selection matter.

    int fFollowLayerID = -1;     ///< As files name the followed layer.
    QK_String fFollowLayerUUID;  ///< Takes over from the ID once the layer is found.
    int fFollowCurveID = -1;
    bool fAskingFollowedLayer = false;  ///< Breaks loops of layers that follow each other.

    std::vector<int> fFlexiBoneSubset{kEndOfBoneSubset};
    bool fFlexiBoneSubsetElbow = false;

    QK_Path fHsvImage;  ///< A picture whose red, green and blue shift the layer's hue, saturation and value.
    QK_CachedImage fHsvImageCache;
    MediaState fMissingMediaState = MediaState::Untested;
};
