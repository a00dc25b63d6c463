#pragma once

#include "gui/widgets/qk_dialog.h"

class QK_CheckBox;
class QK_LayoutView;
class QK_TextControl;
class VexoDoc;

/// The common part of the dialogs that arrange the layers of a page or panel: the frames over which they move into
/// place, and whether they are fitted to the panel, which only the panel view offers.
class ArrangeDialog : public QK_Dialog {
protected:
    ArrangeDialog(const char* title, VexoDoc* doc, bool fitAvailable, QK_Wnd* owner);

    /// A titled box across the dialog, holding a column; the caller fills it and pops it.
    QK_LayoutView* BeginBox(QK_LayoutView* layout, const char* title);
    void AddInfo(QK_LayoutView* layout, const char* text);
    /// The start and end fields, with their labels right-aligned before them.
    void AddFrameFields(QK_LayoutView* layout, const char* startLabel, const char* endLabel);
    void AddFitCheck(QK_LayoutView* layout, const char* label);

    /// The end field shows the current frame, and the start field is empty.
    void LoadFrames();
    /// An empty start field means the end frame: a still arrangement.
    void StoreFrames(int& start, int& end, bool& fitToPanel);

    VexoDoc* fDoc;
    bool fFitAvailable;
    QK_TextControl* fStartText = nullptr;
    QK_TextControl* fEndText = nullptr;
    QK_CheckBox* fFitCheck = nullptr;
};
