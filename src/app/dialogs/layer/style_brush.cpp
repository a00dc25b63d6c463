#include "app/dialogs/layer/style_brush.h"

#include "app/dialogs/brush_dlog.h"
#include "engine/document/vexo_doc.h"
#include "engine/style/m_style.h"
#include "gui/window/framework_messages.h"

StyleBrush StyleBrush::Of(const M_Style& style) {
    return {style.fBrushName, style.fBrushIsColor,     style.fBrushAlign,  style.fBrushRandomize,
            style.fBrushTint, style.fBrushRandomOrder, style.fBrushJitter, style.fBrushSpacing};
}

void StyleBrush::PutInto(M_Style& style) const {
    style.fBrushName = name;
    style.fBrushIsColor = isColor;
    style.fBrushAlign = align;
    style.fBrushRandomize = randomize;
    style.fBrushTint = tint;
    style.fBrushRandomOrder = randomOrder;
    style.fBrushJitter = jitter;
    style.fBrushSpacing = spacing;
    style.ClearBrushCache();
}

std::optional<StyleBrush> ChooseStyleBrush(const StyleBrush& brush, QK_Wnd* owner) {
    // The brush dialog previews on a document, puts it back on Cancel and makes an undo step on OK. Here it edits a
    // copy, which the caller puts where it belongs; a document of its own takes the preview, so that no layer of
    // the user's is made anew under the caller.
    VexoDoc scratch;
    M_Style style;
    brush.PutInto(style);
    auto* dialog = new BrushDlog(&scratch, &style, owner, 0);
    if (dialog->DoModal() != MSG_OK)
        return std::nullopt;
    return StyleBrush::Of(style);
}
