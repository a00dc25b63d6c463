/*
 * Shows the note's text in a box that hangs from the layer's origin on screen. DrawMe paints it
 * straight into the view, while RenderMe paints it on an image of its own and blends that into the
 * target. Both rely on LabelBox, which has to run while the context is still in the layer's space,
 * and which also sets the font that the text is drawn with.
 */
#include "engine/layer/note/note_layer.h"

#include "engine/draw/x_graphics.h"
#include "engine/engine_host.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/layer_draw_call.h"
#include "engine/layer/group/layer_space.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr uint8_t kLabelAlpha = 128;
constexpr rgb_color kLabelColors[] = {{235, 94, 88, 255},  {243, 171, 46, 255}, {241, 231, 48, 255},
                                      {129, 219, 80, 255}, {87, 123, 236, 255}, {197, 130, 232, 255}};

}  // namespace

void NoteLayer::SetNoteText(const char* text) {
    fNoteText = text;
    fNoteText.Trim('"');
}

rgb_color NoteLayer::LabelColor() const {
    // Labels count from 1, so 1 is the first colour and 6 the last; 0, 7 or a missing value gives
    // the tooltip background.
    const int label = fMetadata.GetOr("label_col", 0);
    return label >= 1 && label <= std::ssize(kLabelColors) ? kLabelColors[label - 1] : QK_ColorOps::ToolTipBackground;
}

void NoteLayer::SetCurFrame(int docFrame) {
    // The base class goes first, so that the script runs with the layer already at the new frame.
    VexoLayer::SetCurFrame(docFrame);
    RunLayerScript();
}

/// In logical pixels, for a context that is in the layer's space.
QK_Rect NoteLayer::LabelBox(XGraphics& g) const {
    QK_Point corner;
    g.WorldToScreen({}, corner);
    g.SetFont(EngineHost::Current().BoldLargeFont());
    // With a line height of 19 and a text 100 wide, height is 20, and the box reaches 120 to the
    // right of the corner and 29 below it. Without a font the line height counts as 0.
    const int height = (g.Font() ? g.Font()->LineToLineHeight() : 0) + 1;
    return {corner.x, corner.y, corner.x + g.StringWidth(fNoteText) + height, corner.y + height - 1 + height / 2};
}

void NoteLayer::DrawLabel(QK_Graphics& g, const QK_Rect& box) const {
    rgb_color fill = LabelColor();
    fill.a = kLabelAlpha;
    g.SetColor(fill);
    g.FillRect(box);
    g.SetColor(QK_ColorOps::Text);
    g.FrameRect(box);
    g.DrawString(fNoteText, box, kTextCenter, kTextCenter);
}

void NoteLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                       VexoDrawStatus* status, VexoRenderOptions* options) {
    const LayerDrawCall call{doc, g, target, mode, current, status, options};
    SetCurFrameFromDoc(doc);
    // An onion-skin pass moves the layer to its frame but draws no label.
    if (mode->IsOnionSkin())
        return;
    RunLayerScript();
    LayerSpace space(g);
    space.Enter(*this, doc);

    if (!call.IsOverlay()) {
        const QK_Rect box = LabelBox(*g);
        // The box is already in logical pixels, so the layer's matrix is dropped and only the
        // view's pixel scaling applies.
        g->SetIdentityMatrix();
        g->Scale(float(g->ViewPixelScaling()), float(g->ViewPixelScaling()));
        DrawLabel(*g, box);
    } else if (current == this && ConstructionCurvesOn(current)) {
        call.DrawOrigin(*this);
    }
}

void NoteLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image*, int,
                         VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    LayerSpace space(g);
    space.Enter(*this, doc);
    QK_Rect box = LabelBox(*g);
    // A context that differs in size from the target has a margin around the image. With a margin
    // of 50, a label at x = 60 in the context belongs at 10 in the target.
    const int margin = g->Width() == target->width && g->Height() == target->height ? 0 : options->fImageMargin;
    box.OffsetBy(-margin, -margin);

    // Drawn on a transparent image of its own, which gives the label the same alpha on any target.
    const QK_Rect seen = box.Intersection(target->Bounds());
    const QK_BaseImage label(seen.Width(), seen.Height());
    if (!seen.IsNormal() || !label.IsValid())
        return;
    QK_Graphics onLabel(label);
    onLabel.BeginDraw();
    onLabel.SetFont(g->Font());
    // Moves the whole box, not just its visible part, into the image's coordinates. A label cut
    // off at the left keeps its text centred on the full box.
    box.OffsetBy(-seen.left, -seen.top);
    DrawLabel(onLabel, box);
    onLabel.EndDraw();

    QK_ImageOps::PrepForBlackAlpha(label);
    QK_ImageOps::BlitAlpha(label, target, seen.left, seen.top, true);
    // The layer promises to report touched pixels, so the rectangle it changed is marked here; the
    // early return has changed none.
    LayerImage::Touch(target, seen);
}

void NoteLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    table.Heading("### note layer values");
    table.Add("note_text", fNoteText);
}

void NoteLayer::Save(VexoDocWriter& writer) {
    SaveAsTypedObject(writer, "NoteLayer");
}
