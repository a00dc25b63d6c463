/*
 * Undo, redo and previews all work with snapshots: the text of some layers plus the document's own
 * properties, written by TakeSnapshot before an edit and read back by RestoreSnapshot. fUndoLevels
 * is one list for both directions, split at fUndoCount: the levels below it can be undone, those
 * from it on redone. Undo and Redo swap the present state with a level, so the same slot then
 * serves the way back. fPreviews is a separate stack for changes that may yet be cancelled, and
 * its top can become an undo level.
 */
#include <algorithm>

#include "base/io/qk_mem_stream.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_snapshot.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/layer/group/group_layer.h"
#include "engine/mesh/mesh_format.h"
#include "engine/render/frame_history.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "media/image/qk_image_cache.h"

namespace {

/// Reads one of a snapshot's texts.
class SnapshotReader : public QK_MemStream {
public:
    // The context is a member, so it lasts as long as the reader does. The version and the undo
    // flag are set by hand, before anything is read from the text.
    SnapshotReader(const std::string& text, VexoDoc* doc) : fContext(*this, doc) {
        OpenRead(text);
        SetVersion(gProjFileVersion);
        SetUndoFile(true);
    }

private:
    ScopedDocumentContext fContext;
};

template <class Write>
std::string WrittenText(VexoDoc* doc, Write write) {
    QK_MemStream stream;
    OpenForCopying(stream, doc);
    stream.SetContext(&kStylesKeepTheirUUIDs);
    write(&stream);
    return std::string(stream.Text());
}

// A layer that is not a group is left alone.
void SetShallow(VexoLayer& layer, bool shallow) {
    if (GroupLayer* group = AsGroup(&layer))
        group->SetShallowSerialization(shallow);
}

/// An edit that adds or removes layers shifts the IDs of those above, so the ID is trusted only with its UUID.
VexoLayer* FindSavedLayer(const VexoDoc& doc, const DocumentSnapshot::SavedLayer& saved) {
    VexoLayer* layer = doc.LayerByAbsoluteID(saved.fAbsoluteID);
    // The root is taken by its ID alone. A layer saved as 4 that an insertion has moved to 5 fails
    // the UUID test at 4, and the search below finds it.
    if (saved.fAbsoluteID == VexoDoc::kRootGroupID || (layer && saved.fUUID == layer->UUID()))
        return layer;
    return doc.LayerByUUID(saved.fUUID, true);
}

/// The layer to select again. A redo puts back the selection from before the step, in the tree from after it.
VexoLayer* SavedSelection(const VexoDoc& doc, const DocumentSnapshot& snapshot) {
    const QK_String& uuid = snapshot.fSelectedLayerUUID;
    VexoLayer* layer = uuid.IsEmpty() ? nullptr : doc.LayerByUUID(uuid, true);
    // With no UUID, or one that is gone from the tree, the ID decides, and gives whichever layer
    // has that place now.
    return layer ? layer : doc.LayerByAbsoluteID(snapshot.fSelectedLayerID);
}

/// The page that the editor shows, in a story; else null.
VexoLayer* ShownPage(const VexoDoc& doc) {
    return PlixUtils::IsPlixDocument(&doc) ? PlixUtils::CurrentPage(&doc) : nullptr;
}

/// The page whose camera moves the snapshot holds, or null outside a story or when that page is gone.
VexoLayer* RecordedPage(const VexoDoc& doc, const DocumentSnapshot& snapshot) {
    VexoLayer* page = snapshot.fPageUUID.IsEmpty() ? nullptr : doc.LayerByUUID(snapshot.fPageUUID, true);
    return PlixUtils::IsPage(page) ? page : nullptr;
}

}  // namespace

