/*
 * Implements the parts of a group that look up its children, pass work on to them and combine
 * their answers. Searches share two helpers, one for direct children and one that walks all
 * descendants depth first; numbering layers rests on that walk. A change of frame runs down the
 * tree: the group's own channels and script come first, then the drawing order, then physics or,
 * failing that, the children. Bounds, duration and the media listing are built up from the base
 * class's answer or the children's.
 */
#include "engine/layer/group/group_layer.h"

#include <algorithm>

#include "base/hooks.h"
#include "base/text/number_text.h"
#include "engine/layer/group/coverage_mask.h"
#include "engine/physics/physics_world.h"
#include "engine/skeleton/skeleton.h"

namespace {

using enum ChannelGroup::Flags;

constexpr ChannelGroup kGroups[] = {
    {CHANNEL_LAYER_ORDER, "channel_layer_ordering", "/Animation/Channels/LayerOrdering=Layer Ordering",
     MemberChannel<&GroupLayer::fLayerOrdering>, kSeparatorAfter | kNoCurve},
    {CHANNEL_ENABLE_PHYSICS, "channel_physics", "/Animation/Channels/EnablePhysics=Enable Physics",
     MemberChannel<&GroupLayer::fEnablePhysics>, kOnOff | kToggleOnClick | kSeparatorAfter},
};

template <class Test>
VexoLayer* FindChild(LayerSpan children, Test test) {
    const auto found = std::ranges::find_if(children, [&](const auto& child) { return test(*child); });
    return found == children.end() ? nullptr : found->get();
}

/// The first descendant, depth first, for which `test` holds.
template <class Test>
VexoLayer* FindDescendant(const VexoLayer& layer, const Test& test) {
    // Each child is tested before its own descendants, and the walk stops at the first match.
    // Tests that count their calls depend on both.
    for (const auto& child : layer.Children()) {
        if (VexoLayer* found = test(*child) ? child.get() : FindDescendant(*child, test))
            return found;
    }
    return nullptr;
}

}  // namespace

GroupLayer::GroupLayer() = default;

GroupLayer::~GroupLayer() {
    // Only a group that still holds layers changes the tree by going away.
    if (!fLayers.empty())
        NoteTreeEdited();
    // Children are destroyed one at a time from the top down, each leaving the list as it goes; a
    // vector's own destructor promises no order.
    while (!fLayers.empty())
        fLayers.pop_back();
}

VexoLayer* GroupLayer::Layer(int index) const {
    return CheckIndex(index, CountLayers(), "GroupLayer:Layer") ? fLayers[index].get() : nullptr;
}

VexoLayer* GroupLayer::LayerByDepth(int index) const {
    return CheckIndex(index, std::ssize(fDepthList), "GroupLayer:LayerByDepth") ? fDepthList[index] : nullptr;
}

int GroupLayer::LayerID(const VexoLayer* layer) const {
    const auto found = std::ranges::find_if(fLayers, [layer](const auto& child) { return child.get() == layer; });
    return found == fLayers.end() ? -1 : int(found - fLayers.begin());
}

VexoLayer* GroupLayer::LayerByName(const char* name) const {
    // A string view must not be made from null. The test checks `name` again, so that null does
    // not match a child whose name is empty.
    const std::string_view wanted = name ? name : "";
    return FindChild(fLayers, [=](const VexoLayer& child) { return name && wanted == child.Name(); });
}

QK_String NextLayerName(const QK_String& name) {
    int number = 0;
    // "Arm 9" becomes "Arm 10", and "Arm", which ends in no number, becomes "Arm 2".
    if (!NumberScanner(name.RightAfter(' ').View()).Read(&number))
        return name + " 2";
    // Adding in 64 bits keeps the largest int from overflowing.
    return name.LeftToLast(' ') + " " + std::to_string(number + 1LL).c_str();
}

QK_String GroupLayer::FreeChildName(QK_String name) const {
    // When "Arm 2" and "Arm 3" are both taken, "Arm 2" ends up as "Arm 4".
    while (LayerByName(name))
        name = NextLayerName(name);
    return name;
}

VexoLayer* GroupLayer::LayerByUUID(const char* uuid, bool recurse) const {
    if (!uuid)
        return nullptr;
    const auto matches = [wanted = std::string_view(uuid)](const VexoLayer& layer) { return wanted == layer.UUID(); };
    return recurse ? FindDescendant(*this, matches) : FindChild(fLayers, matches);
}

VexoLayer* GroupLayer::ChildHolding(const VexoLayer* layer) const {
    if (!layer)
        return nullptr;
    return FindChild(fLayers, [layer](const VexoLayer& child) { return &child == layer || child.IsMyChild(layer); });
}

int GroupLayer::LayerAbsoluteID(const VexoLayer* layer, int& counter) const {
    const auto countUpTo = [&](const VexoLayer& next) {
        // The matching layer is counted too: from -1, the first child is 0 and that child's own
        // first child is 1. When nothing matches, `counter` has moved past all descendants, so a
        // caller can go on counting from there.
        ++counter;
        return &next == layer;
    };
    return FindDescendant(*this, countUpTo) ? counter : -1;
}

