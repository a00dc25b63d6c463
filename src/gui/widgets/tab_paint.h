#pragma once

// What the tab view and the tab bar share. A tab's rectangle is its outline: it starts in row 1, ends just above the
// line under the tabs, and has its side edges in common with its neighbours.

#include "base/math/qk_rect.h"
#include "base/math/rgb_color.h"

class QK_Graphics;
class QK_View;

/// The row of the line under the tabs.
int TabHeight();
/// From the left edge of a tab with this label to that of the next.
int TabPitch(const char* label);
QK_Rect TabRectAt(int left, int pitch);

/// The view's context, cleared to a colour and with the tabs' font; null when nothing of the view shows.
QK_Graphics* BeginTabPainting(QK_View& view, rgb_color background);
/// Its lower corners reach below the row, for what lies there to cover.
void PaintTabPlate(QK_Graphics* g, const QK_Rect& tab, bool active);
/// Opens the line under the active tab.
void PaintTabSeam(QK_Graphics* g, const QK_Rect& tab);
/// Takes the focus from whichever view of the layer has it. False when `view` has not survived that.
bool ClearLayerFocus(QK_View& view);
