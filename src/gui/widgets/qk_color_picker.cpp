/*
 * Runs the dialog that edits one colour through mouse areas, byte fields and a hexadecimal field.
 * fColor is the colour itself and fShade its hue, saturation and lightness; TakeColor and
 * TakeShade set both together. An edit or a drag stores the colour, refreshes the fields that did
 * not cause it, and ends in ShowChange, which repaints and, with constant messages, reports.
 */
#include "gui/widgets/qk_color_picker.h"

#include <algorithm>
#include <charconv>

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "base/text/ascii.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_pad_view.h"

namespace {

constexpr int kByteEdited = MSG_INNER_CONTROL;
constexpr int kHexEdited = MSG_SECOND_INNER_CONTROL;
constexpr int kOuterPadding = 14;
constexpr int kHighestHue = 254;

struct Channel {
    uint8_t rgb_color::*byte;
    const char* label;
};

// ShowBytes and UpdateData pair these with fByteFields by index, so the order must match. Alpha
// has to stay last, because AddFields leaves it out by taking the first three.
constexpr Channel kChannels[] = {
    {&rgb_color::r, "/Dialogs/ColorPicker/Red=Red"},
    {&rgb_color::g, "/Dialogs/ColorPicker/Green=Green"},
    {&rgb_color::b, "/Dialogs/ColorPicker/Blue=Blue"},
    {&rgb_color::a, "/Dialogs/ColorPicker/Alpha=Alpha"},
};

/// Pairs of digits are read from the right; one that is missing or unreadable is 0. Space around the digits, as a
/// pasted colour often brings, is not among them.
rgb_color ColorFromHex(std::string_view text, uint8_t alpha) {
    text = TrimAsciiSpace(text);
    rgb_color color{0, 0, 0, alpha};
    for (uint8_t* byte : {&color.b, &color.g, &color.r}) {
        // Takes two digits, or what is left: "F80" gives blue 80, green 0F and red 00.
        const std::string_view pair = text.substr(text.size() - std::min<size_t>(2, text.size()));
        std::from_chars(pair.data(), pair.data() + pair.size(), *byte, 16);
        text.remove_suffix(pair.size());
    }
    return color;
}

/// 0 at `from`, and `top` at `to`.
uint8_t LevelAt(int place, int from, int to, int top = 255) {
    // Works in either direction and stops at the ends, so a point outside the area is allowed.
    // With `from` 250 and `to` 0, place 200 gives -50 * 255 / -250 = 51.
    return static_cast<uint8_t>(std::clamp(RoundToInt(static_cast<double>(place - from) * top / (to - from)), 0, top));
}

uint8_t HeightIn(const QK_View* area, QK_Point where, int top = 255) {
    return LevelAt(where.y, area->LayerFrame().bottom, area->LayerFrame().top, top);
}

}  // namespace

QK_ColorPicker::QK_ColorPicker(rgb_color color, bool allowAlpha, QK_Handler* handler, int message, QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/ColorPicker/Title=Color Picker"), owner),
      fStartColor(allowAlpha ? color : WithAlpha(color, 255)),
      fHandler(handler),
      fMessage(message) {
    RestoreLocation("QK_ColorPicker");
    TakeColor(fStartColor);
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, kOuterPadding, {kOuterPadding, kOuterPadding});
    layout->PushH(ALIGN_LEFT, kOuterPadding);
    AddAreas(layout, allowAlpha);
    AddFields(layout, allowAlpha);
    layout->Pop();
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
    DoLayout();
}

void QK_ColorPicker::AddAreas(QK_LayoutView* layout, bool allowAlpha) {
    constexpr int kSide = 250;
    constexpr int kStripWidth = 20;
    fShadeView = new QK_PadView(kSide, kSide);
    fHueView = new QK_PadView(kStripWidth, kSide);
    fAlphaView = allowAlpha ? new QK_PadView(kStripWidth, kSide) : nullptr;
    for (QK_View* view : {fShadeView, fHueView, fAlphaView})
        layout->AddChild(view);
}

