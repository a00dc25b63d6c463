#pragma once

#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"

/// Everything that describes one piece of inserted text and the word balloon around it.
struct InsertTextParams {
    enum Justification { kLeft, kCenter, kRight };

    int fFontIndex = 0;  ///< The choice in the font list. The text builder goes by fFontName.
    QK_String fFontName;
    QK_String fText;
    int fJustification = kCenter;
    bool fFill = true;
    bool fStroke = false;
    bool fOneShape = true;  ///< One shape for the whole text, rather than one for each glyph.
    bool fCenterH = true;
    rgb_color fLineCol = {255, 255, 255, 255};
    rgb_color fFillCol = {0, 0, 0, 255};
    float fLineWidth = 1.0f / 243;  ///< Document units.
    int fLeading = 0;               ///< Extra line spacing, in percent of the line height.
    int fKerning = 0;               ///< Percent.
    bool fMakeLayer = false;

    QK_String fBalloonStyle;   ///< The balloon's file name without its extension; empty for no balloon.
    bool fBalloonFill = true;  ///< fBalloonFillCol overrides the balloon's own colour.
    bool fBalloonStroke = true;
    int fBalloonSize = 105;  ///< Percent of the fitted size.
    float fBalloonLineWidth = 1.0f / 243;
    rgb_color fBalloonLineCol = {0, 0, 0, 255};
    rgb_color fBalloonFillCol = {255, 255, 255, 255};
    bool fBalloonSizeProportional = true;
    QK_String fBalloonPoses;  ///< Pose names and values in turn, each followed by a tab.

    int fTextSize = 60;  ///< Percent.
    bool fBalloonFlipV = false;
    bool fBalloonFlipH = false;
    bool fSpareFlag = true;
    QK_String fInheritedStyleName;
    QK_String fInheritedStyleName2;

    bool operator==(const InsertTextParams&) const = default;
};
