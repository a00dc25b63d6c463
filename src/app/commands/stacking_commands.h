#pragma once

class VexoDoc;
class VexoLayer;

/// Moves a child of a page or panel in the stacking order, as one undo step. `code` is one of Msg::BringToFront,
/// MoveUp, MoveDown and SendToBack.
void MoveLayer(VexoDoc& doc, VexoLayer* layer, int code);
