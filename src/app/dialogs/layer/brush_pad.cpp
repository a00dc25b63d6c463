/*
 * Draws a square, clickable picture of a brush and reports clicks with the message given at
 * construction. The base class does the drawing and mouse handling, and asks the virtual Brush()
 * at each redraw. The two subclasses differ only in where they find the brush name, in a panel's
 * mesh or in a style, so a changed name shows at the next redraw without telling the pad.
 */
#include "app/dialogs/layer/brush_pad.h"

#include "base/text/app_strings.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_brush.h"
#include "engine/style/m_style.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/qk_app.h"

BrushPadBase::BrushPadBase(int message) : QK_BaseWidget(false), fMessage(message) {
    SetShape(kSize, kSize);
}

// Only the release counts: a press that is dragged off the pad and let go outside sends nothing.
void BrushPadBase::OnMouseUp(QK_Point where, unsigned /*button*/, unsigned /*modifiers*/, QK_Message* /*message*/) {
    if (IsEnabled() && Bounds().Contains(where))
        SendMessage(fMessage);
}

void BrushPadBase::RedrawMe(QK_Graphics* g) {
    const QK_Rect bounds = Bounds();
    g->SetColor(QK_ColorOps::TextBackground);
    g->FillRect(bounds);
    // A brush without a thumbnail is treated like no brush and falls through to the text.
    if (M_Brush* brush = Brush(); brush && brush->Thumbnail()) {
        g->StretchBlitAlpha(brush->Thumbnail()->Image(), 0, 0, float(bounds.Width()), float(bounds.Height()), true,
                            false);
    } else if (QK_Font* font = QK_App::gBoldFont) {
        // "No" above the middle line, "Brush" below it.
        const int middle = bounds.top + bounds.Width() / 2;
        // The pad is square, so half its width also gives the vertical middle. For a 64 point pad
        // with its top at 0 and a line height of 14, "No" takes 18 to 32 and "Brush" 33 to 47.
        const int line = font->LineToLineHeight();
        g->SetFont(font);
        g->SetColor(QK_ColorOps::Black);
        g->DrawString(AppString("/Dialogs/LayerSettings/NoBrush1=No"),
                      QK_Rect(bounds.left, middle - line, bounds.right, middle), kTextCenter, kTextCenter);
        g->DrawString(AppString("/Dialogs/LayerSettings/NoBrush2=Brush"),
                      QK_Rect(bounds.left, middle + 1, bounds.right, middle + 1 + line), kTextCenter, kTextCenter);
    }
    // Drawn last so that the thumbnail, which fills the whole pad, does not cover the frame.
    g->SetColor(QK_ColorOps::WidgetOutline);
    g->FrameRect(bounds);
}

// Looks the panel up in the document on every call instead of keeping a layer pointer. The empty
// check must precede front(), which is undefined on an empty list.
M_Brush* BrushPad::Brush() const {
    const M_Mesh* mesh = PlixUtils::PanelMesh(fPadPanel.Find(fDoc));
    if (!mesh || mesh->Shapes().empty())
        return nullptr;
    return M_Brush::FindBrush(mesh->Shapes().front()->fMyStyle.fBrushName);
}

// The style is held by plain pointer, so it has to outlive the pad or at least its last redraw.
M_Brush* SceneStyleBrushPad::Brush() const {
    return fPadStyle ? M_Brush::FindBrush(fPadStyle->fBrushName) : nullptr;
}
