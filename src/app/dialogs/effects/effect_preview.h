#pragma once

#include "gfx/image/qk_base_image.h"
#include "gui/widgets/qk_base_widget.h"

class M_ShapeStyle;
class VexoDoc;

/// The shape on which an editor shows its effect: a disc, or a ring when there is a line width.
struct PreviewShape {
    rgb_color fColor;
    rgb_color fBackColor;
    float fLineWidth;  ///< Pixels.
};

/// A framed picture of a shape with an effect.
class EffectPreview : public QK_BaseWidget {
public:
    /// The document may be null.
    EffectPreview(const PreviewShape& shape, M_ShapeStyle& effect, VexoDoc* doc);

    void RedrawMe(QK_Graphics* g) override;

private:
    void DrawShape();
    void ApplyEffect();

    PreviewShape fShape;
    M_ShapeStyle& fEffect;
    VexoDoc* fDoc;
    QK_BaseImage fPicture;
    QK_BaseImage fScratch;
};
