/*
 * Draws two lines of caption, the view mode and the presentation mode, into an image that is kept
 * between calls. The constructor measures the widest captions and sizes the image once;
 * IndicatorDisplay then clears and redraws it. A null font marks the indicator as unusable,
 * whether the font or the image could not be had.
 */
#include "app/view/mode_indicator.h"

#include <algorithm>
#include <string>

#include "app/app_host.h"
#include "base/text/app_strings.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"

namespace {

constexpr int kMargin = 10;
constexpr int kLongestName = 50;  ///< In characters.

// Tries the native system font first and then one by name. The result may still be null.
std::unique_ptr<QK_Font> CaptionFont() {
    const QK_String name = QK_Font::GetSystemFontName();
    if (auto font = QK_Font::GetNativeFont(name, 16, QK_Font::kPlain, true))
        return font;
    auto font = QK_Font::CreateFontByName(name + " Regular");
    if (font)
        font->SetPointSize(14, 96);
    return font;
}

QK_String ViewText(int viewMode) {
    const QK_String label = AppString("/ModeIndicator/View=View: ");
    switch (viewMode) {
        case PLIX_VIEW_DIRECTOR: return label + AppString("/ModeIndicator/Director=Director");
        case PLIX_VIEW_CAMERA: return label + AppString("/ModeIndicator/Camera=Camera");
        case PLIX_VIEW_PANEL: return label + AppString("/ModeIndicator/Panel=Panel");
        default: return label;
    }
}

// Counts UTF-8 characters, not bytes: a byte of the form 10xxxxxx continues a character and is
// skipped. A name of 50 characters stays whole. At the first byte of a 51st, the name is cut just
// before it, so no character is split.
QK_String Shortened(std::string_view name) {
    int characters = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool continuesCharacter = (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80;
        if (!continuesCharacter && ++characters > kLongestName)
            return QK_String(name.substr(0, i)) + "...";
    }
    return QK_String(name);
}

// Rounds up: 13 gives 16, while 12 stays 12.
constexpr int NextMultipleOf4(int length) {
    return (length + 3) / 4 * 4;
}

}  // namespace

ModeIndicator::ModeIndicator() : fFont(CaptionFont()), fTextColor(VexoGlobals::GuideCol) {
    if (!fFont)
        return;
    // One letter more than Shortened keeps, plus the dots. The made-up name keeps the image size
    // independent of whichever panel is current.
    const QK_String widestName = " (" + std::string(kLongestName + 1, 'M') + "...)";
    int width = 0;
    for (const QK_String& caption : {ViewText(PLIX_VIEW_DIRECTOR), ViewText(PLIX_VIEW_CAMERA),
                                     ViewText(PLIX_VIEW_PANEL) + widestName, ModeCaption(0), ModeCaption(1)})
        width = std::max(width, fFont->StringWidth(caption));
    // Three lines high for two captions: with lines of 20 the height is 60, and they are drawn at
    // 20 and 40. On failure the font is dropped, so that IndicatorDisplay returns null.
    if (fImage.Initialize(NextMultipleOf4(width + 2 * kMargin), NextMultipleOf4(3 * fFont->LineToLineHeight()), 32) !=
        kResultOk)
        fFont.reset();
}

ModeIndicator::~ModeIndicator() = default;

QK_String ModeIndicator::ViewCaption(int viewMode) {
    const VexoLayer* panel = viewMode == PLIX_VIEW_PANEL ? PlixUtils::CurrentPanel(AppHost::Current().Doc()) : nullptr;
    return panel ? ViewText(viewMode) + " (" + Shortened(panel->Name()) + ")" : ViewText(viewMode);
}

// Any value other than 1 reads as standard.
QK_String ModeIndicator::ModeCaption(int presentation) {
    return QK_String(AppString("/ModeIndicator/Mode=Mode: ")) +
           AppString(presentation == 1 ? "/ModeIndicator/Presentation=Presentation"
                                       : "/ModeIndicator/Standard=Standard");
}

const QK_image* ModeIndicator::IndicatorDisplay(int viewMode, int presentation) {
    if (!fFont)
        return nullptr;
    // The edges of the letters blend with their own colour, and not with black.
    fImage.Clear(rgb_color{fTextColor.r, fTextColor.g, fTextColor.b, 0});
    const int line = fFont->LineToLineHeight();
    fFont->DrawString(fImage, ViewCaption(viewMode), kMargin, fImage.Height() - 2 * line, fTextColor);
    fFont->DrawString(fImage, ModeCaption(presentation), kMargin, fImage.Height() - line, fTextColor);
    return fImage;
}
