#pragma once

#include <optional>
#include <vector>

#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_rendering.h"

/// Composes the layers of one frame into the options' image, one pass at a time.
class FrameComposer {
public:
    /// Starts on the frame that the document is at. False when memory is short.
    bool Begin(VexoRenderOptions& options);

    /// Those that will be rendered, from the back to the front.
    const std::vector<VexoLayer*>& Layers() const { return fLayers; }

    /// False, with nothing done, when the frame is complete.
    bool RenderABit();

    /// Empties the image, and goes on from the same place.
    void ClearOutput();
    /// That the image's pixels were last touched on another thread, until it is next emptied.
    void SetOutputTouchedElsewhere() { fOutputTouchedElsewhere = true; }

    /// Gives up a layer that is half done.
    void Abandon() { fRendering.reset(); }

private:
    bool AttachGraphics();
    void ChooseLayers();
    void DrawQuickly(VexoLayer& layer);
    void RenderPass(VexoLayer& layer);
    void FinishLayer();
    void ApplyKeptOpacity(const VexoLayer& layer);

    VexoRenderOptions* fOptions = nullptr;
    XGraphics fGraphics;
    QK_BaseImage fCanvas;  ///< The frame and its margin: the size in which layers work.
    QK_BaseImage fScratch;

    std::vector<VexoLayer*> fLayers;
    size_t fLayerIndex = 0;
    bool fOutputTouchedElsewhere = false;
    int fPass = 0;
    std::optional<LayerRendering> fRendering;
};
