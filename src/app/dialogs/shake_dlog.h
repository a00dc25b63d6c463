#pragma once

#include <random>

#include "engine/story/layer_shake.h"
#include "gui/widgets/qk_dialog.h"

class QK_Slider;
class QK_TextControl;
class VexoDoc;

/// Shake Object: asks how long, how fast and how hard the selected layers shake, and on OK shakes them.
class ShakeDlog : public QK_Dialog {
public:
    ShakeDlog(VexoDoc* doc, QK_Wnd* owner);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;
    bool ValidateData() override;

    /// What was confirmed last, for the rest of the run.
    static inline ShakeSettings fSaved;

private:
    void LayOut();

    static inline std::mt19937 fRandom;

    VexoDoc* fDoc;
    QK_TextControl* fDurationText = nullptr;
    QK_Slider* fSpeedSlider = nullptr;
    QK_Slider* fIntensitySlider = nullptr;
    QK_TextControl* fSpeedText = nullptr;
    QK_TextControl* fIntensityText = nullptr;
};
