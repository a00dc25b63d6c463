#pragma once

#include "app/dialogs/layer/layer_tab.h"
#include "base/io/qk_path.h"

class AudioLayer;

/// The Audio tab: the sound of an audio layer or of a movie, its level, and whether the layer's place pans it.
class AudioTab : public LayerTab {
public:
    explicit AudioTab(LayerDlog& dialog);

    const char* Label() const override { return "/Dialogs/LayerSettings/Audio=Audio"; }
    void Fill() override;
    bool Validate() override;
    bool HandleControl(int code, QK_Message& message) override;

    QK_TextControl* LevelField() const { return fLevel; }

private:
    void AddControls(QK_LayoutView& page) override;
    const char* CopyAllLabel() const override;
    void Bind();
    /// Each target that has a sound.
    void ForEachSound(const std::function<void(AudioLayer&)>& write) const;

    AudioLayer* fSound;  ///< The dialog's shown layer: the tab acts only while the dialog Shows() it.
    QK_Path fAudioPath;  ///< The file to set on Apply.
    QK_TextControl* fLevel = nullptr;
    QK_CheckBox* fSpatial = nullptr;
};