// ReadUndoableProperties reads in exactly this order, so a value added here needs the same place
// there. The styles stay last, so that a reader which keeps the document's own can stop before
// them.
void VexoDoc::SaveDocUndoableProperties(QK_IoStream* stream) {
    stream->WriteIndentedLine(fWidth, fHeight);
    stream->WriteIndentedLine(fStartFrame, fEndFrame);
    stream->WriteIndentedLine(fFps);
    stream->WriteIndentedLine(fBackCol);
    fMetadata.Save(stream);
    for (AnimChannel* channel : CameraChannels())
        channel->Save(stream);
    fTimelineMarkers.Save(stream);
    stream->WriteIndentedLine(CountStyles());
    for (const auto& style : fStyles)
        style->Save(stream, false, false, MediaBasePath(stream));
}

// The properties go straight into the document as they are read, but the styles only into the
// caller's list. A null list ends the reading before them.
bool VexoDoc::ReadUndoableProperties(QK_IoStream* stream, StyleList* styles) {
    ClearCameraKeyCount();
    const bool read =
        stream->ReadAll(&fWidth, &fHeight, &fStartFrame, &fEndFrame, &fFps, &fBackCol) && fMetadata.Load(stream) &&
        std::ranges::all_of(CameraChannels(), [=](AnimChannel* channel) { return channel->Load(stream); }) &&
        fTimelineMarkers.Load(stream);
    if (!read || !styles)
        return read;

    int count = 0;
    if (!stream->ReadCount(&count))
        return false;
    // A style joins the list before it is loaded, so after a failure the last one may be half
    // read, and the callers drop the whole list.
    while (std::ssize(*styles) < count) {
        if (!styles->emplace_back(std::make_unique<M_Style>())->Load(stream, false, false, MediaBasePath(stream)))
            return false;
    }
    return true;
}

bool VexoDoc::LoadDocUndoableProperties(QK_IoStream* stream, bool keepStyles) {
    StyleList styles;
    if (!ReadUndoableProperties(stream, keepStyles ? nullptr : &styles))
        return false;
    // Handed over only when every style has been read, so that a failure leaves the document's
    // styles in place.
    if (!keepStyles)
        ReplaceStyles(std::move(styles));
    return true;
}

// Holds the state at the moment of the call, so it has to be taken before the edit. A null entry
// in `layers` stands for the root group, and a layer whose ID is -1 is skipped.
DocumentSnapshot VexoDoc::TakeSnapshot(std::span<VexoLayer* const> layers, bool shallow) {
    DocumentSnapshot snapshot;
    snapshot.fShallow = shallow;
    snapshot.fSelectedLayerID = LayerAbsoluteID(fSelLayer);
    if (snapshot.fSelectedLayerID >= 0)
        snapshot.fSelectedLayerUUID = fSelLayer->UUID();
    for (VexoLayer* given : layers) {
        VexoLayer* layer = given ? given : fRootGroup.get();
        const int id = LayerAbsoluteID(layer);
        if (id == -1)
            continue;
        layer->ClearMissingMediaTest();
        SetShallow(*layer, shallow);
        snapshot.fLayers.push_back({id, layer->UUID(), WrittenText(this, [=](auto* stream) { layer->Save(stream); })});
        // The flag stays on the group, so it is cleared at once, or later saves would be shallow
        // too.
        SetShallow(*layer, false);
    }
    snapshot.fProperties = WrittenText(this, [this](auto* stream) { SaveDocUndoableProperties(stream); });
    if (const VexoLayer* page = ShownPage(*this))
        snapshot.fPageUUID = page->UUID();
    // In the order in which the styles were written above, so that RestoreSnapshot can pair the
    // two by index.
    for (const auto& style : fStyles)
        snapshot.fStyleUUIDs.push_back(style->fUUID);
    return snapshot;
}

