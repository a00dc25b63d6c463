/*
 * Fills four of the gallery's boxes with sample buttons, labels, tool bar buttons and text fields,
 * in states such as on, off and disabled. A row is opened with PushH and must be closed with Pop
 * before the next, or the later widgets would land inside it. Message codes come from Command,
 * which numbers them in the order of the calls. Pictures come from SampleIcon, which draws them on
 * first use and lends out pointers to static storage, so callers never free them.
 */
#include "gallery.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_divider.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_placard.h"
#include "gui/widgets/qk_progress_bar.h"
#include "gui/widgets/qk_radio_button.h"
#include "gui/widgets/qk_short_button.h"
#include "gui/widgets/qk_spinner.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/widgets/tool_strips.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kIconSide = 24;
constexpr int kIconCount = 4;

// Coordinates stay in 24-unit space whatever the scale: the shape runs from 5 to 19 both ways. At
// scale 2 the image is 48 pixels wide, and the view scaling maps the same drawing onto it.
void DrawIcon(QK_BaseImage& image, int index, int scale) {
    image.Initialize(kIconSide * scale, kIconSide * scale, 32);
    QK_Graphics g(image);
    g.SetViewPixelScaling(scale);
    g.BeginDraw();
    const QK_Rect shape = Inset(RectAt({}, {kIconSide, kIconSide}), 5, 5);
    if (index < 2) {
        const int radius = index == 0 ? 2 : kFullyRound;
        PaintRect(&g, shape, QK_ColorOps::White, radius);
        PaintFrame(&g, shape, QK_ColorOps::Black, radius);
        return;
    }
    const Pointing direction = index == 2 ? Pointing::kUp : Pointing::kRight;
    // The smaller white triangle covers the middle of the black one, which leaves a black outline.
    PaintTriangle(&g, CenterOf(shape), 7, direction, QK_ColorOps::Black);
    PaintTriangle(&g, CenterOf(shape), 4.5f, direction, QK_ColorOps::White);
}

// The label doubles as the name of the field's command. The field is returned so that a caller can
// go on to change it, as AddTextFields does to disable one.
QK_TextControl* AddField(QK_LayoutView& box, const char* label, const char* text, unsigned kind) {
    box.PushH(ALIGN_RIGHT);
    Add(box, new QK_StaticText(label));
    auto* field = Add(box, new QK_TextControl(0, "", Command(label), kind));
    // A multiline field gets three times the height that it was constructed with; the other kinds
    // keep theirs.
    field->SetShapeForced(200, field->Height() * (kind == FIELD_MULTILINE ? 3 : 1));
    field->SetValue(text);
    box.Pop();
    return field;
}

}  // namespace

// Indices past the last picture wrap round, so 5 gives picture 1. The index must not be negative,
// since the remainder would be negative too.
const QK_image* SampleIcon(int index) {
    static DualImage icons[kIconCount];
    index %= kIconCount;
    // Only the normal-size picture is tested, so its double-size twin must be drawn in the same
    // step.
    if (!icons[index].IsValid()) {
        DrawIcon(icons[index], index, 1);
        DrawIcon(icons[index].fTwin, index, 2);
    }
    return icons[index];
}

void AddButtons(QK_LayoutView& box) {
    box.PushH();
    Add(box, new QK_Button("Plain", Command("Plain")))->SetToolTip("A button with a tooltip");
    Add(box, new QK_Button("Default", Command("Default"), 0, true));
    Add(box, new QK_Button("Disabled", Command("Disabled")))->Enable(false);
    Add(box, new QK_ShortButton("Short", Command("Short")));
    box.Pop();
    box.PushH();
    Add(box, new QK_Button("Repeating", SampleIcon(3), Command("Repeating")))->SetContinuousMessages(0.1f);
    Add(box, new QK_Button(SampleIcon(0), "Toggle", true, Command("Toggle")))->SetValue(true);
    Add(box, new QK_Button(SampleIcon(1), "Image", false, Command("Image")));
    // The same picture twice, to show the checked state next to the unchecked one.
    Add(box, new QK_CheckBox(SampleIcon(2), Command("Image check box")))->SetValue(true);
    Add(box, new QK_CheckBox(SampleIcon(2), Command("Image check box")));
    box.Pop();
    box.PushH();
    Add(box, new QK_CheckBox("Checked", Command("Checked")))->SetValue(true);
    Add(box, new QK_CheckBox("Unchecked", Command("Unchecked")));
    // Code 0 belongs to no command: Command counts from 1, and Gallery::HandleMessage ignores
    // anything lower.
    auto* lockedBox = Add(box, new QK_CheckBox("Disabled", 0));
    lockedBox->SetValue(true);
    lockedBox->Enable(false);
    box.Pop();
    box.PushH();
    Add(box, new QK_RadioButton("First", Command("First")))->SetValue(true);
    Add(box, new QK_RadioButton("Second", Command("Second")));
    Add(box, new QK_RadioButton("Disabled", 0))->Enable(false);
    box.Pop();
}

