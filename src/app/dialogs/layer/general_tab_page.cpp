// The Scene and Default Panel Style boxes of a page.

#include "app/dialogs/form/dialog_form.h"
#include "app/dialogs/layer/brush_pad.h"
#include "app/dialogs/layer/general_tab.h"
#include "app/dialogs/layer_dlog.h"
#include "base/text/app_strings.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/story/scene_style.h"
#include "engine/story/shown_page.h"
#include "engine/story/story_settings.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_divider.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kFieldWidth = 64;

// Adapts the pointer test to the reference that ForEach hands over. The writers below pass it so
// that a selected layer which is not a page is left alone.
bool IsPage(VexoLayer& layer) {
    return PlixUtils::IsPage(&layer);
}

}  // namespace

// Only builds the controls: FillPage gives them their values, BindPage ties them to the selected
// pages and EnablePage sets which of them can be used.
void GeneralTab::AddScene(QK_LayoutView& row) {
    QK_LayoutView* column = &DialogForm::AddSection(row, AppString("/Dialogs/LayerSettings/GeneralTab/Scene=Scene"));
    fPresentation =
        new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/PresentationMode=Presentation mode"), 0);
    column->AddChild(fPresentation);
    column->AddChildWithOptions(new QK_Divider(false), ALIGN_FILL);
    column->AddChild(new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/SceneDuration=Scene duration")));
    column->PushH(ALIGN_CENTER);
    fPageAutomatic =
        new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/Automatic=Automatic"), LayerDlog::kStorySwitch);
    fPageDuration = NewIntField(kFieldWidth);
    column->AddChild(fPageAutomatic);
    column->AddChild(fPageDuration);
    column->Pop();
    column->AddChildWithOptions(new QK_Divider(false), ALIGN_FILL);
    column->PushH(ALIGN_CENTER);
    column->AddChild(
        new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/SceneBackgroundColor=Scene background color:")));
    fBackground = new QK_ColorSwatch(VexoGlobals::ProjBackCol, 0, true);
    // The swatch keeps its own width and takes the common widget height, so that it lines up with
    // its label in the centred row.
    SetSize(*fBackground, fBackground->Width(), QK_BaseWidget::BaseWidgetHeight());
    column->AddChild(fBackground);
    column->Pop();
}

void GeneralTab::AddDefaultPanelStyle(QK_LayoutView& page) {
    // This copy of the primary layer's style belongs to the dialog. EditSceneStyleBrush changes it
    // in place, while the pages get their styles through EditPageStyle.
    fSceneStyle = PlixUtils::PageStyle(Primary());
    QK_LayoutView* column = &DialogForm::AddSection(
        page, AppString("/Dialogs/LayerSettings/GeneralTab/DefaultPanelStyle=Default Panel Style"));
    column->PushH(ALIGN_TOP, 16);
    AddStyleRows(*column, fStyleFill, fStyleFillColor, fStyleStroke, fStyleStrokeColor, fStyleStrokeWidth);
    // The pad gets a raw pointer into fSceneStyle, which keeps ownership. Replacing fSceneStyle
    // while the pad exists would leave that pointer behind.
    fSceneStylePad = new SceneStyleBrushPad(fSceneStyle->fPanelStyle.get(), LayerDlog::kSceneStylePad);
    column->AddChildWithOptions(fSceneStylePad, ALIGN_RIGHT);
    column->Pop();
}

void GeneralTab::SetPageEndingMenu(QK_PopupMenu* menu) {
    // The popup is built by the HTML export tab, but its value is filled and written here. Its
    // item codes are kFirstPageEnding plus the ending, so subtracting that base gives the ending
    // back: the third item, kFirstPageEnding + 2, yields 2.
    fPageEnding = menu;
    fBindings.Bind<int>([this] { return fPageEnding->Menu()->FirstCheckedMsg() - LayerDlog::kFirstPageEnding; },
                        [this](const int& ending) {
                            // A code outside the known endings is dropped, so a menu answer that
                            // matches no ending leaves the pages as they are.
                            if (ending >= kPageEndingContinue && ending <= kPageEndingRestart)
                                ForEach(IsPage, [&](VexoLayer& page) { PlixUtils::SetPageEnding(&page, ending); });
                        });
}

void GeneralTab::BindPage() {
    fBindings.Bind<bool>([this] { return fPresentation->Value(); },
                         [this](const bool& on) {
                             ForEach(IsPage, [&](VexoLayer& page) { PlixUtils::SetPagePresentationMode(&page, on); });
                         });
    // An automatic duration is passed on as 0 frames, in line with FillPage, which takes a stored
    // value below 1 as automatic. With 48 in the field, the ticked box gives {true, 0} and the
    // cleared box {false, 48}.
    fBindings.Bind<ShownDuration>(
        [this] {
            const bool automatic = fPageAutomatic->Value();
            return ShownDuration{automatic, automatic ? 0 : fPageDuration->IntValue()};
        },
        [this](const ShownDuration& duration) {
            ForEach(IsPage, [&](VexoLayer& page) { PlixUtils::SetPageDuration(&page, duration.frames); });
        });
    // Each style setting has its own binding and changes one member of each page's own style.
    // Selected pages that differ in other members therefore keep those differences.
    fBindings.Bind<bool>([this] { return fStyleFill->Value(); },
                         [this](const bool& on) {
                             ForEach(IsPage, [&](VexoLayer& page) {
                                 EditPageStyle(page, [&](SceneStyle& style) { style.fPanelFill = on; });
                             });
                         });
    fBindings.Bind<bool>([this] { return fStyleStroke->Value(); },
                         [this](const bool& on) {
                             ForEach(IsPage, [&](VexoLayer& page) {
                                 EditPageStyle(page, [&](SceneStyle& style) { style.fPanelStroke = on; });
                             });
                         });
    fBindings.Bind<int>(
        [this] { return fStyleStrokeWidth->IntValue(); },
        [this](const int& pixels) {
            ForEach(IsPage, [&](VexoLayer& page) {
                // The width is stored as a fraction of Height(), not in pixels. With a height of
                // 1200, 6 pixels become 0.005, and FillPage turns 0.005 back into 6.
                EditPageStyle(page, [&](SceneStyle& style) { style.fPanelStrokeWidth = float(pixels) / Height(); });
            });
        });
    fBindings.Bind<rgb_color>(
        [this] { return fStyleFillColor->Value(); },
        [this](const rgb_color& color) {
            ForEach(IsPage, [&](VexoLayer& page) {
                // The colour is set at frame 0, the same frame FillPage reads for the swatch.
                EditPageStyle(page, [&](SceneStyle& style) { style.fPanelStyle->fFillCol.SetValue(0, color); });
            });
        });
    fBindings.Bind<rgb_color>(
        [this] { return fStyleStrokeColor->Value(); },
        [this](const rgb_color& color) {
            ForEach(IsPage, [&](VexoLayer& page) {
                EditPageStyle(page, [&](SceneStyle& style) { style.fPanelStyle->fLineCol.SetValue(0, color); });
            });
        });
    // The brush chosen with the pad is kept in the working copy until now.
    if (fSceneStyle)
        fBindings.Bind<StyleBrush>([this] { return StyleBrush::Of(*fSceneStyle->fPanelStyle); },
                                   [this](const StyleBrush& brush) {
                                       ForEach(IsPage, [&](VexoLayer& page) {
                                           // The brush goes into the style that EditPageStyle has
                                           // just read from this page. Storing fSceneStyle itself
                                           // would overwrite the page's other style settings with
                                           // those of the primary layer.
                                           EditPageStyle(page,
                                                         [&](SceneStyle& style) { brush.PutInto(*style.fPanelStyle); });
                                       });
                                   });
    fBindings.Bind<rgb_color>([this] { return fBackground->Value(); },
                              [this](const rgb_color& color) {
                                  ForEach(IsPage,
                                          [&](VexoLayer& page) { PlixUtils::SetPageBackgroundColor(&page, color); });
                              });
}

// Changes only the dialog's copy of the style; the last but one binding in BindPage carries the
// brush to the pages.
void GeneralTab::EditSceneStyleBrush() {
    if (!fSceneStyle)
        return;
    M_Style& style = *fSceneStyle->fPanelStyle;
    // An empty result means no brush was chosen, and then neither the style nor the pad is
    // touched.
    if (const std::optional<StyleBrush> chosen = ChooseStyleBrush(StyleBrush::Of(style), fDialog.Window())) {
        chosen->PutInto(style);
        fSceneStylePad->Redraw();
    }
}

// Reads a page's style, lets the caller change it and stores it again. PageStyle hands over an
// object owned here, so without SetPageStyle the edit would be lost on return.
void GeneralTab::EditPageStyle(VexoLayer& page, const std::function<void(SceneStyle&)>& edit) {
    const std::unique_ptr<SceneStyle> style = PlixUtils::PageStyle(&page);
    if (!style)
        return;
    edit(*style);
    PlixUtils::SetPageStyle(&page, *style);
    // The page is noted only once its style has been stored; a page without a style returns
    // earlier and is not noted.
    fRestyledPages.insert(&page);
}

void GeneralTab::FillPage() {
    VexoLayer* page = fPage;
    fPresentation->SetValue(PlixUtils::IsPageInPresentationMode(page));
    // The popup comes from another tab through SetPageEndingMenu, so there may be none to fill.
    if (fPageEnding) {
        // The binding reads the first checked item, so old checks must go first. If item 0 stayed
        // checked while ending 2 was set, the menu would read as ending 0.
        fPageEnding->Menu()->UncheckAll();
        fPageEnding->Menu()->SetChecked(LayerDlog::kFirstPageEnding + PlixUtils::PageEnding(page), true);
        fPageEnding->Redraw();
    }
    // The stored value decides whether the box is ticked, not the number shown, because the field
    // displays a length for an automatic page too.
    const bool automatic = page->Metadata()->GetInt(kPageDurationKey) < 1;
    fPageDuration->SetValue(ShownPageDuration(page));
    fPageAutomatic->SetValue(automatic);
    fPageDuration->Enable(!automatic);
    if (fSceneStyle) {
        fStyleFill->SetValue(fSceneStyle->fPanelFill);
        fStyleFillColor->SetValue(fSceneStyle->fPanelStyle->fFillCol.GetValue(0));
        fStyleStroke->SetValue(fSceneStyle->fPanelStroke);
        fStyleStrokeColor->SetValue(fSceneStyle->fPanelStyle->fLineCol.GetValue(0));
        fStyleStrokeWidth->SetValue(RoundToPixels(fSceneStyle->fPanelStrokeWidth * Height()));
    }
    fBackground->SetValue(PlixUtils::PageBackgroundColor(page));
}

// Goes by the check boxes as they stand now rather than by the stored page, so a switch just
// clicked takes effect before anything is written.
void GeneralTab::EnablePage() {
    fPageDuration->Enable(!fPageAutomatic->Value());
    fStyleFillColor->Enable(fStyleFill->Value());
    // The stroke switch governs the brush pad as well as colour and width, since the brush belongs
    // to the line and not to the fill.
    for (QK_View* control : {static_cast<QK_View*>(fStyleStrokeColor), static_cast<QK_View*>(fStyleStrokeWidth),
                             static_cast<QK_View*>(fSceneStylePad)})
        control->Enable(fStyleStroke->Value());
}
