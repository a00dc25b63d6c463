#pragma once

#include <random>

#include "engine/story/visibility_sequence.h"
#include "gui/widgets/qk_dialog.h"

class QK_CheckBox;
class QK_RadioButton;
class QK_TextControl;
class VexoDoc;

/// Sequence Visibility: asks how the selected layers are to appear or vanish one after the other, and on OK keys them.
class VisibilityDlog : public QK_Dialog {
public:
    VisibilityDlog(VexoDoc* doc, QK_Wnd* owner);

    void UpdateData(bool save) override;
    bool ValidateData() override;

    /// What was confirmed last, for the rest of the run; the reverse switch is never kept.
    static inline VisibilitySequence fSaved;

private:
    void LayOut();
    QK_RadioButton* OrderButton(VisibilityOrder order) const;

    static inline std::mt19937 fRandom;

    VexoDoc* fDoc;
    QK_TextControl* fIntervalText = nullptr;
    QK_RadioButton* fBottomToTopRadio = nullptr;
    QK_RadioButton* fTopToBottomRadio = nullptr;
    QK_RadioButton* fRandomRadio = nullptr;
    QK_TextControl* fFadeText = nullptr;
    QK_CheckBox* fReverseCheck = nullptr;
};
