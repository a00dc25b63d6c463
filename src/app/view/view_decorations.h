#pragma once

#include "base/math/qk_rect.h"

class QK_Graphics;
class VexoDoc;
class XGraphics;

/// The grid, the guides and the camera's frame, as the view mode has them.
void DrawViewDecorations(XGraphics& g, VexoDoc& doc);

/// The shape that the selected segments of the selected vector layer would make, in the transform that `g` has.
void DrawSelectionAsShape(XGraphics& g, VexoDoc& doc);

/// From the top left to the bottom right corner of the document's frame, in points.
QK_Rect FrameOnScreen(const QK_Graphics& g, const VexoDoc& doc);
