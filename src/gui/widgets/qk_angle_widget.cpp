#include "gui/widgets/qk_angle_widget.h"

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "gui/widgets/qk_angle_knob.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr double kDegreesPerRadian = 180 / kPi;
constexpr float kDegreesPerNotch = 5;

}  // namespace

QK_AngleWidget::QK_AngleWidget(int message, bool crosshair, unsigned resizingMode, bool sideBySide)
    : QK_BaseWidget(false, resizingMode),
      fMessage(message),
      fKnob(new QK_AngleKnob(crosshair, MSG_INNER_CONTROL)),
      fField(new QK_TextControl(2 * QK_AngleKnob::WidgetHeight(), "0.00", MSG_SECOND_INNER_CONTROL, FIELD_UFLOAT)) {
    fField->SetWheelInc(kDegreesPerNotch);
    fField->SetConstantMessages(true);
    auto* layout = new QK_LayoutView(sideBySide ? LAYOUT_ROW : LAYOUT_COLUMN, 0);
    layout->AddChildWithOptions(fKnob, ALIGN_CENTER);
    layout->AddChildWithOptions(fField, ALIGN_CENTER);
    AddChild(layout);
    DoLayout();
}

void QK_AngleWidget::SetValue(float radians) {
    fKnob->SetValue(radians);
    fField->SetValue(static_cast<float>(Value() * kDegreesPerRadian));
}

float QK_AngleWidget::Value() const {
    return fKnob->Value();
}

void QK_AngleWidget::AllowWrapAround(bool allow) {
    fField->SetFieldType(allow ? FIELD_FLOAT : FIELD_UFLOAT);
    fKnob->AllowWrapAround(allow);
}

void QK_AngleWidget::SetValueChanged(bool changed) {
    fKnob->SetValueChanged(changed);
    fField->SetValueChanged(changed);
}

bool QK_AngleWidget::HasValueChanged() {
    return fKnob->HasValueChanged() || fField->HasValueChanged();
}

void QK_AngleWidget::HandleMessage(QK_Message* message) {
    if (message->fWhat == MSG_INNER_CONTROL) {
        fField->SetValue(static_cast<float>(std::round(Value() * kDegreesPerRadian * 100) / 100));
        SendMessage(fMessage);
    } else if (message->fWhat == MSG_SECOND_INNER_CONTROL) {
        fKnob->SetValue(static_cast<float>(fField->FloatValue() / kDegreesPerRadian));
        SendMessage(fMessage);
    } else {
        QK_BaseWidget::HandleMessage(message);
    }
}