// The layer object itself stays and is loaded over, so pointers to it hold. Unless `shallow`, its
// children are replaced and pointers to them do not. The pose is noted before loading and
// activated after it, and the current frame is set last.
void VexoDoc::ReloadLayer(VexoLayer& layer, QK_IoStream& stream, bool shallow) {
    const bool isRoot = &layer == fRootGroup.get();
    const QK_String action = layer.CurrentPose();
    layer.SetCurFrame(0);

    // Nothing may go on pointing at the children that are about to be replaced.
    if (!shallow && layer.IsMyChild(fSelLayer))
        fSelLayer = nullptr;
    if (isRoot)
        fDepthSortedLayers.clear();

    SetShallow(layer, shallow);
    layer.Load(&stream);
    SetShallow(layer, false);
    if (isRoot) {
        for (const auto& topLevel : Layers())
            topLevel->SetParent(nullptr);
    }

    layer.UpdateGroupLinks(&layer);
    layer.ClearLayerKeyCount();
    layer.FreeCachedImage();
    if (!action.IsEmpty())
        layer.ActivatePose(action, true);
    layer.SetCurFrame(fCurFrame);
}

void VexoDoc::ReloadLayers(const DocumentSnapshot& snapshot) {
    const ScopedValue reloading(fUndoingOrRedoing, true);
    QK_ImageCache& images = *QK_ImageCache::Instance();
    // The cache's earlier setting is captured before the change below, and comes back however the
    // function ends.
    const ScopeGuard restore(
        [&images, before = images.AreUnusedImagesPreserved()] { images.PreserveUnusedImages(before); });
    images.PreserveUnusedImages(true);

    // ReloadLayer asks about fSelLayer, so a selection that is no longer valid has to go first.
    if (!IsLayerValid(fSelLayer))
        fSelLayer = nullptr;
    fSelectedLayers.clear();
    for (const DocumentSnapshot::SavedLayer& saved : snapshot.fLayers) {
        SnapshotReader stream(saved.fText, this);
        // Looked up only when its turn comes: reloading a group earlier in the list may have made
        // this layer anew. One that is not found is passed over.
        if (VexoLayer* layer = FindSavedLayer(*this, saved))
            ReloadLayer(*layer, stream, snapshot.fShallow);
    }
}

void VexoDoc::RestoreSnapshot(const DocumentSnapshot& snapshot, bool keepStyles) {
    // The document's camera holds the moves of the page shown alone. A step recorded while another page was shown
    // gives that page its moves back, and the page shown keeps its own, which go into it first.
    VexoLayer* shownBefore = ShownPage(*this);
    VexoLayer* recorded = RecordedPage(*this, snapshot);
    if (shownBefore && recorded && shownBefore != recorded)
        PlixUtils::SavePageCameraMoves(this, shownBefore);

    ReloadLayers(snapshot);
    PlixUtils::LoopBackgroundAudio(this);
    // Any layer may have had a link to one that has been made anew.
    for (const auto& layer : Layers())
        layer->RelinkLayerReferences(nullptr);

    // This puts the recorded page's camera moves into the document, whichever page is shown.
    SnapshotReader stream(snapshot.fProperties, this);
    StyleList styles;
    const bool replaceStyles = ReadUndoableProperties(&stream, keepStyles ? nullptr : &styles) && !keepStyles;
    for (size_t index = 0; replaceStyles && index < styles.size(); ++index)
        styles[index]->fUUID = snapshot.fStyleUUIDs[index];
    VexoLayer* shown = ShownPage(*this);
    // Looked up again, since the reload may have replaced the page.
    recorded = RecordedPage(*this, snapshot);
    // With A recorded and B shown, B's moves were stored in B above, and the camera now holds A's.
    // They must go into A before B's are brought back, or they would be overwritten.
    if (shown && recorded && shown != recorded) {
        PlixUtils::SavePageCameraMoves(this, recorded);
        PlixUtils::RestorePageCameraMoves(this, shown);
    }

    VexoLayer* selection = SavedSelection(*this, snapshot);
    // Falls back to the first layer, and to no selection only when there are no layers.
    SetSelLayer(selection || CountLayers() == 0 ? selection : Layer(0));
    FullDepthSort();
    if (replaceStyles)
        ReplaceStyles(std::move(styles));
    else
        RelinkStyles();
    ReachFrameAgain(*this);
}

