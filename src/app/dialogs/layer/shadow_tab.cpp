/*
 * Edits two layer effects, shadow and shading, with one set of code. Each has an Effect, which
 * holds its controls, and a Channels table of member pointers, which says where its values live in
 * a layer; the building, binding and filling methods take these as arguments. Lengths are stored
 * as fractions of the frame height and shown as whole pixels, so Fill() multiplies by Height() and
 * the bound writer divides by it. The store compares the rounded values on show, so rounding alone
 * does not count as a change.
 */
#include "app/dialogs/layer/shadow_tab.h"
#include "app/dialogs/form/dialog_form.h"

#include <numbers>

#include "app/dialogs/layer_dlog.h"
#include "base/text/app_strings.h"
#include "engine/layer/base/vexo_layer.h"
#include "gui/widgets/qk_angle_widget.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_pad_view.h"

namespace {

constexpr int kFieldWidth = 48;
constexpr QK_Point kSwatchSize(64, 32);
// Only the swatch's starting color; Fill() replaces it with the layer's own.
constexpr rgb_color kCreatedColor = {0, 0, 0, 128};
constexpr int kMostOffset = 1024;
constexpr int kMostBlur = 256;
constexpr int kMostSpread = 30;

/// An effect as the dialog compares it: its six values are written together.
struct ShownEffect {
    bool on;
    int degrees;
    int offset;
    int blur;
    int spread;
    rgb_color color;
    bool operator==(const ShownEffect&) const = default;
};

// Pi gives 180, and 1 radian, about 57.3 degrees, gives 57. Used for comparing only; the stored
// angle stays in radians and is not rounded.
int WholeDegrees(float radians) {
    return RoundToPixels(180 * radians / std::numbers::pi_v<float>);
}

}  // namespace

const char* ShadowTab::CopyAllLabel() const {
    return "/Dialogs/LayerSettings/ShadowTab/CopyAllSettingsToOtherLayers=Copy all Shadow settings to other selected "
           "layers";
}

// The entries are positional: on, angle, offset, blur, spread, color. Both tables must keep this
// order, since Bind() and FillEffect() reach the layer only through them.
constexpr ShadowTab::Channels kShadowChannels = {&VexoLayer::fLayerShadow,     &VexoLayer::fShadowAngle,
                                                 &VexoLayer::fShadowOffset,    &VexoLayer::fShadowBlur,
                                                 &VexoLayer::fShadowExpansion, &VexoLayer::fShadowColor};
// The spread entry is a contraction here and an expansion for the shadow, matching the label that
// AddEffect() chooses.
constexpr ShadowTab::Channels kShadingChannels = {&VexoLayer::fLayerShading,       &VexoLayer::fShadingAngle,
                                                  &VexoLayer::fShadingOffset,      &VexoLayer::fShadingBlur,
                                                  &VexoLayer::fShadingContraction, &VexoLayer::fShadingColor};

void ShadowTab::AddControls(QK_LayoutView& page) {
    page.PushH(ALIGN_TOP);
    page.PushV(ALIGN_LEFT);
    AddEffect(page, fShadow, true);
    AddEffect(page, fShading, false);
    page.Pop();
    // Placed to the right of the two sections, inside the row. Build() adds a box of its own when
    // CopyAllBelow() is true, so this needs it to be false.
    AddCopyAllBox(page);
    page.Pop();
    // Binding follows AddEffect() because the bound functions use the controls that it creates.
    Bind(fShadow, kShadowChannels);
    Bind(fShading, kShadingChannels);
}

// `shadow` selects only the labels and the message code of the on box; the layout and the field
// types are the same for both effects.
void ShadowTab::AddEffect(QK_LayoutView& column, Effect& effect, bool shadow) {
    QK_LayoutView* inner =
        &DialogForm::AddSection(column,
                                AppString(shadow ? "/Dialogs/LayerSettings/ShadowTab/LayerShadow=Layer Shadow"
                                                 : "/Dialogs/LayerSettings/ShadowTab/LayerShading=Layer Shading"),
                                DEFAULT_PADDING);
    inner->PushH(ALIGN_TOP);
    inner->PushV(ALIGN_LEFT);
    effect.on =
        shadow ? new QK_CheckBox(AppString("/Dialogs/LayerSettings/ShadowTab/ShadowOn=Shadow on"), LayerDlog::kShadowOn)
               : new QK_CheckBox(AppString("/Dialogs/LayerSettings/ShadowTab/ShadingOn=Shading on"),
                                 LayerDlog::kShadingOn);
    inner->AddChild(effect.on);
    // Unsigned fields, in line with the lower bound of 0 that ValidateEffect() sets for all three.
    effect.offset = NewIntField(kFieldWidth);
    effect.blur = NewIntField(kFieldWidth);
    effect.spread = NewIntField(kFieldWidth);
    DialogForm::AddLabelledRows(
        *inner, {{new QK_StaticText(AppString("/Dialogs/LayerSettings/ShadowTab/Offset=Offset")), effect.offset},
                 {new QK_StaticText(AppString("/Dialogs/LayerSettings/ShadowTab/Blur=Blur")), effect.blur},
                 {new QK_StaticText(AppString(shadow ? "/Dialogs/LayerSettings/ShadowTab/Expansion=Expansion"
                                                     : "/Dialogs/LayerSettings/ShadowTab/Contraction=Contraction")),
                  effect.spread}});
    inner->Pop();
    inner->AddChild(new QK_PadView(32, 8));
    inner->PushV(ALIGN_CENTER);
    inner->AddChildWithOptions(
        new QK_StaticText(AppString(shadow ? "/Dialogs/LayerSettings/ShadowTab/ShadowColor=Shadow color"
                                           : "/Dialogs/LayerSettings/ShadowTab/ShadingColor=Shading color")),
        ALIGN_CENTER);
    effect.color = new QK_ColorSwatch(kCreatedColor, 0, true);
    SetSize(*effect.color, kSwatchSize.x, kSwatchSize.y);
    inner->AddChildWithOptions(effect.color, ALIGN_CENTER);
    inner->Pop();
    // Closes the row with the fields and the swatch, so that the direction goes below both.
    inner->Pop();
    inner->PushH(ALIGN_RIGHT);
    inner->AddChildWithOptions(
        new QK_StaticText(AppString(shadow ? "/Dialogs/LayerSettings/ShadowTab/ShadowDirection=Shadow direction"
                                           : "/Dialogs/LayerSettings/ShadowTab/ShadingDirection=Shading direction")),
        ALIGN_CENTER);
    effect.angle = new QK_AngleWidget(0, true);
    inner->AddChildWithOptions(effect.angle, ALIGN_CENTER);
    inner->Pop();
}

