/*
 * Finds the neighbouring row of the timeline for a given view mode, working on the tree of layer
 * groups without changing it. The root is the panel around the selected layer in panel view, or
 * the current page in director and camera view; with no root there are no rows. Rows run from the
 * highest child index down, so going down the screen means counting down. The stepping methods
 * share one position, which moves only when a row is found, while the first and last lookups leave
 * it alone.
 */
#include "app/timeline/timeline_layer_iterator.h"

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

VexoLayer* Child(const GroupLayer& group, int index, bool byDepth) {
    // Groups that order their layers by depth must be read in that order, or the walk would not
    // match it.
    return byDepth ? group.LayerByDepth(index) : group.Layer(index);
}

}  // namespace

TimelineLayerIterator::TimelineLayerIterator(int viewMode, VexoDoc* doc) : fViewMode(viewMode) {
    if (!doc)
        return;
    // The panel is found through the selected layer, so without a selection there is nothing to
    // walk.
    if (viewMode == PLIX_VIEW_PANEL)
        fRoot = doc->SelLayer() ? AsGroup(PlixUtils::ParentPanel(doc->SelLayer())) : nullptr;
    else if (viewMode == PLIX_VIEW_DIRECTOR || viewMode == PLIX_VIEW_CAMERA)
        fRoot = AsGroup(PlixUtils::CurrentPage(doc));
}

int TimelineLayerIterator::Start() const {
    return fViewMode == PLIX_VIEW_PANEL ? 1 : 0;
}

bool TimelineLayerIterator::IsRow(const VexoLayer* layer) const {
    // In panel view a group is only a container and never a row itself.
    return layer && layer->IsVisible() && !(fViewMode == PLIX_VIEW_PANEL && layer->IsGroupType());
}

void TimelineLayerIterator::Become(GroupLayer* group, int index, bool byDepth) {
    fGroup = group;
    fIndex = index;
    fCount = group->CountLayers();
    fByDepth = byDepth;
}

VexoLayer* TimelineLayerIterator::FirstLayer(GroupLayer* group) const {
    GroupLayer* scanned = group ? group : fRoot;
    // The root is scanned whether or not it is expanded; any other group must be.
    if (!scanned || (scanned != fRoot && !scanned->IsExpanded()))
        return nullptr;
    const bool byDepth = scanned->IsLayerOrdered();
    for (int i = scanned->CountLayers() - 1; i >= Start(); --i) {
        VexoLayer* child = Child(*scanned, i, byDepth);
        if (!child || !child->IsVisible())
            continue;
        // Outside panel view a visible group is a row and stands above its own children, so it is
        // returned before they are looked at.
        if (fViewMode != PLIX_VIEW_PANEL || !child->IsGroupType())
            return child;
        if (VexoLayer* inside = FirstLayer(AsGroup(child)))
            return inside;
    }
    return nullptr;
}

VexoLayer* TimelineLayerIterator::LastLayer(GroupLayer* group) const {
    GroupLayer* scanned = group ? group : fRoot;
    if (!scanned || (scanned != fRoot && !scanned->IsExpanded()))
        return nullptr;
    const bool byDepth = scanned->IsLayerOrdered();
    for (int i = Start(); i < scanned->CountLayers(); ++i) {
        VexoLayer* child = Child(*scanned, i, byDepth);
        if (!child || !child->IsVisible())
            continue;
        if (!child->IsGroupType())
            return child;
        // The bottom row of an expanded group is inside it. If nothing is found there, the group
        // itself is the bottom row, except in panel view, where the scan goes on to the next
        // child.
        if (VexoLayer* inside = LastLayer(AsGroup(child)))
            return inside;
        if (fViewMode != PLIX_VIEW_PANEL)
            return child;
    }
    return nullptr;
}

VexoLayer* TimelineLayerIterator::NextLayer() {
    if (!fRoot)
        return nullptr;
    // The position starts one past the last child, so that the step below lands on it: with five
    // children the index is 5 and the search begins at 4.
    if (!fGroup)
        Become(fRoot, fRoot->CountLayers(), fRoot->IsLayerOrdered());
    return NextLayer(fGroup, fIndex - 1, fByDepth);
}

VexoLayer* TimelineLayerIterator::NextLayer(GroupLayer* group, int index, bool byDepth) {
    for (int i = index; i >= Start(); --i) {
        VexoLayer* child = Child(*group, i, byDepth);
        if (!child)
            continue;
        if (IsRow(child) || (child->IsVisible() && fViewMode != PLIX_VIEW_PANEL)) {
            // The position is recorded here and nowhere else in the search, so a call that finds
            // nothing leaves the walk on its last row.
            Become(group, i, byDepth);
            return child;
        }
        if (GroupLayer* inner = AsGroup(child))
            if (VexoLayer* found = NextLayer(inner, inner->CountLayers() - 1, inner->IsLayerOrdered()))
                return found;
    }
    return nullptr;
}

VexoLayer* TimelineLayerIterator::PreviousLayer() {
    if (!fGroup)
        return nullptr;
    return PreviousLayer(fGroup, fIndex + 1, fByDepth);
}

VexoLayer* TimelineLayerIterator::PreviousLayer(GroupLayer* group, int index, bool byDepth) {
    // Each scan keeps within the group it reads, whichever group the walk came from.
    for (int i = index; i < group->CountLayers(); ++i) {
        VexoLayer* child = Child(*group, i, byDepth);
        if (IsRow(child)) {
            Become(group, i, byDepth);
            return child;
        }
    }
    if (fViewMode == PLIX_VIEW_PANEL)
        return nullptr;
    // Above the top child of a group the search goes on in the parent, but only if that is a page.
    GroupLayer* parent = AsGroup(group->Parent());
    if (!parent || !PlixUtils::IsPage(parent) || parent->CountLayers() < 1)
        return nullptr;
    return PreviousLayer(parent, 0, parent->IsLayerOrdered());
}
