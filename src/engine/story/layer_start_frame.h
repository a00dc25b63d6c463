#pragma once

class VexoDoc;
class VexoLayer;

/// The document frame at which the layer's own frame 0 plays.
int LayerStartFrame(const VexoLayer& layer);

/// Makes every selected layer that is neither a page nor locked start at `frame`, whatever its parents' offsets, with
/// one undo step each, and marks the document changed. A layer whose action is being edited keeps its timing.
void SetSelectedLayersStartFrame(VexoDoc& doc, int frame);
