#pragma once

class VexoDoc;
class VexoLayer;

/// A panel without its shape would be no panel any more, or would take the artwork above it for its border and mask:
/// neither function below deletes one.
bool IsPanelShape(const VexoLayer& layer);
/// Deletes the layer as one undo step, selects the one below it (or else its group) and refreshes the windows.
/// A document keeps its last top-level layer. Locks are for the caller to check.
void DeleteLayerFromDocument(VexoDoc& doc, VexoLayer& layer);
/// The same within an undo step of the caller's.
void RemoveLayerFromDocument(VexoDoc& doc, VexoLayer& layer);
/// Deletes a page as one undo step, and shows its neighbour: the page before it, or else the one after it. The caller
/// checks that it is not the last page.
void DeletePageFromDocument(VexoDoc& doc, VexoLayer& page);
/// The same for all selected layers; several only in a story, and then never a page. The current panel or page is
/// selected afterwards.
void DeleteSelectedLayers(VexoDoc& doc);

/// Has a particle layer start afresh after its children have changed. Any other layer, or null, is left alone.
void ResetParticles(VexoDoc& doc, VexoLayer* group);
