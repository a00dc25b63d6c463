#include "engine/story/visibility_sequence.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/layer_lock.h"
#include "engine/story/plix_utils.h"

namespace {

/// Indices into the selection.
std::vector<int> Ordered(int count, VisibilityOrder order, std::mt19937& random) {
    std::vector<int> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    if (order == VisibilityOrder::TopToBottom) {
        std::reverse(indices.begin(), indices.end());
    } else if (order == VisibilityOrder::Random && count > 0) {
        std::uniform_int_distribution<int> pick(0, count - 1);
        for (int swap = 0; swap < 10 * count; ++swap)
            std::swap(indices[pick(random)], indices[pick(random)]);
    }
    return indices;
}

/// Shows a hidden layer, or hides a shown one, at layer frame `frame`; a fade ends there, and one that would begin
/// before the earliest frame begins at it.
void Toggle(VexoLayer& layer, int frame, int fade) {
    const bool visible = layer.fVisibility.GetValue(frame);
    const int fadeStart = SaturateToInt(int64_t{frame} - fade);
    if (fade < 1) {
        layer.fVisibility.SetValue(frame, !visible);
    } else if (visible) {
        layer.fAlpha.AddKey(fadeStart);
        layer.fAlpha.SetValue(frame, 0);
        layer.fVisibility.SetValue(frame, false);
    } else {
        layer.fVisibility.SetValue(fadeStart, true);
        layer.fAlpha.SetValue(fadeStart, 0);
        layer.fAlpha.SetValue(frame, 1);
    }
}

}  // namespace

void SequenceSelectedVisibility(VexoDoc& doc, const VisibilitySequence& sequence, std::mt19937& random) {
    doc.PrepMultiUndo(false);
    doc.SetDirty();
    const int current = doc.CurFrame();
    const int passes = sequence.fReverse ? 2 : 1;
    int frame = current;
    for (const int index : Ordered(doc.CountSelectedLayers(), sequence.fOrder, random)) {
        VexoLayer* layer = doc.GetSelectedLayer(index);
        if (!layer || !PlixUtils::IsAnimatable(layer) || PlixUtils::IsPage(layer) || LockOn(layer))
            continue;
        for (int pass = 0; pass < passes; ++pass) {
            Toggle(*layer, layer->DocToLayerFrame(frame), sequence.fFade);
            // Near the last frame the changes that would come later all come at it.
            int64_t step = sequence.fFade;
            if (pass == 0)
                step += passes - 1 + int64_t{sequence.fInterval};
            frame = SaturateToInt(frame + step);
        }
    }
    doc.SetCurFrame(0, true);
    doc.SetCurFrame(current, true);
}
