#pragma once

#include "engine/layer/base/vexo_layer.h"

/// A line of text on a coloured label, whose size does not follow the zoom. A new one is left out of renders.
class NoteLayer : public VexoLayer {
public:
    NoteLayer() { fEditOnly = true; }

    int LayerType() const override { return LT_NOTE; }
    const char* Name() const override { return fNoteText; }

    const char* NoteText() const { return fNoteText; }
    /// Drops double quotes.
    void SetNoteText(const char* text);
    /// By the metadata value "label_col".
    rgb_color LabelColor() const;

    void SetCurFrame(int docFrame) override;
    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    int CountRenderPasses() override { return 1; }
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    bool ReportsTouchedPixels() const override { return true; }

    using VexoLayer::Load;
    bool Load(VexoDocReader&) override { return false; }
    using VexoLayer::Save;
    void Save(VexoDocWriter& writer) override;

protected:
    void AddKeywords(KeywordTable& table) override;

private:
    QK_Rect LabelBox(XGraphics& g) const;
    void DrawLabel(QK_Graphics& g, const QK_Rect& box) const;

    QK_String fNoteText = "Empty note.";
};
