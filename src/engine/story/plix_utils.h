#pragma once

#include "base/math/qk_bbox.h"

class VexoLayer;

/// Reads and changes a document as a story of pages, panels and floaters.
class PlixUtils {
public:
    static bool IsPanel(const VexoLayer* layer);
    static QK_BBox PanelBounds(const VexoLayer* panel);
};
