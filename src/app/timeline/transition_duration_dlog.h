#pragma once

#include "gui/widgets/qk_dialog.h"

class QK_TextControl;
class VexoLayer;

/// Asks how many frames a page's transition into the next page takes.
class TransitionDurationDlog : public QK_Dialog {
public:
    static constexpr int kDefaultDuration = 12;
    static constexpr int kLongest = 1000;

    TransitionDurationDlog(VexoLayer* page, QK_Wnd* owner);

    void UpdateData(bool save) override;
    bool ValidateData() override;

    QK_TextControl* DurationField() const { return fDurationField; }

private:
    VexoLayer* fPage;  ///< The dialog is modal: nothing edits the document while it is open.
    QK_TextControl* fDurationField;
};
