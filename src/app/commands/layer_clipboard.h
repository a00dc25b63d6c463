#pragma once

#include <memory>
#include <string>
#include <vector>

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
    /// They land above the selection, and become it. A style they use that the document lacks, by name, joins it.
    void Paste(VexoDoc& doc) const;

private:
    struct Record {
        int fLayerType;
        bool fIsPanel;
        std::string fText;
    };

    /// Null when the text does not read.
    static std::unique_ptr<VexoLayer> Read(const Record& record, VexoDoc& doc);
    void AddMissingStyles(VexoDoc& doc) const;

    std::vector<Record> fRecords;
    /// Shapes name their styles in the text of the records, so a style is known by its name.
    std::vector<std::unique_ptr<M_Style>> fStyles;
};
