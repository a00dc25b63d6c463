/*
 * Builds the text options and keeps their controls in step: text, fill, stroke and font, and a
 * word balloon with a slider for each usable pose. The settings in VexoGlobals::InsertText are the
 * shared state from which swatches, widths and the balloon style are read. The constructor lists
 * the balloon styles, builds the left and then the right column, fills the font list and only then
 * enables or disables controls. Menu items and pose controls are tied to their data by message
 * code, a first code plus an index, so the lists behind them have to keep their order while the
 * controls exist.
 */
#include "app/dialogs/text_options_view.h"

#include <algorithm>
#include <cstdio>

#include "base/io/qk_file_stream.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "engine/document/document_codes.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/text/qk_word_balloon.h"
#include "engine/layer/text/text_layer.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_scrolling_view.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_text_list.h"
#include "gui/window/qk_screen.h"

namespace {

constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);
constexpr int kLeftWidth = 230;
constexpr int kFontListWidth = 220;
constexpr int kSwatchWidth = 48;
constexpr int kNumberWidth = 48;
constexpr int kJustificationWidth = 108;
constexpr int kTextSliderLength = 120;
constexpr int kSizeSliderLength = 150;
constexpr int kPoseSliderLength = 130;
constexpr int kPoseFieldWidth = 40;  ///< Narrower than the others, so that a pose row fits beside the scroll bar.
constexpr int kPoseScrollerHeight = 194;
constexpr int kHintScreenHeight = 768;  ///< Smaller screens have no room for the hint.
constexpr unsigned kScrollBoth = SCROLL_BOTH;

// The argument holds the localisation key and the default text, joined by an equals sign, as in
// "/Dialogs/InsertText/Width=Width".
QK_StaticText* Label(const char* keyAndDefault) {
    return new QK_StaticText(AppString(keyAndDefault));
}

QK_TextControl* WidthField(int code) {
    auto* field = new QK_TextControl(kNumberWidth, "00.000", code, FIELD_UFLOAT);
    // The wheel moves the width in whole steps, although the field itself takes decimals.
    field->SetWheelInc(1);
    field->SetWheelInteger(true);
    return field;
}

QK_ColorSwatch* Swatch(rgb_color color, int code) {
    auto* swatch = new QK_ColorSwatch(color, code, true);
    swatch->SetShapeForced(kSwatchWidth, QK_BaseWidget::WidgetHeight());
    return swatch;
}

