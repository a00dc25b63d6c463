/*
 * Treats the keys of all camera channels as one row, with a single entry for each frame that has a
 * key in at least one of them. CountCameraKeys gathers that row into fCameraKeySummary, which the
 * queries by index read, so it has to run before them. Selection changes go to the channels and
 * the summary alike, while deletions empty the summary so that the next count gathers it again.
 */
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"

void VexoDoc::ClearCameraKeyCount() {
    fCameraKeySummary = AnimVal();
}

int VexoDoc::CountCameraKeys() {
    // A summary of at most one key is not relied on and is gathered again.
    if (fCameraKeySummary.CountKeys() > 1)
        return fCameraKeySummary.CountKeys();
    for (const AnimChannel* channel : CameraChannels()) {
        for (int id = 0; id < channel->CountKeys(); ++id) {
            const int frame = channel->GetKeyWhen(id);
            // Only the frame matters here, not the value. Keys at 0 and 12 in one channel and at 0
            // and 20 in another give three entries.
            fCameraKeySummary.SetValue(frame, 0);
            // One selected key is enough to select the entry, and unselected keys in other
            // channels do not undo that.
            if (channel->IsKeySelectedByID(id))
                fCameraKeySummary.SetKeySelected(frame, true);
        }
    }
    return fCameraKeySummary.CountKeys();
}

int VexoDoc::GetCameraKeyWhen(int index) const {
    return index >= 0 && index < fCameraKeySummary.CountKeys() ? fCameraKeySummary.GetKeyWhen(index) : -1;
}

int VexoDoc::CountSelectedCameraKeys() const {
    int count = 0;
    for (int index = 0; index < fCameraKeySummary.CountKeys(); ++index)
        count += fCameraKeySummary.IsKeySelectedByID(index);
    return count;
}

bool VexoDoc::IsCameraKeySelected(int frame) const {
    return HasCameraKey(frame) && fCameraKeySummary.IsKeySelected(frame);
}

bool VexoDoc::IsCameraKeySelectedByID(int index) const {
    return index >= 0 && index < fCameraKeySummary.CountKeys() && fCameraKeySummary.IsKeySelectedByID(index);
}

void VexoDoc::SelectCameraKey(int frame, bool select) {
    for (AnimChannel* channel : CameraChannels())
        channel->SetKeySelected(frame, select);
    fCameraKeySummary.SetKeySelected(frame, select);
}

void VexoDoc::DeselectAllCameraKeys() {
    for (AnimChannel* channel : CameraChannels())
        channel->DeselectKeys();
    fCameraKeySummary.DeselectKeys();
}

void VexoDoc::DeleteSelectedCameraKeys() {
    for (AnimChannel* channel : CameraChannels()) {
        // Deleting from the end keeps the lower IDs valid. Keys at frame 0 stay, even when
        // selected.
        for (int id = channel->CountKeys() - 1; id >= 0; --id) {
            if (channel->IsKeySelectedByID(id) && channel->GetKeyWhen(id) != 0)
                channel->DeleteKeyByID(id);
        }
    }
    ClearCameraKeyCount();
}

void VexoDoc::ClearAnimation(int frame, bool before) {
    for (const auto& layer : Layers())
        layer->ClearAnimation(true, frame, before);
    for (AnimChannel* channel : CameraChannels()) {
        if (before)
            channel->ClearBefore(frame);
        else
            channel->ClearAfter(frame);
    }
    ClearCameraKeyCount();
}

void VexoDoc::DeleteKeysAtFrame(int frame) {
    for (const auto& layer : Layers())
        layer->DeleteKeysAtFrame(true, frame);
    for (AnimChannel* channel : CameraChannels())
        channel->DeleteKey(frame);
    ClearCameraKeyCount();
}
