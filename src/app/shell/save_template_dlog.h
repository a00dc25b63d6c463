#pragma once

#include "gui/widgets/qk_dialog.h"

class QK_DynamicText;
class VexoDoc;

/// Asks for a name and a description, and saves the document as a template under them.
class SaveTemplateDlog : public QK_Dialog {
public:
    SaveTemplateDlog(QK_Wnd* owner, VexoDoc* doc);

    /// This does the saving, so that the dialog stays open after a failure.
    bool ValidateData() override;

private:
    /// Always false.
    bool AskFor(QK_TextControl* field, const char* request);

    VexoDoc* fDoc;
    QK_TextControl* fName;
    QK_TextControl* fDescription;
    QK_DynamicText* fStatus;
};
