/*
 * Answers what each layer of a story is, from its type, its parent and its mask alone, and finds
 * pages, panels and floaters on that basis. The tests build on each other: a panel must be in a
 * page, and a floater is whatever else a page holds. Lookups go through them, so a wrong kind of
 * layer ends in null, -1 or an empty list. Changing the page also swaps the camera's keys between
 * the document and its pages.
 */
#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

/// Just above that of a rectangle's corners.
constexpr float kLeastOvalCurvature = 0.0011f;

// The test has to accept any layer, as it is tried on each one up to the root. Null comes back
// when none passes.
VexoLayer* SelfOrAncestor(const VexoLayer* layer, bool (*test)(const VexoLayer*)) {
    while (layer && !test(layer))
        layer = layer->Parent();
    return const_cast<VexoLayer*>(layer);
}

std::vector<VexoLayer*> ChildrenBySort(const VexoLayer* group, bool panels) {
    std::vector<VexoLayer*> found;
    // A null group gives an empty span, and so an empty list.
    for (const auto& child : group ? group->Children() : LayerSpan()) {
        if (PlixUtils::IsPanel(child.get()) == panels)
            found.push_back(child.get());
    }
    return found;
}

VexoLayer* ItemOrNull(const std::vector<VexoLayer*>& layers, int index) {
    return index >= 0 && index < std::ssize(layers) ? layers[index] : nullptr;
}

/// The main timeline only. The target stays at its own frame.
template <class Channel>
void CopyKeys(const Channel& from, Channel& to) {
    // Read first, because the assignment overwrites the target's frame along with its keys.
    const int frame = to.CurFrame();
    to = from;
    to.DeleteAllPoses();
    to.SetCurFrame(frame);
}

void CopyCamera(const auto& from, auto& to) {
    CopyKeys(from.fCameraTrack, to.fCameraTrack);
    CopyKeys(from.fCameraZoom, to.fCameraZoom);
    CopyKeys(from.fCameraRoll, to.fCameraRoll);
}

int PanelViewOffset(const VexoDoc* doc) {
    // Zero outside the panel view, or when the selection is in no panel, which makes both frame
    // conversions leave their argument alone.
    const VexoLayer* panel = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? PlixUtils::CurrentPanel(doc) : nullptr;
    return panel ? panel->TimingOffset() : 0;
}

}  // namespace

bool PlixUtils::IsPlixDocument(const VexoDoc* doc) {
    const int count = doc ? doc->CountLayers() : 0;
    // A null document counts 0 layers and fails here, before it is dereferenced.
    return (count == 1 || (count == 2 && doc->Layer(1)->LayerType() == LT_AUDIO)) &&
           doc->Layer(0)->LayerType() == LT_SWITCH;
}

bool PlixUtils::IsPage(const VexoLayer* layer) {
    const VexoLayer* parent = layer && layer->LayerType() == LT_GROUP ? layer->Parent() : nullptr;
    // The switch must be at the top level, so a group in a switch deeper down is no page.
    return parent && parent->LayerType() == LT_SWITCH && !parent->Parent();
}

bool PlixUtils::IsPanel(const VexoLayer* layer) {
    if (!layer || layer->LayerType() != LT_GROUP || !IsPage(layer->Parent()))
        return false;
    const LayerSpan children = layer->Children();
    // The emptiness test comes before the first child is read. Callers such as PanelMaskLayer and
    // PanelContents rely on it and take that child without asking again.
    return AsGroup(layer)->GetGroupMask() == GROUP_MASK_HIDE_ALL && !children.empty() &&
           children[0]->LayerType() == LT_VECTOR && children[0]->MaskingMode() != MM_MASKED;
}

bool PlixUtils::IsFloater(const VexoLayer* layer) {
    return layer && IsPage(layer->Parent()) && !IsPanel(layer);
}

SwitchLayer* PlixUtils::PageSwitch(const VexoDoc* doc) {
    return IsPlixDocument(doc) ? static_cast<SwitchLayer*>(doc->Layer(0)) : nullptr;
}

int PlixUtils::CountPages(const VexoDoc* doc) {
    const SwitchLayer* pages = PageSwitch(doc);
    return pages ? pages->CountLayers() : 0;
}

VexoLayer* PlixUtils::GetPage(const VexoDoc* doc, int index) {
    const SwitchLayer* pages = PageSwitch(doc);
    return pages ? pages->Layer(index) : nullptr;
}

VexoLayer* PlixUtils::CurrentPage(const VexoDoc* doc) {
    const SwitchLayer* pages = PageSwitch(doc);
    return pages ? pages->ActiveChild(doc->CurFrame()) : nullptr;
}

int PlixUtils::CurrentPageID(const VexoDoc* doc) {
    const SwitchLayer* pages = PageSwitch(doc);
    return pages ? pages->LayerID(pages->ActiveChild(0)) : -1;
}

