#pragma once

#include <memory>
#include <vector>

#include "base/io/qk_path.h"
#include "gui/widgets/qk_dialog.h"

class LayerPreview;
class ProjectDetailsBox;
class QK_DynamicText;
class QK_TextList;
class VexoDoc;
class VexoLayer;

/// Lets the user pick the template for a new project, and plays each one as a preview.
class ProjectWizard : public QK_Dialog {
public:
    explicit ProjectWizard(QK_Wnd* owner);
    /// Waits for the previews that are still loading.
    ~ProjectWizard() override;

    void UpdateData(bool save) override;
    void HandleMessage(QK_Message* message) override;

    /// The document of the template that was selected last, or kProjectWizardEmptyProject.
    static inline QK_Path fLastSelectedTemplate;

private:
    struct Entry;

    void AddControls();
    Entry& SelectedEntry() const;
    void UpdateSelection();
    /// Shows as much of the selected entry as has been loaded.
    void ShowPreview();
    void StartAnimation(VexoDoc& doc, VexoLayer* layer);
    void StopAnimation();

    std::vector<std::unique_ptr<Entry>> fEntries;  ///< The empty project comes first.
    std::unique_ptr<VexoDoc> fBlankPreview;
    VexoDoc* fAnimated = nullptr;
    unsigned fTimer = 0;

    QK_TextList* fList;
    QK_DynamicText* fName;
    QK_DynamicText* fDescription;
    LayerPreview* fPreview;
    ProjectDetailsBox* fDetails;
};