/// The pose names as the balloon documents spell them, with their localisation keys.
constexpr const char* kPoseNames[][2] = {
    {"No Tail", "/Dialogs/InsertText/PoseNoTail=No Tail"},
    {"Standard In Medium", "/Dialogs/InsertText/PoseStandardInMedium=Standard In Medium"},
    {"Standard In Extra Short", "/Dialogs/InsertText/PoseStandardInExtraShort=Standard In Extra Short"},
    {"Standard In Extra Long", "/Dialogs/InsertText/PoseStandardInExtraLong=Standard In Extra Long"},
    {"Standard Thick", "/Dialogs/InsertText/PoseStandardThick=Standard Thick"},
    {"Standard Out", "/Dialogs/InsertText/PoseStandardOut=Standard Out"},
    {"Standard Out Short", "/Dialogs/InsertText/PoseStandardOutShort=Standard Out Short"},
    {"Standard In Medium 02", "/Dialogs/InsertText/PoseStandardInMedium02=Standard In Medium 02"},
    {"Standard Out Medium", "/Dialogs/InsertText/PoseStandardOutMedium=Standard Out Medium"},
    {"Standard Out Thick", "/Dialogs/InsertText/PoseStandardOutThick=Standard Out Thick"},
    {"Standard Out Extra Long", "/Dialogs/InsertText/PoseStandardOutExtraLong=Standard Out Extra Long"},
    {"Standard Side Medium", "/Dialogs/InsertText/PoseStandardSideMedium=Standard Side Medium"},
    {"Straight", "/Dialogs/InsertText/PoseStraight=Straight"},
    {"Straight Out Long", "/Dialogs/InsertText/PoseStraightOutLong=Straight Out Long"},
    {"Straight Side Medium", "/Dialogs/InsertText/PoseStraightSideMedium=Straight Side Medium"},
    {"Straight Side Long", "/Dialogs/InsertText/PoseStraightSideLong=Straight Side Long"},
    {"Straight In", "/Dialogs/InsertText/PoseStraightIn=Straight In"},
    {"Straight In Long", "/Dialogs/InsertText/PoseStraightInLong=Straight In Long"},
    {"Middle Medium", "/Dialogs/InsertText/PoseMiddleMedium=Middle Medium"},
    {"Middle Long", "/Dialogs/InsertText/PoseMiddleLong=Middle Long"},
    {"Middle In long", "/Dialogs/InsertText/PoseMiddleInLong=Middle In Long"},
    {"Middle Out Long", "/Dialogs/InsertText/PoseMiddleOutLong=Middle Out Long"},
    {"Midddle In Short", "/Dialogs/InsertText/PoseMiddleInShort=Middle In Short"},
    {"Middle Out Short", "/Dialogs/InsertText/PoseMiddleOutShort=Middle Out Short"},
    {"Hook In", "/Dialogs/InsertText/PoseHookIn=Hook In"},
    {"Wavy Out Medium", "/Dialogs/InsertText/PoseWavyOutMedium=Wavy Out Medium"},
    {"Wavy Out Long", "/Dialogs/InsertText/PoseWavyOutLong=Wavy Out Long"},
    {"Wavy Out Extra Long", "/Dialogs/InsertText/PoseWavyOutExtraLong=Wavy Out Extra Long"},
    {"Wavy Side Long", "/Dialogs/InsertText/PoseWavySideLong=Wavy Side Long"},
};

/// The first layer of a balloon document, with its poses; null when the style has no usable document.
std::unique_ptr<VexoDoc> ReadBalloon(const QK_Path& path) {
    // InitPoseControls passes an empty path when no style is set, and it ends here before a file
    // is opened.
    if (path.IsEmpty() || path.Type() != kDocumentMimeType)
        return nullptr;
    QK_FileStream stream;
    if (stream.Open(path, true) != kResultOk)
        return nullptr;
    // The stream is closed when this function returns but the document lives on, so reading has to
    // be complete once the constructor is done.
    auto balloon = std::make_unique<VexoDoc>(&stream);
    // The order matters: layers are counted only in a document that is not corrupt, and Layer(0)
    // is asked for only when there is one.
    if (balloon->IsCorrupt() || balloon->CountLayers() == 0 || balloon->Layer(0)->CountPoses() == 0)
        return nullptr;
    return balloon;
}

}  // namespace

TextOptionsView::TextOptionsView(VexoDoc* doc, TextLayer* layer, bool layerOnly, bool forceLayer)
    : QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin),
      fDoc(doc),
      fLayer(layer),
      fExistingLayer(layer != nullptr),
      fExisting(layer),
      fLayerOnly(layerOnly),
      fForceLayer(forceLayer),
      fActivationWatch(this, NOTIFY_WINDOW_ACTIVATION),
      fMenuCommandWatch(this, NOTIFY_MENU_COMMAND) {
    StoreGlobals();
    // Has to be filled before BuildLeftColumn, which makes one menu item for each style and
    // numbers it by its index here.
    fStyles = ListBalloonStyles({QK_WordBalloon::BalloonsDir(true), QK_WordBalloon::BalloonsDir(false)});

    if (QK_Screen::MainScreenSafeBounds().Height() >= kHintScreenHeight)
        AddChild(
            Label("/Dialogs/InsertText/PreviewOnArtboard=Text is previewed on the artboard while this window is "
                  "selected"));
    // One row holds both columns. Each column is closed by its own Pop, and the last Pop closes
    // the row.
    PushH();
    PushV();
    BuildLeftColumn();
    Pop();
    PushV();
    BuildRightColumn();
    Pop();
    Pop();
    FillFontList();
    // Comes last because it reads check boxes and the balloon menu from both columns.
    UpdateControls();
}

