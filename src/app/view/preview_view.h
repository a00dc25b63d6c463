#pragma once

#include <memory>

#include "gfx/image/qk_base_image.h"
#include "gui/window/qk_view.h"

class VexoDoc;
class VexoLayer;
class XGraphics;

/// The base of the small framed pictures in dialogs. Refresh paints the picture again.
class PreviewView : public QK_View {
public:
    PreviewView(int width, int height);
    ~PreviewView() override;

    void Refresh() override;
    using QK_View::Refresh;
    void InitBackground() override;

protected:
    /// The graphics measures in points. False when there is nothing to show, not even the frame.
    virtual bool PaintContents(QK_Graphics& g) = 0;
    /// For PaintContents: the layer without editing aids, through the camera and the view transform of
    /// `fLayerGraphics`.
    void PaintLayer(VexoDoc& doc, VexoLayer& layer, int qualityFlags, float curveTolerance);

    std::unique_ptr<XGraphics> fLayerGraphics;

private:
    void Paint();

    QK_BaseImage fScratch;
};

/// The LDQ_ bits of a picture that is shown to the user as a result.
int PreviewQualityFlags();
