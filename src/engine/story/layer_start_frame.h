#pragma once

class VexoDoc;
class VexoLayer;

/// The document frame at which the layer's own frame 0 plays.
int LayerStartFrame(const VexoLayer& layer);

/// The document frame at which the layer's page starts: 0 while the page is edited, or where playing lays the page.
/// What starts afresh at a document's first frame starts there, so that a page shows the same however it is played.
int PageStartFrame(const VexoLayer& layer);

/// Makes every selected layer that is neither a page nor locked start at `frame`, whatever its parents' offsets, with
/// one undo step each, and marks the document changed. A layer whose action is being edited keeps its timing.
void SetSelectedLayersStartFrame(VexoDoc& doc, int frame);