// A view that goes away while its transaction is still open takes the preview back, so that the
// preview does not stay behind in the document.
TextOptionsView::~TextOptionsView() {
    if (fTransactionOpen)
        UndoPreview();
}

// Creates both controls and hands them back through the reference parameters. The range is given
// to the slider only; the field takes any integer here, so its bounds have to be kept elsewhere.
// Slider and field have separate codes, which lets the handler tell which of the two the user
// moved.
void TextOptionsView::AddSliderRow(QK_Slider*& slider, QK_TextControl*& field, int sliderCode, int fieldCode, int min,
                                   int max, int length) {
    slider = new QK_Slider(length, false, false, sliderCode);
    slider->SetRange(min, max);
    slider->SetConstantMessages(true);
    field = new QK_TextControl(kNumberWidth, "000", fieldCode, FIELD_INT);
    PushH();
    AddChildWithOptions(slider, ALIGN_CENTER);
    AddChildWithOptions(field, ALIGN_CENTER);
    AddChildWithOptions(new QK_StaticText("%"), ALIGN_CENTER);
    Pop();
}

void TextOptionsView::BuildLeftColumn() {
    const int lineHeight = QK_BaseWidget::WidgetHeight();
    AddChild(Label("/Dialogs/InsertText/Text=Enter text:"));
    fText = new QK_TextControl(kLeftWidth, "", kTextOrFont, FIELD_MULTILINE);
    fText->SetShapeForced(kLeftWidth, 3 * lineHeight);
    fText->SetConstantMessages(true);
    AddChild(fText);

    // A row of two columns, check boxes on the left and swatches on the right. The stroke's entry
    // on the right is itself a row, which also holds the width field.
    PushH();
    PushV();
    fFill = new QK_CheckBox(AppString("/Dialogs/InsertText/Fill=Fill"), kFill);
    fStroke = new QK_CheckBox(AppString("/Dialogs/InsertText/Stroke=Stroke"), kStroke);
    AddChild(fFill);
    AddChild(fStroke);
    Pop();
    PushV();
    fFillColor = Swatch(VexoGlobals::InsertText.fFillCol, kFillColor);
    AddChild(fFillColor);
    PushH();
    fLineColor = Swatch(VexoGlobals::InsertText.fLineCol, kLineColor);
    fLineWidth = WidthField(kLineWidth);
    AddChildWithOptions(fLineColor, ALIGN_CENTER);
    AddChildWithOptions(Label("/Dialogs/InsertText/Width=Width"), ALIGN_CENTER);
    AddChildWithOptions(fLineWidth, ALIGN_CENTER);
    Pop();
    Pop();
    Pop();

    auto* justification = new QK_Menu("Text Justification");
    justification->AddItem(AppString("/Menus/TextJustification/Left=Left"), 0, kJustifyLeft);
    justification->AddItem(AppString("/Menus/TextJustification/Center=Center"), 0, kJustifyLeft + 1);
    justification->AddItem(AppString("/Menus/TextJustification/Right=Right"), 0, kJustifyLeft + 2);
    // The checked item is found by adding the enum value to kJustifyLeft, so the three items above
    // have to stand in the order of the enum.
    justification->SetChecked(kJustifyLeft + int(InsertTextParams::kCenter), true);
    fJustification = new QK_PopupMenu(kJustificationWidth, true);
    fJustification->SetMenu(justification);
    PushH();
    AddChildWithOptions(Label("/Dialogs/InsertText/Justification=Justification"), ALIGN_CENTER);
    AddChildWithOptions(fJustification, ALIGN_CENTER);
    Pop();

    // With fLayerOnly neither box is created, so code that uses fOneShape or fMakeLayer has to
    // check fLayerOnly first.
    if (!fLayerOnly) {
        fOneShape = new QK_CheckBox(AppString("/Dialogs/InsertText/CreateOneShape=Create one shape"), 0);
        fMakeLayer = new QK_CheckBox(AppString("/Dialogs/InsertText/CreateTextLayer=Create text layer"), kMakeLayer);
        PushH();
        AddChild(fOneShape);
        AddChild(fMakeLayer);
        Pop();
    }

    PushH();
    PushV();
    for (const char* label : {"/Dialogs/InsertText/TextScale=Scale", "/Dialogs/InsertText/Leading=Leading",
                              "/Dialogs/InsertText/Kerning=Kerning"}) {
        auto* text = Label(label);
        // Each label is as high as a widget, so that it stands level with its slider row in the
        // column beside it.
        text->SetShapeForced(text->Frame().Width(), lineHeight);
        AddChild(text);
    }
    Pop();
    PushV();
    // The scale slider starts at 10 and so cannot shrink the text to nothing, while leading and
    // kerning run to both sides of 0.
    AddSliderRow(fScaleSlider, fScaleField, kScaleSlider, kScaleField, 10, 500, kTextSliderLength);
    AddSliderRow(fLeadingSlider, fLeadingField, kLeadingSlider, kLeadingField, -500, 500, kTextSliderLength);
    AddSliderRow(fKerningSlider, fKerningField, kKerningSlider, kKerningField, -200, 200, kTextSliderLength);
    Pop();
    Pop();

    AddPadding(2);
    AddChild(Label("/Dialogs/InsertText/BalloonType=Select word balloon type:"));
    auto* balloons = new QK_Menu("Balloon Style");
    balloons->AddItem(AppString("/Menus/BalloonStyle/None=<none>"), 0, kNoBalloon);
    balloons->AddDivider();
    // The code carries the index: the style at fStyles[2] gets kFirstBalloon + 2, and subtracting
    // kFirstBalloon leads back to it. The entry for no balloon has a code of its own outside this
    // count.
    for (int index = 0; index < int(fStyles.size()); ++index)
        balloons->AddItem(fStyles[index].fDisplayName, 0, kFirstBalloon + index);
    balloons->SetChecked(kNoBalloon, true);
    fBalloonMenu = new QK_PopupMenu(kLeftWidth, true);
    fBalloonMenu->SetMenu(balloons);
    AddChild(fBalloonMenu);

    // Stays empty here; InitPoseControls fills it for the chosen balloon style.
    fPoseScroller = new QK_ScrollingView(kLeftWidth, kPoseScrollerHeight, FOLLOW_LEFT_TOP, kScrollBoth);
    AddChild(fPoseScroller);
}

