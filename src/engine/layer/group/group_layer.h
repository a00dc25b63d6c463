#pragma once

#include <cstdint>
#include <optional>

#include "engine/layer/base/vexo_layer.h"

class CoverageMask;
class PhysicsTrack;

/// A copy's name: the number after the name's last space raised by one, or " 2" added when there is none there.
QK_String NextLayerName(const QK_String& name);

/// A layer that owns other layers. It keeps them in two orders: the stacking order, which files store and indices
/// count in, and the drawing order, which depth sorting or an animated order can rearrange.
class GroupLayer : public VexoLayer {
public:
    GroupLayer();
    ~GroupLayer() override;

    int LayerType() const override { return LT_GROUP; }

    // Finding children (group_layer.cpp). A search answers null or -1 when nothing matches.

    LayerSpan Children() const override { return fLayers; }
    int CountLayers() const { return int(fLayers.size()); }
    /// Out of range, both print a script error.
    VexoLayer* Layer(int index) const;
    VexoLayer* LayerByDepth(int index) const;
    /// The first is drawn first.
    std::span<VexoLayer* const> DrawingOrder() const { return fDepthList; }
    std::span<GroupLayer* const> GroupChildren() const { return fGroupChildren; }
    int LayerID(const VexoLayer* layer) const;
    VexoLayer* LayerByName(const char* name) const;
    /// The name itself when no child has it; else the name raised by `NextLayerName` until none has.
    QK_String FreeChildName(QK_String name) const;
    VexoLayer* LayerByUUID(const char* uuid, bool recurse) const;
    bool IsLayerValid(const VexoLayer* layer) const { return IsMyChild(layer); }
    bool IsLayerValid(const char* uuid) const { return LayerByUUID(uuid, true) != nullptr; }
    /// The child that is `layer` or contains it.
    VexoLayer* ChildHolding(const VexoLayer* layer) const;
    /// Descendants are numbered depth first. `counter` is the number of the layer before the first child.
    int LayerAbsoluteID(const VexoLayer* layer, int& counter) const;
    VexoLayer* LayerByAbsoluteID(int id, int& counter) const;
    /// Counts the changes, in every group of every document, to which layers a group holds and in what order. What is
    /// worked out from the shape of a tree of layers holds as long as this stays the same.
    static std::uint64_t TreeEdits();
    /// A line for each descendant, top first.
    QK_String LayersDescription() const;

    // Changing children (group_layer_children.cpp). The drawing order always holds every child; `sort` rebuilds it.

    /// Puts the layer on top, brings it to the group's frame and returns it.
    VexoLayer* AddLayer(std::unique_ptr<VexoLayer> layer, bool sort);
    /// A `target` that is no child means the bottom with `after`, and the top without. The layer keeps its frame.
    VexoLayer* InsertLayer(std::unique_ptr<VexoLayer> layer, const VexoLayer* target, bool after, bool sort);
    /// Hands the child to the caller; null when it is none.
    std::unique_ptr<VexoLayer> RemoveLayer(VexoLayer* layer, bool sort);
    /// To the target's index, or to the top when that is null.
    void MoveLayer(VexoLayer* layer, VexoLayer* target);
    void SwapLayer(VexoLayer* a, VexoLayer* b);
    void UnlockAllChildren();
    void ResetChildLayerUUIDs();
    /// Gives a new UUID to each descendant whose own is in `seen` already, and adds the others.
    void RepairInvalidLayerUUIDs(QK_StringList* seen);

    // Settings

    bool IsExpanded() const { return fExpanded; }
    void Expand(bool expanded) { fExpanded = expanded; }
    /// A GroupMaskMode.
    int GetGroupMask() const { return fGroupMask; }
    /// When a mask that hides all is turned on, the first drawn child becomes its shape.
    void SetGroupMask(int mode);
    /// Whether the children's masking modes do without the mask's soft edges.
    bool AreReducedMaskFringesPossible() const;
    /// While on, `Save` and `Load` leave the children out.
    void SetShallowSerialization(bool on) { fShallowSerialization = on; }

    // The drawing order (group_layer_order.cpp)

    bool IsDepthSorted() const { return fDepthSort; }
    void SetDepthSorted(bool on);
    bool IsDistanceSorted() const { return fDistanceSort; }
    void SetDistanceSorted(bool on) { fDistanceSort = on; }
    bool IsLayerOrderingEnabled() const { return fAnimatedLayerOrder; }
    /// Turning it off drops the animation.
    void EnableLayerOrdering(bool on);
    /// Whether the animated order is in effect.
    bool IsLayerOrdered() const;
    AnimString* GetLayerOrdering() { return &fLayerOrdering; }
    void SetDepthSortDoc(VexoDoc* doc);
    /// Both remember `doc`, whose camera is looked through, and use the one remembered when it is null. The full sort
    /// starts from the stacking order; the other keeps layers of equal depth as they are.
    void FullDepthSort(VexoDoc* doc);
    void DepthSort(VexoDoc* doc);
    /// Whether sorting by depth, at the group's frame, gives its children the same order from whatever order they were
    /// in before; true when the group does not sort them.
    bool IsDrawingOrderDecided();
    /// Puts back an order of the children that `DrawingOrder` gave; one of another length is ignored.
    void RestoreDrawingOrder(std::span<VexoLayer* const> order);
    /// Rewrites the keys that name children by their indices, as older files do.
    void ConvertLayerOrderingToUUIDs();
    void InsertNewLayerIntoOrdering(const VexoLayer* layer, int index);

