#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"

TextLayer* PlixUtils::AddTextLayer(VexoDoc* doc, const InsertTextParams* params) {
    if (!doc)
        return nullptr;
    VexoLayer* page = ParentPage(doc->SelLayer());
    if (!page)
        page = CurrentPage(doc);
    if (!page)
        return nullptr;
    VexoLayer* panel = ParentPanel(doc->SelLayer());
    auto& group = static_cast<GroupLayer&>(panel ? *panel : *page);

    auto made = std::make_unique<TextLayer>();
    TextLayer* layer = made.get();
    layer->SetDoc(doc);
    layer->SetTextParams(params);
    layer->SetName(layer->TextParams().fText);
    doc->PrepUndo(&group);
    layer->SetTimingOffset(-(panel ? DocFrameToPanelFrame(doc, doc->CurFrame()) : doc->CurFrame()));
    group.AddLayer(std::move(made), true);
    if (VexoLayer* shape = PanelMaskLayer(panel))
        layer->fTranslation.SetValue(0, layer->fTranslation.GetValue(0) + QK_Vector3(shape->Bounds(0).Center2D()));

    doc->SetSelLayer(layer, false, true);
    layer->SetCurFrame(0);
    layer->SetCurFrame(doc->CurFrame());
    doc->SetDirty();
    return layer;
}
