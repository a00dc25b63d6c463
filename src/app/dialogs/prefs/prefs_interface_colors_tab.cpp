/*
 * Builds the page for the interface's own colours: a theme menu, columns of swatches, sample
 * widgets and the large fonts choice. Picking a theme or pressing Reset ends in ApplyTheme, which
 * sets the colour variables of QK_ColorOps, reloads the swatches from them and redraws the dialog.
 * Single colours are edited through the ColorSwatchTable handed in, so Load and Store here deal
 * only with the large fonts preference.
 */
#include "app/dialogs/prefs/prefs_interface_colors_tab.h"

#include <algorithm>
#include <string>

#include "app/dialogs/prefs/color_swatch_table.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_radio_button.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

// The five themes take 4250 to 4254. A longer menu has to stay below
// ColorSwatchTable::kSwatchChanged, which is 4260, and kResetColors.
enum : int {
    kFirstTheme = 4250,  ///< The themes of the menu follow in its order.
    kResetColors = 4261,
};

// Has to stay first in kThemes, because Reset applies index 0.
constexpr QK_ColorOps::QK_colorTheme kOwnTheme = QK_ColorOps::kThemeDark;
/// In the order of the menu.
constexpr QK_ColorOps::QK_colorTheme kThemes[] = {kOwnTheme, QK_ColorOps::kThemeLightGray, QK_ColorOps::kThemeCharcoal,
                                                  QK_ColorOps::kThemeBlue, QK_ColorOps::kThemeGreen};
constexpr int kThemeMenuWidth = 128;
constexpr int kButtonWidth = 64;
constexpr int kSampleWidth = 64;
constexpr int kScrollBarLength = 128;
/// Six rows of swatches, no taller than the sample widgets beside them, keep the dialog within a 1280 by 800 screen
/// at scale 1.5.
constexpr size_t kSwatchesInAColumn = 6;
constexpr const char* kUseLargeFontsKey = "UseLargeFonts";

}  // namespace

PrefsInterfaceColorsTab::PrefsInterfaceColorsTab(QK_Dialog& dialog, ColorSwatchTable& swatches)
    : PrefsTab(dialog), fSwatches(swatches) {
    fThemeMenu = new QK_PopupMenu(kThemeMenuWidth, false);
    auto* menu = new QK_Menu(AppString("/Dialogs/Preferences/ColorTheme=Color Theme"));
    // Items get consecutive messages, so the labels must match kThemes in number and order: Dark
    // Gray, the third, sends 4252, which Handle turns into index 2, kThemeCharcoal.
    int message = kFirstTheme;
    for (const char* theme : {"/Dialogs/Preferences/Panelvia=Panelvia", "/Dialogs/Preferences/LightGray=Light Gray",
                              "/Dialogs/Preferences/DarkGray=Dark Gray", "/Dialogs/Preferences/BlueGray=Blue Gray",
                              "/Dialogs/Preferences/LightGreen=Light Green"})
        menu->AddItem(AppString(theme), 0, message++);
    fThemeMenu->SetMenu(menu);
    fPage->AddChildWithOptions(fThemeMenu, ALIGN_CENTER);
    fPage->PushH();
    fPage->PushV();
    LayOutSwatches();
    fPage->AddChildWithOptions(new QK_Button(AppString("/Dialogs/Preferences/Reset=Reset"), kResetColors, kButtonWidth),
                               ALIGN_CENTER);
    fPage->Pop();
    LayOutSamples();
    fPage->Pop();
    // Handle has no case for this box. Its state is read when Store runs, so toggling it alone
    // changes no preference.
    fUseLargeFonts = new QK_CheckBox(AppString("/Dialogs/Preferences/UseLargeFonts=Use large fonts"), 0);
    fPage->AddChildWithOptions(fUseLargeFonts, ALIGN_CENTER);
    fPage->AddChildWithOptions(
        new QK_StaticText(
            AppString("/Dialogs/Preferences/RestartApplication=NOTE: Restart Panelvia if you make any changes here.")),
        ALIGN_CENTER);
}

