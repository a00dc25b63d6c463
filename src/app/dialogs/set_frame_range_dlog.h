#pragma once

#include "gui/widgets/qk_dialog.h"

class ImportAssetDlog;

/// Select Frame Range: the first and last frame of a series of snapshots, and the step between them.
class SetFrameRangeDlog : public QK_Dialog {
public:
    explicit SetFrameRangeDlog(ImportAssetDlog* owner);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;

private:
    void ClampFrame(QK_TextControl* field);
    void ClampStep();

    ImportAssetDlog* fOwner;
    QK_TextControl* fStartFrame = nullptr;
    QK_TextControl* fEndFrame = nullptr;
    QK_TextControl* fIncrement = nullptr;
};