void ShadowTab::Bind(const Effect& effect, const Channels& channels) {
    // The bound functions keep a reference to `effect`, so it must live as long as the bindings
    // do. The tab passes its own members fShadow and fShading; a temporary would leave the
    // reference dangling.
    fBindings.Bind<ShownEffect>(
        [&effect] {
            return ShownEffect{effect.on->Value(),      WholeDegrees(effect.angle->Value()), effect.offset->IntValue(),
                               effect.blur->IntValue(), effect.spread->IntValue(),           effect.color->Value()};
        },
        [this, &effect, channels](const ShownEffect& shown) {
            // Taken from the widget again because `shown` has only whole degrees. At 57.3 degrees
            // the comparison sees 57, but the layers get the exact angle.
            const float angle = effect.angle->Value();
            // Accepts every layer type, since the channels are members of VexoLayer itself. An
            // offset of 54 pixels in a frame 1080 high is stored as 0.05.
            ForEach([](VexoLayer&) { return true; },
                    [&](VexoLayer& layer) {
                        (layer.*channels.on).SetValue(0, shown.on);
                        (layer.*channels.angle).SetValue(0, angle);
                        (layer.*channels.offset).SetValue(0, float(shown.offset) / Height());
                        (layer.*channels.blur).SetValue(0, float(shown.blur) / Height());
                        (layer.*channels.spread).SetValue(0, float(shown.spread) / Height());
                        (layer.*channels.color).SetValue(0, shown.color);
                    });
        });
}

void ShadowTab::Fill() {
    FillEffect(fShadow, kShadowChannels);
    FillEffect(fShading, kShadingChannels);
}

void ShadowTab::FillEffect(Effect& effect, const Channels& channels) {
    VexoLayer& layer = *Primary();
    // An effect's values can differ from frame to frame, so the controls show those of the layer's
    // current frame.
    const int t = layer.CurFrame();
    effect.on->SetValue((layer.*channels.on).GetValue(t));
    effect.angle->SetValue((layer.*channels.angle).GetValue(t));
    // A stored 0.01 at a height of 1080 is 10.8 pixels and shows as 11.
    effect.offset->SetValue(RoundToPixels((layer.*channels.offset).GetValue(t) * Height()));
    // A stored blur of 0.5 at the same height would be 540 pixels and shows as 256. The shown
    // value is the base for comparison, so an untouched effect does not write the limit back.
    effect.blur->SetValue(ClampedPixels((layer.*channels.blur).GetValue(t) * Height(), kMostBlur));
    effect.spread->SetValue(ClampedPixels((layer.*channels.spread).GetValue(t) * Height(), kMostSpread));
    effect.color->SetValue((layer.*channels.color).GetValue(t));
    // Needs the on box to be set already, as it does above.
    EnableEffect(effect);
}

void ShadowTab::EnableEffect(const Effect& effect) {
    const bool on = effect.on->Value();
    // The on box is not in the list, so an effect that is off can be turned on again. Disabled
    // controls keep their values, which are still validated and stored.
    for (QK_View* control : {static_cast<QK_View*>(effect.offset), static_cast<QK_View*>(effect.blur),
                             static_cast<QK_View*>(effect.spread), static_cast<QK_View*>(effect.color),
                             static_cast<QK_View*>(effect.angle)})
        control->Enable(on);
}

bool ShadowTab::ValidateEffect(const Effect& effect) {
    bool valid = QK_Dialog::ValidateInt(effect.offset, 0, kMostOffset);
    // The call stands before && so that each field is checked and corrected even when an earlier
    // one was out of range.
    valid = QK_Dialog::ValidateInt(effect.blur, 0, kMostBlur) && valid;
    return QK_Dialog::ValidateInt(effect.spread, 0, kMostSpread) && valid;
}

bool ShadowTab::Validate() {
    // Both effects are checked before the results are combined; a bad shadow does not keep the
    // shading from being validated.
    const bool shadow = ValidateEffect(fShadow);
    return ValidateEffect(fShading) && shadow;
}

bool ShadowTab::HandleControl(int code, QK_Message& /*message*/) {
    // Switching an effect only enables or disables its controls here. The layers change when the
    // tab is stored.
    if (code == LayerDlog::kShadowOn)
        EnableEffect(fShadow);
    else if (code == LayerDlog::kShadingOn)
        EnableEffect(fShading);
    else
        return false;
    return true;
}
