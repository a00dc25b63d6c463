#pragma once

#include <memory>
#include <string>
#include <vector>

class VexoDoc;
class VexoLayer;

/// The layers that were last cut or copied, as text, so that they outlast their document. Other programs never see it.
class LayerClipboard {
public:
    /// Whether the document (may be null) is a story with a selected layer that is not a page.
    static bool CanCopyFrom(const VexoDoc* doc);

    bool IsEmpty() const { return fRecords.empty(); }
    void CopySelection(VexoDoc& doc);
    /// As one undo step. Panels go into the current page, and other layers into the current panel if there is one.
    /// They land above the selection, and become it.
    void Paste(VexoDoc& doc) const;

private:
    struct Record {
        int fLayerType;
        bool fIsPanel;
        std::string fText;
    };

    /// Null when the text does not read.
    static std::unique_ptr<VexoLayer> Read(const Record& record, VexoDoc& doc);

    std::vector<Record> fRecords;
};
