#pragma once

// Provisional: this holds only what the main window calls.

class QK_IoStream;
class QK_Message;
class VexoDoc;

class HTMLExport {
public:
    HTMLExport(QK_IoStream* /*page*/, VexoDoc*, QK_Message* /*options*/) {}

    /// False when the page or its script file could not be written.
    bool ExportHTML() { return false; }
};
