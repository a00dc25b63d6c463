#pragma once

class QK_Slider;
class QK_TextControl;

/// A slider and a number field beside it that show one value, each following the other.
class SliderField {
public:
    SliderField(QK_Slider* slider, QK_TextControl* field) : fSlider(slider), fField(field) {}

    /// After the slider moved.
    void ShowSliderValue();
    /// After the field was edited: a number outside the slider's range becomes the bound that it passes, in the
    /// field too.
    void TakeFieldValue();

private:
    QK_Slider* fSlider;
    QK_TextControl* fField;
};
