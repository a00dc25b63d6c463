#pragma once

#include "app/dialogs/form/control_binding.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/window/qk_view.h"

class BrushDlog;
class M_Brush;
class M_Style;
class QK_CheckBox;
class QK_DynamicText;
class VexoDoc;

/// The grid of brushes, 32 points a cell and 15 to a row, "None" first.
class BrushPicker : public QK_View {
public:
    static constexpr int kCell = 32;
    static constexpr int kColumns = 15;

    explicit BrushPicker(BrushDlog* dialog);

    /// The cell under a point: 0 for "None", k for brush k - 1; -1 where there is no cell.
    static int CellAt(QK_Point where, int brushCount);

    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void InitBackground() override;

private:
    BrushDlog* fDialog;
};

/// A sample stroke of the chosen brush with the dialog's settings.
class BrushPreview : public QK_View {
public:
    explicit BrushPreview(BrushDlog* dialog);

    void InitBackground() override;

private:
    BrushDlog* fDialog;
};

/// Brush Settings: the brush of a line style and how it is stamped. It previews on the document: Cancel takes the
/// change back, and OK makes it one undo step.
class BrushDlog : public QK_Dialog {
public:
    /// `notifyMessage` (0 for none) goes up the handler chain whenever a setting changes, after storing it.
    BrushDlog(VexoDoc* doc, M_Style* style, QK_Wnd* owner, int notifyMessage);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;
    bool ValidateData() override;
    void OnEndDialog(int code) override;

    M_Brush* ChosenBrush() const { return fBrush; }
    /// Chooses a brush (null for none) as a click on its cell does.
    void ChooseBrush(M_Brush* brush);

private:
    friend class BrushPreview;

    void ShowBrushSettings(bool fromStyle);
    void BindSettings();
    void RedrawPreview();

    VexoDoc* fDoc;
    M_Style* fStyle;
    M_Brush* fBrush = nullptr;
    int fNotifyMessage;

    BrushPicker* fPicker = nullptr;
    QK_DynamicText* fName = nullptr;
    QK_CheckBox* fAlign = nullptr;
    QK_TextControl* fJitter = nullptr;
    QK_TextControl* fSpacing = nullptr;
    QK_CheckBox* fSteady = nullptr;
    QK_CheckBox* fTint = nullptr;
    QK_CheckBox* fRandomOrder = nullptr;
    BrushPreview* fPreview = nullptr;
    /// The settings that the style keeps as they are unless the user changes them: a number shown in degrees or
    /// percent would otherwise come back rounded.
    ControlBindings fBindings;
};
