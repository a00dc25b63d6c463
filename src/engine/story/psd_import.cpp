#include "engine/story/psd_import.h"

#include <algorithm>
#include <string_view>

#include "engine/document/vexo_doc.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/panel_shape.h"
#include "engine/story/plix_utils.h"
#include "media/image/psd/qk_psd_reader.h"

// A file lists its layers from the bottom up, so a folder begins with a nameless end marker, and ends with the record
// that has its name and flags.

namespace {

/// Folders nested deeper are merged into their parents: the document would be refused when it is read again.
constexpr size_t kDeepestFolder = 32;

constexpr std::pair<std::string_view, LayerBlendingMode> kBlendingModes[] = {
    {"mul ", BM_MULTIPLY},   {"scrn", BM_SCREEN}, {"over", BM_OVERLAY},    {"diff", BM_DIFFERENCE}, {"hue ", BM_HUE},
    {"sat ", BM_SATURATION}, {"colr", BM_COLOR},  {"lum ", BM_LUMINOSITY}, {"lddg", BM_ADD},
};

LayerBlendingMode BlendingModeFor(const char* key) {
    for (const auto& [knownKey, mode] : kBlendingModes) {
        if (key && knownKey == key)
            return mode;
    }
    return BM_NORMAL;
}

/// Gives a new group an unseen square shape, to be fitted when its contents are known.
void MakePanel(GroupLayer& group) {
    M_Mesh& mesh = AddPanelShapeLayer(group);
    BuildPanelRectangle(mesh, 1, 1);
    mesh.GetShape(0)->fHasFill = false;
    mesh.GetShape(0)->fHasOutline = false;
}

void FitPanelToImages(GroupLayer& panel) {
    M_Mesh* mesh = panel.Children().empty() ? nullptr : panel.Children().front()->VectorMesh();
    QK_BBox box;
    for (const auto& child : panel.Children()) {
        const auto* image = child->LayerType() == LT_IMAGE ? static_cast<const ImageLayer*>(child.get()) : nullptr;
        if (!image || image->Width() <= 0 || image->Height() <= 0)
            continue;
        const QK_Vector2 center = image->fTranslation.GetValue(0).XY();
        const QK_Vector2 reach = QK_Vector2(image->Width(), image->Height()) / 2;
        box.AccumulatePoint(center - reach);
        box.AccumulatePoint(center + reach);
    }
    if (!mesh || box.IsEmpty())
        return;

    const QK_Vector2 corners[] = {{box.fMin.x, box.fMax.y}, box.fMax.XY(), {box.fMax.x, box.fMin.y}, box.fMin.XY()};
    for (int i = 0; i < int(std::size(corners)); ++i)
        mesh->GetPoint(i)->fAnimPos.SetValue(0, corners[i]);
    panel.SetOrigin(box.Center2D());
    panel.SetCurFrame(0);
}

}  // namespace

PsdImport::PsdImport(const MediaTarget& target, const char* path, const QK_PsdReader& reader)
    : fTarget(target), fPath(path), fReader(reader) {}

bool PsdImport::IsHidden(int index) const {
    return fReader.LayerFlags(index) & QK_PsdReader::kFlagHidden;
}

bool PsdImport::IsFolderMarker(int index) const {
    return fReader.LayerSectionDividerFlag(index) != QK_PsdReader::kNoDivider;
}

bool PsdImport::IsEmpty(int index) const {
    const QK_Rect bounds = fReader.LayerBounds(index);
    return bounds.left == bounds.right || bounds.top == bounds.bottom;
}

/// Visits the layers in the order of the file, bottom first, with the folders that an import makes of them: one for
/// each marker that begins a folder, except that folders deeper than kDeepestFolder merge into the one above them.
template <typename OnLayer, typename OnBegin, typename OnEnd>
void PsdImport::WalkFolders(OnLayer onLayer, OnBegin onBegin, OnEnd onEnd) const {
    size_t depth = 0;
    int mergedFolders = 0;
    for (int i = 0; i < fReader.NumLayers(); ++i) {
        switch (fReader.LayerSectionDividerFlag(i)) {
            case QK_PsdReader::kNoDivider: onLayer(i); break;
            case QK_PsdReader::kEndOfFolder:
                if (depth < kDeepestFolder) {
                    ++depth;
                    onBegin(i);
                } else {
                    ++mergedFolders;
                }
                break;
            case QK_PsdReader::kOpenFolder:
            case QK_PsdReader::kClosedFolder:
                if (mergedFolders > 0) {
                    --mergedFolders;
                } else if (depth > 0) {
                    --depth;
                    onEnd(i);
                }
                break;
        }
    }
}

