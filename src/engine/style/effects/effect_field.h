#pragma once

#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "base/math/rgb_color.h"

class AnimColor;
class AnimVal;
class DescribedEffect;
class QK_Path;
struct GradientEntry;

using GradientStops = std::vector<std::unique_ptr<GradientEntry>>;

/// Where an effect keeps one setting. The empty alternative is the place of a sandbox bookmark, which files have and
/// nothing here uses.
using EffectValue =
    std::variant<std::monostate, AnimVal*, AnimColor*, float*, int*, bool*, rgb_color*, QK_Path*, GradientStops*>;

/// The `fValue` of a field that is a member of its effect: `Member<&SS_Soft::fRadius>`.
template <auto kMember>
EffectValue Member(DescribedEffect& effect) {
    return [&]<class Value, class Effect>(Value Effect::*member) {
        return &(static_cast<Effect&>(effect).*member);
    }(kMember);
}

/// One setting of a kind of effect: where it is kept, how files hold it, and how an editor shows it.
struct EffectField {
    /// Documents before this version have another unit of blur, and lack several settings.
    static constexpr int kNewerGeneration = 38;
    /// Before this version no setting could be animated.
    static constexpr int kFirstKeyedVersion = 16;

    /// The control for a number. Colours, flags, files and gradients each have only one.
    enum Control {
        kByType,
        kAngle,
        kPixels,       ///< A fraction of the document's height, shown in pixels.
        kWholePixels,  ///< The same, rounded.
        kNumber,
        kRadioButtons,  ///< The index of one of fChoices. Any other number means the last.
        kMenu,
    };

    enum Storage : unsigned {
        kBlurUnit = 1 << 0,         ///< Converted for documents before kNewerGeneration.
        kOnceUnkeyed = 1 << 1,      ///< A channel that was a plain value before kFirstKeyedVersion.
        kOffInOlderFiles = 1 << 2,  ///< A flag that a file before fSince clears. Other settings keep their value.
    };

    EffectValue (*fValue)(DescribedEffect& effect);
    const char* fLabel = nullptr;  ///< A key and its default text; null for a setting that editors leave out.
    Control fControl = kByType;
    float fMin = 0;  ///< What an editor accepts, in the unit that it shows. Files and scripts are not limited.
    float fMax = 0;
    unsigned fStorage = 0;
    int fSince = 0;                              ///< The first version of the format that holds it.
    std::span<const char* const> fChoices = {};  ///< Labels.
    float fWheelStep = 0;                        ///< 0 for the control's own.
};

/// The switch of the effects that can harden an edge again after blurring it.
constexpr EffectField ThresholdField(EffectValue (*value)(DescribedEffect&)) {
    return {.fValue = value,
            .fLabel = "/Dialogs/Styles/Shaded/Threshold=Threshold",
            .fSince = EffectField::kNewerGeneration};
}

/// A kind of effect, for its block in a file and for its editor.
struct EffectDescription {
    const char* fTitle;                    ///< Of the editor: a key and its default text.
    std::span<const EffectField> fFields;  ///< In the order of the file, the timeline and the editor.
    /// False for an effect that reads its channels at the document's frame, and keeps them out of actions and the
    /// timeline.
    bool fFollowsLayer = true;
};
