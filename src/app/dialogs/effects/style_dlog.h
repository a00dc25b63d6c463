#pragma once

#include <memory>

#include "app/dialogs/effects/effect_form.h"
#include "app/dialogs/effects/effect_preview.h"
#include "gui/widgets/qk_dialog.h"

/// The editor of any shape effect. It works on a copy, and passes each change on to the effect and to the other
/// selected shapes at once. OK makes one undo step of it all; Cancel restores the document, which makes the effect
/// anew.
class StyleDlog : public QK_Dialog {
public:
    /// The document may be null.
    StyleDlog(QK_Wnd* owner, VexoDoc* doc, const PreviewShape& shape, DescribedEffect& target);
    ~StyleDlog() override;

    /// Gives the other selected shapes of the drawing layer a copy of the effect, in the slot that it has in its own.
    static void ApplyStyleToAllShapes(M_ShapeStyle* effect, VexoDoc* doc);

    GradientBar* Bar() const { return fForm.Bar(); }

    void OnPreModal() override;
    bool ValidateData() override { return fForm.Validate(); }
    void UpdateData(bool save) override;
    void OnEndDialog(int code) override;
    void HandleMessage(QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;

private:
    void ChooseFile(const QK_Message& message);
    void UpdatePreview();
    void ApplyStyle();

    VexoDoc* fDoc;
    PreviewShape fShape;
    DescribedEffect& fTarget;
    std::unique_ptr<DescribedEffect> fWorkingCopy;
    EffectForm fForm;
    EffectPreview* fPreview = nullptr;
    bool fPreviewing;
};