void TextOptionsView::BuildRightColumn() {
    const int lineHeight = QK_BaseWidget::WidgetHeight();
    AddChild(Label("/Dialogs/InsertText/SelectFont=Select font:"));
    fFontFilter = new QK_TextControl(kFontListWidth, "", kFontFilter, FIELD_TEXT);
    fFontFilter->SetConstantMessages(true);
    AddChild(fFontFilter);
    fFontList = new QK_TextList(kTextOrFont);
    // Filter and list share a fixed total height. With a filter 22 high the list gets 236, or 214
    // with fLayerOnly, where the left column lacks its row of two check boxes.
    const int listHeight = (fLayerOnly ? 236 : 258) - fFontFilter->Frame().Height();
    fFontList->SetShapeForced(kFontListWidth, listHeight);
    AddChild(fFontList);

    // Truncated to whole pixels, this is just under one line: a line height of 24 gives 23.
    AddPadding(int(3 * lineHeight * 0.33f));
    AddChild(Label("/Dialogs/InsertText/BalloonSettings=Balloon settings:"));
    PushH();
    PushV();
    fBalloonFill = new QK_CheckBox(AppString("/Dialogs/InsertText/BalloonFill=Custom fill"), kBalloonFill);
    fBalloonStroke = new QK_CheckBox(AppString("/Dialogs/InsertText/BalloonStroke=Custom stroke"), kBalloonStroke);
    AddChild(fBalloonFill);
    AddChild(fBalloonStroke);
    auto* widthLabel = Label("/Dialogs/InsertText/BalloonWidth=Stroke Width");
    // Matches the height of the width field, the third entry of the column beside it.
    widthLabel->SetShapeForced(widthLabel->Frame().Width(), lineHeight);
    AddChild(widthLabel);
    Pop();
    PushV();
    fBalloonFillColor = Swatch(VexoGlobals::InsertText.fBalloonFillCol, kBalloonFillColor);
    fBalloonLineColor = Swatch(VexoGlobals::InsertText.fBalloonLineCol, kBalloonLineColor);
    fBalloonLineWidth = WidthField(kBalloonLineWidth);
    AddChild(fBalloonFillColor);
    AddChild(fBalloonLineColor);
    AddChild(fBalloonLineWidth);
    Pop();
    Pop();

    AddChild(Label("/Dialogs/InsertText/SizeRelativeToText=Size relative to text:"));
    AddSliderRow(fSizeSlider, fSizeField, kBalloonSizeSlider, kBalloonSizeField, 20, 500, kSizeSliderLength);
    PushH();
    fFlipV = new QK_CheckBox(AppString("/Dialogs/InsertText/FlipVertical=Flip vertical"), kFlipVertical);
    fFlipH = new QK_CheckBox(AppString("/Dialogs/InsertText/FlipHorizontal=Flip horizontal"), kFlipHorizontal);
    AddChild(fFlipV);
    AddChild(fFlipH);
    Pop();
    fProportional = new QK_CheckBox(AppString("/Dialogs/InsertText/Proportional=Constrain proportions"), kProportional);
    AddChild(fProportional);

    // The width fields are filled here only: reloading them would undo a width that is still being typed.
    char text[32];
    // The stored width is a fraction of the document height and is shown multiplied by it: 0.0125
    // in a document 720 high appears as 9.00.
    std::snprintf(text, sizeof text, "%.2f", VexoGlobals::InsertText.fLineWidth * DocHeight());
    fLineWidth->SetValue(text);
    // Keeps the text exactly as shown. Two decimals lose precision, so the text alone cannot give
    // back the stored fraction: 0.0123 times 720 is 8.856 but shows as 8.86.
    fShownLineWidth = text;
    std::snprintf(text, sizeof text, "%.2f", VexoGlobals::InsertText.fBalloonLineWidth * DocHeight());
    fBalloonLineWidth->SetValue(text);
    fShownBalloonLineWidth = text;
}

