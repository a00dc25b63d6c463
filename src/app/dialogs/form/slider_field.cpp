/*
 * Copies the value from the side that changed to the other.
 */
#include "app/dialogs/form/slider_field.h"

#include <algorithm>

#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_text_control.h"

void SliderField::ShowSliderValue() {
    fField->SetValue(fSlider->Value());
}

void SliderField::TakeFieldValue() {
    int min = 0;
    int max = 0;
    fSlider->GetRange(&min, &max);
    const int typed = fField->IntValue();
    const int value = std::clamp(typed, min, max);
    // In a range of 0 to 100, 130 is rewritten as 100, while 70 stays as typed.
    if (value != typed)
        fField->SetValue(value);
    fSlider->SetValue(value);
}
