#pragma once

#include <functional>
#include <vector>

#include "engine/style/effects/effect_field.h"

class GradientBar;
class QK_LayoutView;

/// The controls of an effect's settings, made from its description.
class EffectForm {
public:
    // What the controls send.
    static constexpr int kChanged = 10200;
    static constexpr int kChooseFile = -454;
    static constexpr int kFirstMenuChoice = 8000;
    static constexpr int kMostMenuChoices = 4;

    /// Lengths are shown in pixels of a document of this height. Changes are keyed at `frame`.
    EffectForm(DescribedEffect& effect, int docHeight, int frame);

    /// The layout owns the controls, which start with the effect's values.
    void AddControls(QK_LayoutView& layout);

    /// Brings numbers into their ranges. False when any was outside.
    bool Validate();
    /// Stores the settings whose controls the user has changed.
    void Store();

    /// Null unless the effect has colour stops.
    GradientBar* Bar() const { return fBar; }

private:
    void Add(QK_LayoutView& layout, const EffectField& field, EffectValue value);
    void AddFileButton(QK_LayoutView& layout, const char* label, const QK_Path& path);
    void AddNumber(QK_LayoutView& layout, const EffectField& field, float value, std::function<void(float)> set);
    void AddTextField(QK_LayoutView& layout, const EffectField& field, float value, std::function<void(float)> set);
    void AddRadioButtons(QK_LayoutView& layout, const EffectField& field, int& choice);
    void AddMenu(QK_LayoutView& layout, const EffectField& field, int& choice);
    void AddColor(QK_LayoutView& layout, rgb_color color, std::function<void(rgb_color)> set);
    void AddStops(QK_LayoutView& layout);
    template <class Get, class Set>
    void Bind(Get get, Set set);

    DescribedEffect& fEffect;
    float fDocHeight;
    int fFrame;
    GradientBar* fBar = nullptr;
    std::vector<std::function<bool()>> fChecks;
    std::vector<std::function<void()>> fStores;
};
