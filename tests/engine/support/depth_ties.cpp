/*
 * Sets up layers whose depths meet, and reads the order they are drawn in. SinkingLayer keys the
 * depths, DepthOrder reads the order from the document it is given, and RenderedDepthOrder reads
 * it from a new copy, so that a test can compare the two.
 */
#include "tests/engine/support/depth_ties.h"

#include <utility>

#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "tests/engine/support/documents.h"

VexoLayer* SinkingLayer(VexoDoc& doc, int last) {
    auto* page = static_cast<GroupLayer*>(PlixUtils::CurrentPage(&doc));
    page->SetDepthSorted(true);
    VexoLayer* near = NewBoxLayer(doc, "Near", 1, 1, page);
    for (const auto& [frame, z] : {std::pair{0, 0.0f}, {5, -0.5f}, {10, 0.0f}, {last, 0.0f}})
        near->fTranslation.SetValue(frame, {0, 0, z});
    return near;
}

std::vector<std::string> DepthOrder(VexoDoc& doc) {
    auto& page = static_cast<GroupLayer&>(*PlixUtils::CurrentPage(&doc));
    std::vector<std::string> names;
    for (int index = 0; index < page.CountLayers(); ++index)
        names.emplace_back(page.LayerByDepth(index)->Name());
    return names;
}

std::vector<std::string> RenderedDepthOrder(VexoDoc& doc) {
    // Works on a copy, so bringing it to the frame does not move `doc`.
    const std::unique_ptr<VexoDoc> saved = ReadDocument(DocumentText(doc));
    VexoRenderMgr::BringDocumentToFrame(*saved, doc.CurFrame(), false);
    return DepthOrder(*saved);
}
