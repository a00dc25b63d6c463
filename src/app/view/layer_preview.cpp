/*
 * Draws the layer over its document's background colour, and paints nothing while it has no
 * document.
 */
#include "app/view/layer_preview.h"

#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_image_ops.h"

void LayerPreview::SetLayer(VexoDoc* doc, VexoLayer* layer) {
    fDoc = doc;
    fShownLayer = layer;
    Refresh();
}

bool LayerPreview::PaintContents(QK_Graphics& g) {
    constexpr float kCurveTolerance = 5;
    if (!fDoc)
        return false;
    g.Clear(fDoc->BackCol());
    QK_ImageOps::SetAlpha(g, 0);
    // Antialiasing can just be taken away here: when it is on, the mask leaves
    // PreviewQualityFlags() as they are.
    if (fShownLayer)
        PaintLayer(*fDoc, *fShownLayer, PreviewQualityFlags() & ~(fAntialiasing ? 0 : LDQ_ANTIALIASING),
                   kCurveTolerance);
    return true;
}
