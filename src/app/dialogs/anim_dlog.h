#pragma once

#include "engine/layer/base/vexo_render_options.h"
#include "gui/widgets/qk_dialog.h"

class QK_CheckBox;
class QK_PopupMenu;

/// Export Movie: asks for the frames, the format and the output file. After MSG_OK the options hold a whole job.
class AnimDlog : public QK_Dialog {
public:
    /// The document's pages are laid end to end. The options stay the caller's.
    AnimDlog(VexoDoc* doc, VexoRenderOptions* options, QK_Wnd* owner);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;
    bool ValidateData() override;
    /// Half dimensions are not for a preset that has a size of its own.
    void UpdateOptions();

    /// For tests: the frame fields.
    QK_TextControl* StartField() const { return fStartFrame; }
    QK_TextControl* EndField() const { return fEndFrame; }

    /// The document whose last choices are remembered.
    static inline VexoDoc* fSavedDoc = nullptr;

private:
    void LayOut();
    void FillFormatMenu();
    const VexoExportFormat* CheckedFormat() const;
    void CheckPreferredFormat();
    void ShowFrames(int start, int end);
    QK_String DocumentStem() const;
    void AskForPath();
    bool TakePath(const QK_Message& reply);

    static VexoRenderOptions fSavedOptions;
    static inline bool fEndAnimFrame = false;  ///< The last export went to the document's end.

    VexoDoc* fDoc;
    VexoRenderOptions* fOptions;
    int fDocEndFrame;
    bool fPathChosen = false;
    VexoExportFormatList fFormats;

    QK_TextControl* fStartFrame = nullptr;
    QK_TextControl* fEndFrame = nullptr;
    QK_PopupMenu* fFormatMenu = nullptr;
    QK_CheckBox* fHalfSize = nullptr;
    QK_CheckBox* fNTSCSafe = nullptr;
    QK_CheckBox* fMultithreaded = nullptr;
};