VexoLayer* GroupLayer::LayerByAbsoluteID(int id, int& counter) const {
    // The inverse of `LayerAbsoluteID`: given the same starting counter, the same walk reaches the
    // same numbers.
    return FindDescendant(*this, [&](const VexoLayer&) { return ++counter == id; });
}

QK_String GroupLayer::LayersDescription() const {
    QK_String text;
    // The last layer in the list is the topmost, so walking backwards puts the top first. A
    // group's line comes before those of its children.
    for (auto child = fLayers.rbegin(); child != fLayers.rend(); ++child) {
        text += (*child)->Description() + '\n';
        if (const GroupLayer* group = AsGroup(child->get()))
            text += group->LayersDescription();
    }
    return text;
}

void GroupLayer::SetDoc(VexoDoc* doc) {
    VexoLayer::SetDoc(doc);
    fDepthSortDoc = doc;
    for (const auto& child : fLayers)
        child->SetDoc(doc);
}

void GroupLayer::SetCurFrame(int docFrame) {
    // Taken before the base class moves the layer to the new frame, since physics needs to know
    // which frame it steps from.
    const int fromDocFrame = CurDocFrame();
    fLayerOrdering.SetCurFrame(DocToLayerFrame(docFrame));
    fEnablePhysics.SetCurFrame(DocToLayerFrame(docFrame));
    VexoLayer::SetCurFrame(docFrame);
    RunLayerScript();
    // An animated order can change with any frame, so it is applied again here. Null stands for
    // the document remembered earlier.
    if (fAnimatedLayerOrder)
        DepthSort(nullptr);
    // When physics has brought the children to the frame itself, they must not be set a second
    // time.
    if (!StepPhysics(fromDocFrame, docFrame))
        SetChildrenFrame(docFrame);
}

void GroupLayer::SetChildrenFrame(int docFrame) {
    const bool inParticle = AncestorParticleLayer();
    // By index, as a layer script can add and remove layers.
    for (size_t i = 0; i < fLayers.size(); ++i) {
        PrefetchAhead(fLayers, i);
        // Hidden children are skipped and keep the frame they had, except inside a particle layer,
        // where all are brought along.
        if (inParticle || fLayers[i]->IsFullyVisible(fDoc, false, false, docFrame))
            fLayers[i]->SetCurFrame(docFrame);
    }
}

void GroupLayer::DeleteParentBone(int deletedID) {
    // A group whose own skeleton has bones ends the call here, for itself and for everything
    // inside it.
    if (Skeleton() && Skeleton()->GetNumBones() > 0)
        return;
    VexoLayer::DeleteParentBone(deletedID);
    for (const auto& child : fLayers)
        child->DeleteParentBone(deletedID);
}

QK_BBox GroupLayer::Bounds(int frame) {
    QK_BBox all;
    for (const auto& child : fLayers) {
        QK_BBox bounds = child->Bounds(frame);
        // An empty box has no meaningful corners, so it is left out rather than transformed and
        // merged.
        if (bounds.IsEmpty())
            continue;
        QK_Matrix toGroup;
        child->GetLayerTransform(frame, &toGroup, nullptr);
        toGroup.Transform(bounds);
        all.AccumulateBBox(bounds);
    }
    return all;
}

int GroupLayer::AnimDuration() {
    int duration = VexoLayer::AnimDuration();
    for (const auto& child : fLayers)
        duration = std::max(duration, child->AnimDuration());
    return duration;
}

ChannelGroups GroupLayer::Groups() const {
    // Built at the first call and shared by all groups from then on.
    static const auto groups = InsertChannelGroups(kGroups, VexoLayer::Groups());
    return groups;
}

/// The branch is opened and closed once more for each kind of group that this one builds on.
void GroupLayer::GatherMediaFileDescriptors(std::vector<QK_Message>* descriptors) {
    if (!descriptors)
        return;
    // The list may already hold other layers' descriptors, so this layer's opening one is found by
    // index; a pointer or iterator would not survive the insertions.
    const auto start = std::ssize(*descriptors);
    VexoLayer::GatherMediaFileDescriptors(descriptors);

    // A switch layer goes through bone to group, so its descriptors end up nested as switch, bone,
    // group, the contents, group, bone, switch. `depth` places each new pair just inside the one
    // before. A plain group adds none.
    for (int type = LayerType(), depth = 1; type != LT_GROUP; ++depth) {
        type = type == LT_SWITCH ? LT_BONE : LT_GROUP;
        // Both are copied before inserting, which can move the vector's elements. The base call
        // must have added at least one descriptor for these to be this layer's.
        QK_Message opening = (*descriptors)[start];
        QK_Message closing = descriptors->back();
        opening.Set("LayerType", type);
        closing.Set("LayerType", type);
        descriptors->insert(descriptors->begin() + start + depth, opening);
        descriptors->insert(descriptors->end() - depth, closing);
    }
}