/// A layer whose pixels cannot be read would show only a placeholder. A hidden one is left out, but in a switch, and so
/// is a hidden folder with all it holds.
bool PsdImport::IsPossible() const {
    for (int i = 0; i < fReader.NumLayers(); ++i) {
        if (fReader.LayerHasMask(i) && (!IsHidden(i) || IsFolderMarker(i)))
            return false;
    }
    struct Folder {
        bool fIsSwitch;
        bool fHoldsUnreadable = false;
    };
    std::vector<Folder> folders;  // Those open at a layer, innermost last.
    bool unreadable = false;      // Something that cannot be read is kept outside every folder.
    const auto keep = [&](bool unreadableLayer) {
        (folders.empty() ? unreadable : folders.back().fHoldsUnreadable) |= unreadableLayer;
    };
    WalkFolders(
        [&](int i) {
            const bool imported = !IsEmpty(i) && (!IsHidden(i) || (!folders.empty() && folders.back().fIsSwitch));
            keep(imported && !fReader.CanReadLayer(i));
        },
        [&](int i) { folders.push_back({HoldsAlternatives(i)}); },
        [&](int i) {
            const bool holdsUnreadable = folders.back().fHoldsUnreadable && !IsHidden(i);
            folders.pop_back();
            keep(holdsUnreadable);
        });
    return !unreadable && std::ranges::none_of(folders, &Folder::fHoldsUnreadable);
}

/// Whether the folder begins with several layers of which just one is visible.
bool PsdImport::HoldsAlternatives(int start) const {
    int count = 0;
    int visible = 0;
    for (int i = start + 1; i < fReader.NumLayers() && !IsFolderMarker(i); ++i) {
        ++count;
        visible += !IsHidden(i);
    }
    return count >= 2 && visible == 1;
}

/// The scale at which the file's canvas covers the panel.
float PsdImport::FitFactor() const {
    const QK_BBox panel = fTarget.fIsPanel ? PlixUtils::PanelBounds(&fTarget.fGroup) : QK_BBox();
    const QK_Rect canvas = fReader.DocBounds();
    const float unit = 2 / float(fTarget.fDoc.Height());
    const float fit = std::max(panel.Extent().x / (float(canvas.right - canvas.left) * unit),
                               panel.Extent().y / (float(canvas.bottom - canvas.top) * unit));
    return fit > 0 && std::isfinite(fit) ? fit : 1;
}

VexoLayer* PsdImport::Run() {
    fTarget.fDoc.PrepUndo(&fTarget.fGroup);
    const float fit = FitFactor();
    WalkFolders([&](int i) { AddImage(i, fit); }, [&](int i) { BeginFolder(i); }, [&](int i) { EndFolder(i); });
    fTarget.fDoc.SetDirty();
    return fImages.empty() ? nullptr : fImages.back();
}

VexoLayer* PsdImport::Place(std::unique_ptr<VexoLayer> layer) {
    return fFolders.empty() ? fTarget.Add(std::move(layer)) : fFolders.back().fGroup->AddLayer(std::move(layer), true);
}

void PsdImport::AddImage(int index, float fit) {
    const bool inSwitch = !fFolders.empty() && fFolders.back().fGroup->LayerType() == LT_SWITCH;
    if ((IsHidden(index) && !inSwitch) || IsEmpty(index))
        return;

    auto image = std::make_unique<ImageLayer>();
    image->SetDoc(&fTarget.fDoc);
    image->SetSourceImage(QK_String::StringWithFormat("%s*%d*", fPath, index));
    QK_String name(fReader.LayerName(index));
    name.MakeASCIISafe();
    image->SetName(name);
    image->fTranslation.SetValue(0, image->fTranslation.GetValue(0) * fit);
    image->fScale.SetValue(0, image->fScale.GetValue(0) * fit);
    image->SetBlendingMode(BlendingModeFor(fReader.LayerBlendMode(index)));

    VexoLayer* placed = fImages.emplace_back(Place(std::move(image)));
    if (inSwitch && !IsHidden(index))
        fFolders.back().fShown = placed;
    fTarget.fDoc.SetSelLayer(placed);
}

void PsdImport::BeginFolder(int index) {
    std::unique_ptr<VexoLayer> layer = VexoLayer::CreateLayer(HoldsAlternatives(index) ? LT_SWITCH : LT_GROUP);
    layer->SetDoc(&fTarget.fDoc);
    layer->SetName(fReader.LayerName(index));
    GroupLayer* group = AsGroup(Place(std::move(layer)));
    if (fFolders.empty() && !fTarget.fIsPanel && group->LayerType() == LT_GROUP)
        MakePanel(*group);
    fFolders.push_back({group});
}

void PsdImport::EndFolder(int index) {
    const auto [group, shown] = fFolders.back();
    fFolders.pop_back();
    if (IsHidden(index))
        return Discard(*group);

    group->Expand(fReader.LayerSectionDividerFlag(index) == QK_PsdReader::kOpenFolder);
    group->SetName(fReader.LayerName(index));
    fTarget.fDoc.SetSelLayer(group);
    if (!fFolders.empty())
        fFolders.back().fShown = group;
    if (group->LayerType() != LT_SWITCH)
        return FitPanelToImages(*group);
    for (const int frame : {0, fTarget.fStartFrame})
        static_cast<SwitchLayer*>(group)->SetValue(frame, shown ? shown->Name() : "");
}

void PsdImport::Discard(GroupLayer& group) {
    std::erase_if(fImages, [&](const VexoLayer* image) { return group.IsMyChild(image); });
    GroupLayer* parent = AsGroup(group.Parent());
    fTarget.fDoc.SetSelLayer(parent);
    parent->RemoveLayer(&group, true);
}