// A new step ends the chance to redo: with 5 levels and a count of 3, levels 3 and 4 are dropped,
// and the new one becomes level 3 with a count of 4. When the list is full, the oldest level makes
// room.
void VexoDoc::PushUndoLevel(DocumentSnapshot snapshot) {
    fUndoLevels.resize(fUndoCount);
    if (fUndoCount == kMaxUndoLevels)
        fUndoLevels.erase(fUndoLevels.begin());
    fUndoLevels.push_back(std::move(snapshot));
    fUndoCount = int(fUndoLevels.size());
}

// Call it before the edit. A null layer records the root group.
void VexoDoc::PrepUndo(VexoLayer* layer, bool shallow) {
    NoteLayersEdited();
    PushUndoLevel(TakeSnapshot({&layer, 1}, shallow));
}

void VexoDoc::PrepMultiUndo(bool shallow) {
    NoteLayersEdited();
    std::vector<VexoLayer*> layers = SelectedLayers();
    // Only the first kMaxLayersPerUndoLevel of the selected layers go into the level.
    if (layers.size() > kMaxLayersPerUndoLevel)
        layers.resize(kMaxLayersPerUndoLevel);
    PushUndoLevel(TakeSnapshot(layers, shallow));
}

/// Goes to the state that the level holds, and leaves the present one in its place.
void VexoDoc::ExchangeWithUndoLevel(int level) {
    std::vector<VexoLayer*> layers;
    for (const DocumentSnapshot::SavedLayer& saved : fUndoLevels[level].fLayers) {
        if (VexoLayer* layer = FindSavedLayer(*this, saved))
            layers.push_back(layer);
    }
    // Covers the same layers as the level, as far as they still exist, and in full even when the
    // level is shallow.
    DocumentSnapshot present = TakeSnapshot(layers, false);
    // The level keeps its own selection through each exchange, so undo and redo both return to the
    // one from before the step.
    present.fSelectedLayerID = fUndoLevels[level].fSelectedLayerID;
    present.fSelectedLayerUUID = fUndoLevels[level].fSelectedLayerUUID;
    const DocumentSnapshot wanted = std::exchange(fUndoLevels[level], std::move(present));
    // Taking back a preview that began before the step would take back the step too, and lose what it brought.
    for (DocumentSnapshot& preview : fPreviews)
        preview.fOvertaken = true;
    SetDirty();
    RestoreSnapshot(wanted, false);
}

bool VexoDoc::IsRedoable() const {
    return fUndoCount < std::ssize(fUndoLevels);
}

void VexoDoc::Undo() {
    if (!IsUndoable())
        return;
    Notify(QK_Message(NOTIFY_UNDO_BEGINS));
    // With a count of 3, this exchanges level 2 and leaves a count of 2. Redo then uses level 2
    // again and returns the count to 3.
    ExchangeWithUndoLevel(--fUndoCount);
}

void VexoDoc::Redo() {
    if (!IsRedoable())
        return;
    ExchangeWithUndoLevel(fUndoCount++);
    Notify(QK_Message(NOTIFY_DOCUMENT_CHANGED));
}

void VexoDoc::BeginPreviewingChanges(VexoLayer* layer) {
    if (fPreviews.size() < kMaxPreviewDepth)
        fPreviews.push_back(TakeSnapshot({&layer, 1}, false));
}

// The snapshot leaves the stack first, and is restored only if no undo or redo has come since it
// was taken.
void VexoDoc::CancelPreview(bool keepStyles) {
    if (fPreviews.empty())
        return;
    const DocumentSnapshot before = std::move(fPreviews.back());
    fPreviews.pop_back();
    if (!before.fOvertaken)
        RestoreSnapshot(before, keepStyles);
}

// The preview's starting state becomes the undo level, so one undo takes back the whole preview.
// An overtaken preview leaves no level.
void VexoDoc::ConvertPreviewToUndo() {
    if (!fPreviews.empty() && !fPreviews.back().fOvertaken)
        PushUndoLevel(std::move(fPreviews.back()));
    // Removes the entry whose contents may just have been moved out.
    CommitPreview();
}

void VexoDoc::CommitPreview() {
    if (!fPreviews.empty())
        fPreviews.pop_back();
}
