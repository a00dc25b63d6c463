#pragma once

#include "gui/widgets/qk_dialog.h"

class TextOptionsView;
class VexoDoc;

/// Insert Text: the text options with Cancel and OK. After OK the engine's insert-text settings hold the text that
/// the caller then inserts; the dialog itself leaves the document as it was.
class TextDlog : public QK_Dialog {
public:
    TextDlog(VexoDoc* doc, QK_Wnd* owner, bool layerOnly, bool forceLayer);

    void UpdateData(bool save) override;
    bool ValidateData() override;

    TextOptionsView* OptionsView() const { return fView; }

private:
    VexoDoc* fDoc;
    TextOptionsView* fView;
    bool fFocusPending = true;
};