    // Physics (group_layer_physics.cpp)

    void EnablePhysics(int docFrame, bool on);
    /// For a negative frame: whether it is on at any.
    bool IsPhysicsEnabled(int docFrame) const;
    int MostRecentPhysicsKeyframe(int docFrame) const;
    bool MultiplePhysicsKeys() const { return fEnablePhysics.CountKeys() > 1; }
    /// Layer units a second squared. A change takes effect when the world is next built.
    QK_Vector2 PhysicsGravity() const { return fGravity; }
    void SetPhysicsGravity(QK_Vector2 gravity) { fGravity = gravity; }
    /// Baked playback replays the keys that a simulation has left, and simulates nothing.
    bool UsingBakedPhysics() const { return fUseBakedPhysics; }
    void UseBakedPhysics(bool on);
    /// Builds the world anew from the children as they are at the frame.
    void InitializePhysics(int docFrame);
    void BuildPhysicsBodies(int frame, PhysicsWorld* world, int& category, int& group) override;
    void ClearPhysicsBodies() override;

    // As a layer

    void SetDoc(VexoDoc* doc) override;
    void SetCurFrame(int docFrame) override;
    void DeleteParentBone(int deletedID) override;
    QK_BBox Bounds(int frame) override;
    int AnimDuration() override;
    ChannelGroups Groups() const override;

    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    /// One for each child, and one more in which a panel's border goes on top.
    int CountRenderPasses() override;
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    bool ReportsTouchedPixels() const override { return true; }

    using VexoLayer::Load;
    bool Load(QK_IoStream* stream) override;
    using VexoLayer::Save;
    void Save(VexoDocWriter& writer) override;
    bool SupportsExportType(VexoExportType /*type*/) override { return true; }
    void GatherMediaFileDescriptors(std::vector<QK_Message>* descriptors) override;

    /// A page's camera. Other groups leave it at its defaults.
    AnimVec3 fCameraTrack{QK_Vector3(0, 0, 3.7321f)};
    AnimVal fCameraZoom{2};
    AnimVal fCameraRoll;

    /// Each key names the children in drawing order: their UUIDs, each followed by "|".
    AnimString fLayerOrdering;
    AnimBool fEnablePhysics;

protected:
    /// Brings those children to the frame that show there.
    virtual void SetChildrenFrame(int docFrame);
    /// The child is no longer the group's, and may be about to be deleted.
    virtual void ForgetChild(const VexoLayer& /*child*/) {}

    // Files (group_layer_io.cpp)
    void AddKeywords(KeywordTable& table) final;
    /// Those between the generic keywords and the children.
    virtual void AddOwnKeywords(KeywordTable& table);
    /// Runs when the whole block has been read.
    virtual void FinishLoading(QK_IoStream* stream);
    // Every kind of group reads these; `written` is false for a kind that does not keep them.
    void AddOrderKeywords(KeywordTable& table, bool written);
    void AddPhysicsKeywords(KeywordTable& table, bool written);
    void TurnPhysicsOff();

    std::vector<std::unique_ptr<VexoLayer>> fLayers;  ///< Changed only by the members that count `TreeEdits`.
    std::vector<VexoLayer*> fDepthList;
    bool fExpanded = false;
    bool fAnimatedLayerOrder = false;
    bool fLoading = false;

private:
    VexoLayer* Adopt(std::unique_ptr<VexoLayer> layer, int index, bool sort);
    void DeleteChildren();
    static void NoteTreeEdited();
    bool LoadChild(QK_IoStream* stream);
    void FollowOrderingChannel();
    void SortByDepth();
    std::vector<float> ChildDepths(std::vector<std::optional<QK_Vector3>>* points = nullptr);
    /// True when it has also brought the children to the frame.
    bool StepPhysics(int fromDocFrame, int docFrame);
    void DeletePhysicsWorld();
    /// Takes a layer and all inside it out of whatever simulates them.
    static void LeavePhysics(VexoLayer& layer);

    /// The children that are groups of any kind, in no particular order: the only ones that sorting by depth passes on
    /// to. Finding them without looking at every child spares a large document a cache miss for each layer after every
    /// frame.
    std::vector<GroupLayer*> fGroupChildren;
    int fGroupMask = GROUP_MASK_NONE;
    bool fDepthSort = false;
    bool fDistanceSort = false;
    bool fUseBakedPhysics = false;
    bool fShallowSerialization = false;
    QK_Vector2 fGravity{0, -10};
    VexoDoc* fDepthSortDoc = nullptr;
    std::unique_ptr<CoverageMask> fMask;  ///< From a masked group's first render pass to its last.
    std::unique_ptr<PhysicsWorld> fPhysicsWorld;
    /// How the world steps, when it shares its steps with the other documents of a render job; those of the
    /// document's record, known by its serial `fTrackedSteps` (0 for none), which the document may have given up
    /// since. Not by its address, which a later job's record may have.
    std::unique_ptr<PhysicsTrack> fPhysicsTrack;
    uint64_t fTrackedSteps = 0;
};

/// The layer (may be null) as a group of any kind; null when it is none.
inline GroupLayer* AsGroup(VexoLayer* layer) {
    return layer && layer->IsGroupType() ? static_cast<GroupLayer*>(layer) : nullptr;
}
inline const GroupLayer* AsGroup(const VexoLayer* layer) {
    return layer && layer->IsGroupType() ? static_cast<const GroupLayer*>(layer) : nullptr;
}
