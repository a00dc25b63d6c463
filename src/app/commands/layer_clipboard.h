#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/text/qk_string.h"

class M_Style;
class VexoDoc;
class VexoLayer;

/// The layers that were last cut or copied, as text, so that they outlast their document, and copies of the
/// document's styles that their shapes use. Other programs never see it.
class LayerClipboard {
public:
    /// Whether the document (may be null) is a story with a selected layer that is not a page.
    static bool CanCopyFrom(const VexoDoc* doc);

    LayerClipboard();
    ~LayerClipboard();

    bool IsEmpty() const { return fRecords.empty(); }
    void CopySelection(VexoDoc& doc);
    /// As one undo step. Panels go into the current page, and other layers into the current panel if there is one.
    /// They land above the selection, and become it. A style they use that the document lacks joins it; one that is
    /// the first of its name where it was copied takes instead the document's style of that name, if there is one.
    void Paste(VexoDoc& doc) const;

private:
    struct Record {
        int fLayerType;
        bool fIsPanel;
        std::string fText;
    };

    /// Null when the text does not read.
    static std::unique_ptr<VexoLayer> Read(const Record& record, VexoDoc& doc);
    /// The UUIDs of the clipboard's styles that the document has under their names, or that join it under new UUIDs
    /// as another style there has theirs, each with the UUID that the pasted layers are to name instead.
    std::vector<std::pair<QK_String, QK_String>> AddMissingStyles(VexoDoc& doc) const;

    struct CopiedStyle {
        std::unique_ptr<M_Style> fStyle;
        /// Whether the shapes of other documents that named it would have found it by its name.
        bool fFirstOfItsName;
    };

    std::vector<Record> fRecords;
    /// Shapes and texts name their styles by UUID in the text of the records.
    std::vector<CopiedStyle> fStyles;
    /// The document the styles were copied from, and its path.
    const VexoDoc* fSource = nullptr;
    QK_String fSourcePath;
};