void PlixUtils::SetCurrentPage(VexoDoc* doc, int index) {
    VexoLayer* page = GetPage(doc, index);
    if (!page)
        return;
    // Has to come before the switch changes: the document's camera still holds the old page's
    // moves, and CurrentPage would afterwards name the new page and save them there.
    SavePageCameraMoves(doc, CurrentPage(doc));
    PageSwitch(doc)->SetValue(0, page->Name());
    doc->SetSelLayer(page);
    RestorePageCameraMoves(doc, page);
    // Last, since CurrentPage above goes by the current frame.
    doc->SetCurFrame(0);
}

VexoLayer* PlixUtils::ParentPage(const VexoLayer* layer) {
    return SelfOrAncestor(layer, IsPage);
}

VexoLayer* PlixUtils::ParentPanel(const VexoLayer* layer) {
    return SelfOrAncestor(layer, IsPanel);
}

std::vector<VexoLayer*> PlixUtils::Panels(const VexoLayer* group) {
    return ChildrenBySort(group, true);
}

std::vector<VexoLayer*> PlixUtils::Floaters(const VexoLayer* group) {
    return ChildrenBySort(group, false);
}

VexoLayer* PlixUtils::GetPanel(const VexoLayer* group, int index) {
    return ItemOrNull(Panels(group), index);
}

VexoLayer* PlixUtils::GetFloater(const VexoLayer* group, int index) {
    return ItemOrNull(Floaters(group), index);
}

VexoLayer* PlixUtils::CurrentPanel(const VexoDoc* doc) {
    return doc ? ParentPanel(doc->SelLayer()) : nullptr;
}

int PlixUtils::CurrentPanelID(const VexoDoc* doc) {
    VexoLayer* panel = CurrentPanel(doc);
    if (!panel)
        return -1;
    const std::vector<VexoLayer*> panels = Panels(panel->Parent());
    // Counts panels only: in a page of panel, floater, panel, the second panel has ID 1, not 2.
    // The search finds it, as ParentPanel and Panels use the same test.
    return int(std::ranges::find(panels, panel) - panels.begin());
}

VexoLayer* PlixUtils::PanelMaskLayer(const VexoLayer* panel) {
    return IsPanel(panel) ? panel->Children()[0].get() : nullptr;
}

bool PlixUtils::IsLayerPanelMask(const VexoLayer* panel, const VexoLayer* layer) {
    // Without the check for null, a null layer would match the null mask of something that is no
    // panel.
    return layer && PanelMaskLayer(panel) == layer;
}

M_Mesh* PlixUtils::PanelMesh(const VexoLayer* panel) {
    const VexoLayer* shape = PanelMaskLayer(panel);
    return shape ? shape->VectorMesh() : nullptr;
}

std::vector<VexoLayer*> PlixUtils::PanelContents(const VexoLayer* panel) {
    std::vector<VexoLayer*> contents;
    for (const auto& child : IsPanel(panel) ? panel->Children().subspan(1) : LayerSpan())
        contents.push_back(child.get());
    return contents;
}

bool PlixUtils::IsPanelOvalShaped(const VexoLayer* panel) {
    return IsMeshOvalShaped(PanelMesh(panel));
}

bool PlixUtils::IsMeshOvalShaped(const M_Mesh* mesh) {
    if (!mesh || mesh->Curves().empty())
        return false;
    const M_Curve& outline = *mesh->Curves()[0];
    // Looks at the first curve only, at frame 0, and one point above the limit is enough. The
    // limit has to stay above kPanelCornerCurvature, which cuts give their new points, or a panel
    // that was cut could not be cut again.
    for (int position = 0; position < outline.GetNumPoints(); ++position) {
        if (outline.GetCurvature(position, 0) > kLeastOvalCurvature)
            return true;
    }
    return false;
}

bool PlixUtils::SelectionContainsImages(VexoDoc* doc) {
    return doc &&
           std::ranges::any_of(doc->SelectedLayers(), [](auto* layer) { return layer->LayerType() == LT_IMAGE; });
}

bool PlixUtils::SelectionContainsPanel(const VexoLayer* panel) {
    return IsPanel(panel) && panel->Doc() && std::ranges::count(panel->Doc()->SelectedLayers(), panel) > 0;
}

void PlixUtils::SavePageCameraMoves(VexoDoc* doc, VexoLayer* page) {
    if (doc && AsGroup(page))
        CopyCamera(*doc, *AsGroup(page));
}

void PlixUtils::RestorePageCameraMoves(VexoDoc* doc, VexoLayer* page) {
    if (!doc || !AsGroup(page))
        return;
    CopyCamera(*AsGroup(page), *doc);
    doc->ClearCameraKeyCount();
}

int PlixUtils::DocFrameToPanelFrame(const VexoDoc* doc, int frame) {
    // Added in 64 bits, so that a frame near the end of the int range cannot overflow before it is
    // limited. With an offset of 24, document frame 10 is panel frame 34, and PanelFrameToDocFrame
    // takes 34 back to 10; a result that was limited does not come back.
    return SaturateToInt(int64_t{frame} + PanelViewOffset(doc));
}

int PlixUtils::PanelFrameToDocFrame(const VexoDoc* doc, int frame) {
    return SaturateToInt(int64_t{frame} - PanelViewOffset(doc));
}
