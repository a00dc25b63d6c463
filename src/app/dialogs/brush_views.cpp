/*
 * Draws the brush dialog's two custom views and turns a click in the grid into a choice. Neither
 * view keeps the choice itself: both ask the dialog for the chosen brush each time they draw, and
 * a click is passed to BrushDlog::ChooseBrush. Cell numbers run one ahead of the indexes in
 * VexoGlobals::BrushList, because cell 0 stands for no brush. The preview reads the dialog's
 * controls, so it can show settings that the style does not hold yet.
 */
#include <cmath>

#include "app/dialogs/brush_dlog.h"
#include "base/math/qk_point.h"
#include "base/text/app_strings.h"
#include "engine/draw/x_graphics.h"
#include "engine/style/m_brush.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/draw_modes.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"

namespace {

constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;
constexpr float kStrokeWidth = 24;  ///< Points.
constexpr float kPreviewZoom = 0.9f;
constexpr double kPiValue = 3.14159265358979323846;

int BrushCount() {
    return int(VexoGlobals::BrushList.size());
}

rgb_color SelectionTint() {
    rgb_color tint = QK_ColorOps::Selection;
    tint.a = 128;
    return tint;
}

}  // namespace

BrushPicker::BrushPicker(BrushDlog* dialog) : fDialog(dialog) {
    // Rounds up, so that a part-filled last row gets its full height; the first 1 is the "None"
    // cell. With 14 brushes (14 + 1 + 14) / 15 gives 1 row, and with 15 brushes it gives 2.
    const int rows = (BrushCount() + 1 + kColumns - 1) / kColumns;
    SetShape(kCell * kColumns, kCell * rows);
}

// Whole-number division finds the column and the row: (70, 40) lies in column 2 of row 1, counting
// from 0, so it is cell 2 + 15 * 1 = 17, which is BrushList[16].
int BrushPicker::CellAt(QK_Point where, int brushCount) {
    // Points to the left of or above the grid truncate towards the first cell; they cannot be clicked.
    const int cell = where.x / kCell + kColumns * (where.y / kCell);
    return cell < 0 || cell > brushCount ? -1 : cell;
}

void BrushPicker::OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message*) {
    const int cell = CellAt(where, BrushCount());
    if (cell < 0)
        return;
    fDialog->ChooseBrush(cell == 0 ? nullptr : VexoGlobals::BrushList[cell - 1].get());
}

void BrushPicker::InitBackground() {
    QK_Graphics* g = ViewGraphics();
    if (!g)
        return QK_View::InitBackground();
    const rgb_color tint = SelectionTint();
    for (int cell = 0; cell <= BrushCount(); ++cell) {
        const QK_Rect area(kCell * (cell % kColumns), kCell * (cell / kColumns), kCell * (cell % kColumns) + kCell - 1,
                           kCell * (cell / kColumns) + kCell - 1);
        // The null brush of cell 0 equals a null ChosenBrush below, and so "None" is marked when
        // no brush is chosen.
        M_Brush* brush = cell == 0 ? nullptr : VexoGlobals::BrushList[cell - 1].get();
        g->SetColor(QK_ColorOps::White);
        g->FillRect(area);
        if (cell == 0) {
            g->SetColor(QK_ColorOps::Black);
            g->SetFont(QK_App::gRegularSmallFont);
            g->DrawString(AppString("/Dialogs/BrushPicker/None=None"), area, kTextCenter, kTextCenter);
        } else if (QK_BaseImage* thumbnail = brush->Thumbnail()) {
            g->StretchBlitAlpha(thumbnail->Image(), float(area.left), float(area.top), kCell, kCell, true, false);
            if (brush->IsMultiBrush()) {
                g->SetColor(QK_ColorOps::Black);
                for (const int x : {2, 5, 8})
                    g->FillRect(QK_Rect(area.left + x, area.top + 2, area.left + x + 1, area.top + 3));
            }
        }
        const bool chosen = brush == fDialog->ChosenBrush();
        if (chosen) {
            // Painted over the thumbnail, which stays visible because the tint is half
            // transparent.
            g->SetColor(tint);
            g->FillRect(area);
        }
        g->SetColor(chosen ? tint : QK_ColorOps::Black);
        // A cell draws its right and bottom edges; the top and left edges of the whole grid follow
        // after the loop.
        g->DrawLine(float(area.left), float(area.bottom), float(area.right), float(area.bottom));
        g->DrawLine(float(area.right), float(area.top), float(area.right), float(area.bottom));
    }
    g->SetColor(QK_ColorOps::Black);
    g->DrawLine(0, 0, float(Width() - 1), 0);
    g->DrawLine(0, 0, 0, float(Height() - 1));
    QK_View::InitBackground();
}

BrushPreview::BrushPreview(BrushDlog* dialog) : fDialog(dialog) {
    SetShape(kPreviewWidth, kPreviewHeight);
}

void BrushPreview::InitBackground() {
    QK_image* image = ViewImage();
    if (!image)
        return QK_View::InitBackground();
    M_Brush* brush = fDialog->ChosenBrush();
    const bool colored = brush && brush->fIsColor;
    XGraphics g;
    g.AttachToImage(image);
    // The view settings take effect when drawing begins.
    g.SetViewPixelScaling(PixelScaleFactor());
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.SetViewZoom(kPreviewZoom);
    g.BeginDraw();
    // Without a colour brush the picture is made as a negative and inverted at the end. A colour
    // brush skips both steps, since inversion would change its own colours.
    g.Clear(colored ? QK_ColorOps::White : QK_ColorOps::Black);
    g.SetBezierTolerance(2);
    g.SetSmoothing(true);
    g.SetColor(QK_ColorOps::White);

    // An S of two cubic segments across the view.
    const float a = float(Width()) / float(Height());
    // The halves meet at (0, 0) with the same direction, (0.5a, 1), and at full width, so the
    // stroke runs on smoothly. At 160 by 120, a is about 1.33.
    const QK_Vector2 first[4] = {{-a, 1}, {-a, -1}, {-0.5f * a, -1}, {0, 0}};
    const QK_Vector2 second[4] = {{0, 0}, {0.5f * a, 1}, {a, 1}, {a, -1}};
    const float width = kStrokeWidth * float(PixelScaleFactor());
    if (brush) {
        g.SetTexture(colored ? brush->Image()->Image() : brush->Texture()->Image());
        const bool align = fDialog->fAlign->Value();
        // The controls show degrees and percent: a jitter of 90 becomes about 1.57 radians, and a
        // spacing of 25 becomes 0.25.
        const float jitter = float(fDialog->fJitter->FloatValue() * kPiValue / 180);
        const float spacing = fDialog->fSpacing->FloatValue() / 100;
        g.BrushBezier(first, 0, width, align, jitter, spacing, true, -1, 2);
        g.BrushBezier(second, width, 0, align, jitter, spacing, true, -1, 2);
    } else {
        g.DrawBezierThick(first, 0, width, -1, 2);
        g.DrawBezierThick(second, width, 0, -1, 2);
    }
    g.SetSmoothing(false);
    g.EndDraw();
    if (!colored)
        QK_ImageOps::Invert(image);  // A black stroke on white.

    QK_Graphics* frame = ViewGraphics();
    // Drawn after the inversion, so that the outline keeps its own colour.
    frame->SetColor(QK_ColorOps::WidgetOutline);
    frame->FrameRect(Bounds());
    QK_View::InitBackground();
}
