#pragma once

#include "app/dialogs/layer/layer_tab.h"

class AnimBool;
class AnimColor;
class AnimVal;
class QK_AngleWidget;
class QK_ColorSwatch;

/// The Shadows tab: a layer's drop shadow and its inner shading. Each is written as a whole, into every selected layer.
class ShadowTab : public LayerTab {
public:
    explicit ShadowTab(LayerDlog& dialog) : LayerTab(dialog) {}

    const char* Label() const override { return "/Dialogs/LayerSettings/Shadows=Shadows"; }
    void Fill() override;
    bool Validate() override;
    bool HandleControl(int code, QK_Message& message) override;

    /// The controls of the shadow or of the shading.
    struct Effect {
        QK_CheckBox* on = nullptr;
        QK_TextControl* offset = nullptr;
        QK_TextControl* blur = nullptr;
        QK_TextControl* spread = nullptr;  ///< The shadow's expansion, or the shading's contraction.
        QK_ColorSwatch* color = nullptr;
        QK_AngleWidget* angle = nullptr;
    };
    const Effect& Shadow() const { return fShadow; }
    const Effect& Shading() const { return fShading; }

    /// The channels of one effect in a layer.
    struct Channels {
        AnimBool VexoLayer::*on;
        AnimVal VexoLayer::*angle;
        AnimVal VexoLayer::*offset;
        AnimVal VexoLayer::*blur;
        AnimVal VexoLayer::*spread;
        AnimColor VexoLayer::*color;
    };

private:
    void AddControls(QK_LayoutView& page) override;
    const char* CopyAllLabel() const override;
    bool CopyAllBelow() const override { return false; }
    void AddEffect(QK_LayoutView& column, Effect& effect, bool shadow);
    void Bind(const Effect& effect, const Channels& channels);
    void FillEffect(Effect& effect, const Channels& channels);
    void EnableEffect(const Effect& effect);
    bool ValidateEffect(const Effect& effect);

    Effect fShadow;
    Effect fShading;
};
