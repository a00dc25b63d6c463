#pragma once

#include <memory>

#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"
#include "gfx/image/qk_base_image.h"

class QK_Font;

/// The caption in the corner of an edit view: the view mode, and whether the page is in presentation mode.
class ModeIndicator {
public:
    ModeIndicator();
    ~ModeIndicator();

    /// `viewMode` is a PlixViewModeID, and `presentation` is 1 for that mode. The image, one pixel to a point, lasts
    /// until the next call. Null when there is no font.
    const QK_image* IndicatorDisplay(int viewMode, int presentation);

    /// The two lines. The panel view names the current panel of the main window's document.
    static QK_String ViewCaption(int viewMode);
    static QK_String ModeCaption(int presentation);

private:
    std::unique_ptr<QK_Font> fFont;
    QK_BaseImage fImage;  ///< Large enough for the longest caption.
    rgb_color fTextColor;
};