void AddLabels(QK_LayoutView& box) {
    Add(box, new QK_Placard("Placard"), ALIGN_FILL);
    box.PushH();
    Add(box, new QK_StaticPicture(QK_App::gApp->ResourceImage("information"), "A picture"));
    Add(box, new QK_Divider(true), ALIGN_FILL);
    const char* text = "Élan and Ångström: a label that wraps its words, and can be clicked.\nIt keeps line breaks.";
    auto* wrapped = Add(box, new QK_DynamicText(text, 0, kTextLeft, FOLLOW_LEFT_TOP, true));
    // The height is four lines of the label's own font, so it follows the font if that changes,
    // while the width stays at 220.
    wrapped->SetShapeForced(220, 4 * wrapped->Font()->LineToLineHeight());
    wrapped->SetMessage(Command("Label"));
    box.Pop();
    Add(box, new QK_Divider(false), ALIGN_FILL);
    Add(box, new QK_StaticText("Static text in the italic font", kTextLeft, FOLLOW_LEFT_TOP, QK_App::gItalicFont),
        ALIGN_LEFT);
    box.PushH();
    Add(box, new QK_ProgressBar(240))->SetValue(0.4f);
    Add(box, new QK_Spinner);
    box.Pop();
}

void AddToolBar(QK_LayoutView& box) {
    constexpr int kColumns = 8;
    // Static because the bar is made from these strips and outlives this call. A second call would
    // run Build again on the strips that the first bar was given.
    static ToolStrips strips;
    std::vector<const QK_image*> icons;
    // Eight columns share four pictures, so columns 4 to 7 repeat those of 0 to 3.
    for (int column = 0; column < kColumns; ++column)
        icons.push_back(SampleIcon(column));
    strips.Build(icons, kColumns, {kIconSide, kIconSide});

    auto* bar = Add(box, new QK_ToolBar(strips.fNormal, strips.fDown, strips.fDisabled, strips.fRollover), ALIGN_LEFT);
    bar->SetButtonRange(kColumns, 1);
    int message = 0;
    for (int column = 0; column < kColumns; ++column) {
        // Columns 0 to 3 are exclusive, 4 and 5 toggle, and 6 and 7 are plain buttons.
        const unsigned kind = column < 4 ? TOOL_EXCLUSIVE : column < 6 ? TOOL_TOGGLE : TOOL_BUTTON;
        const QK_String name = QK_String::StringWithFormat("Tool %d", column + 1);
        message = Command(name);
        bar->SetButtonInfo(column, 0, message, name, kind);
    }
    // After the loop, message still holds the code of the last column, so "Tool 8" is the button
    // disabled here.
    bar->EnableButton(message, false);
    bar->ActivateFirstButton();
}

void AddTextFields(QK_LayoutView& box) {
    AddField(box, "Text", "Größe, gjpqy", FIELD_TEXT);
    AddField(box, "Integer", "-42", FIELD_INT);
    AddField(box, "Float", "2.50", FIELD_UFLOAT);
    AddField(box, "Password", "secret", FIELD_PASSWORD);
    AddField(box, "Disabled", "Out of reach", FIELD_TEXT)->Enable(false);
    AddField(box, "Lines", "A longer note, which wraps at the edge of its field.\nA second paragraph.",
             FIELD_MULTILINE);
}
