#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/media_target.h"
#include "engine/story/plix_utils.h"

TextLayer* PlixUtils::AddTextLayer(VexoDoc* doc, const InsertTextParams* params) {
    // Unlike media, text also goes into a panel that is only a camera target.
    VexoLayer* panel = CurrentPanel(doc);
    const std::optional<MediaTarget> target = panel ? MediaTarget::InPanel(*doc, *panel)
                                              : doc ? MediaTarget::Find(*doc, true)
                                                    : std::nullopt;
    if (!target)
        return nullptr;

    auto made = std::make_unique<TextLayer>();
    TextLayer* layer = made.get();
    layer->SetDoc(doc);
    layer->SetTextParams(params);
    layer->SetName(layer->TextParams().fText);
    doc->PrepUndo(&target->fGroup);
    target->Add(std::move(made));

    doc->SetSelLayer(layer, false, true);
    layer->SetCurFrame(0);
    layer->SetCurFrame(doc->CurFrame());
    doc->SetDirty();
    return layer;
}
