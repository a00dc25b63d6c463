/*
 * Supplies the default drawing path of an effect: Process2 cuts the scratch image to the window's
 * size and hands both to Process, while Edit passes the effect to the host.
 */
#include "engine/style/m_shape_style.h"

#include "engine/engine_host.h"
#include "gfx/image/qk_image.h"

void M_ShapeStyle::Process2(XGraphics*, const QK_image* img, QK_Rect rect, QK_BBox, const QK_image* scratch,
                            VexoDoc* doc, MeshLayer*, float scale, M_Shape*, bool) {
    if (!img || !scratch || !img->IsValid() || img->width > scratch->width || img->height > scratch->height)
        return;
    // `img` already starts at the shape's corner, so the layer position in `rect` no longer
    // applies.
    rect.OffsetTo(0, 0);
    const QK_image workSpace = scratch->View(img->Bounds());
    Process(img, rect, &workSpace, doc, scale);
}

void M_ShapeStyle::Edit(rgb_color color, rgb_color backColor, float lineWidth, QK_Wnd* owner, VexoDoc* doc) {
    EngineHost::Current().EditShapeStyle(*this, color, backColor, lineWidth, owner, doc);
}