void TextOptionsView::FillFontList() {
    // The tables have to be built before the names are read. The order of the names does not
    // matter, since each is inserted alphabetically.
    QK_Font::BuildFontTables();
    for (const QK_String& name : QK_Font::FontNames())
        fFontList->AddItemAlphabetically(name, false);
}

// Only switches controls on and off; their values stay, so a colour or width is still there when
// its box is ticked again.
void TextOptionsView::UpdateControls() {
    fFillColor->Enable(fFill->Value());
    fLineColor->Enable(fStroke->Value());
    fLineWidth->Enable(fStroke->Value());

    // A negative index means that no balloon is chosen. Colours and width of the balloon need both
    // a balloon and their own ticked box, so a box left ticked has no effect while the menu stands
    // at none.
    const bool hasBalloon = CheckedBalloon() >= 0;
    fBalloonFill->Enable(hasBalloon);
    fBalloonStroke->Enable(hasBalloon);
    fBalloonFillColor->Enable(hasBalloon && fBalloonFill->Value());
    fBalloonLineColor->Enable(hasBalloon && fBalloonStroke->Value());
    fBalloonLineWidth->Enable(hasBalloon && fBalloonStroke->Value());
    // Has to run before the test for empty text below, which switches the size slider and field
    // off again. The flips and the proportions stay available for an empty text.
    for (QK_View* control : std::initializer_list<QK_View*>{fSizeSlider, fSizeField, fProportional, fFlipV, fFlipH})
        control->Enable(hasBalloon);
    // There is no balloon to size around an empty text.
    if (fText->Empty() && fSizeSlider->IsEnabled()) {
        fSizeSlider->Enable(false);
        fSizeField->Enable(false);
    }
}