void QK_ColorPicker::AddFields(QK_LayoutView* layout, bool allowAlpha) {
    constexpr QK_Point kSampleSize(80, 48);
    constexpr int kFieldWidth = 40;
    constexpr float kWheelStep = 5;
    layout->PushV();
    fSampleView = new QK_PadView(kSampleSize.x, kSampleSize.y);
    layout->AddChildWithOptions(fSampleView, ALIGN_FILL);

    layout->PushH(ALIGN_FILL);
    // Both columns are popped at once but filled below through these pointers, a label and a field
    // for each channel.
    QK_LayoutView* labels = layout->PushV();
    layout->Pop();
    QK_LayoutView* fields = layout->PushV();
    layout->Pop();
    layout->Pop();
    for (const Channel& channel : std::span(kChannels).first(allowAlpha ? 4 : 3)) {
        auto* field = fByteFields.emplace_back(new QK_TextControl(kFieldWidth, "", kByteEdited, FIELD_UINT));
        field->SetConstantMessages(true);
        field->SetWheelInc(kWheelStep);
        labels->AddChild(new QK_StaticText(AppString(channel.label)));
        fields->AddChild(field);
    }
    layout->AddPadding(DEFAULT_PADDING);
    layout->AddPadding(DEFAULT_PADDING);

    fHexField = new QK_TextControl(0, "DDDDDD", kHexEdited);  // The widest that it can hold.
    fHexField->SetConstantMessages(true);
    fHexField->SetExemptFromNativeControls(true);
    layout->PushH(ALIGN_CENTER);
    layout->AddChild(new QK_StaticText("#"));
    layout->AddChild(fHexField);
    layout->Pop();
    layout->Pop();
}

// The colour and the fields

void QK_ColorPicker::TakeColor(rgb_color color) {
    // The shade is worked out anew here, so a grey gets whatever hue the conversion gives; it is
    // TakeShade that keeps one.
    fColor = color;
    fShade = QK_ColorOps::Rgb2Hsv(color);
}

void QK_ColorPicker::ShowBytes() {
    for (size_t i = 0; i < fByteFields.size(); ++i)
        fByteFields[i]->SetValue(static_cast<int>(fColor.*kChannels[i].byte));
}

void QK_ColorPicker::ShowHex() {
    fHexField->SetValue(QK_String::StringWithFormat("%02X%02X%02X", fColor.r, fColor.g, fColor.b));
}

void QK_ColorPicker::FocusHexField() {
    fHexField->SelectAll();
    fHexField->Focus(true);
}

void QK_ColorPicker::AttachedToWindow() {
    QK_Dialog::AttachedToWindow();
    FocusHexField();
}

void QK_ColorPicker::UpdateData(bool save) {
    if (!save) {
        ShowBytes();
        ShowHex();
        FocusHexField();
        return;
    }
    // Starts from the current colour, so that alpha survives when it has no field.
    rgb_color color = fColor;
    for (size_t i = 0; i < fByteFields.size(); ++i)
        color.*kChannels[i].byte = ClampToByte(fByteFields[i]->IntValue());
    TakeColor(color);
    ShowHex();
}

bool QK_ColorPicker::ValidateData() {
    bool valid = true;
    // Every field is checked, as &= does not stop at the first failure, and ValidateInt puts the
    // nearer limit into each one that is out of range.
    for (QK_TextControl* field : fByteFields)
        valid &= ValidateInt(field, 0, 255);
    // The fields now hold corrected numbers, so the colour is read from them again. The result is
    // still false, which makes Accept stop.
    if (!valid) {
        UpdateData(true);
        PaintAreas();
    }
    return valid;
}

// Reporting

void QK_ColorPicker::SendColor(rgb_color color) {
    QK_Message message(fMessage);
    message.Set("color", color);
    if (fHandler)
        fHandler->SendMessage(&message);
}

