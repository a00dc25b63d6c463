#pragma once

#include <memory>

#include "app/shell/export_options.h"
#include "base/util/qk_error.h"

class VexoDoc;

// Each export gives null, or else the reason why it failed.

/// Writes the page and its files. Of what is in the folder already, only the files of an earlier export go, and for a
/// preview not even those. An export that fails takes away what it added, the folder too when it made it.
std::unique_ptr<QK_Error> ExportDocumentToHTML(VexoDoc& doc, const ExportHTMLOptions& options, bool preview);
/// Makes a bundle whose path is that of the export folder with ".wdgt" added. The folder itself is not touched.
std::unique_ptr<QK_Error> ExportDocumentIBooksWidget(VexoDoc& doc, const ExportIBooksOptions& options);
/// Shows the folder's page in the user's browser.
void OpenExportedHTML(const QK_Path& folder);

/// The folder for quick looks at the HTML5 export. Its pictures and sounds are kept from one look to the next.
class HTMLPreview {
public:
    HTMLPreview() = default;
    HTMLPreview(const HTMLPreview&) = delete;
    HTMLPreview& operator=(const HTMLPreview&) = delete;
    ~HTMLPreview();

    static QK_Path Folder();
    std::unique_ptr<QK_Error> Export(VexoDoc& doc);
    /// The next preview starts from an empty folder.
    void ForgetDocument() { fHoldsDocument = false; }

private:
    bool fHoldsDocument = false;
};
