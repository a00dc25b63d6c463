#pragma once

#include <vector>

#include "base/text/qk_string.h"

enum VexoExportFormatType : int {
    kExportFormatNone = 0,
    kExportFormatImage = 1,
    kExportFormatMovie = 2,
    kExportFormatPreset = 3,  ///< Of a media plug-in.
    kExportFormatFlash = 4,
};

/// A kind of output and its name. Preferences hold it as text, such as "Image|PNG".
class VexoExportFormat {
public:
    VexoExportFormat() = default;
    VexoExportFormat(VexoExportFormatType type, const char* name, int messageId = 0);

    static QK_String ToString(const VexoExportFormat& format);
    static VexoExportFormat FromString(const char* text);

    VexoExportFormatType Type() const { return fType; }
    const char* Name() const { return fName; }
    /// Translated, for menus.
    const char* DisplayName() const { return fDisplayName; }
    /// The menu command that selects the format; 0 for none.
    int MessageId() const { return fMessageId; }
    /// Without the point; empty when it is not known.
    QK_String Extension() const;

    bool IsType(VexoExportFormatType type) const { return fType == type; }
    bool IsEqual(const char* text) const;

private:
    VexoExportFormatType fType = kExportFormatNone;
    QK_String fName;
    QK_String fDisplayName;
    int fMessageId = 0;
};

/// The formats that a menu offers. A search answers null when nothing matches.
class VexoExportFormatList : public std::vector<VexoExportFormat> {
public:
    const VexoExportFormat* GetByName(const char* name) const;
    const VexoExportFormat* GetByMessage(int messageId) const;
};
