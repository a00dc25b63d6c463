#pragma once

#include "gui/widgets/qk_dialog.h"

class VexoDoc;

/// Name Audio File: asks for the name of a recording. An empty name is refused.
class NameAudioFileDlog : public QK_Dialog {
public:
    NameAudioFileDlog(QK_String& name, QK_Wnd* owner);

    void UpdateData(bool save) override;
    bool ValidateData() override;

private:
    QK_String& fName;
    QK_TextControl* fField = nullptr;
};

/// Audio Level: the volume of the selected audio layer, keyed at its current frame.
class AudioLevelDlog : public QK_Dialog {
public:
    AudioLevelDlog(VexoDoc* doc, QK_Wnd* owner);

    void UpdateData(bool save) override;
    bool ValidateData() override;

private:
    VexoDoc* fDoc;
    QK_TextControl* fField = nullptr;
    /// The level when the field was filled, and the text it showed for it, which may be rounded.
    float fShownLevel = 0;
    QK_String fShownText;
};
