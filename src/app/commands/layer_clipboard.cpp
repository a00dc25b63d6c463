#include "app/commands/layer_clipboard.h"

#include <algorithm>

#include "app/commands/undoable_edit.h"
#include "base/io/qk_mem_stream.h"
#include "base/util/uuid.h"
#include "engine/document/document_stream.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/mesh/mesh_format.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"

namespace {

/// Of the selected layers that lie beside the primary one, the highest.
VexoLayer* TopOfSelection(VexoDoc& doc) {
    VexoLayer* top = doc.SelLayer();
    const GroupLayer* parent = top ? AsGroup(top->Parent()) : nullptr;
    for (VexoLayer* layer : doc.SelectedLayers()) {
        if (parent && parent->LayerID(layer) > parent->LayerID(top))
            top = layer;
    }
    return top;
}

void MakeUUIDsUnique(VexoLayer& layer, const VexoDoc& doc) {
    const auto isTaken = [&doc](const VexoLayer& pasted) { return doc.IsLayerValid(pasted.UUID()); };
    if (!isTaken(layer) && !FindLayer(layer.Children(), isTaken))
        return;
    layer.SetUUID(generateUUID());
    if (GroupLayer* group = AsGroup(&layer))
        group->ResetChildLayerUUIDs();
}

/// With the UUID that the records' shapes and texts know it by.
std::unique_ptr<M_Style> CopyOfStyle(M_Style& style, const VexoDoc& doc) {
    auto copy = std::make_unique<M_Style>(style, doc.Path());
    copy->fUUID = style.fUUID;
    return copy;
}

/// Not by the name for the UUID, nor the other way round, as `VexoDoc::Style` looks.
const M_Style* StyleWith(const VexoDoc& doc, QK_String M_Style::*field, const QK_String& value) {
    for (int index = 0; index < doc.CountStyles(); ++index) {
        if (doc.Style(index)->*field == value)
            return doc.Style(index);
    }
    return nullptr;
}

/// Just above the child that is `target` or holds it; when there is none, on top.
VexoLayer* PutAbove(GroupLayer& container, std::unique_ptr<VexoLayer> layer, const VexoLayer* target) {
    if (const VexoLayer* neighbor = target ? container.ChildHolding(target) : nullptr)
        return container.InsertLayer(std::move(layer), neighbor, true, true);
    return container.AddLayer(std::move(layer), true);
}

}  // namespace

LayerClipboard::LayerClipboard() = default;
LayerClipboard::~LayerClipboard() = default;

bool LayerClipboard::CanCopyFrom(const VexoDoc* doc) {
    // The page switch is selected while the pages play.
    return PlixUtils::IsPlixDocument(doc) && doc->SelLayer() && doc->SelLayer() != doc->Layer(0) &&
           !PlixUtils::IsPage(doc->SelLayer());
}

void LayerClipboard::CopySelection(VexoDoc& doc) {
    if (!CanCopyFrom(&doc))
        return;
    std::vector<VexoLayer*> layers = doc.SelectedLayers();
    std::erase_if(layers, PlixUtils::IsPage);
    if (layers.size() < 2)
        layers = {doc.SelLayer()};

    fRecords.clear();
    for (VexoLayer* layer : layers) {
        QK_MemStream stream;
        OpenForCopying(stream, &doc);
        // By UUID, which tells apart the styles that share a name and those without one.
        stream.SetContext(&kStylesKeepTheirUUIDs);
        layer->Save(&stream);
        fRecords.push_back({layer->LayerType(), PlixUtils::IsPanel(layer), std::string(stream.Text())});
    }
    fStyles.clear();
    fSource = &doc;
    fSourcePath = doc.Path();
    for (int index = 0; index < doc.CountStyles(); ++index) {
        M_Style* style = doc.Style(index);
        if (std::ranges::any_of(layers, [&](VexoLayer* layer) { return doc.IsStyleUsed(style, layer); })) {
            const bool firstOfItsName = !style->fName.IsEmpty() && doc.Style(style->fName.Buffer()) == style;
            fStyles.push_back({CopyOfStyle(*style, doc), firstOfItsName});
        }
    }
}

std::vector<std::pair<QK_String, QK_String>> LayerClipboard::AddMissingStyles(VexoDoc& doc) const {
    // Those that join under a new UUID come first: none of theirs is the old UUID of another.
    std::vector<std::pair<QK_String, QK_String>> renewed;
    std::vector<std::pair<QK_String, QK_String>> taken;
    // Only compared: that document may be gone, and another made where it was.
    const bool copiedHere = fSource == &doc && fSourcePath == doc.Path();
    for (const auto& [style, firstOfItsName] : fStyles) {
        // The document's own style, or one pasted before. A style read from a file has its name for a UUID, and keeps
        // it when renamed, so in another document a style of that UUID and another name is not this one.
        const M_Style* known = StyleWith(doc, &M_Style::fUUID, style->fUUID);
        if (known && (copiedHere || known->fName == style->fName))
            continue;
        if (const M_Style* same = firstOfItsName ? StyleWith(doc, &M_Style::fName, style->fName) : nullptr) {
            taken.emplace_back(style->fUUID, same->fUUID);
            continue;
        }
        std::unique_ptr<M_Style> copy = CopyOfStyle(*style, doc);
        if (known)
            renewed.emplace_back(style->fUUID, copy->fUUID = generateUUID());
        doc.AddStyle(std::move(copy));
    }
    renewed.insert(renewed.end(), taken.begin(), taken.end());
    return renewed;
}

std::unique_ptr<VexoLayer> LayerClipboard::Read(const Record& record, VexoDoc& doc) {
    QK_MemStream stream;
    OpenForCopying(stream, &doc);
    stream.WriteBytes(record.fText.data(), static_cast<int>(record.fText.size()));
    stream.Rewind();

    std::unique_ptr<VexoLayer> layer = VexoLayer::CreateLayer(record.fLayerType);
    layer->SetDoc(&doc);
    if (!layer->Load(&stream))
        return nullptr;
    layer->UpdateGroupLinks(layer.get());
    MakeUUIDsUnique(*layer, doc);
    ForEachLayer(layer->Children(), [](VexoLayer& child) { child.SetSecondarySelection(false); });
    return layer;
}

void LayerClipboard::Paste(VexoDoc& doc) const {
    GroupLayer* page = AsGroup(PlixUtils::CurrentPage(&doc));
    GroupLayer* panel = AsGroup(PlixUtils::CurrentPanel(&doc));
    if (!page || IsEmpty())
        return;
    const VexoLayer* target = TopOfSelection(doc);
    const bool staysInPanel = panel && std::ranges::none_of(fRecords, &Record::fIsPanel);
    const UndoableEdit edit(&doc, UndoStep::Of(staysInPanel ? panel : page), kRefreshFrame | kAfterAddOrRemove);
    const std::vector<std::pair<QK_String, QK_String>> taken = AddMissingStyles(doc);

    bool isFirst = true;
    for (const Record& record : fRecords) {
        std::unique_ptr<VexoLayer> layer = Read(record, doc);
        if (!layer)
            continue;
        VexoLayer* pasted = PutAbove(record.fIsPanel || !panel ? *page : *panel, std::move(layer), target);
        for (const auto& [from, to] : taken)
            doc.RenameStyle(from.Buffer(), to.Buffer(), pasted);
        doc.RelinkStyles(pasted);
        doc.SetSelLayer(pasted, !std::exchange(isFirst, false), false);
    }
}