// The table is built on the first call and kept. A pose that is not listed, or whose translation
// is empty, is shown under the name its document gives it. The result can be the argument itself,
// so it must not be kept longer than the caller's string.
const char* TextOptionsView::LocalizedPoseName(const char* pose) {
    if (!fPoseNameTable) {
        fPoseNameTable = std::make_unique<QK_Message>();
        // The first spelling is the lookup key and has to follow the balloon documents, even where
        // the label differs, as with "Middle In long" and "Middle In Long".
        for (const auto& [name, key] : kPoseNames)
            fPoseNameTable->Set(name, AppString(key));
    }
    const char* localized = nullptr;
    return fPoseNameTable->Get(pose, &localized) && *localized ? localized : pose;
}

// Rebuilds the pose sliders for the style now in the insert-text settings, so a new style has to
// be stored there before the call. All sliders and fields start at 0.
void TextOptionsView::InitPoseControls() {
    if (fPoseColumn) {
        // The scroller lets go of the column before it is deleted, so that it is not left with a
        // pointer to freed memory.
        fPoseScroller->RemoveScrollingChild();
        delete fPoseColumn;
        fPoseColumn = nullptr;
    }
    // The slider and field pointers belong to the column just deleted, so all three lists are
    // emptied together, even if no new column follows.
    fPoseNames.clear();
    fPoseSliders.clear();
    fPoseFields.clear();

    const QK_String& style = VexoGlobals::InsertText.fBalloonStyle;
    // An empty style gives an empty path, for which ReadBalloon returns null: the scroller then
    // stays empty.
    const QK_Path path = style.IsEmpty() ? QK_Path() : QK_WordBalloon::PathToBalloonFile(style);
    if (const std::unique_ptr<VexoDoc> balloon = ReadBalloon(path)) {
        // The layer belongs to the balloon document, which is destroyed at the end of this block.
        // Only the pose names are kept beyond it.
        VexoLayer* drawing = balloon->Layer(0);
        fPoseColumn = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
        // The limit applies to the poses looked at, skipped ones included. This also keeps n below
        // kMostPoses, and with it the codes of the sliders and fields.
        for (int index = 0; index < std::min(drawing->CountPoses(), int(kMostPoses)); ++index) {
            const QK_String pose = drawing->PoseName(index);
            if (drawing->PoseDuration(pose) != 1) {
                std::printf("Balloon: \"%s\": Pose \"%s\" - duration != 1! Skipping.\n", path.Name().Buffer(),
                            pose.Buffer());
                continue;
            }
            // Counts the poses kept, not those looked at. If the second of three poses is skipped,
            // the third gets n = 1, which is its place in fPoseNames, fPoseSliders and fPoseFields
            // as well as its offset in both code ranges.
            const int n = int(fPoseNames.size());
            fPoseColumn->AddChild(new QK_StaticText(LocalizedPoseName(pose)));
            auto* slider = new QK_Slider(kPoseSliderLength, false, false, kFirstPoseSlider + n);
            slider->SetRange(0, 100);
            slider->SetValue(0);  // A new slider stands at the bottom of its first range, not of this one.
            slider->SetConstantMessages(true);
            auto* field = new QK_TextControl(kPoseFieldWidth, "000", kFirstPoseField + n, FIELD_INT);
            field->SetValue(0);
            fPoseColumn->PushH();
            fPoseColumn->AddChildWithOptions(slider, ALIGN_CENTER);
            fPoseColumn->AddChildWithOptions(field, ALIGN_CENTER);
            fPoseColumn->AddChildWithOptions(new QK_StaticText("%"), ALIGN_CENTER);
            fPoseColumn->Pop();
            fPoseColumn->AddPadding(2);
            // The three lists grow together, once for each pose kept, so that one index serves
            // them all.
            fPoseNames.push_back(pose);
            fPoseSliders.push_back(slider);
            fPoseFields.push_back(field);
        }
        // Laid out before it is handed over, so that the scroller receives a column that already
        // has its size.
        fPoseColumn->DoLayout();
        fPoseScroller->AddScrollingChild(fPoseColumn);
    }
    // Runs without a new column too; otherwise the sliders of the previous balloon would remain on
    // the screen.
    fPoseScroller->UpdateScrollbars();
    fPoseScroller->InitBackground();
    fPoseScroller->Redraw();
}
