#pragma once

#include "app/commands/layer_ref.h"
#include "gui/widgets/qk_base_widget.h"

class M_Brush;
class M_Style;
class VexoDoc;
class VexoLayer;

/// A square that shows the brush of a style, or "No Brush", and sends its message when it is clicked.
class BrushPadBase : public QK_BaseWidget {
public:
    static constexpr int kSize = 64;
    explicit BrushPadBase(int message);

    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

protected:
    /// Null for no brush.
    virtual M_Brush* Brush() const = 0;

private:
    int fMessage;
};

/// The brush of a panel's shape: that of the first shape of its panel shape layer.
class BrushPad : public BrushPadBase {
public:
    BrushPad(const VexoDoc* doc, const VexoLayer* panel, int message)
        : BrushPadBase(message), fDoc(doc), fPadPanel(panel) {}

private:
    M_Brush* Brush() const override;
    const VexoDoc* fDoc;
    /// A view is drawn whenever its window asks, which need not wait for the dialog to follow an undo.
    LayerRef fPadPanel;
};

/// The brush of a page's default panel style, as the dialog's working copy holds it.
class SceneStyleBrushPad : public BrushPadBase {
public:
    SceneStyleBrushPad(M_Style* style, int message) : BrushPadBase(message), fPadStyle(style) {}

private:
    M_Brush* Brush() const override;
    M_Style* fPadStyle;
};