// Registers the variables while laying out, so the colours RestoreTargets brings back are those in
// force when the tab is constructed.
void PrefsInterfaceColorsTab::LayOutSwatches() {
    using C = QK_ColorOps;
    // The name goes into the AppString key and the pointer picks the variable, so the two may
    // differ: ScrollGradient1 edits ThumbGradient1.
    const std::pair<const char*, rgb_color*> swatches[] = {
        {"WindowBackground", &C::WindowBackground},
        {"TabBackground", &C::TabBackground},
        {"TabGradient1", &C::TabGradient1},
        {"TabGradient2", &C::TabGradient2},
        {"BoxOutline", &C::BoxOutline},
        {"BoxGradient1", &C::BoxGradient1},
        {"BoxGradient2", &C::BoxGradient2},
        {"Text", &C::Text},
        {"DisabledText", &C::DisabledText},
        {"EditableText", &C::EditableText},
        {"SelectedText", &C::SelectedText},
        {"TextBackground", &C::TextBackground},
        {"TextHighlight", &C::TextHighlight},
        {"DisabledTextBackground", &C::DisabledTextBackground},
        {"WidgetFill", &C::WidgetFill},
        {"WidgetOutline", &C::WidgetOutline},
        {"WidgetHighlight", &C::WidgetHighlight},
        {"WidgetShadow", &C::WidgetShadow},
        {"WidgetMark", &C::WidgetMark},
        {"ButtonGradient1", &C::ButtonGradient1},
        {"ButtonGradient2", &C::ButtonGradient2},
        {"ScrollGradient1", &C::ThumbGradient1},
        {"ScrollGradient2", &C::ThumbGradient2},
        {"ProgressBackground1", &C::ProgressBackground1},
        {"ProgressBackground2", &C::ProgressBackground2},
        {"ProgressGradient1", &C::ProgressGradient1},
        {"ProgressGradient2", &C::ProgressGradient2},
        {"ToolTipBackground", &C::ToolTipBackground},
        {"HighlightColor", &C::HighlightColor},
        {"Selection", &C::Selection},
    };
    // A theme sets this one too.
    fSwatches.Keep(&C::ScrollViewBackground);
    fPage->PushH();
    // Fills column by column: 30 swatches make five columns, starting at 0, 6, 12, 18 and 24. The
    // min below ends the last column early when the count is no multiple of six, so a 31st swatch
    // would stand alone in a sixth column.
    for (size_t first = 0; first < std::size(swatches); first += kSwatchesInAColumn) {
        fPage->PushV(ALIGN_TOP, 0);
        for (size_t index = first; index < std::min(first + kSwatchesInAColumn, std::size(swatches)); ++index) {
            const auto& [name, target] = swatches[index];
            const std::string key = std::string("/Dialogs/Preferences/Colors/") + name + "=" + name;
            fSwatches.Add(fPage, AppString(key.c_str()), target);
        }
        fPage->Pop();
    }
    fPage->Pop();
}

// Shows the colours on real widgets, some of them disabled so that those colours can be judged
// too. The buttons carry message 0, which Handle leaves alone, so pressing them changes no
// setting.
void PrefsInterfaceColorsTab::LayOutSamples() {
    auto* box = new QK_Box(AppString("/Dialogs/Preferences/SampleWidgets=Sample Widgets"));
    auto* samples = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
    box->AddChild(samples);
    auto* disabledButton = new QK_Button("Disabled", 0);
    disabledButton->Enable(false);
    auto* disabledField = new QK_TextControl(kSampleWidth, "Text control");
    disabledField->Enable(false);
    samples->AddChild(new QK_Button("Button 1", 0));
    samples->AddChild(disabledButton);
    samples->AddChild(new QK_CheckBox("Checkbox", 0));
    samples->AddChild(new QK_RadioButton("Radio button", 0));
    samples->AddChild(new QK_TextControl(kSampleWidth, "Text control"));
    samples->AddChild(disabledField);
    samples->AddChild(new QK_ScrollBar(kScrollBarLength, true, 0));
    fPage->AddChild(box);
}

void PrefsInterfaceColorsTab::Load() {
    fUseLargeFonts->SetValue(QK_App::gApp->Prefs()->GetBool(kUseLargeFontsKey));
}

void PrefsInterfaceColorsTab::Store() {
    QK_App::gApp->Prefs()->Set(kUseLargeFontsKey, fUseLargeFonts->Value());
}

// The index must lie within kThemes; the range test in Handle and the constant 0 for Reset see to
// that.
void PrefsInterfaceColorsTab::ApplyTheme(int theme) {
    QK_ColorOps::SetUIColorTheme(kThemes[theme]);
    // The theme changes the variables without the swatches knowing. Unless they reload here, the
    // next TakeSwatches would write the old colours over the theme.
    fSwatches.ShowTargets();
    fDialog.InitBackground();
    fDialog.Refresh();
}

bool PrefsInterfaceColorsTab::Handle(QK_Message& message) {
    const int code = message.fWhat;
    // The upper limit follows the size of kThemes: with five themes 4254 is the last one taken,
    // and 4255 falls through to return false, telling the caller it was not handled here.
    if (code >= kFirstTheme && code < kFirstTheme + int(std::size(kThemes)))
        ApplyTheme(code - kFirstTheme);
    else if (code == kResetColors)
        ApplyTheme(0);
    else
        return false;
    return true;
}