void QK_ColorPicker::ShowChange() {
    PaintAreas();
    if (fConstantMessages)
        SendColor(fColor);
}

// With constant messages the handler may already have received trial colours, so an end other than
// OK sends the starting one to undo them.
void QK_ColorPicker::OnEndDialog(int code) {
    if (code == MSG_OK)
        SendColor(fColor);
    else if (fConstantMessages)
        SendColor(fStartColor);
}

void QK_ColorPicker::HandleMessage(QK_Message* message) {
    if (message->fWhat == kHexEdited) {
        // The hexadecimal field is not rewritten here, as that would replace text that is still
        // being typed. It holds no alpha, so the present one is passed on.
        TakeColor(ColorFromHex(fHexField->Value(), fColor.a));
        ShowBytes();
        ShowChange();
    } else if (message->fWhat == kByteEdited) {
        // Corrects the fields before the colour is read: a typed 300 counts as 255.
        ValidateData();
        UpdateData(true);
        ShowChange();
    } else {
        QK_Dialog::HandleMessage(message);
    }
}

// The mouse

void QK_ColorPicker::TakeShade(hsv_color shade) {
    // A drag that stays at the same levels, for instance beyond an edge, neither repaints nor
    // reports.
    if (shade == fShade)
        return;
    // The shade is kept as given and not worked out from the colour. At saturation 0 the colour is
    // grey and has lost its hue, but the marker on the hue strip stays where it was.
    fShade = shade;
    fColor = QK_ColorOps::Hsv2Rgb(shade);
    ShowBytes();
    ShowHex();
    ShowChange();
}

void QK_ColorPicker::ShadeFromPoint(QK_Point where) {
    const QK_Rect square = fShadeView->LayerFrame();
    TakeShade({fShade.h, LevelAt(where.x, square.left, square.right), HeightIn(fShadeView, where), fShade.a});
}

void QK_ColorPicker::HueFromPoint(QK_Point where) {
    TakeShade({HeightIn(fHueView, where, kHighestHue), fShade.s, fShade.v, fShade.a});
}

/// Not by way of the shade, which does not give every colour back exactly.
void QK_ColorPicker::AlphaFromPoint(QK_Point where) {
    if (!fAlphaView || HeightIn(fAlphaView, where) == fColor.a)
        return;
    fColor.a = HeightIn(fAlphaView, where);
    // TakeShade rebuilds the whole colour from the shade, alpha included, so the shade must
    // follow.
    fShade.a = fColor.a;
    ShowBytes();
    ShowChange();
}

// The view chosen at the press stays the target until the release, even when the pointer leaves
// it. Without a drag fDraggedView is null and nothing changes.
void QK_ColorPicker::FollowDrag(QK_Point where) {
    if (fDraggedView == fShadeView)
        ShadeFromPoint(where);
    else if (fDraggedView == fHueView)
        HueFromPoint(where);
    else if (fDraggedView)
        AlphaFromPoint(where);
}

void QK_ColorPicker::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    QK_Dialog::OnMouseDown(where, button, modifiers, message);
    // The lower half of the sample shows the starting colour, and a press there brings that back.
    QK_Rect startSample = fSampleView->LayerFrame();
    startSample.top += startSample.Height() / 2;
    if (startSample.Contains(where)) {
        TakeColor(fStartColor);
        ShowBytes();
        ShowHex();
        PaintAreas();
    }
    fDraggedView = nullptr;
    for (QK_View* view : {fShadeView, fHueView, fAlphaView}) {
        if (view && view->LayerFrame().Contains(where))
            fDraggedView = view;
    }
    FollowDrag(where);
}

void QK_ColorPicker::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    QK_Dialog::OnMouseMove(where, modifiers, message);
    FollowDrag(where);
}

void QK_ColorPicker::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    fDraggedView = nullptr;
    QK_Dialog::OnMouseUp(where, button, modifiers, message);
}
