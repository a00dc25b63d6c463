#include "app/dialogs/layer/text_tab.h"

#include <tuple>

#include "app/dialogs/layer_dlog.h"
#include "app/dialogs/text_options_view.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/window/qk_layout_view.h"

namespace {

using P = InsertTextParams;

/// Every member but the text, which is taken whenever it was edited.
constexpr auto kCopiedMembers = std::tuple{&P::fFontIndex,
                                           &P::fFontName,
                                           &P::fJustification,
                                           &P::fFill,
                                           &P::fStroke,
                                           &P::fOneShape,
                                           &P::fCenterH,
                                           &P::fLineCol,
                                           &P::fFillCol,
                                           &P::fLineWidth,
                                           &P::fLeading,
                                           &P::fKerning,
                                           &P::fMakeLayer,
                                           &P::fBalloonStyle,
                                           &P::fBalloonFill,
                                           &P::fBalloonStroke,
                                           &P::fBalloonSize,
                                           &P::fBalloonLineWidth,
                                           &P::fBalloonLineCol,
                                           &P::fBalloonFillCol,
                                           &P::fBalloonSizeProportional,
                                           &P::fBalloonPoses,
                                           &P::fTextSize,
                                           &P::fBalloonFlipV,
                                           &P::fBalloonFlipH,
                                           &P::fSpareFlag,
                                           &P::fInheritedStyleName,
                                           &P::fInheritedStyleName2};

/// Whether the layer holds the settings shown, in what a document keeps of them. The rest comes from the template
/// when a layer is made again from its saved form, as taking the preview back does.
bool KeepsShownSettings(InsertTextParams layer, const InsertTextParams& shown) {
    layer.fFontIndex = shown.fFontIndex;
    layer.fOneShape = shown.fOneShape;
    layer.fCenterH = shown.fCenterH;
    layer.fMakeLayer = shown.fMakeLayer;
    layer.fSpareFlag = shown.fSpareFlag;
    return layer == shown;
}

}  // namespace

TextTab::TextTab(LayerDlog& dialog) : LayerTab(dialog), fText(static_cast<TextLayer*>(dialog.ShownLayer())) {}

const char* TextTab::CopyAllLabel() const {
    return "/Dialogs/LayerSettings/TextTab/CopyAllSettingsToOtherLayers=Copy all Text settings to other selected "
           "layers "
           "(except Text)";
}

bool TextTab::MergeTextParams(InsertTextParams& target, const InsertTextParams& edited, const InsertTextParams& shown,
                              bool copyAll) {
    bool took = false;
    std::apply(
        [&](auto... members) {
            // The view keeps a width it shows rounded as it was, so what the user left alone compares equal.
            ((copyAll || !(edited.*members == shown.*members) ? (target.*members = edited.*members, took = true)
                                                              : false),
             ...);
        },
        kCopiedMembers);
    if (edited.fText != shown.fText) {
        target.fText = edited.fText;
        took = true;
    }
    return took;
}

void TextTab::AddControls(QK_LayoutView& page) {
    // The view starts from the layer's settings.
    VexoGlobals::InsertText = fText->TextParams();
    fView = new TextOptionsView(Doc(), fText, true, false);
    page.AddChild(fView);
}

void TextTab::Fill() {
    // The dialog fills its tabs again at every refresh of the interface, as when the view takes its preview back on
    // losing the focus to one of its own pop-up menus. While the layer keeps the settings shown, what the user changed
    // and has not applied stays in the view.
    const bool keepsView = fFilled && KeepsShownSettings(fText->TextParams(), fShown);
    fFilled = true;
    fShown = fText->TextParams();
    if (keepsView)
        return;
    VexoGlobals::InsertText = fShown;
    fView->UpdateData(false);
    fView->StoreGlobals();
}

int TextTab::AfterStore() {
    fView->UpdateData(true);
    const InsertTextParams edited = VexoGlobals::InsertText;
    int written = 0;
    ForEach([](VexoLayer& layer) { return layer.LayerType() == LT_TEXT; },
            [&](VexoLayer& layer) {
                auto& text = static_cast<TextLayer&>(layer);
                InsertTextParams merged = text.TextParams();
                if (MergeTextParams(merged, edited, fShown, CopiesAll())) {
                    PlixUtils::ReplaceTextParams(text, merged);
                    ++written;
                }
            });
    fShown = edited;
    fView->StoreGlobals();
    return written;
}

void TextTab::EnablePreview(bool on) {
    fView->EnablePreview(on);
}

void TextTab::ResetFocus() {
    fView->ResetFocus();
}
