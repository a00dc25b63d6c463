#pragma once

#include <vector>

#include "app/dialogs/form/control_binding.h"
#include "base/io/qk_path.h"
#include "gui/widgets/qk_dialog.h"

class QK_CheckBox;
class QK_ColorSwatch;
class QK_PopupMenu;
class QK_Slider;
class VexoDoc;

/// Project Settings: the document's frame size, frame rate and background, and the story's own options. On OK it
/// writes what the user changed and marks the document changed; it keeps no undo step. Two buttons keep or reset the
/// size, rate and colour of new documents at once.
class ProjDlog : public QK_Dialog {
public:
    ProjDlog(VexoDoc* doc, QK_Wnd* owner);

    /// The translated names of the size presets, in their order.
    static std::vector<QK_String> PresetFormats();
    /// The name of the size preset with that frame size, or else that of the first one.
    static QK_String PresetNameForSize(int width, int height);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;
    bool ValidateData() override;

private:
    void LayOut();
    void LayOutDimensions(QK_LayoutView* layout);
    void LayOutHTML5(QK_LayoutView* layout);
    void CheckPresetOfShownSize();
    void ShowSize(int width, int height);
    void SizeEdited(bool widthEdited);
    void BackgroundAudioClicked(const QK_Message& message);
    void SaveAsDefaults();
    void RestoreDefaults();
    void LoadControls();
    void BindControls();
    void KeepPanelDurationShown();

    VexoDoc* fDoc;
    QK_PopupMenu* fPresetMenu = nullptr;
    QK_TextControl* fWidth = nullptr;
    QK_TextControl* fHeight = nullptr;
    QK_TextControl* fFrameRate = nullptr;
    QK_TextControl* fPanelDuration = nullptr;
    QK_TextControl* fPanelOpacity = nullptr;
    QK_CheckBox* fConstrain = nullptr;
    QK_Slider* fCameraTilt = nullptr;
    QK_CheckBox* fBackgroundAudio = nullptr;
    QK_ColorSwatch* fBackColor = nullptr;
    QK_CheckBox* fTransparentBackground = nullptr;
    QK_CheckBox* fAutoPlay = nullptr;
    float fAspect = 1;  ///< Width over height, kept while proportions are constrained.
    QK_Path fAudioPath;
    ControlBindings fBindings;
};
